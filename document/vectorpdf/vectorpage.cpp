/*
 * Reads one PDF page's drawing through poppler into a TVectorPage. ReadVectorPage checks the bytes
 * and the page number, then has poppler draw that page at 72 dpi into a TCollector, so device
 * units are page points. The collector turns each fill or stroke into polylines relative to the
 * path's first point. Outlines of up to ShareLimit points that match an earlier one reuse its
 * shape, styles are stored once each, and every glyph gets a box. Abort stops the drawing once the
 * point budget is exceeded or cancel is set, and ReadVectorPage then throws.
 */
#include "document/vectorpdf/vectorpage.h"

#include <Error.h>
#include <ErrorCodes.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Stream.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>

const char* const TextNoVectorDrawing = "This page holds no vector drawing";

namespace {

// Every failure of the read is a runtime_error naming the file.
[[noreturn]] void Fail(const std::string& FileName, const std::string& Reason)
{
    throw std::runtime_error("Cannot read the drawing of the PDF \"" + FileName + "\": " + Reason);
}

// Poppler reports every oddity of a damaged file; what matters reaches the
// user as the read's one message.
void Quiet(ErrorCategory, Goffset, const char*)
{ }

// Béziers become polylines no farther than this from the curve, in points.
constexpr double FlattenTolerance = 0.01;
// Outlines of at most this many points are shared between paths of the same
// shape (markers); longer ones are curves, each drawn once.
constexpr size_t ShareLimit = 96;
// Two outlines are the same shape when every point agrees within this
// (points): programs that write each marker out in full round its points to
// a few decimals at each place.
constexpr double ShapeTolerance = 2e-3;

// Packs the colour as 0xRRGGBB, one byte for each component.
uint32_t Rgb(const GfxRGB& C)
{
    return uint32_t(colToByte(C.r)) << 16 | uint32_t(colToByte(C.g)) << 8 | uint32_t(colToByte(C.b));
}

// Receives poppler's drawing calls for one page and appends to Page as they arrive, so Paths and
// Glyphs keep the drawing order.
class TCollector final : public OutputDev
{
public:
    TCollector(TVectorPage& APage, const TVecReadOptions& AOptions)
        : Page(APage)
        , Options(AOptions)
    { }

    // Set once stored points exceed Options.MaxPoints. Abort reads it to stop poppler, and
    // ReadVectorPage then throws.
    bool TooLarge = false;

    // With the device upside down, y grows downwards from the top of the page, as TVectorPage
    // expects.
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    // Type 3 glyph procedures are not run, so their strokes never become paths; such glyphs still
    // arrive through drawChar.
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

    // An immediate stroke of the same path object under the same matrix is merged into the filled
    // path, so a "B" operation gives one path carrying both styles.
    void stroke(GfxState* State) override
    {
        // "B" (fill, then stroke the same path) is one shape with both styles.
        if (LastFill.Valid && LastFill.Path == State->getPath() && SameCtm(State)) {
            // A copy, not a reference: StyleIndex may grow Styles and move its elements.
            TVecStyle S = Page.Styles[Page.Paths.back().Style];
            SetStroke(S, State);
            Page.Paths.back().Style = StyleIndex(S);
            // Cleared so that a second stroke of the same path adds a path of its own.
            LastFill.Valid = false;
            return;
        }
        TVecStyle S;
        SetStroke(S, State);
        Add(State, S);
    }
    void fill(GfxState* State) override { Fill(State); }
    void eoFill(GfxState* State) override { Fill(State); }

    void drawChar(GfxState* State, double X, double Y, double Dx, double Dy, double, double, CharCode, int,
        const Unicode* U, int ULen) override
    {
        // Text drawn between a fill and a stroke prevents their merge.
        LastFill.Valid = false;
        double X1, Y1, W, H;
        State->transform(X, Y, &X1, &Y1);
        State->transformDelta(Dx, Dy, &W, &H);
        const double Size = State->getTransformedFontSize();
        if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(W) || !std::isfinite(H)
            || !std::isfinite(Size))
            return;
        TVecGlyph G;
        G.Code = ULen > 0 && U ? char32_t(U[0]) : 0;
        G.Size = Size;
        // Upright means a rightward advance whose vertical part is at most 1% of its width.
        // Example: size 10 at (100, 200) with advance 5 gives the box 100, 192.7, 105, 200. A
        // glyph that is neither upright nor reading up gets its advance span, widened by half the
        // digit height on each side.
        G.Upright = std::fabs(H) <= std::fabs(W) * 0.01 + 1e-9 && W >= 0;
        // Digits stand about 0.73 of the font size above the baseline.
        const double Up = 0.73 * Size;
        G.ReadsUp = !G.Upright && std::fabs(W) <= std::fabs(H) * 0.01 + 1e-9 && H < 0;
        if (G.Upright)
            G.Box = { X1, Y1 - Up, X1 + W, Y1 };
        else if (G.ReadsUp)
            G.Box = { X1 - Up, Y1 + H, X1, Y1 };
        else
            G.Box = { std::min(X1, X1 + W) - Up / 2, std::min(Y1, Y1 + H), std::max(X1, X1 + W) + Up / 2,
                std::max(Y1, Y1 + H) };
        Page.Glyphs.push_back(G);
    }

