#include "datainput.h"

#include "numtext.h"

#include <cmath>
#include <limits>
#include <stdexcept>

const char* const TextDeltaXZero = "Delta X between point on X axis and Origo is zero! Alpha set to 0!";
const char* const TextDeltaYZero = "Delta Y between point on Y axis and Origo is zero!";
const char* const TextDiscrepancyLarge
    = "Discrepancy between X and Y axis is large (%f), axes seem not to be rectangular.";
const char* const TextAffineOnOneLine
    = "Origin and the points on the X and Y axis lie on one line: values are mapped with the X axis turned "
      "and the Y axis at a right angle to it.";

namespace {

bool IsZero(double V)
{
    return std::fabs(V) < 1e-12;
}

void WriteInt32(TByteStream& S, int32_t V)
{
    uint8_t B[4]
        = { uint8_t(V), uint8_t(uint32_t(V) >> 8), uint8_t(uint32_t(V) >> 16), uint8_t(uint32_t(V) >> 24) };
    S.Write(B, 4);
}

int32_t Int32At(const uint8_t* B)
{
    return int32_t(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
}

} // namespace

// ---- TDataSet ----

TDataSet::TDataSet(TDataInput* AOwner)
    : Owner(AOwner)
{ }

void TDataSet::SetName(const std::string& S)
{
    if (S == Name)
        return;
    Name = S;
    Changed();
}

void TDataSet::AddPoint(int X, int Y)
{
    Points.push_back({ X, Y });
    Changed();
}

void TDataSet::DeletePoints(int First, int Cnt)
{
    if (First < 0 || First >= Count() || Cnt <= 0)
        return;
    if (First == 0 && Cnt == Count()) {
        Clear();
        return;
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
    Changed();
}

void TDataSet::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TDataSet::SaveToStream(TByteStream& S) const
{
    // One write of the whole body: a compound-file stream is slow per call.
    TMemoryStream M;
    WriteInt32(M, int32_t(Points.size()));
    for (const TPoint& P : Points) {
        WriteInt32(M, P.x);
        WriteInt32(M, P.y);
    }
    S.Write(M.Bytes().data(), M.Bytes().size());
}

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
    if (Needed > S.Remaining())
        throw std::runtime_error("Series stream is too short for its " + std::to_string(N) + " points");

    std::vector<uint8_t> Body(static_cast<size_t>(Needed));
    const size_t Got = Needed ? S.Read(Body.data(), Body.size()) : 0;
    if (Got != Body.size())
        throw std::runtime_error("Series stream is too short for its " + std::to_string(N) + " points");
    Points.resize(size_t(N));
    for (size_t k = 0; k < size_t(N); ++k)
        Points[k] = { Int32At(&Body[8 * k]), Int32At(&Body[8 * k + 4]) };
}

// ---- TDataInput ----

TDataInput::TDataInput() = default;
TDataInput::~TDataInput() = default;

void TDataInput::SetOrigin(TPoint P)
{
    Origin = P;
    OriginSet = true;
    Update();
}

void TDataInput::SetPointX(TPoint P)
{
    PointX = P;
    PointXSet = true;
    Update();
}

void TDataInput::SetPointY(TPoint P)
{
    PointY = P;
    PointYSet = true;
    Update();
}

void TDataInput::SetScaleX(double V)
{
    ScaleX = V;
    ScaleXSet = true;
    Update();
}

void TDataInput::SetScaleY(double V)
{
    ScaleY = V;
    ScaleYSet = true;
    Update();
}

void TDataInput::SetOriginValues(double X, double Y)
{
    OriginValueX = X;
    OriginValueY = Y;
    Update();
}

void TDataInput::SetAxisKinds(TAxisKind X, TAxisKind Y)
{
    KindX = X;
    KindY = Y;
    Update();
}

void TDataInput::SetMapping(TMapping M)
{
    Mapping = M;
    Update();
}

void TDataInput::SetXLabel(const std::string& S)
{
    if (S == XLabel)
        return;
    XLabel = S;
    Update();
}

void TDataInput::SetYLabel(const std::string& S)
{
    if (S == YLabel)
        return;
    YLabel = S;
    Update();
}

bool TDataInput::IsComplete() const
{
    return OriginSet && PointXSet && PointYSet && ScaleXSet && ScaleYSet;
}

bool TDataInput::CanReport() const
{
    return OnReport && !Quiet;
}

void TDataInput::Update()
{
    CalcAngles();
    CalcFactors();
    if (OnChange)
        OnChange(this);
    if (Draw)
        Draw->Redraw();
}

void TDataInput::Report(const std::string& Text, TMsgKind Kind)
{
    if (!CanReport())
        return;
    TModalResult Result = TModalResult::None;
    OnReport(this, Text, Kind, mbOK, Result);
}

void TDataInput::CalcAngles()
{
    if (!IsComplete()) {
        Alpha = 0;
        return;
    }
    const int64_t dx = int64_t(PointX.x) - Origin.x;
    const int64_t dy = int64_t(PointX.y) - Origin.y;
    if (dx == 0) {
        Alpha = 0;
        Discrepancy = 0;
        Report(TextDeltaXZero, TMsgKind::Error);
        return;
    }
    Alpha = std::atan2(double(-dy), double(dx));
    const int64_t ex = int64_t(PointY.x) - Origin.x;
    const int64_t ey = int64_t(PointY.y) - Origin.y;
    if (ey == 0) {
        Discrepancy = 0;
        Report(TextDeltaYZero, TMsgKind::Warning);
        return;
    }
    Discrepancy = std::atan2(double(-ex), double(-ey)) - Alpha;
    if (Mapping == TMapping::Affine) {
        // Skewed axes are what the affine mapping is for: only three points
        // on one line leave it nothing to solve.
        if (TCalibrationMap::Build(Calibration()).AffineDegenerate())
            Report(TextAffineOnOneLine, TMsgKind::Warning);
        return;
    }
    if (std::fabs(Discrepancy) >= 0.05) {
        std::string Text = TextDiscrepancyLarge;
        Text.replace(Text.find("%f"), 2, FixedText(Discrepancy, 2));
        Report(Text, TMsgKind::Warning);
    }
}

TCalibration TDataInput::Calibration() const
{
    TCalibration C;
    C.Origin = { double(Origin.x), double(Origin.y) };
    C.PointX = { double(PointX.x), double(PointX.y) };
    C.PointY = { double(PointY.x), double(PointY.y) };
    C.OriginValueX = OriginValueX;
    C.OriginValueY = OriginValueY;
    C.ValueX = ScaleX;
    C.ValueY = ScaleY;
    C.KindX = KindX;
    C.KindY = KindY;
    C.Mapping = Mapping;
    return C;
}

void TDataInput::CalcFactors()
{
    const TCalibration C = Calibration();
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

double TDataInput::AxisRatio() const
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    if (PointX.x == Origin.x || PointY.y == Origin.y)
        return NaN;
    const TCalibration C = Calibration();
    const double SX = AxisStepPerPixel(KindX, OriginValueX, ScaleX, PositionDistance(C.Origin, C.PointX));
    const double SY = AxisStepPerPixel(KindY, OriginValueY, ScaleY, PositionDistance(C.Origin, C.PointY));
    return SX / SY;
}

// ---- series list ----

TDataSet* TDataInput::AddSeries()
{
    auto S = std::make_unique<TDataSet>(this);
    S->OnChange = [this](TObject* Sender) { SeriesChanged(Sender); };
    Series.push_back(std::move(S));
    return Series.back().get();
}

void TDataInput::ClearSeries()
{
    Series.clear();
}

void TDataInput::DeleteSeries(int First, int Cnt)
{
    if (First < 0 || First >= SeriesCount() || Cnt <= 0)
        return;
    if (Cnt >= SeriesCount() - First)
        Series.resize(size_t(First));
    else
        Series.erase(Series.begin() + First, Series.begin() + First + Cnt);
    Update();
}

void TDataInput::SeriesChanged(TObject*)
{
    Update();
}
