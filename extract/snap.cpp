#include "extract/snap.h"

#include "extract/colormatch.h"
#include "extract/components.h"
#include "extract/strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Extract {

namespace {

double Distance(TPointF A, TPointF B)
{
    return std::hypot(A.x - B.x, A.y - B.y);
}

// The point of the polyline nearest to At.
std::optional<TPointF> NearestOnPolyline(const std::vector<TPointF>& Line, TPointF At)
{
    if (Line.empty())
        return std::nullopt;
    TPointF Best = Line.front();
    for (size_t i = 0; i + 1 < Line.size(); ++i) {
        const TPointF P = Line[i], Q = Line[i + 1];
        const double Dx = Q.x - P.x, Dy = Q.y - P.y, LL = Dx * Dx + Dy * Dy;
        // Points far apart are separate pieces, not a segment of the line.
        if (LL > 2.5 * 2.5)
            continue;
        const double t = LL > 0.0 ? std::clamp(((At.x - P.x) * Dx + (At.y - P.y) * Dy) / LL, 0.0, 1.0) : 0.0;
        const TPointF C { P.x + t * Dx, P.y + t * Dy };
        if (Distance(C, At) < Distance(Best, At))
            Best = C;
    }
    if (Distance(Line.back(), At) < Distance(Best, At))
        Best = Line.back();
    return Best;
}

} // namespace

std::optional<TPointF> Snap(const QImage& Picture, TPointF At, const TSnapOptions& Options)
{
    // Only a window around the click is read or converted, so snapping costs
    // the same on any picture size.
    // A marker whose centre is within the radius lies wholly within half its
    // size beyond it.
    const int Margin = int(std::ceil(Options.MaxMarker / 2)) + EdgeReach + 1;
    const int Half = int(std::ceil(Options.Radius)) + Margin;
    const int Cx = int(std::lround(At.x)), Cy = int(std::lround(At.y));
    const QRect Window = QRect(Cx - Half, Cy - Half, 2 * Half + 1, 2 * Half + 1).intersected(Picture.rect());
    if (Window.isEmpty())
        return std::nullopt;
    const QImage Local = PreparePicture(Picture.copy(Window));
    const TRect R { 0, 0, Local.width(), Local.height() };
    const TPointF Here { At.x - Window.left(), At.y - Window.top() };
    // The colour as extraction reads it: a pick on a line's pale edge (or
    // the paper beside it) stands for the line's own colour, told from every
    // other colour of the window, so a grey grid line near the press never
    // matches a pale pick of the curve.
    const TPictureColors Colors = ReadPictureColors(Local, R);
    const TColorMatch Match
        = MatchOnPicture(Colors, InkFor(Local, R, Options.Color, Colors, &Here), Options.Tolerance, 10);
    std::optional<TPointF> Best;
    auto Consider = [&](TPointF P) {
        if (Distance(P, Here) <= Options.Radius && (!Best || Distance(P, Here) < Distance(*Best, Here)))
            Best = P;
    };
    for (const TComponent& C : FindComponents(Local, R, Match)) {
        const bool Inside
            = C.Box.Left > 0 && C.Box.Top > 0 && C.Box.Right < R.Right && C.Box.Bottom < R.Bottom;
        if (Inside && C.Extent() <= Options.MaxMarker) {
            Consider(ComponentCentre(Local, R, Match, C));
            continue;
        }
        // A line: its centre across columns where it runs flat, across rows where steep.
        std::vector<TPointF> ByColumn, ByRow;
        std::vector<std::vector<int>> Columns(size_t(R.Width())), Rows(size_t(R.Height()));
        for (const TPixelRun& Run : C.Runs)
            for (int x = Run.X0; x <= Run.X1; ++x) {
                Columns[size_t(x)].push_back(Run.Y);
                Rows[size_t(Run.Y)].push_back(x);
            }
        struct TSpan
        {
            int First;
            int Last;
        };
        for (int x = 0; x < R.Width(); ++x) {
            std::vector<TSpan> Spans;
            GroupSeeds(Columns[size_t(x)], 2, Spans);
            auto Pixel = [&](int y) { return reinterpret_cast<const QRgb*>(Local.constScanLine(y))[x]; };
            for (const TSpan& S : Spans)
                if (S.Last - S.First < 2 * Margin)
                    ByColumn.push_back({ double(x),
                        MeasureRun(Match, Pixel, 0, R.Bottom - 1, S.First, S.Last, 0, R.Bottom - 1).Centre });
        }
        for (int y = 0; y < R.Height(); ++y) {
            std::sort(Rows[size_t(y)].begin(), Rows[size_t(y)].end());
            std::vector<TSpan> Spans;
            GroupSeeds(Rows[size_t(y)], 2, Spans);
            const QRgb* Line = reinterpret_cast<const QRgb*>(Local.constScanLine(y));
            auto Pixel = [&](int x) { return Line[x]; };
            for (const TSpan& S : Spans)
                if (S.Last - S.First < 2 * Margin)
                    ByRow.push_back(
                        { MeasureRun(Match, Pixel, 0, R.Right - 1, S.First, S.Last, 0, R.Right - 1).Centre,
                            double(y) });
        }
        const std::optional<TPointF> C1 = NearestOnPolyline(ByColumn, Here),
                                     C2 = NearestOnPolyline(ByRow, Here);
        std::optional<TPointF> Pick;
        if (C1 && C2) {
            // Columns measure a line flatter than 45 degrees squarely, rows a
            // steeper one: take the set whose neighbours step less across.
            auto Spread = [&](const std::vector<TPointF>& Line, TPointF P, bool Columns) {
                // Along a flat line, column centres advance 1 in x per point.
                double S = 0.0;
                int n = 0;
                for (size_t i = 0; i + 1 < Line.size(); ++i)
                    if (Distance(Line[i], P) <= 4.0 && Distance(Line[i + 1], P) <= 4.0) {
                        S += Columns ? std::abs(Line[i + 1].y - Line[i].y)
                                     : std::abs(Line[i + 1].x - Line[i].x);
                        ++n;
                    }
                return n ? S / n : 1e9;
            };
            Pick = Spread(ByColumn, *C1, true) <= Spread(ByRow, *C2, false) ? C1 : C2;
        } else
            Pick = C1 ? C1 : C2;
        if (Pick)
            Consider(*Pick);
    }
    if (!Best)
        return std::nullopt;
    return TPointF { Best->x + Window.left(), Best->y + Window.top() };
}

} // namespace Extract