    // The abort callback that poppler polls; Data is the collector. A relaxed load is enough
    // because the flag carries no other data.
    static bool Abort(void* Data)
    {
        const auto* Self = static_cast<TCollector*>(Data);
        return Self->TooLarge
            || (Self->Options.Cancel && Self->Options.Cancel->load(std::memory_order_relaxed));
    }

private:
    TVectorPage& Page;
    const TVecReadOptions& Options;
    // Points of the stored shapes only, so a shared shape counts once however many paths use it.
    size_t PointCount = 0;
    // Buffers for the current path, reused from one path to the next.
    std::vector<TVecPoint> Scratch;
    std::vector<uint32_t> ScratchStarts;
    std::vector<bool> ScratchClosed;
    // Rounded-outline key, mapped to the indices of the shapes that have it. Keys can collide, so
    // SameShape decides.
    std::unordered_map<uint64_t, std::vector<uint32_t>> ShapesByKey;
    struct
    {
        bool Valid = false;
        const GfxPath* Path = nullptr;
        double Ctm[6] = {};
    } LastFill;

    // Bytewise comparison, so only an identical matrix matches.
    bool SameCtm(const GfxState* State) const
    {
        return std::memcmp(State->getCTM(), LastFill.Ctm, sizeof LastFill.Ctm) == 0;
    }

    // Width and dashes are converted to page points. The phase stays 0 on a solid line.
    void SetStroke(TVecStyle& S, GfxState* State)
    {
        GfxRGB C;
        State->getStrokeRGB(&C);
        S.Stroked = true;
        S.StrokeRgb = Rgb(C);
        S.LineWidth = State->getTransformedLineWidth();
        double Start = 0;
        for (double D : State->getLineDash(&Start))
            S.Dash.push_back(State->transformWidth(D));
        S.DashPhase = S.Dash.empty() ? 0 : State->transformWidth(Start);
    }

    void Fill(GfxState* State)
    {
        TVecStyle S;
        GfxRGB C;
        State->getFillRGB(&C);
        S.Filled = true;
        S.FillRgb = Rgb(C);
        // An empty path cannot be stroked into, so it leaves no fill to merge with.
        if (Add(State, S)) {
            LastFill.Valid = true;
            LastFill.Path = State->getPath();
            std::memcpy(LastFill.Ctm, State->getCTM(), sizeof LastFill.Ctm);
        } else {
            LastFill.Valid = false;
        }
    }

    // Linear search from the newest entry. Equal styles always end up as one entry.
    uint32_t StyleIndex(const TVecStyle& S)
    {
        // Few styles on a page; the last ones used are the likeliest.
        for (size_t i = Page.Styles.size(); i-- > 0;)
            if (Page.Styles[i] == S)
                return uint32_t(i);
        Page.Styles.push_back(S);
        return uint32_t(Page.Styles.size() - 1);
    }

    // Appends the points after P0, which is already in Scratch. The error is at most 0.75 M / n²,
    // so n = ceil(sqrt(0.75 M / tolerance)). Example: M = 1 gives sqrt(75) ≈ 8.66, so 9 steps. A
    // straight cubic (M = 0) or NaN gets 1 step, and the count is capped at 4096.
    void Flatten(TVecPoint P0, TVecPoint P1, TVecPoint P2, TVecPoint P3)
    {
        // Uniform steps: with n of them a cubic stays within
        // max|B''| / (8 n²) of its chord polyline, and |B''| is at most six
        // times the larger second difference of its control points.
        const double Ax = P0.X - 2 * P1.X + P2.X, Ay = P0.Y - 2 * P1.Y + P2.Y;
        const double Bx = P1.X - 2 * P2.X + P3.X, By = P1.Y - 2 * P2.Y + P3.Y;
        const double M = std::max(std::hypot(Ax, Ay), std::hypot(Bx, By));
        double N = std::ceil(std::sqrt(0.75 * M / FlattenTolerance));
        if (!(N >= 1))
            N = 1;
        const int Steps = int(std::min(N, 4096.0));
        for (int i = 1; i <= Steps; ++i) {
            const double T = double(i) / Steps, U = 1 - T;
            const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
            Scratch.push_back(
                { A * P0.X + B * P1.X + C * P2.X + D * P3.X, A * P0.Y + B * P1.Y + C * P2.Y + D * P3.Y });
        }
    }

