#pragma once
// The picture area at any zoom: the exposed part of the picture scaled (smooth
// below 100 %, sharp pixel squares from 100 % on) with the renderer's marks on
// top at their on-screen size. At 100 % it shows exactly the renderer's image,
// so nothing changes for a user who never zooms. A repaint costs the exposed
// area, whatever the zoom and the picture's size.

#include "core/datadraw.h"
#include "core/viewtransform.h"

#include <QImage>

#include <vector>

class QPainter;

// The picture halved again and again (each pixel the mean of four), so a
// zoomed-out view reads a level close to its own scale instead of the whole
// picture. Level 0 is the picture itself on white, as the renderer lays it.
class TPicturePyramid
{
public:
    // Rebuilds the levels when Picture is another image than last time (by
    // its cache key and size); levels below 100 % are made when first asked.
    void SetSource(const QImage& Picture);
    void Clear();
    // Level k is the picture reduced by 2^k (k >= 0, at most the last level).
    const QImage& Level(int k);
    int LevelCount() const { return int(Levels.size()); }
    // How often a level was built, for the tests and benchmarks.
    int Builds = 0;

private:
    qint64 Key = 0;
    QSize Size;
    std::vector<QImage> Levels;
};

// The picture area at one zoom below 100 %: the smoothed picture on its white
// paper with the crosses and axis lines, without the highlight, cut into
// square tiles that are made when a view first shows them. A repaint then
// copies tiles instead of scaling the picture and drawing every cross again.
struct TZoomedTiles
{
    // What the tiles were made from: a change of any of it (a new zoom, the
    // renderer's image rebuilt after an edit of points or calibration,
    // another picture) makes them stale.
    struct TKey
    {
        double Zoom = 0;
        const TDataDraw* Draw = nullptr;
        int Redraws = -1;
        qint64 Marks = 0; // the renderer's image
        qint64 Picture = 0;
        QSize PictureSize;
        int32_t Width = 0; // the renderer's bounds
        int32_t Height = 0;
        bool operator==(const TKey&) const = default;
        bool SameSceneAs(const TKey& K) const;
    };
    TKey Key;
    // The mapping they were made with: the picture's corner at (0, 0).
    TViewTransform Mapping;
    int Columns = 0;
    int Rows = 0;
    std::vector<QImage> Tiles; // row by row; null until first shown
};

class TZoomedView
{
public:
    // View pixels per tile side of the zoomed-out picture area.
    static constexpr int TileSide = 128;

    // Paints Exposed (view pixels, painter coordinates) as view T shows it:
    // Outside beyond the picture area, white under the picture, the picture,
    // then Draw's marks and highlight. Picture is the plain picture (the
    // document's, without marks); Shown is what the renderer last showed,
    // composed unchanged at 100 %. Draw may be null (no document).
    void Compose(QPainter& P, const TRect& Exposed, const TViewTransform& T, const TTargetView& Shown,
        const TDataDraw* Draw, const QImage* Picture, QRgb Outside);
    // The same into a new image of Exposed's size (Format_RGB32), for tests.
    QImage ComposeImage(const TRect& Exposed, const TViewTransform& T, const TTargetView& Shown,
        const TDataDraw* Draw, const QImage* Picture, QRgb Outside);
    // Forgets the tiles of the zoomed-out levels (they are made again when
    // shown). The picture's reduced levels stay, and so does the scratch
    // memory new tiles are made in.
    void DropTiles();

    TPicturePyramid Pyramid;
    // How many tiles were made, for the tests and benchmarks.
    int TileBuilds = 0;

private:
    void ScalePicture(
        QImage& Canvas, const TRect& Exposed, const TViewTransform& T, const QImage& Picture, QSize Limit);
    // The picture area without the highlight into Canvas, which holds the
    // view pixels from Exposed's corner on.
    void PaintArea(QImage& Canvas, const TRect& Exposed, const TViewTransform& T, const TDataDraw& Draw,
        const QImage* Picture, QRgb Outside);
    // Compose below 100 % with the picture's corner on a whole view pixel.
    void ComposeFromTiles(QPainter& P, const TRect& Exposed, const TViewTransform& T, const TDataDraw& Draw,
        const QImage* Picture, QRgb Outside);
    // Tiles made before the renderer laid out some crosses' squares again
    // (Key, the scene now, differs only by that) drop only the tiles those
    // squares touch and take Key.
    static void RenewPatched(TZoomedTiles& Tiles, const TZoomedTiles::TKey& Key, const TDataDraw& Draw);
    QImage Canvas;
    QImage Scratch; // where missing tiles are made together
    // The tiles of the zoom shown now and of the one shown before it, so a
    // zoom back and forth reuses both.
    TZoomedTiles Current;
    TZoomedTiles Previous;
};
