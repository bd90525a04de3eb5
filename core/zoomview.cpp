/*
 * Paints the zoomed picture area into a painter or an image. Compose picks a path. At zoom 1 with
 * a whole offset, the TTargetView's own image is shown. Below zoom 1 with a whole offset and
 * marks, the view is built from cached tiles. Any other case paints the exposed part afresh into
 * Canvas. PaintArea layers the Outside colour, white paper, the picture scaled by ScalePicture
 * from a TPicturePyramid of halved levels, and the marks. Tiles live in two sets, Current and
 * Previous, so returning to the last zoom reuses them. RenewPatched clears only the tiles that the
 * TDataDraw's logged patches touched.
 */
#include "core/zoomview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Opaque white as an ARGB value.
constexpr QRgb White = 0xFFFFFFFFu;

// The picture as the renderer lays it: opaque, on white where it is
// transparent.
QImage OnWhite(const QImage& Picture)
{
    // An opaque image is used as it stands; any other format is painted over a white image, so
    // transparent parts come out white.
    if (Picture.format() == QImage::Format_RGB32)
        return Picture;
    QImage Out(Picture.size(), QImage::Format_RGB32);
    Out.fill(White);
    QPainter P(&Out);
    P.drawImage(0, 0, Picture);
    return Out;
}

// Each pixel the mean of the (up to) four pixels it covers.
QImage Halve(const QImage& From)
{
    // Odd sizes round up and reuse the last row or column: 5 x 3 becomes 3 x 2, and the last
    // column averages source column 4 with itself.
    const int W = std::max(1, (From.width() + 1) / 2), H = std::max(1, (From.height() + 1) / 2);
    QImage To(W, H, QImage::Format_RGB32);
    const int FW = From.width(), FH = From.height();
    for (int y = 0; y < H; ++y) {
        const auto* A = reinterpret_cast<const QRgb*>(From.constScanLine(std::min(2 * y, FH - 1)));
        const auto* B = reinterpret_cast<const QRgb*>(From.constScanLine(std::min(2 * y + 1, FH - 1)));
        auto* Out = reinterpret_cast<QRgb*>(To.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int x0 = std::min(2 * x, FW - 1), x1 = std::min(2 * x + 1, FW - 1);
            const QRgb p = A[x0], q = A[x1], r = B[x0], s = B[x1];
            // The +2 rounds the quarter to nearest, halves upwards: 10, 10, 11, 11 sum to 42, and
            // 44 / 4 = 11.
            const uint32_t Red = qRed(p) + qRed(q) + qRed(r) + qRed(s) + 2;
            const uint32_t Green = qGreen(p) + qGreen(q) + qGreen(r) + qGreen(s) + 2;
            const uint32_t Blue = qBlue(p) + qBlue(q) + qBlue(r) + qBlue(s) + 2;
            Out[x] = qRgb(int(Red / 4), int(Green / 4), int(Blue / 4));
        }
    }
    return To;
}

} // namespace

// ---- TPicturePyramid ----

void TPicturePyramid::Clear()
{
    Levels.clear();
    Key = 0;
    Size = QSize();
}

void TPicturePyramid::SetSource(const QImage& Picture)
{
    if (Picture.isNull()) {
        Clear();
        return;
    }
    // The same cache key and size mean the same pixels, since a modified QImage gets a new
    // cacheKey; the levels already halved are kept.
    if (!Levels.empty() && Picture.cacheKey() == Key && Picture.size() == Size)
        return;
    Key = Picture.cacheKey();
    Size = Picture.size();
    Levels.clear();
    // Only level 0 is made here; Level halves further on demand.
    Levels.push_back(OnWhite(Picture));
}

const QImage& TPicturePyramid::Level(int k)
{
    // Returned by reference when there is no source, so it must outlive the call.
    static const QImage None;
    if (Levels.empty())
        return None;
    k = std::max(k, 0);
    while (int(Levels.size()) <= k) {
        const QImage& Last = Levels.back();
        // A 1 x 1 level cannot shrink, so any deeper k gets it. A 1 x 4 level still halves.
        if (Last.width() <= 1 && Last.height() <= 1)
            return Last;
        Levels.push_back(Halve(Last));
        // Counts halvings made, each of which is costly.
        ++Builds;
    }
    return Levels[size_t(k)];
}