    // Records the state's path; false when it has no point.
    bool Add(GfxState* State, const TVecStyle& Style)
    {
        const GfxPath* Path = State->getPath();
        Scratch.clear();
        ScratchStarts.clear();
        ScratchClosed.clear();
        // A subpath without points adds no entry to Starts or Closed.
        for (int s = 0; Path && s < Path->getNumSubpaths(); ++s) {
            const GfxSubpath* Sub = Path->getSubpath(s);
            const int N = Sub->getNumPoints();
            if (N < 1)
                continue;
            ScratchStarts.push_back(uint32_t(Scratch.size()));
            ScratchClosed.push_back(Sub->isClosed());
            const auto At = [&](int i) {
                TVecPoint P;
                State->transform(Sub->getX(i), Sub->getY(i), &P.X, &P.Y);
                return P;
            };
            Scratch.push_back(At(0));
            for (int i = 1; i < N;) {
                // A curve needs three points from i onwards; otherwise the point is taken as a
                // line end.
                if (Sub->getCurve(i) && i + 2 < N) {
                    Flatten(Scratch.back(), At(i), At(i + 1), At(i + 2));
                    i += 3;
                } else {
                    Scratch.push_back(At(i));
                    ++i;
                }
            }
        }
        if (Scratch.empty())
            return false;
        // A single non-finite point drops the whole path.
        for (const TVecPoint& P : Scratch)
            if (!std::isfinite(P.X) || !std::isfinite(P.Y))
                return false;
        // Outlines are kept relative to their first point, so equal markers at different places
        // give equal outlines. The offset goes to Dx and Dy.
        const TVecPoint Origin = Scratch.front();
        for (TVecPoint& P : Scratch) {
            P.X -= Origin.X;
            P.Y -= Origin.Y;
        }
        TVecPath P;
        P.Style = StyleIndex(Style);
        P.Dx = Origin.X;
        P.Dy = Origin.Y;
        // When the budget is exceeded, ShapeIndex stores nothing and returns 0, and the read stops
        // and throws.
        P.Shape = ShapeIndex();
        Page.Paths.push_back(P);
        return true;
    }

    // Equal point counts, subpath starts and closed flags, with every coordinate within
    // ShapeTolerance.
    bool SameShape(const TVecShape& S) const
    {
        if (S.Points.size() != Scratch.size() || S.Starts != ScratchStarts || S.Closed != ScratchClosed)
            return false;
        for (size_t i = 0; i < Scratch.size(); ++i)
            if (std::fabs(S.Points[i].X - Scratch[i].X) > ShapeTolerance
                || std::fabs(S.Points[i].Y - Scratch[i].Y) > ShapeTolerance)
                return false;
        return true;
    }

    uint32_t ShapeIndex()
    {
        uint64_t Key = 0;
        const bool Shared = Scratch.size() <= ShareLimit;
        if (Shared) {
            // Coarser than the tolerance, so that shapes equal within it
            // almost always share a key; a miss costs a copy (and the
            // analysis still finds the two alike).
            Key = 1469598103934665603ull ^ Scratch.size();
            // Coordinates are rounded to 0.01 pt and mixed into the key with an xor and a
            // multiply. Example: 0.004 and 0.006 round to 0 and 1, so two shapes within tolerance
            // miss each other and are stored twice.
            for (const TVecPoint& P : Scratch)
                for (double V : { P.X, P.Y }) {
                    Key ^= uint64_t(int64_t(std::llround(V * 100)));
                    Key *= 1099511628211ull;
                }
            if (auto It = ShapesByKey.find(Key); It != ShapesByKey.end())
                for (uint32_t i : It->second)
                    if (SameShape(Page.Shapes[i]))
                        return i;
        }
        // Only new outlines count toward the budget; a reused one costs nothing.
        PointCount += Scratch.size();
        if (PointCount > Options.MaxPoints) {
            TooLarge = true;
            return 0;
        }
        TVecShape S;
        S.Points = Scratch;
        S.Starts = ScratchStarts;
        S.Closed = ScratchClosed;
        // The box is relative, like the points; PathBox moves it by the path's offset.
        S.Box = { Scratch[0].X, Scratch[0].Y, Scratch[0].X, Scratch[0].Y };
        for (const TVecPoint& P : Scratch) {
            S.Box.Left = std::min(S.Box.Left, P.X);
            S.Box.Right = std::max(S.Box.Right, P.X);
            S.Box.Top = std::min(S.Box.Top, P.Y);
            S.Box.Bottom = std::max(S.Box.Bottom, P.Y);
        }
        Page.Shapes.push_back(std::move(S));
        const uint32_t Index = uint32_t(Page.Shapes.size() - 1);
        if (Shared)
            ShapesByKey[Key].push_back(Index);
        return Index;
    }
};

} // namespace

