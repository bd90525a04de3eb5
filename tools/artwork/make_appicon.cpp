// Draws the application icon for the desktop: a sheet with a chart, a curve
// being followed by picked points and a cross-hair. Writes the hicolor theme
// tree into the folder given on the command line:
//   scalable/apps/curvegleaner.svg and NxN/apps/curvegleaner.png (16 to 256).
//
// The one drawing (a 64-unit design grid) goes to both the SVG and every PNG;
// each PNG is rendered at its own size, and the small ones leave out the grid
// lines and thin the number of points so they stay legible.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr double Design = 64.0;

const QColor Sheet(0xfb, 0xfc, 0xfd);
const QColor SheetShade(0xdc, 0xe4, 0xec);
const QColor SheetLine(0x4a, 0x58, 0x66);
const QColor Grid(0xc3, 0xcf, 0xdb);
const QColor Axis(0x26, 0x32, 0x3f);
const QColor Curve(0x1f, 0x6f, 0xd6);
const QColor Pick(0xd9, 0x3a, 0x32);
const QColor PickLine(0x8c, 0x1c, 0x16);

// Size is the pixel size the drawing is meant for (0: scalable).
void Draw(QPainter& P, int Size)
{
    const bool Small = Size > 0 && Size < 32;
    P.setRenderHint(QPainter::Antialiasing, true);

    // The sheet, with a soft top-to-bottom shade and a folded corner.
    QPainterPath Page;
    Page.moveTo(8, 4);
    Page.lineTo(46, 4);
    Page.lineTo(58, 16);
    Page.lineTo(58, 60);
    Page.lineTo(8, 60);
    Page.closeSubpath();
    QLinearGradient Shade(0, 4, 0, 60);
    Shade.setColorAt(0, Sheet);
    Shade.setColorAt(1, SheetShade);
    P.setPen(QPen(SheetLine, Small ? 3.0 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Shade);
    P.drawPath(Page);
    QPainterPath Ear;
    Ear.moveTo(46, 4);
    Ear.lineTo(46, 16);
    Ear.lineTo(58, 16);
    Ear.closeSubpath();
    P.setBrush(QColor(0xc4, 0xcd, 0xd6));
    P.drawPath(Ear);

    // Grid lines, only where there are pixels enough for them.
    if (!Small) {
        P.setPen(QPen(Grid, 1.0));
        for (double X = 24; X <= 50; X += 8)
            P.drawLine(QPointF(X, 20), QPointF(X, 50));
        for (double Y = 20; Y <= 44; Y += 8)
            P.drawLine(QPointF(16, Y), QPointF(52, Y));
    }

    // The axes.
    P.setPen(QPen(Axis, Small ? 4.0 : 2.5, Qt::SolidLine, Qt::SquareCap));
    P.drawLine(QPointF(16, 14), QPointF(16, 52));
    P.drawLine(QPointF(16, 52), QPointF(54, 52));

    // The curve.
    QPainterPath Line;
    Line.moveTo(18, 47);
    Line.cubicTo(28, 46, 30, 22, 40, 24);
    Line.cubicTo(46, 25, 48, 36, 54, 30);
    P.setPen(QPen(Curve, Small ? 4.5 : 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Line);

    // Points picked off the curve.
    P.setPen(QPen(PickLine, Small ? 1.5 : 1.2));
    P.setBrush(Pick);
    const double R = Small ? 4.5 : 3.2;
    const QPointF Points[] = { { 24, 44.2 }, { 33, 29.5 }, { 44, 26.8 }, { 52, 31.2 } };
    for (int i = 0; i < 4; ++i) {
        if (Small && (i == 0 || i == 3))
            continue;
        P.drawEllipse(Points[i], R, R);
    }

    // The cross-hair on the last point taken.
    if (!Small) {
        P.setPen(QPen(Axis, 1.5, Qt::SolidLine, Qt::FlatCap));
        const QPointF C = Points[2];
        P.drawLine(QPointF(C.x() - 9, C.y()), QPointF(C.x() - 5, C.y()));
        P.drawLine(QPointF(C.x() + 5, C.y()), QPointF(C.x() + 9, C.y()));
        P.drawLine(QPointF(C.x(), C.y() - 9), QPointF(C.x(), C.y() - 5));
        P.drawLine(QPointF(C.x(), C.y() + 5), QPointF(C.x(), C.y() + 9));
    }
}

bool WritePng(const QDir& Root, int Size)
{
    const QString Folder = QStringLiteral("%1x%1/apps").arg(Size);
    if (!Root.mkpath(Folder))
        return false;
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    {
        QPainter P(&Image);
        P.scale(Size / Design, Size / Design);
        Draw(P, Size);
    }
    return Image.convertToFormat(QImage::Format_ARGB32).save(Root.filePath(Folder + "/curvegleaner.png"));
}

bool WriteSvg(const QDir& Root)
{
    if (!Root.mkpath(QStringLiteral("scalable/apps")))
        return false;
    QSvgGenerator Svg;
    Svg.setFileName(Root.filePath(QStringLiteral("scalable/apps/curvegleaner.svg")));
    Svg.setSize(QSize(int(Design), int(Design)));
    Svg.setViewBox(QRectF(0, 0, Design, Design));
    Svg.setTitle(QStringLiteral("Curve Gleaner"));
    Svg.setDescription(QStringLiteral("Application icon"));
    QPainter P;
    if (!P.begin(&Svg))
        return false;
    Draw(P, 0);
    return P.end();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HICOLOR_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir Root(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(Root.path()) || !WriteSvg(Root)) {
        std::fprintf(stderr, "cannot write the scalable icon into %s\n", argv[1]);
        return 1;
    }
    for (int Size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        if (!WritePng(Root, Size)) {
            std::fprintf(stderr, "cannot write the %d pixel icon into %s\n", Size, argv[1]);
            return 1;
        }
    }
    return 0;
}
