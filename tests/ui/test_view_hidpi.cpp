// The zoomed picture area on a screen of device pixel ratio 2 (the test runs
// with QT_SCALE_FACTOR=2): sharp picture, marks and icons, and presses that
// map to the same picture positions as at ratio 1.

#include "view_fixture.h"

#include <QToolBar>

#include <cmath>

namespace {

TEST_F(ViewTest, PressesMapAsAtRatioOne)
{
    ShowWithPicture(400, 300);
    ASSERT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->devicePixelRatioF(), 2.0);
    struct TCase
    {
        double Zoom;
        QPoint View;
        const char* Cursor;
    };
    const TCase Cases[] = {
        { 1.0, { 10, 20 }, "Cursor: 10px , 20px" },
        { 4.0, { 41, 42 }, "Cursor: 9.875px , 10.125px" },
        { 0.25, { 10, 3 }, "Cursor: 41.5px , 13.5px" },
    };
    for (const TCase& C : Cases) {
        ZoomTo(C.Zoom);
        ViewMove(C.View.x(), C.View.y());
        EXPECT_EQ(PanelText(*Form, 3), C.Cursor);
    }
}

TEST_F(ViewTest, PictureAndMarksAreSharpAtRatioTwo)
{
    ShowWithPicture(100, 80);
    Act(*Form, "aModeGatherData")->trigger();
    Press(30, 20);
    const QRgb Mark = 0xFF000000u | Doc(*Form).Draw->GetColor(0);
    for (double Z : { 1.0, 4.0 }) {
        ZoomTo(Z);
        // Painted as on the screen's backing store: two device pixels a side
        // for every view pixel.
        const int cx = int(std::floor((30 + 0.5) * Z)), cy = int(std::floor((20 + 0.5) * Z));
        const int Left = cx - 20, Top = cy - 20;
        QImage Shown(80, 80, QImage::Format_RGB32);
        Shown.setDevicePixelRatio(W<TPaintBoxWidget>(*Form, "pbDocument")->devicePixelRatioF());
        Shown.fill(Qt::black);
        W<TPaintBoxWidget>(*Form, "pbDocument")->render(&Shown, QPoint(), QRegion(Left, Top, 40, 40));
        // Every device pixel is exactly the colour of the view pixel it
        // belongs to: no blur between picture pixels or around the marks.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const int vx = Left + x / 2, vy = Top + y / 2;
                const bool OnCross
                    = (vy == cy && std::abs(vx - cx) <= 3) || (vx == cx && std::abs(vy - cy) <= 3);
                const QRgb Want = OnCross
                    ? Mark
                    : Picture.pixel(int(std::floor((vx + 0.5) / Z)), int(std::floor((vy + 0.5) / Z)));
                ASSERT_EQ(Shown.pixel(x, y), Want) << Z << ": " << x << "," << y;
            }
    }
}

TEST_F(ViewTest, ToolBarIconsUseTheirLargeImages)
{
    for (QAction* A : { Act(*Form, "aZoomIn"), Act(*Form, "aZoomOut"), Act(*Form, "aFitPicture"),
             Act(*Form, "aActualSize") }) {
        const QImage Large(QStringLiteral(":/icons/%1@2x.png").arg(A->property("imageIndex").toInt()));
        const QImage Drawn = A->icon().pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(Large.format());
        EXPECT_EQ(Drawn.size(), QSize(32, 32)) << A->objectName().toStdString();
        EXPECT_EQ(Drawn, Large) << A->objectName().toStdString();
    }
}

} // namespace