TVecBox TVectorPage::PathBox(size_t Path) const
{
    return ShapeOf(Path).Box.Moved(Paths[Path].Dx, Paths[Path].Dy);
}

std::vector<TVecPoint> TVectorPage::PathPoints(size_t Path) const
{
    const TVecPath& P = Paths[Path];
    // A copy, moved by the path's offset.
    std::vector<TVecPoint> Out = Shapes[P.Shape].Points;
    for (TVecPoint& Q : Out) {
        Q.X += P.Dx;
        Q.Y += P.Dy;
    }
    return Out;
}

size_t TVectorPage::MemoryBytes() const
{
    // Based on capacity, not size. A vector<bool> is counted as one bit per flag.
    size_t N = sizeof *this + Styles.capacity() * sizeof(TVecStyle) + Shapes.capacity() * sizeof(TVecShape)
        + Paths.capacity() * sizeof(TVecPath) + Glyphs.capacity() * sizeof(TVecGlyph);
    for (const TVecShape& S : Shapes)
        N += S.Points.capacity() * sizeof(TVecPoint) + S.Starts.capacity() * sizeof(uint32_t)
            + S.Closed.capacity() / 8;
    return N;
}

// The static parameters are set up once per process, with Quiet as the error callback.
TVectorPage ReadVectorPage(
    std::string_view Bytes, int PageNumber, const std::string& FileName, const TVecReadOptions& Options)
{
    // Shared with poppler's Qt binding, which counts its users the same way.
    static const GlobalParamsIniter Params(&Quiet);
    (void)Params;
    if (Bytes.empty())
        Fail(FileName, "the file is empty");
    // The header may sit anywhere in the first 1024 bytes.
    if (Bytes.substr(0, 1024).find("%PDF-") == std::string_view::npos)
        Fail(FileName, "it is not a PDF file");
    // MemStream reads the bytes where they are; the document must not outlive them.
    auto* Stream = new MemStream(Bytes.data(), 0, Goffset(Bytes.size()), Object(objNull));
    PDFDoc Doc(Stream);
    if (!Doc.isOk()) {
        if (Doc.getErrorCode() == errEncrypted)
            Fail(FileName, "the file is encrypted with a password");
        Fail(FileName, "the file is damaged");
    }
    const int Count = Doc.getNumPages();
    if (Count < 1)
        Fail(FileName, "the file has no pages");
    if (PageNumber < 1 || PageNumber > Count)
        Fail(FileName,
            "there is no page " + std::to_string(PageNumber) + " (the file has " + std::to_string(Count)
                + ")");
    if (!Doc.getPage(PageNumber))
        Fail(FileName, "page " + std::to_string(PageNumber) + " is damaged");

    TVectorPage Page;
    const int Rotate = Doc.getPageRotate(PageNumber);
    // For a page turned a quarter, crop width and height swap, so Width and Height are those of
    // the page as shown.
    const bool Turned = Rotate == 90 || Rotate == 270;
    Page.Width = Turned ? Doc.getPageCropHeight(PageNumber) : Doc.getPageCropWidth(PageNumber);
    Page.Height = Turned ? Doc.getPageCropWidth(PageNumber) : Doc.getPageCropHeight(PageNumber);
    TCollector Out(Page, Options);
    // 72 dpi in both directions, no extra rotation, and the crop box rather than the media box.
    // The collector is passed as the abort callback's data.
    Doc.displayPage(&Out, PageNumber, 72, 72, 0, false, true, false, &TCollector::Abort, &Out);
    // Checked before cancellation, so an oversized page reports its size.
    if (Out.TooLarge)
        Fail(FileName,
            "page " + std::to_string(PageNumber) + " holds more than " + std::to_string(Options.MaxPoints)
                + " points of drawing");
    // Abort only ends the drawing early. A cancelled read is thrown away here rather than returned
    // incomplete.
    if (Options.Cancel && Options.Cancel->load())
        Fail(FileName, "reading page " + std::to_string(PageNumber) + " was cancelled");
    return Page;
}
