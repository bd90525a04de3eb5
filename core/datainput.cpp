/*
 * Holds one plot's calibration (origin, axis points, scales, axis kinds, mapping, shape, labels)
 * and its series of picked pixel points, and turns those pixels into values through the
 * calibration map. Every calibration setter stores its value and calls Recalculate: CheckAxes may
 * report a condition through OnReport, CalcFactors rebuilds FactorX, FactorY and Map, then
 * OnChange fires and Draw redraws. Each TDataSet passes its own edits through OnChange to the
 * owner's SeriesChanged, so a series edit recalculates without an axis check; AddSeries,
 * InsertSeries and AdoptSeries set up that link. A series is stored as little-endian records:
 * whole pixels first, then optional streams of exact doubles and of error bounds. Those later
 * streams are taken only when their count matches the points already loaded.
 */
#include "core/datainput.h"

#include "core/numtext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

const char* const TextDeltaXZero = "Delta X between point on X axis and Origo is zero! Alpha set to 0!";
const char* const TextDeltaYZero = "Delta Y between point on Y axis and Origo is zero!";
// ConditionText replaces the "%f" with the discrepancy in fixed text of two decimals by a text
// search, so the placeholder has to stay in this text.
const char* const TextDiscrepancyLarge
    = "Discrepancy between X and Y axis is large (%f), axes seem not to be rectangular.";
const char* const TextAffineOnOneLine
    = "Origin and the points on the X and Y axis lie on one line: values are mapped with the X axis turned "
      "and the Y axis at a right angle to it.";