// ---- TZoomedTiles ----

bool TZoomedTiles::TKey::SameSceneAs(const TKey& K) const
{
    // Equal in every field except Zoom.
    TKey A = *this;
    A.Zoom = K.Zoom;
    return A == K;
}

// ---- TZoomedView ----

void TZoomedView::ScalePicture(
    QImage& Canvas, const TRect& Exposed, const TViewTransform& T, const QImage& Picture, QSize Limit)
{
    // Cheap when the picture is unchanged, thanks to the cacheKey check in SetSource.
    Pyramid.SetSource(Picture);
    // The picture stops where the paint box does.
    const int PW = std::min(Picture.width(), Limit.width()), PH = std::min(Picture.height(), Limit.height());
    if (PW <= 0 || PH <= 0)
        return;
    const int CW = Canvas.width(), CH = Canvas.height();
    const double Z = T.Zoom();
    // At zoom 1 or more, each picture pixel covers whole view pixels, so nearest-pixel copying
    // matches PictureColumn and PictureRow exactly.
    if (Z >= 1.0) {
        // Sharp squares: every view pixel takes the picture pixel it shows,
        // the same rule a press maps by. The columns shown are one run, as
        // the mapping only grows.
        const QImage& Src = Pyramid.Level(0);
        // Column indices are clamped so the array can be filled unconditionally; only X0 .. X1,
        // the columns truly inside the picture, are read.
        std::vector<int> Cols(static_cast<size_t>(CW));
        int X0 = CW, X1 = 0;
        for (int x = 0; x < CW; ++x) {
            const int64_t c = T.PictureColumn(int64_t(Exposed.Left) + x);
            Cols[size_t(x)] = int(std::clamp<int64_t>(c, 0, PW - 1));
            if (c >= 0 && c < PW) {
                X0 = std::min(X0, x);
                X1 = std::max(X1, x + 1);
            }
        }
        if (X0 >= X1)
            return;
        const int* Col = Cols.data();
        int64_t LastRow = -1;
        const QRgb* LastOut = nullptr;
        for (int y = 0; y < CH; ++y) {
            const int64_t r = T.PictureRow(int64_t(Exposed.Top) + y);
            // Rows outside the picture keep whatever the canvas already holds.
            if (r < 0 || r >= PH)
                continue;
            auto* Out = reinterpret_cast<QRgb*>(Canvas.scanLine(y));
            // At zoom 4, four consecutive rows show the same picture row; the later ones copy the
            // first one's finished run.
            if (r == LastRow && LastOut) {
                std::memcpy(Out + X0, LastOut + X0, size_t(X1 - X0) * sizeof(QRgb));
            } else {
                const auto* In = reinterpret_cast<const QRgb*>(Src.constScanLine(int(r)));
                for (int x = X0; x < X1; ++x)
                    Out[x] = In[Col[x]];
            }
            LastRow = r;
            LastOut = Out;
        }
        return;
    }
    // Smooth: from the largest level not smaller than the view, filtered
    // over the exposed part only.
    const QImage& Src = Pyramid.Level(std::max(0, int(std::floor(std::log2(1.0 / Z) + 1e-9))));
    if (Src.isNull())
        return;
    // Level k's pixel j covers picture pixels 2^k j .. 2^k (j + 1) - 1.
    const int k = int(std::lround(std::log2(double(Picture.width()) / Src.width())));
    const double LZ = Z * std::ldexp(1.0, k); // view pixels per level pixel
    const QPointF Off = T.Offset();
    // The level pixels under the canvas, two more on each side for the filter.
    const double U0 = (Exposed.Left - Off.x()) / LZ, U1 = (Exposed.Right - Off.x()) / LZ;
    const double V0 = (Exposed.Top - Off.y()) / LZ, V1 = (Exposed.Bottom - Off.y()) / LZ;
    // Held inside the level, so the source rectangle never reads past its edge.
    const int SX0 = std::clamp(int(std::floor(U0)) - 2, 0, Src.width());
    const int SX1 = std::clamp(int(std::ceil(U1)) + 2, 0, Src.width());
    const int SY0 = std::clamp(int(std::floor(V0)) - 2, 0, Src.height());
    const int SY1 = std::clamp(int(std::ceil(V1)) + 2, 0, Src.height());
    if (SX0 >= SX1 || SY0 >= SY1)
        return;
    // Only the picture area: the filter must not spill past the picture's
    // own last pixel.
    const TRect Area = T.PictureArea(PW, PH);
    QPainter P(&Canvas);
    P.setClipRect(QRect(Area.Left - Exposed.Left, Area.Top - Exposed.Top, Area.Width(), Area.Height()));
    P.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source replaces the canvas pixels instead of blending over the white paper.
    P.setCompositionMode(QPainter::CompositionMode_Source);
    // Level pixel SX0 begins at view x SX0 * LZ + offset; subtracting Exposed.Left puts it in
    // canvas coordinates.
    const QRectF Target(SX0 * LZ + Off.x() - Exposed.Left, SY0 * LZ + Off.y() - Exposed.Top, (SX1 - SX0) * LZ,
        (SY1 - SY0) * LZ);
    P.drawImage(Target, Src, QRectF(SX0, SY0, SX1 - SX0, SY1 - SY0));
}

