/*
 * Checks how TDocument paints a picture onto a memory paint box: when the renderer rebuilds its
 * image, what size the box takes, where the picture lands and what fills the rest. The fixture
 * wraps the renderer's background handler to count rebuilds and the input's change handler to
 * count changes. Tests reset these counters after their setup painting, so only the step under
 * test counts. MakePicture turns a QImage into PNG bytes and brings them in through LoadFromBytes.
 */
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRgb White = qRgb(255, 255, 255);

// Encodes the image as PNG in memory and loads those bytes; a failed save is reported without
// stopping the test.
TPicture MakePicture(const QImage& Img)
{
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Img.save(&Buf, "PNG"));
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "test.png");
    return P;
}

QImage Filled(int W, int H, QRgb C, QImage::Format F = QImage::Format_RGB32)
{
    QImage Img(W, H, F);
    Img.fill(C);
    return Img;
}

// Stops at the first differing pixel; an empty image counts as all C.
bool AllPixels(const QImage& Img, QRgb C)
{
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (Img.pixel(x, y) != C)
                return false;
    return true;
}

// A document on a memory paint box that counts the times the renderer
// rebuilds its image (each rebuild draws the background once).
struct TDocFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    std::unique_ptr<TDocument> Doc = std::make_unique<TDocument>(&Box);
    int Builds = 0;
    int Changes = 0;

    void SetUp() override
    {
        // The existing handler is copied before it is replaced and is called afterwards, so
        // counting doesn't change what gets drawn.
        auto Background = Doc->Draw->OnDrawBackground;
        Doc->Draw->OnDrawBackground = [this, Background](TObject* S, QImage& C, const TRect& R) {
            ++Builds;
            Background(S, C, R);
        };
        Doc->Input->OnChange = [this](TObject*) { ++Changes; };
    }
};

TEST_F(TDocFixture, NewDocumentDrawsNothingUntilFirstPaintThenWhiteArea)
{
    // Before the first paint nothing has a size, yet the renderer's bounds already match the box.
    EXPECT_EQ(Doc->LastWidth, 0);
    EXPECT_EQ(Doc->LastHeight, 0);
    EXPECT_TRUE(Doc->PictureName.empty());
    EXPECT_FALSE(Doc->Picture.HasGraphic());
    EXPECT_EQ(Doc->Input->Draw, Doc->Draw.get());
    EXPECT_EQ(Doc->Draw->Bounds, (TRect { 0, 0, 640, 480 }));
    EXPECT_EQ(Builds, 0);
    EXPECT_EQ(Box.ImageTarget.ShowCount, 0);

    // The first repaint builds the image once and records the painted size.
    Box.Repaint();
    EXPECT_EQ(Builds, 1);
    EXPECT_EQ(Doc->LastWidth, 640);
    EXPECT_EQ(Doc->LastHeight, 480);
    const QImage Shown = Box.Image();
    ASSERT_EQ(Shown.size(), QSize(640, 480));
    EXPECT_TRUE(AllPixels(Shown, White));
}

TEST_F(TDocFixture, SetPictureWithResizeTakesPictureSizeAndRepaintsOnlyCopy)
{
    Box.Repaint();
    QImage Img = Filled(1200, 900, qRgb(10, 200, 30));
    // A distinct colour in the far corner shows the picture appears uncropped at 1200x900.
    Img.setPixel(1199, 899, qRgb(1, 2, 3));
    const TPicture Pic = MakePicture(Img);
    // The counters are reset so only SetPicture's work counts.
    Builds = 0;
    Changes = 0;

    Doc->SetPicture(Pic, "plot.png", true);
    EXPECT_EQ(Box.Width(), 1200);
    EXPECT_EQ(Box.Height(), 900);
    EXPECT_EQ(Doc->Width(), 1200);
    EXPECT_EQ(Doc->PictureName, "plot.png");
    EXPECT_EQ(Doc->Picture.Width(), 1200);
    EXPECT_EQ(Doc->Draw->Bounds, (TRect { 0, 0, 1200, 900 }));
    EXPECT_EQ(Changes, 1);
    const int BuildsBySetPicture = Builds;
    EXPECT_GE(BuildsBySetPicture, 1);

    const int ShowsBefore = Box.ImageTarget.ShowCount;
    // At an unchanged size a repaint only shows the cached image again: each raises ShowCount by
    // one and none rebuilds.
    for (int i = 0; i < 3; ++i)
        Box.Repaint();
    EXPECT_EQ(Builds, BuildsBySetPicture) << "a repaint at an unchanged size rebuilt the image";
    EXPECT_EQ(Box.ImageTarget.ShowCount, ShowsBefore + 3);
    EXPECT_EQ(Doc->LastWidth, 1200);
    EXPECT_EQ(Doc->LastHeight, 900);

    const QImage Shown = Box.Image();
    ASSERT_EQ(Shown.size(), QSize(1200, 900));
    EXPECT_EQ(Shown.pixel(0, 0), qRgb(10, 200, 30));
    EXPECT_EQ(Shown.pixel(600, 450), qRgb(10, 200, 30));
    EXPECT_EQ(Shown.pixel(1199, 899), qRgb(1, 2, 3));
}