namespace {

// An absolute tolerance, used by CalcFactors on pixel distances between the origin and an axis
// point.
bool IsZero(double V)
{
    return std::fabs(V) < 1e-12;
}

// Least significant byte first, whatever the host order; going through uint32_t gives a negative
// value its two's complement bytes, so -1 becomes FF FF FF FF.
void WriteInt32(TByteStream& S, int32_t V)
{
    uint8_t B[4]
        = { uint8_t(V), uint8_t(uint32_t(V) >> 8), uint8_t(uint32_t(V) >> 16), uint8_t(uint32_t(V) >> 24) };
    S.Write(B, 4);
}

// Reverses WriteInt32: bytes FF FF FF FF give -1, and 2A 00 00 00 gives 42.
int32_t Int32At(const uint8_t* B)
{
    return int32_t(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
}

// Writes the IEEE bit pattern least significant byte first, so NaN and infinities survive the
// round trip unchanged.
void WriteDouble(TByteStream& S, double V)
{
    const uint64_t Bits = std::bit_cast<uint64_t>(V);
    uint8_t B[8];
    for (int k = 0; k < 8; ++k)
        B[k] = uint8_t(Bits >> (8 * k));
    S.Write(B, 8);
}

double DoubleAt(const uint8_t* B)
{
    uint64_t Bits = 0;
    // The loop starts at B[7] and shifts each earlier byte in below it, so B[0] ends up in the
    // lowest bits, matching WriteDouble.
    for (int k = 7; k >= 0; --k)
        Bits = (Bits << 8) | B[k];
    return std::bit_cast<double>(Bits);
}

// An exact value read from a file stands for its whole pixel only when it
// lies within half a pixel of it.
bool Agrees(double Exact, int32_t Whole)
{
    // Example: an exact 10.4 or 9.5 agrees with a whole 10, but 10.6 does not; NaN and infinity
    // never agree.
    return std::isfinite(Exact) && std::fabs(Exact - double(Whole)) <= 0.5;
}

} // namespace

// ---- TDataSet ----

TDataSet::TDataSet(TDataInput* AOwner)
    : Owner(AOwner)
{ }

// An equal name returns early so that OnChange, and with it the owner's recalculation, does not
// fire.
void TDataSet::SetName(const std::string& S)
{
    if (S == Name)
        return;
    Name = S;
    Changed();
}

void TDataSet::SetStyle(const TMarkStyle& S)
{
    if (S == Style)
        return;
    Style = S;
    Changed();
}

// Bounds is either empty or kept as long as Points, so the new point gets an unset bound only when
// the series already has bounds.
void TDataSet::AddPoint(double X, double Y)
{
    Points.push_back({ X, Y });
    if (!Bounds.empty())
        Bounds.resize(Points.size());
    Changed();
}

void TDataSet::AddPoints(const std::vector<TPointF>& More)
{
    if (More.empty())
        return;
    Points.insert(Points.end(), More.begin(), More.end());
    if (!Bounds.empty())
        Bounds.resize(Points.size());
    Changed();
}

// Bounds is first brought to the old point count, since Points already holds the new ones, and
// unset bounds are then put at At. Example: 3 points and 3 bounds, 2 points inserted at 1, gives 5
// bounds with unset ones at 1 and 2.
void TDataSet::InsertPoints(int At, const std::vector<TPointF>& More)
{
    if (More.empty() || At < 0 || At > Count())
        return;
    Points.insert(Points.begin() + At, More.begin(), More.end());
    if (!Bounds.empty()) {
        Bounds.resize(Points.size() - More.size());
        Bounds.insert(Bounds.begin() + At, More.size(), TErrorBound());
    }
    Changed();
}

void TDataSet::InsertPoints(
    int At, const std::vector<TPointF>& More, const std::vector<TErrorBound>& MoreBounds)
{
    if (More.empty() || At < 0 || At > Count())
        return;
    // A bounds list is started only when one added bound is set or the series already has bounds;
    // otherwise the series stays without any.
    const bool Any
        = std::any_of(MoreBounds.begin(), MoreBounds.end(), [](const TErrorBound& B) { return B.Set; });
    if (Any || !Bounds.empty()) {
        // Points is not yet extended here, so this pads Bounds to the old count; MoreBounds is
        // padded with unset bounds, or cut, to the number of added points.
        Bounds.resize(Points.size());
        std::vector<TErrorBound> Added = MoreBounds;
        Added.resize(More.size());
        Bounds.insert(Bounds.begin() + At, Added.begin(), Added.end());
    }
    Points.insert(Points.begin() + At, More.begin(), More.end());
    Changed();
}

void TDataSet::SetPoints(const std::vector<TPointF>& All)
{
    Points = All;
    if (!Bounds.empty())
        Bounds.resize(Points.size());
    Changed();
}

// The bounds are cut or padded with unset ones to the point count; an empty AllBounds leaves the
// series without bounds.
void TDataSet::SetPoints(const std::vector<TPointF>& All, const std::vector<TErrorBound>& AllBounds)
{
    Points = All;
    Bounds = AllBounds;
    if (!Bounds.empty())
        Bounds.resize(Points.size());
    Changed();
}

// Gives an unset bound for a negative index or one past the end of Points or Bounds.
TErrorBound TDataSet::GetBound(int i) const
{
    return i >= 0 && size_t(i) < Bounds.size() && size_t(i) < Points.size() ? Bounds[size_t(i)]
                                                                            : TErrorBound();
}

bool TDataSet::HasBounds() const
{
    return BoundCount() > 0;
}

// Counts only bounds marked Set, and only those within the point count.
int TDataSet::BoundCount() const
{
    int N = 0;
    for (size_t i = 0; i < Bounds.size() && i < Points.size(); ++i)
        N += Bounds[i].Set ? 1 : 0;
    return N;
}

void TDataSet::SetBounds(const std::vector<TErrorBound>& All)
{
    Bounds = All;
    // A list in which the free BoundCount finds no bound is dropped, so that an empty Bounds stays
    // the mark of a series without error bars.
    if (::BoundCount(Bounds) == 0)
        Bounds.clear();
    else
        Bounds.resize(Points.size());
    Changed();
}

void TDataSet::SetPoint(int i, TPointF P)
{
    // Out-of-range indices and unchanged points are ignored without firing OnChange.
    if (i < 0 || i >= Count() || Points[size_t(i)] == P)
        return;
    Points[size_t(i)] = P;
    Changed();
}

void TDataSet::DeletePoints(int First, int Cnt)
{
    if (First < 0 || First >= Count() || Cnt <= 0)
        return;
    // Deleting every point goes through Clear, which also drops the bounds.
    if (First == 0 && Cnt == Count()) {
        Clear();
        return;
    }
    if (!Bounds.empty()) {
        // Bounds is matched to Points first so the erase positions below are valid for both lists.
        Bounds.resize(Points.size());
        // A count that runs past the end cuts the list at First: with 5 points, First 3 and Cnt
        // 10, 3 points remain.
        if (Cnt >= Count() - First)
            Bounds.resize(size_t(First));
        else
            Bounds.erase(Bounds.begin() + First, Bounds.begin() + First + Cnt);
    }
    if (Cnt >= Count() - First)
        Points.resize(size_t(First));
    else
        Points.erase(Points.begin() + First, Points.begin() + First + Cnt);
    Changed();
}

void TDataSet::Clear()
{
    if (Points.empty())
        return;
    Points.clear();
    Bounds.clear();
    Changed();
}

// The owner sets OnChange to its SeriesChanged; a set without an owner simply fires nothing.
void TDataSet::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Writes the point count, then each point rounded to whole pixels as two int32 values: 4 + 8N
// bytes, so 3 points take 28 bytes.
void TDataSet::SaveToStream(TByteStream& S) const
{
    // One write of the whole body: a compound-file stream is slow per call.
    TMemoryStream M;
    WriteInt32(M, int32_t(Points.size()));
    for (const TPointF& P : Points) {
        const TPoint W = RoundPoint(P);
        WriteInt32(M, W.x);
        WriteInt32(M, W.y);
    }
    S.Write(M.Bytes().data(), M.Bytes().size());
}

// True as soon as one point is not a whole pixel; the whole-pixel record alone would lose it.
bool TDataSet::HasFractionalPoints() const
{
    for (const TPointF& P : Points)
        if (!P.IsWhole())
            return true;
    return false;
}

// Writes the point count, then x and y as doubles: 4 + 16N bytes.
void TDataSet::SaveExactToStream(TByteStream& S) const
{
    TMemoryStream M;
    WriteInt32(M, int32_t(Points.size()));
    for (const TPointF& P : Points) {
        WriteDouble(M, P.x);
        WriteDouble(M, P.y);
    }
    S.Write(M.Bytes().data(), M.Bytes().size());
}

// Has to follow LoadFromStream, since the count is checked against the points already loaded; on
// any failure it returns false and leaves the whole pixels untouched, though stream bytes may have
// been read.
bool TDataSet::LoadExactFromStream(TByteStream& S)
{
    uint8_t Head[4];
    if (S.Read(Head, 4) != 4 || Int32At(Head) != Count())
        return false;
    // The count agrees with the points loaded, which the stream of whole
    // pixels already bounded; the stream must still hold all of them.
    const int64_t Needed = int64_t(Count()) * 16;
    if (Needed > S.Remaining())
        return false;
    std::vector<uint8_t> Body(static_cast<size_t>(Needed));
    if (Needed && S.Read(Body.data(), Body.size()) != Body.size())
        return false;
    std::vector<TPointF> Exact(Points.size());
    for (size_t k = 0; k < Points.size(); ++k) {
        Exact[k] = { DoubleAt(&Body[16 * k]), DoubleAt(&Body[16 * k + 8]) };
        const TPoint W = RoundPoint(Points[k]);
        // Each exact value must lie within half a pixel of its saved whole pixel, or the whole
        // stream is rejected.
        if (!Agrees(Exact[k].x, W.x) || !Agrees(Exact[k].y, W.y))
            return false;
    }
    Points = std::move(Exact);
    return true;
}

// Writes the point count, then per point the low x, low y, high x and high y; a point without a
// bound gets four NaN: 4 + 32N bytes.
void TDataSet::SaveBoundsToStream(TByteStream& S) const
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    TMemoryStream M;
    WriteInt32(M, int32_t(Points.size()));
    for (int i = 0; i < Count(); ++i) {
        const TErrorBound B = GetBound(i);
        for (double V : { B.Low.x, B.Low.y, B.High.x, B.High.y })
            WriteDouble(M, B.Set ? V : NaN);
    }
    S.Write(M.Bytes().data(), M.Bytes().size());
}