void TZoomedView::PaintArea(QImage& Into, const TRect& Exposed, const TViewTransform& T,
    const TDataDraw& Draw, const QImage* Picture, QRgb Outside)
{
    const TRect Area = T.PictureArea(Draw.Bounds.Width(), Draw.Bounds.Height());
    // The paper in Into's own pixels, cut to the image.
    const QRect Paper = QRect(Area.Left - Exposed.Left, Area.Top - Exposed.Top, Area.Width(), Area.Height())
                            .intersected(Into.rect());
    // Outside around the picture area, white under it where an opaque
    // picture does not cover it.
    if (Paper != Into.rect())
        Into.fill(Outside);
    // An opaque picture at least as large as Bounds is drawn over the whole paper, so white is
    // filled only otherwise.
    const bool Covered = Picture && !Picture->hasAlphaChannel() && Picture->width() >= Draw.Bounds.Width()
        && Picture->height() >= Draw.Bounds.Height();
    if (!Paper.isEmpty() && !Covered) {
        QPainter F(&Into);
        F.fillRect(Paper, QColor::fromRgb(White));
    }
    if (Picture && !Picture->isNull())
        ScalePicture(Into, Exposed, T, *Picture, QSize(Draw.Bounds.Width(), Draw.Bounds.Height()));
    // Marks last, on top of the picture.
    Draw.DrawZoomedMarks(Into, { Exposed.Left, Exposed.Top }, T);
}

void TZoomedView::DropTiles()
{
    Current = TZoomedTiles();
    Previous = TZoomedTiles();
}