TEST_F(TDocFixture, SetPictureCopiesThePictureAndAnnouncesEvenTheSameOneAgain)
{
    TPicture Pic = MakePicture(Filled(40, 30, qRgb(200, 0, 0)));
    Doc->SetPicture(Pic, "a.png", true);
    // The second call with an identical picture still counts as a change.
    Doc->SetPicture(Pic, "a.png", true);
    EXPECT_EQ(Changes, 2);
    // Clearing the caller's picture leaves the document's copy intact.
    Pic.Clear();
    EXPECT_TRUE(Doc->Picture.HasGraphic());
    EXPECT_EQ(Doc->Picture.Width(), 40);
}

TEST_F(TDocFixture, SetPictureWithoutResizeKeepsSizeAndRedraws)
{
    Box.Repaint();
    Builds = 0;
    Doc->SetPicture(MakePicture(Filled(100, 50, qRgb(0, 0, 200))), "b.png", false);
    // Without resize the box stays 640x480, and the 100x50 picture covers only its top-left
    // corner.
    EXPECT_EQ(Box.Width(), 640);
    EXPECT_EQ(Box.Height(), 480);
    EXPECT_GE(Builds, 1);
    Box.Repaint();
    const QImage Shown = Box.Image();
    // (99,49) is the picture's last pixel and (100,49) the first one beyond it.
    EXPECT_EQ(Shown.pixel(99, 49), qRgb(0, 0, 200));
    // Outside the picture the renderer's white shows, not stale pixels.
    EXPECT_EQ(Shown.pixel(100, 49), White);
    EXPECT_EQ(Shown.pixel(639, 479), White);
}

TEST_F(TDocFixture, ResizeByOthersRebuildsOnceAtTheNewSize)
{
    Box.Repaint();
    Builds = 0;
    // The size changes on the box itself, not through the document.
    Box.SetSize(800, 600);
    Box.Repaint();
    // The next repaint rebuilds once at 800x600; later repaints reuse that image.
    EXPECT_EQ(Builds, 1);
    EXPECT_EQ(Doc->Draw->Bounds, (TRect { 0, 0, 800, 600 }));
    Box.Repaint();
    Box.Repaint();
    EXPECT_EQ(Builds, 1);
    EXPECT_TRUE(AllPixels(Box.Image(), White));
}

TEST_F(TDocFixture, TranslucentPictureIsDrawnOverWhite)
{
    // Every pixel is fully transparent, so only the white beneath can show.
    const TPicture Pic = MakePicture(Filled(20, 20, qRgba(0, 0, 0, 0), QImage::Format_ARGB32));
    ASSERT_TRUE(Pic.Image().hasAlphaChannel());
    Doc->SetPicture(Pic, "clear.png", true);
    Box.Repaint();
    EXPECT_TRUE(AllPixels(Box.Image(), White));
}

TEST_F(TDocFixture, DrawBackgroundDrawsUnscaledAtTheRectanglesCorner)
{
    QImage Img = Filled(4, 3, qRgb(50, 60, 70));
    Img.setPixel(0, 0, qRgb(1, 1, 1));
    Doc->SetPicture(MakePicture(Img), "c.png", false);
    QImage Canvas = Filled(20, 20, White);
    // The rectangle's corner (5,7) is where the unscaled 4x3 picture starts, so it covers x 5 to 8
    // and y 7 to 9.
    Doc->DrawBackground(Doc->Draw.get(), Canvas, { 5, 7, 20, 20 });
    EXPECT_EQ(Canvas.pixel(5, 7), qRgb(1, 1, 1));
    EXPECT_EQ(Canvas.pixel(8, 9), qRgb(50, 60, 70));
    // Right of the picture, below it and left of it, the canvas keeps its white.
    EXPECT_EQ(Canvas.pixel(9, 9), White);
    EXPECT_EQ(Canvas.pixel(8, 10), White);
    EXPECT_EQ(Canvas.pixel(4, 7), White);
}

TEST_F(TDocFixture, DestroyedDocumentLeavesThePaintBoxHarmless)
{
    Box.Repaint();
    // Destroying the document unhooks the box's paint handler and clears the buffer pointer.
    Doc.reset();
    EXPECT_FALSE(Box.OnPaint);
    EXPECT_EQ(Box.ImageTarget.View.Buffer, nullptr);
    Box.Repaint();
    // After that the box shows its own Background; pixel() returns an opaque ARGB value, so the
    // alpha byte is forced to 0xFF for the comparison.
    EXPECT_EQ(Box.Image().pixel(0, 0), Box.ImageTarget.Background | 0xFF000000u);
}

TEST_F(TDocFixture, WidthAndHeightWriteThePaintBox)
{
    // The setters write through to the box, and the getters read it back.
    Doc->SetWidth(300);
    Doc->SetHeight(200);
    EXPECT_EQ(Box.Width(), 300);
    EXPECT_EQ(Box.Height(), 200);
    EXPECT_EQ(Doc->Width(), 300);
    EXPECT_EQ(Doc->Height(), 200);
}

} // namespace