bool TDataSet::LoadBoundsFromStream(TByteStream& S)
{
    uint8_t Head[4];
    if (S.Read(Head, 4) != 4 || Int32At(Head) != Count())
        return false;
    const int64_t Needed = int64_t(Count()) * 32;
    if (Needed > S.Remaining())
        return false;
    std::vector<uint8_t> Body(static_cast<size_t>(Needed));
    if (Needed && S.Read(Body.data(), Body.size()) != Body.size())
        return false;
    std::vector<TErrorBound> Read(Points.size());
    for (size_t k = 0; k < Points.size(); ++k) {
        double V[4];
        int Finite = 0, NaNs = 0;
        for (int j = 0; j < 4; ++j) {
            V[j] = DoubleAt(&Body[32 * k + 8 * size_t(j)]);
            Finite += std::isfinite(V[j]) ? 1 : 0;
            NaNs += std::isnan(V[j]) ? 1 : 0;
        }
        // Four NaN mean no bound; any other mix, or an infinity, rejects the whole stream and
        // leaves Bounds as it was.
        if (NaNs == 4)
            continue;
        if (Finite != 4)
            return false;
        Read[k] = { true, { V[0], V[1] }, { V[2], V[3] } };
    }
    // A stream holding no bound at all leaves the series without bounds, keeping the empty-list
    // rule.
    Bounds = ::BoundCount(Read) ? std::move(Read) : std::vector<TErrorBound> {};
    return true;
}