void TZoomedView::RenewPatched(TZoomedTiles& Tiles, const TZoomedTiles::TKey& Key, const TDataDraw& Draw)
{
    // Tiles already current, or none made yet: nothing to clear.
    if (Tiles.Key == Key || Tiles.Tiles.empty())
        return;
    TZoomedTiles::TKey Was = Tiles.Key;
    Was.Marks = Key.Marks;
    // Only the marks may differ. On any other change the tiles are left alone and ComposeFromTiles
    // replaces or drops them.
    if (!Was.SameSceneAs(Key))
        return;
    // The image now must be the last patch's (nothing else drawn on it
    // since), and the tiles' image the rebuild's or one patch's.
    const std::vector<TDataDraw::TPatch>& Log = Draw.Patches();
    // If the marks state is neither the last patch's result nor a plain redraw, the log cannot
    // explain it and nothing is cleared.
    if (Key.Marks != (Log.empty() ? Draw.RedrawKey() : Log.back().KeyAfter))
        return;
    size_t From = 0;
    // Tiles made from a full redraw replay every patch. Otherwise replay starts after the patch
    // whose KeyAfter matches the tiles. If none matches, the tiles stay stale and the key still
    // differs.
    if (Tiles.Key.Marks != Draw.RedrawKey()) {
        while (From < Log.size() && Log[From].KeyAfter != Tiles.Key.Marks)
            ++From;
        if (From == Log.size())
            return;
        ++From;
    }
    const TViewTransform& T = Tiles.Mapping;
    // Marks are drawn around points at a fixed screen size, so the area is widened in view pixels,
    // plus one.
    const int64_t Reach = Draw.MarkReach() + 1;
    for (size_t i = From; i < Log.size(); ++i) {
        // The crosses of the area at their view pixels, at their screen size.
        const TRect& A = Log[i].Area;
        // Right and Bottom are exclusive, hence the - 1 before converting the last pixel.
        const int64_t L = T.ViewColumn(A.Left) - Reach, R = T.ViewColumn(A.Right - 1) + Reach;
        const int64_t Tp = T.ViewRow(A.Top) - Reach, B = T.ViewRow(A.Bottom - 1) + Reach;
        // Negative edges would truncate towards zero, so the results are clamped to the grid.
        const int64_t C0 = std::max<int64_t>(L / TileSide, 0),
                      C1 = std::min<int64_t>(R / TileSide, Tiles.Columns - 1);
        const int64_t R0 = std::max<int64_t>(Tp / TileSide, 0),
                      R1 = std::min<int64_t>(B / TileSide, Tiles.Rows - 1);
        for (int64_t r = R0; r <= R1; ++r)
            for (int64_t c = C0; c <= C1; ++c)
                Tiles.Tiles[size_t(r) * size_t(Tiles.Columns) + size_t(c)] = QImage();
    }
    // Only the marks part of the key advances; the rest was checked equal above.
    Tiles.Key.Marks = Key.Marks;
}

