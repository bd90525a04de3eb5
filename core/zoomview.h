#pragma once
// The picture area at any zoom: the exposed part of the picture scaled (smooth
// below 100 %, sharp pixel squares from 100 % on) with the renderer's marks on
// top at their on-screen size. At 100 % it shows exactly the renderer's image,
// so nothing changes for a user who never zooms. A repaint costs the exposed
// area, whatever the zoom and the picture's size.

#include "datadraw.h"
#include "viewtransform.h"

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

class TZoomedView
{
public:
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

    TPicturePyramid Pyramid;

private:
    void ScalePicture(const TRect& Exposed, const TViewTransform& T, const QImage& Picture, QSize Limit);
    QImage Canvas;
};