// Throws std::runtime_error on a short or malformed stream; Points is replaced and Bounds cleared
// only once the whole body has been read.
void TDataSet::LoadFromStream(TByteStream& S)
{
    uint8_t Head[4];
    if (S.Read(Head, 4) != 4)
        throw std::runtime_error("Series stream ends before its point count");
    const int32_t N = Int32At(Head);
    if (N < 0)
        throw std::runtime_error("Series stream holds a negative point count (" + std::to_string(N) + ")");
    // The count comes from a file: never allocate more than the stream can hold.
    const int64_t Needed = int64_t(N) * 8;
    // Example: a count of 1000 needs 8000 more bytes; this is checked before allocating anything.
    if (Needed > S.Remaining())
        throw std::runtime_error("Series stream is too short for its " + std::to_string(N) + " points");

    std::vector<uint8_t> Body(static_cast<size_t>(Needed));
    const size_t Got = Needed ? S.Read(Body.data(), Body.size()) : 0;
    if (Got != Body.size())
        throw std::runtime_error("Series stream is too short for its " + std::to_string(N) + " points");
    Points.resize(size_t(N));
    Bounds.clear();
    for (size_t k = 0; k < size_t(N); ++k)
        Points[k] = TPoint { Int32At(&Body[8 * k]), Int32At(&Body[8 * k + 4]) };
}

// ---- TDataInput ----

TDataInput::TDataInput() = default;
TDataInput::~TDataInput() = default;