void TZoomedView::ComposeFromTiles(QPainter& P, const TRect& Exposed, const TViewTransform& T,
    const TDataDraw& Draw, const QImage* Picture, QRgb Outside)
{
    const bool HasPicture = Picture && !Picture->isNull();
    const TZoomedTiles::TKey Key { T.Zoom(), &Draw, Draw.RedrawCount, Draw.Buffer.cacheKey(),
        HasPicture ? Picture->cacheKey() : 0, HasPicture ? Picture->size() : QSize(), Draw.Bounds.Width(),
        Draw.Bounds.Height() };
    // The tiles lie in the picture area's own pixels: the picture's corner
    // at (0, 0), where a whole offset only moves them.
    TViewTransform AtCorner = T;
    // With the corner at (0, 0), the tiles hold regardless of panning; a whole offset only shifts
    // where they are drawn.
    AtCorner.SetOffset(QPointF(0, 0));
    const TRect Whole = AtCorner.PictureArea(Draw.Bounds.Width(), Draw.Bounds.Height());
    // Both sets are renewed first, so a patched Previous can still be swapped in below.
    RenewPatched(Current, Key, Draw);
    RenewPatched(Previous, Key, Draw);
    if (!(Current.Key == Key)) {
        if (Previous.Key == Key) {
            std::swap(Current, Previous);
        } else {
            // Another zoom of the same scene keeps the tiles shown last;
            // anything else makes every tile stale.
            Previous = Key.SameSceneAs(Current.Key) ? std::move(Current) : TZoomedTiles();
            Current = TZoomedTiles();
            Current.Key = Key;
            Current.Mapping = AtCorner;
            // Rounded up so a partial last tile exists.
            Current.Columns = (Whole.Width() + TileSide - 1) / TileSide;
            Current.Rows = (Whole.Height() + TileSide - 1) / TileSide;
            Current.Tiles.assign(size_t(Current.Columns) * size_t(Current.Rows), QImage());
        }
    }

    // Exact, since Compose takes this path only for whole offsets below 1e9.
    const int Dx = int(T.Offset().x()), Dy = int(T.Offset().y());
    const QRect Shown = QRect(Exposed.Left, Exposed.Top, Exposed.Width(), Exposed.Height());
    const QRect Area = QRect(Dx, Dy, Whole.Width(), Whole.Height());
    P.save();
    P.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& R : QRegion(Shown) - QRegion(Area))
        P.fillRect(R, QColor::fromRgb(Outside));
    // The visible part in tile coordinates; Inside is the whole picture area there.
    const QRect Visible = Shown.intersected(Area).translated(-Dx, -Dy);
    const QRect Inside = Area.translated(-Dx, -Dy);
    if (!Visible.isEmpty()) {
        // QRect right() and bottom() are inclusive, so C1 and R1 are the last tiles touched.
        const int C0 = Visible.left() / TileSide, C1 = Visible.right() / TileSide;
        const int R0 = Visible.top() / TileSide, R1 = Visible.bottom() / TileSide;
        auto TileAt = [&](int c, int r) -> QImage& {
            return Current.Tiles[size_t(r) * size_t(Current.Columns) + size_t(c)];
        };
        auto Cell = [&](int c, int r) {
            return QRect(c * TileSide, r * TileSide, TileSide, TileSide).intersected(Inside);
        };
        // The missing tiles are made together, a block or a run along a row
        // at a time: one pass over the marks for many tiles visits the
        // points in drawing order through memory, tile by tile it would
        // jump about.
        auto Make = [&](int c0, int c1, int r0, int r1) {
            // One rectangle spanning every tile of the block, cut to the picture area.
            const QRect Box = Cell(c0, r0).united(Cell(c1, r1));
            // Laid out in memory kept from the last time: a fresh block of a
            // few megabytes per zoom step would cost as much again in page
            // faults.
            if (Scratch.width() < Box.width() || Scratch.height() < Box.height())
                Scratch = QImage(std::max(Scratch.width(), Box.width()),
                    std::max(Scratch.height(), Box.height()), QImage::Format_RGB32);
            if (Scratch.isNull())
                return;
            // Wraps Scratch's memory with Scratch's row stride, so the block is painted in place;
            // copy below gives each tile its own pixels.
            QImage Block(
                Scratch.bits(), Box.width(), Box.height(), Scratch.bytesPerLine(), QImage::Format_RGB32);
            PaintArea(Block, { Box.left(), Box.top(), Box.right() + 1, Box.bottom() + 1 }, AtCorner, Draw,
                HasPicture ? Picture : nullptr, Outside);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    TileAt(c, r) = Block.copy(Cell(c, r).translated(-Box.topLeft()));
                    ++TileBuilds;
                }
        };
        // If every visible tile is missing, one block covers them all. Otherwise missing runs are
        // made row by row.
        bool AllMissing = true, AnyMissing = false;
        for (int r = R0; r <= R1; ++r)
            for (int c = C0; c <= C1; ++c) {
                const bool Missing = TileAt(c, r).isNull();
                AllMissing = AllMissing && Missing;
                AnyMissing = AnyMissing || Missing;
            }
        if (AllMissing) {
            Make(C0, C1, R0, R1);
        } else if (AnyMissing) {
            for (int r = R0; r <= R1; ++r)
                for (int c = C0; c <= C1;) {
                    if (!TileAt(c, r).isNull()) {
                        ++c;
                        continue;
                    }
                    int e = c;
                    // Extends the run while the next tile is missing too.
                    while (e < C1 && TileAt(e + 1, r).isNull())
                        ++e;
                    Make(c, e, r, r);
                    c = e + 1;
                }
        }
        for (int r = R0; r <= R1; ++r)
            for (int c = C0; c <= C1; ++c) {
                const QImage& Tile = TileAt(c, r);
                if (Tile.isNull())
                    continue;
                const QRect Part = Cell(c, r).intersected(Visible);
                // Only the visible part of each tile, shifted back by the offset.
                P.drawImage(Part.topLeft() + QPoint(Dx, Dy), Tile, Part.translated(-Cell(c, r).topLeft()));
            }
    }
    // The highlight over the copied tiles.
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const TRect& M : Draw.ZoomedSelection(T))
        PaintHighlight(P, M, Exposed);
    P.restore();
}

void TZoomedView::Compose(QPainter& P, const TRect& Exposed, const TViewTransform& T,
    const TTargetView& Shown, const TDataDraw* Draw, const QImage* Picture, QRgb Outside)
{
    // An empty or inverted rectangle paints nothing.
    if (Exposed.Left >= Exposed.Right || Exposed.Top >= Exposed.Bottom)
        return;
    const QPointF Off = T.Offset();
    // The 1e9 bound keeps the int casts in both fast paths in range.
    const bool Whole = Off.x() == std::round(Off.x()) && Off.y() == std::round(Off.y())
        && std::fabs(Off.x()) < 1e9 && std::fabs(Off.y()) < 1e9;
    if (T.Zoom() == 1.0 && Whole) {
        // Exactly the renderer's image, as without zoom.
        const int Dx = int(Off.x()), Dy = int(Off.y());
        QRegion Uncovered(QRect(Exposed.Left, Exposed.Top, Exposed.Width(), Exposed.Height()));
        if (Shown.Buffer && !Shown.Buffer->isNull())
            Uncovered -= QRect(QPoint(Shown.TopLeft.x + Dx, Shown.TopLeft.y + Dy), Shown.Buffer->size());
        for (const QRect& R : Uncovered)
            P.fillRect(R, QColor::fromRgb(Outside));
        P.save();
        P.translate(Dx, Dy);
        // The exposed rectangle shifted into the buffer's coordinates, to match the translation.
        Shown.Compose(P, { Exposed.Left - Dx, Exposed.Top - Dy, Exposed.Right - Dx, Exposed.Bottom - Dy });
        P.restore();
        return;
    }
    // Tiles only below zoom 1: above it, ScalePicture copies pixels directly and the tiles would
    // grow with the zoom.
    if (Draw && Whole && T.Zoom() < 1.0) {
        ComposeFromTiles(P, Exposed, T, *Draw, Picture, Outside);
        return;
    }
    // Canvas is reused while the exposed size stays the same.
    if (Canvas.width() != Exposed.Width() || Canvas.height() != Exposed.Height())
        Canvas = QImage(Exposed.Width(), Exposed.Height(), QImage::Format_RGB32);
    if (Canvas.isNull())
        return;
    if (Draw) {
        PaintArea(Canvas, Exposed, T, *Draw, Picture, Outside);
        // Here the selection is inverted into the canvas; the tiled path paints a highlight over
        // the tiles instead.
        Draw->InvertZoomedSelection(Canvas, { Exposed.Left, Exposed.Top }, T);
    } else {
        Canvas.fill(Outside);
    }
    P.save();
    P.setCompositionMode(QPainter::CompositionMode_Source);
    P.drawImage(QPoint(Exposed.Left, Exposed.Top), Canvas);
    P.restore();
}

QImage TZoomedView::ComposeImage(const TRect& Exposed, const TViewTransform& T, const TTargetView& Shown,
    const TDataDraw* Draw, const QImage* Picture, QRgb Outside)
{
    // Negative sizes become 0, which gives a null image returned as is.
    QImage Out(std::max(Exposed.Width(), 0), std::max(Exposed.Height(), 0), QImage::Format_RGB32);
    if (Out.isNull())
        return Out;
    Out.fill(Outside);
    QPainter P(&Out);
    // Makes Exposed.Left, Exposed.Top land at the image's (0, 0).
    P.translate(-Exposed.Left, -Exposed.Top);
    Compose(P, Exposed, T, Shown, Draw, Picture, Outside);
    return Out;
}