// Marks the origin as set; WhenArising reports a condition only when it differs from the one found
// before.
void TDataInput::SetOrigin(TPointF P)
{
    Origin = P;
    OriginSet = true;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetPointX(TPointF P)
{
    PointX = P;
    PointXSet = true;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetPointY(TPointF P)
{
    PointY = P;
    PointYSet = true;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetScaleX(double V)
{
    ScaleX = V;
    ScaleXSet = true;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetScaleY(double V)
{
    ScaleY = V;
    ScaleYSet = true;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetOriginValues(double X, double Y)
{
    OriginValueX = X;
    OriginValueY = Y;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetAxisKinds(TAxisKind X, TAxisKind Y)
{
    KindX = X;
    KindY = Y;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetMapping(TMapping M)
{
    Mapping = M;
    Recalculate(TCheck::WhenArising);
}

void TDataInput::SetShape(const TPlotShape& S)
{
    Shape = S;
    Recalculate(TCheck::WhenArising);
}

// Labels leave the axis check silent (Never), but OnChange and the redraw still run.
void TDataInput::SetXLabel(const std::string& S)
{
    if (S == XLabel)
        return;
    XLabel = S;
    Recalculate(TCheck::Never);
}

void TDataInput::SetCategoryNames(const std::vector<std::string>& Names)
{
    std::vector<std::string> Clean = Names;
    // Each tab, LF or CR in a name becomes a space.
    for (std::string& N : Clean)
        for (char& c : N)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
    // Nameless categories at the end say nothing.
    while (!Clean.empty() && Clean.back().empty())
        Clean.pop_back();
    // Example: {"a", "", "b", ""} ends as {"a", "", "b"}; an unchanged list causes no
    // recalculation.
    if (Clean == CategoryNames)
        return;
    CategoryNames = std::move(Clean);
    Recalculate(TCheck::Never);
}

std::string TDataInput::CategoryName(double V) const
{
    // Gives a name only in a bar plot and only for a whole V from 1 to the number of names; NaN
    // fails the first test. Example: V 2 gives the second name.
    if (!Shape.IsBars() || !(V >= 1.0) || V != std::floor(V) || V > double(CategoryNames.size()))
        return {};
    return CategoryNames[size_t(V) - 1];
}

void TDataInput::SetYLabel(const std::string& S)
{
    if (S == YLabel)
        return;
    YLabel = S;
    Recalculate(TCheck::Never);
}

bool TDataInput::IsComplete() const
{
    // Bars need their value axis, a polar plot its radius; its ray of
    // angle 0 has a default.
    if (Shape.IsPolar() || (Shape.IsBars() && Shape.Horizontal))
        return OriginSet && PointXSet && ScaleXSet;
    // Vertical bars measure along Y only, so the X axis point and scale are not needed.
    if (Shape.IsBars())
        return OriginSet && PointYSet && ScaleYSet;
    return OriginSet && PointXSet && PointYSet && ScaleXSet && ScaleYSet;
}

bool TDataInput::CanReport() const
{
    return OnReport && !Quiet;
}

// Always reports a present condition again, even when it was reported before.
void TDataInput::Update()
{
    Recalculate(TCheck::Always);
}

// The check and the new factors and Map come before OnChange and the redraw, so listeners and
// drawing see the updated mapping.
void TDataInput::Recalculate(TCheck Check)
{
    CheckAxes(Check);
    CalcFactors();
    if (OnChange)
        OnChange(this);
    if (Draw)
        Draw->Redraw();
}

// Dropped when there is no OnReport or Quiet is set; the modal result is not used.
void TDataInput::Report(const std::string& Text, TMsgKind Kind)
{
    if (!CanReport())
        return;
    TModalResult Result = TModalResult::None;
    OnReport(this, Text, Kind, mbOK, Result);
}

void TDataInput::CalcAngles()
{
    CheckAxes(TCheck::Always);
}

// AxesCondition is reset on each call; for an incomplete or non-XY plot Alpha becomes 0 and
// Discrepancy keeps its previous value.
void TDataInput::CheckAxes(TCheck Check)
{
    const TAxesCondition Was = AxesCondition;
    AxesCondition = TAxesCondition::None;
    // Bars and polar plots have no pair of axes to check.
    if (!IsComplete() || Shape.Kind != TPlotKind::XY) {
        Alpha = 0;
        return;
    }
    // Pixel y grows downward, hence the negated dy below. Example: origin (100, 400), X point
    // (500, 400): dx 400, dy 0, Alpha 0.
    const double dx = PointX.x - Origin.x;
    const double dy = PointX.y - Origin.y;
    if (dx == 0) {
        Alpha = 0;
        Discrepancy = 0;
        AxesCondition = TAxesCondition::DeltaXZero;
    } else {
        // 0.0 - d: a zero difference gives +0, never -0, which would turn the
        // angle to the other side of the cut.
        Alpha = std::atan2(0.0 - dy, dx);
        const double ex = PointY.x - Origin.x;
        const double ey = PointY.y - Origin.y;
        if (ey == 0) {
            Discrepancy = 0;
            AxesCondition = TAxesCondition::DeltaYZero;
        } else {
            // The Y axis's angle from straight up, minus Alpha, in radians. Example: Y point (100,
            // 50) with the origin above gives atan2(+0, 350) = 0, so rectangular axes give 0; 0.05
            // is about 2.9 degrees.
            Discrepancy = std::atan2(0.0 - ex, 0.0 - ey) - Alpha;
            if (Mapping == TMapping::Affine) {
                // Skewed axes are what the affine mapping is for: only three
                // points on one line leave it nothing to solve.
                if (TCalibrationMap::Build(Calibration()).AffineDegenerate())
                    AxesCondition = TAxesCondition::AffineOnOneLine;
            } else if (std::fabs(Discrepancy) >= 0.05) {
                AxesCondition = TAxesCondition::Skewed;
            }
        }
    }
    // Always reports any condition, WhenArising only a changed one, Never none; DeltaXZero is an
    // error and every other condition a warning.
    const bool Tell = AxesCondition != TAxesCondition::None
        && (Check == TCheck::Always || (Check == TCheck::WhenArising && AxesCondition != Was));
    if (Tell)
        Report(ConditionText(),
            AxesCondition == TAxesCondition::DeltaXZero ? TMsgKind::Error : TMsgKind::Warning);
}

// Gives an empty text for None.
std::string TDataInput::ConditionText() const
{
    switch (AxesCondition) {
    case TAxesCondition::None:
        break;
    case TAxesCondition::DeltaXZero:
        return TextDeltaXZero;
    case TAxesCondition::DeltaYZero:
        return TextDeltaYZero;
    case TAxesCondition::Skewed: {
        std::string Text = TextDiscrepancyLarge;
        Text.replace(Text.find("%f"), 2, FixedText(Discrepancy, 2));
        return Text;
    }
    case TAxesCondition::AffineOnOneLine:
        return TextAffineOnOneLine;
    }
    return {};
}

// ScaleX and ScaleY become the calibration's ValueX and ValueY.
TCalibration TDataInput::Calibration() const
{
    TCalibration C;
    C.Origin = Origin;
    C.PointX = PointX;
    C.PointY = PointY;
    C.OriginValueX = OriginValueX;
    C.OriginValueY = OriginValueY;
    C.ValueX = ScaleX;
    C.ValueY = ScaleY;
    C.KindX = KindX;
    C.KindY = KindY;
    C.Mapping = Mapping;
    C.Shape = Shape;
    return C;
}

void TDataInput::CalcFactors()
{
    TCalibration C = Calibration();
    // A polar plot's ray of angle 0 runs to the right until one is given.
    if (Shape.IsPolar() && !PointYSet)
        C.PointY = C.Origin;
    // Until the plot is complete, a value is the pixel's offset from the origin, at one unit per
    // pixel.
    if (!IsComplete()) {
        FactorX = 1.0;
        FactorY = 1.0;
        Map = TCalibrationMap::PixelOffsets(C.Origin);
        return;
    }
    // Value units (decades on a log axis) per pixel along each axis.
    const double d1 = PositionDistance(C.Origin, C.PointX);
    const double d2 = PositionDistance(C.Origin, C.PointY);
    // Axis points on the origin count a pixel as one unit.
    FactorX = IsZero(d1) ? 1.0 : AxisSpan(KindX, OriginValueX, ScaleX) / d1;
    FactorY = IsZero(d2) ? 1.0 : AxisSpan(KindY, OriginValueY, ScaleY) / d2;
    Map = TCalibrationMap::Build(C);
}

// Together with SetState it saves and restores the calibration and which parts of it are set.
TInputState TDataInput::State() const
{
    return { Calibration(), OriginSet, PointXSet, PointYSet, ScaleXSet, ScaleYSet };
}

void TDataInput::SetState(const TInputState& S)
{
    const TCalibration& C = S.Calibration;
    Origin = C.Origin;
    PointX = C.PointX;
    PointY = C.PointY;
    OriginValueX = C.OriginValueX;
    OriginValueY = C.OriginValueY;
    ScaleX = C.ValueX;
    ScaleY = C.ValueY;
    KindX = C.KindX;
    KindY = C.KindY;
    Mapping = C.Mapping;
    Shape = C.Shape;
    OriginSet = S.OriginSet;
    PointXSet = S.PointXSet;
    PointYSet = S.PointYSet;
    ScaleXSet = S.ScaleXSet;
    ScaleYSet = S.ScaleYSet;
    // Only a condition that differs from the one before the restore is reported.
    Recalculate(TCheck::WhenArising);
}

double TDataInput::AxisRatio() const
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Gives NaN when the X point shares the origin's x or the Y point its y.
    if (PointX.x == Origin.x || PointY.y == Origin.y)
        return NaN;
    const TCalibration C = Calibration();
    const double SX = AxisStepPerPixel(KindX, OriginValueX, ScaleX, PositionDistance(C.Origin, C.PointX));
    const double SY = AxisStepPerPixel(KindY, OriginValueY, ScaleY, PositionDistance(C.Origin, C.PointY));
    return SX / SY;
}

std::vector<TValuePoint> TDataInput::SeriesValues(const TDataSet& S) const
{
    std::vector<TValuePoint> Values;
    Values.reserve(S.Points.size());
    for (const TPointF& P : S.Points)
        Values.push_back(Map.Map(P));
    // In a complete bar plot the mapped x is replaced by the category numbers that
    // BarCategoryNumbers gives for the points, in point order.
    if (Shape.IsBars() && IsComplete()) {
        const std::vector<int> Numbers = BarCategoryNumbers(S.Points, Shape.Horizontal);
        for (size_t i = 0; i < Values.size(); ++i)
            Values[i].x = Numbers[i];
    }
    return Values;
}

TValuePoint TDataInput::SeriesValue(const TDataSet& S, int Index) const
{
    TValuePoint V = Map.Map(S.Points[size_t(Index)]);
    if (Shape.IsBars() && IsComplete()) {
        // The bars to the left of it (below it), and those level with it before it.
        const TPointF P = S.Points[size_t(Index)];
        // Horizontal bars are ordered by -y, so a higher bar on the picture comes first. Example:
        // x positions 30, 10, 30 and Index 2: two bars count as before it, so x is 3.
        const auto At = [this](TPointF Q) { return Shape.Horizontal ? -Q.y : Q.x; };
        int Before = 0;
        for (int i = 0; i < S.Count(); ++i)
            if (At(S.Points[size_t(i)]) < At(P) || (At(S.Points[size_t(i)]) == At(P) && i < Index))
                ++Before;
        V.x = Before + 1;
    }
    return V;
}

// ---- series list ----

TDataSet* TDataInput::AddSeries()
{
    // Links the set's OnChange to this input; adding a series does not recalculate.
    auto S = std::make_unique<TDataSet>(this);
    S->OnChange = [this](TObject* Sender) { SeriesChanged(Sender); };
    Series.push_back(std::move(S));
    return Series.back().get();
}

// Neither recalculates nor fires OnChange.
void TDataInput::ClearSeries()
{
    Series.clear();
}

void TDataInput::DeleteSeries(int First, int Cnt)
{
    if (First < 0 || First >= SeriesCount() || Cnt <= 0)
        return;
    // A count past the end removes everything from First on, as in DeletePoints.
    if (Cnt >= SeriesCount() - First)
        Series.resize(size_t(First));
    else
        Series.erase(Series.begin() + First, Series.begin() + First + Cnt);
    Recalculate(TCheck::Never);
}

// The caller gets ownership; an index out of range gives nullptr and changes nothing.
std::unique_ptr<TDataSet> TDataInput::TakeSeries(int i)
{
    if (i < 0 || i >= SeriesCount())
        return nullptr;
    std::unique_ptr<TDataSet> S = std::move(Series[size_t(i)]);
    Series.erase(Series.begin() + i);
    Recalculate(TCheck::Never);
    return S;
}

void TDataInput::InsertSeries(int i, std::unique_ptr<TDataSet> S)
{
    if (!S)
        return;
    // Example: -3 inserts at the front and 99 at the end.
    i = std::clamp(i, 0, SeriesCount());
    S->Owner = this;
    S->OnChange = [this](TObject* Sender) { SeriesChanged(Sender); };
    Series.insert(Series.begin() + i, std::move(S));
    Recalculate(TCheck::Never);
}

void TDataInput::SeriesChanged(TObject*)
{
    Recalculate(TCheck::Never);
}

// Sets Owner and OnChange again, so that each set's changes reach this input.
void TDataInput::AdoptSeries()
{
    for (const std::unique_ptr<TDataSet>& S : Series) {
        S->Owner = this;
        S->OnChange = [this](TObject* Sender) { SeriesChanged(Sender); };
    }
}

// Swaps the calibration, labels, derived values and series without recalculating or firing
// OnChange; category names and handlers stay with each input.
void TDataInput::SwapContent(TDataInput& Other)
{
    if (&Other == this)
        return;
    using std::swap;
    swap(Origin, Other.Origin);
    swap(PointX, Other.PointX);
    swap(PointY, Other.PointY);
    swap(ScaleX, Other.ScaleX);
    swap(ScaleY, Other.ScaleY);
    swap(OriginValueX, Other.OriginValueX);
    swap(OriginValueY, Other.OriginValueY);
    swap(KindX, Other.KindX);
    swap(KindY, Other.KindY);
    swap(Mapping, Other.Mapping);
    swap(Shape, Other.Shape);
    swap(XLabel, Other.XLabel);
    swap(YLabel, Other.YLabel);
    swap(OriginSet, Other.OriginSet);
    swap(PointXSet, Other.PointXSet);
    swap(PointYSet, Other.PointYSet);
    swap(ScaleXSet, Other.ScaleXSet);
    swap(ScaleYSet, Other.ScaleYSet);
    swap(Alpha, Other.Alpha);
    swap(Discrepancy, Other.Discrepancy);
    swap(FactorX, Other.FactorX);
    swap(FactorY, Other.FactorY);
    swap(Map, Other.Map);
    swap(Series, Other.Series);
    // The swapped series' callbacks still call the input they came from, so each side links its
    // new series to itself again.
    AdoptSeries();
    Other.AdoptSeries();
}
