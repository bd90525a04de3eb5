// Draws the 29 tool-bar images, each at 16 x 16 and at 32 x 32 for high-density
// screens, and writes them as NN.png and NN@2x.png into the folder given on the
// command line (NN = the image index that the action table refers to).
//
// Every picture is drawn in a 16-unit design grid. The 32 pixel form is rendered
// from the vector shapes at its own size (never by scaling the small bitmap) and
// adds the detail that 16 pixels cannot hold. Dark strokes get a faint light halo
// so the pictures read on dark tool bars as well as on light ones.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Palette shared by all pictures so the set looks like one family.
const QColor Ink(0x26, 0x32, 0x3f);
const QColor PaperLine(0x5b, 0x66, 0x70);
const QColor Paper(0xff, 0xff, 0xff);
const QColor PaperShade(0xe4, 0xea, 0xf0);
const QColor FolderBack(0xd9, 0x9a, 0x1e);
const QColor FolderFront(0xf6, 0xc8, 0x4c);
const QColor FolderLine(0x8a, 0x5a, 0x0a);
const QColor DiskBlue(0x3a, 0x78, 0xc9);
const QColor DiskLine(0x1b, 0x3b, 0x6e);
const QColor Metal(0xc9, 0xd3, 0xdd);
const QColor Red(0xd9, 0x3a, 0x32);
const QColor RedLine(0x8c, 0x1c, 0x16);
const QColor Green(0x2e, 0xa0, 0x46);
const QColor GreenLine(0x16, 0x5e, 0x26);
const QColor Blue(0x1f, 0x6f, 0xd6);
const QColor Sky(0x8c, 0xc8, 0xf5);
const QColor Hill(0x4c, 0xaf, 0x50);
const QColor Sun(0xff, 0xcc, 0x33);
const QColor Wood(0xb0, 0x74, 0x3c);
const QColor WoodLine(0x5e, 0x36, 0x12);
const QColor Selection(0x7f, 0xb2, 0xf0);
const QColor Halo(255, 255, 255, 105);

// One picture being drawn: the painter works in design units (16 per side).
class TCanvas
{
public:
    explicit TCanvas(int size)
        : Image(size, size, QImage::Format_ARGB32_Premultiplied)
        , Big(size >= 32)
    {
        Image.fill(Qt::transparent);
        P.begin(&Image);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.scale(size / 16.0, size / 16.0);
    }

    QImage Finish()
    {
        P.end();
        return Image.convertToFormat(QImage::Format_ARGB32);
    }

    void Fill(const QPainterPath& Path, const QBrush& Brush, const QColor& Line, double Width = -1)
    {
        P.setPen(Line.isValid()
                ? QPen(Line, Width < 0 ? 1.0 : Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                : QPen(Qt::NoPen));
        P.setBrush(Brush);
        P.drawPath(Path);
    }

    // A dark line with a light rim under it, readable on any tool-bar colour.
    void Stroke(const QPainterPath& Path, const QColor& Colour, double Width,
        Qt::PenCapStyle Cap = Qt::RoundCap, bool WithHalo = true)
    {
        P.setBrush(Qt::NoBrush);
        if (WithHalo) {
            P.setPen(QPen(Halo, Width + (Big ? 0.75 : 1.0), Qt::SolidLine, Cap, Qt::RoundJoin));
            P.drawPath(Path);
        }
        P.setPen(QPen(Colour, Width, Qt::SolidLine, Cap, Qt::RoundJoin));
        P.drawPath(Path);
    }

    void Line(QPointF A, QPointF B, const QColor& Colour, double Width, bool WithHalo = false,
        Qt::PenCapStyle Cap = Qt::FlatCap)
    {
        QPainterPath Path(A);
        Path.lineTo(B);
        Stroke(Path, Colour, Width, Cap, WithHalo);
    }

    QImage Image;
    QPainter P;
    bool Big;
};

QPainterPath Polygon(std::initializer_list<QPointF> Points)
{
    QPainterPath Path;
    bool First = true;
    for (const QPointF& Pt : Points) {
        if (First)
            Path.moveTo(Pt);
        else
            Path.lineTo(Pt);
        First = false;
    }
    Path.closeSubpath();
    return Path;
}

QPainterPath Polyline(std::initializer_list<QPointF> Points)
{
    QPainterPath Path;
    bool First = true;
    for (const QPointF& Pt : Points) {
        if (First)
            Path.moveTo(Pt);
        else
            Path.lineTo(Pt);
        First = false;
    }
    return Path;
}

QPainterPath RectPath(double X1, double Y1, double X2, double Y2, double Radius = 0)
{
    QPainterPath Path;
    if (Radius > 0)
        Path.addRoundedRect(QRectF(QPointF(X1, Y1), QPointF(X2, Y2)), Radius, Radius);
    else
        Path.addRect(QRectF(QPointF(X1, Y1), QPointF(X2, Y2)));
    return Path;
}

QPainterPath Circle(double X, double Y, double R)
{
    QPainterPath Path;
    Path.addEllipse(QPointF(X, Y), R, R);
    return Path;
}

QLinearGradient Vertical(double Y1, double Y2, const QColor& Top, const QColor& Bottom)
{
    QLinearGradient G(0, Y1, 0, Y2);
    G.setColorAt(0, Top);
    G.setColorAt(1, Bottom);
    return G;
}

// ---- building blocks shared by several pictures ----

// A sheet of paper with a folded top-right corner.
void DrawPage(TCanvas& C, double X1, double Y1, double X2, double Y2, double Fold, bool Lines)
{
    QPainterPath Sheet
        = Polygon({ { X1, Y1 }, { X2 - Fold, Y1 }, { X2, Y1 + Fold }, { X2, Y2 }, { X1, Y2 } });
    C.Fill(Sheet, Vertical(Y1, Y2, Paper, PaperShade), PaperLine, 1.0);
    QPainterPath Ear = Polygon({ { X2 - Fold, Y1 }, { X2 - Fold, Y1 + Fold }, { X2, Y1 + Fold } });
    C.Fill(Ear, QColor(0xc4, 0xcd, 0xd6), PaperLine, 1.0);
    if (Lines && C.Big) {
        for (double Y = Y1 + Fold + 2.0; Y < Y2 - 1.0; Y += 1.5)
            C.Line({ X1 + 1.5, Y + 0.25 }, { X2 - 1.5, Y + 0.25 }, QColor(0xa8, 0xb4, 0xc0), 0.5);
    }
}

// A landscape picture: frame, sky, sun and hills.
void DrawPicture(TCanvas& C, double X1, double Y1, double X2, double Y2)
{
    QPainterPath Frame = RectPath(X1, Y1, X2, Y2, C.Big ? 0.75 : 0.0);
    C.Fill(Frame, Vertical(Y1, Y2, Sky, QColor(0xd8, 0xee, 0xff)), QColor(), 0);
    C.P.save();
    C.P.setClipPath(Frame);
    double W = X2 - X1, H = Y2 - Y1;
    C.Fill(Circle(X1 + W * 0.72, Y1 + H * 0.3, H * (C.Big ? 0.17 : 0.2)), Sun, QColor());
    QPainterPath Hills;
    Hills.moveTo(X1, Y2);
    Hills.lineTo(X1, Y1 + H * 0.72);
    Hills.quadTo(X1 + W * 0.3, Y1 + H * 0.3, X1 + W * 0.58, Y1 + H * 0.75);
    Hills.quadTo(X1 + W * 0.8, Y1 + H * 0.55, X2, Y1 + H * 0.7);
    Hills.lineTo(X2, Y2);
    Hills.closeSubpath();
    C.Fill(Hills, Vertical(Y1 + H * 0.4, Y2, Hill, QColor(0x2e, 0x7d, 0x32)), QColor());
    C.P.restore();
    C.Fill(Frame, Qt::NoBrush, QColor(0x3a, 0x46, 0x52), 1.0);
}

// A small open folder, used on its own and as the "load" badge.
void DrawFolder(TCanvas& C, double X1, double Y1, double X2, double Y2)
{
    double W = X2 - X1, H = Y2 - Y1;
    QPainterPath Back = Polygon({ { X1, Y1 }, { X1 + W * 0.38, Y1 }, { X1 + W * 0.48, Y1 + H * 0.16 },
        { X2 - W * 0.08, Y1 + H * 0.16 }, { X2 - W * 0.08, Y2 }, { X1, Y2 } });
    C.Fill(Back, Vertical(Y1, Y2, FolderBack, QColor(0xb8, 0x7a, 0x10)), FolderLine, 1.0);
    if (C.Big) {
        QPainterPath Sheet = RectPath(X1 + W * 0.14, Y1 + H * 0.26, X2 - W * 0.2, Y2 - H * 0.2);
        C.Fill(Sheet, Paper, PaperLine, 0.5);
    }
    QPainterPath Front = Polygon(
        { { X1, Y2 }, { X1 + W * 0.2, Y1 + H * 0.42 }, { X2, Y1 + H * 0.42 }, { X2 - W * 0.16, Y2 } });
    C.Fill(Front, Vertical(Y1 + H * 0.42, Y2, QColor(0xff, 0xdf, 0x7a), FolderFront), FolderLine, 1.0);
}

// A floppy disk, used on its own and as the "save" badge.
void DrawDisk(TCanvas& C, double X1, double Y1, double X2, double Y2)
{
    double W = X2 - X1, H = Y2 - Y1;
    double Cut = W * 0.16;
    QPainterPath Body = Polygon({ { X1, Y1 }, { X2 - Cut, Y1 }, { X2, Y1 + Cut }, { X2, Y2 }, { X1, Y2 } });
    C.Fill(Body, Vertical(Y1, Y2, QColor(0x5a, 0x94, 0xe0), DiskBlue), DiskLine, 1.0);
    // Metal shutter with its window.
    QPainterPath Shutter = RectPath(X1 + W * 0.24, Y1, X2 - W * 0.24, Y1 + H * 0.36);
    C.Fill(Shutter, Metal, DiskLine, C.Big ? 0.5 : 0.0);
    if (!C.Big)
        C.Fill(Shutter, Metal, QColor());
    C.Fill(RectPath(X1 + W * 0.52, Y1 + H * 0.07, X1 + W * 0.66, Y1 + H * 0.29), QColor(0x3a, 0x46, 0x52),
        QColor());
    // Paper label.
    QPainterPath Label = RectPath(X1 + W * 0.16, Y1 + H * 0.54, X2 - W * 0.16, Y2 - (C.Big ? 0.5 : 0.0));
    C.Fill(Label, Paper, QColor());
    if (C.Big && W > 8) {
        for (int I = 0; I < 2; ++I) {
            double Y = Y1 + H * 0.68 + I * H * 0.14;
            C.Line({ X1 + W * 0.26, Y }, { X2 - W * 0.26, Y }, QColor(0x8a, 0x9a, 0xab), 0.5);
        }
    }
    C.Fill(Body, Qt::NoBrush, DiskLine, 1.0);
}

// The plot axes as an "L" with arrow tips; Left and Bottom are the axis lines.
void DrawAxes(TCanvas& C, double Left, double Top, double Right, double Bottom, bool Ticks)
{
    const QColor Axis(0x45, 0x55, 0x66);
    // Arrow tips only where there is room for them.
    const double Tip = C.Big ? 1.0 : 0.0;
    C.Stroke(
        Polyline({ { Left, Top + Tip }, { Left, Bottom }, { Right - Tip, Bottom } }), Axis, 1.0, Qt::FlatCap);
    if (C.Big) {
        const double A = 1.6;
        C.Fill(Polygon({ { Left, Top - 0.5 }, { Left - A, Top + A + 0.2 }, { Left + A, Top + A + 0.2 } }),
            Axis, QColor());
        C.Fill(Polygon({ { Right + 0.5, Bottom }, { Right - A - 0.2, Bottom - A },
                   { Right - A - 0.2, Bottom + A } }),
            Axis, QColor());
    }
    if (Ticks && C.Big) {
        for (double X = Left + 3; X < Right - 2; X += 3)
            C.Line({ X, Bottom }, { X, Bottom + 1.25 }, Axis, 0.5);
        for (double Y = Bottom - 3; Y > Top + 2; Y -= 3)
            C.Line({ Left - 1.25, Y }, { Left, Y }, Axis, 0.5);
    }
}

// A white chart sheet behind the axes, so the thin plot lines keep their
// contrast on dark tool bars.
void DrawChartSheet(TCanvas& C)
{
    // The sheet stays off the outermost pixels, so the edges remain transparent.
    const double Edge = C.Big ? 0.75 : 1.5;
    C.Fill(RectPath(Edge, Edge, 16 - Edge, 16 - Edge, C.Big ? 1.5 : 1.0),
        Vertical(0, 16, Paper, QColor(0xea, 0xef, 0xf4)), QColor(0x8e, 0x9a, 0xa6), C.Big ? 0.5 : 1.0);
}

// The red aiming ring with hair lines that marks where the user clicks.
void DrawCrosshair(TCanvas& C, double X, double Y, double R)
{
    const double W = 1.0;
    C.P.setPen(QPen(Halo, W + (C.Big ? 0.75 : 1.0)));
    C.P.setBrush(Qt::NoBrush);
    C.P.drawEllipse(QPointF(X, Y), R, R);
    C.P.setPen(QPen(Red, W));
    C.P.setBrush(QColor(255, 255, 255, 90));
    C.P.drawEllipse(QPointF(X, Y), R, R);
    double Out = R + (C.Big ? 1.75 : 1.5);
    double In = R - (C.Big ? 1.25 : 1.0);
    double Hair = C.Big ? 0.75 : 1.0;
    C.Line({ X - Out, Y }, { X - In, Y }, Red, Hair);
    C.Line({ X + In, Y }, { X + Out, Y }, Red, Hair);
    C.Line({ X, Y - Out }, { X, Y - In }, Red, Hair);
    C.Line({ X, Y + In }, { X, Y + Out }, Red, Hair);
    if (C.Big)
        C.Fill(Circle(X, Y, 0.5), Red, QColor());
}

// Capital letters drawn as strokes: crisper at 16 pixels than any font.
void DrawLetter(TCanvas& C, char Letter, double X1, double Y1, double X2, double Y2, const QColor& Colour)
{
    double W = C.Big ? 1.25 : 1.35;
    double Mx = (X1 + X2) / 2, My = (Y1 + Y2) / 2;
    QPainterPath Path;
    switch (Letter) {
    case 'X':
        Path.moveTo(X1, Y1);
        Path.lineTo(X2, Y2);
        Path.moveTo(X2, Y1);
        Path.lineTo(X1, Y2);
        break;
    case 'Y':
        Path.moveTo(X1, Y1);
        Path.lineTo(Mx, My);
        Path.lineTo(X2, Y1);
        Path.moveTo(Mx, My);
        Path.lineTo(Mx, Y2);
        break;
    case 'O':
        Path.addEllipse(QRectF(QPointF(X1, Y1), QPointF(X2, Y2)));
        break;
    default:
        break;
    }
    C.Stroke(Path, Colour, W, Qt::SquareCap);
}

// The text cursor: says "type a name here".
void DrawCaret(TCanvas& C, double X, double Y1, double Y2)
{
    double W = C.Big ? 0.75 : 1.0;
    C.Line({ X, Y1 }, { X, Y2 }, Ink, W);
    if (C.Big) {
        C.Line({ X - 1, Y1 }, { X + 1, Y1 }, Ink, 0.5);
        C.Line({ X - 1, Y2 }, { X + 1, Y2 }, Ink, 0.5);
    }
}

// A round badge with a plus or a cross, for insert and delete.
void DrawBadge(TCanvas& C, double X, double Y, double R, bool Plus)
{
    const QColor& Fill = Plus ? Green : Red;
    const QColor& Line = Plus ? GreenLine : RedLine;
    C.Fill(Circle(X, Y, R), Fill, Line, C.Big ? 0.75 : 1.0);
    double A = R * 0.55;
    double W = C.Big ? 1.25 : 1.3;
    if (Plus) {
        C.Line({ X - A, Y }, { X + A, Y }, Qt::white, W);
        C.Line({ X, Y - A }, { X, Y + A }, Qt::white, W);
    } else {
        double D = A * 0.85;
        C.Line({ X - D, Y - D }, { X + D, Y + D }, Qt::white, W);
        C.Line({ X + D, Y - D }, { X - D, Y + D }, Qt::white, W);
    }
}

// A data series: a coloured polyline through marked points.
void DrawSeries(TCanvas& C, std::initializer_list<QPointF> Points)
{
    QPainterPath Path;
    bool First = true;
    for (const QPointF& Pt : Points) {
        if (First)
            Path.moveTo(Pt);
        else
            Path.lineTo(Pt);
        First = false;
    }
    C.Stroke(Path, Blue, 1.0);
    for (const QPointF& Pt : Points)
        C.Fill(RectPath(Pt.x() - 1.25, Pt.y() - 1.25, Pt.x() + 1.25, Pt.y() + 1.25), QColor(0xff, 0x8c, 0x1a),
            QColor(0x9a, 0x4a, 0x00), C.Big ? 0.5 : 0.6);
}

// A pencil lying from the lower left (tip) to the upper right.
void DrawPencil(TCanvas& C, double TipX, double TipY, double Length, double Thick)
{
    C.P.save();
    C.P.translate(TipX, TipY);
    C.P.rotate(-45);
    double T = Thick / 2;
    double Cone = Thick * 1.1;
    QPainterPath Body = RectPath(Cone, -T, Length - Thick * 0.8, T);
    C.Fill(Body, QColor(0xf6, 0xb9, 0x26), QColor(0x7a, 0x4e, 0x00), C.Big ? 0.5 : 0.7);
    if (C.Big)
        C.Line({ Cone, 0 }, { Length - Thick * 0.8, 0 }, QColor(0xd0, 0x8a, 0x00), 0.5);
    QPainterPath Eraser = RectPath(Length - Thick * 0.8, -T, Length, T);
    C.Fill(Eraser, QColor(0xe8, 0x7a, 0x90), QColor(0x7a, 0x30, 0x40), C.Big ? 0.5 : 0.7);
    QPainterPath Wood = Polygon({ { 0, 0 }, { Cone, -T }, { Cone, T } });
    C.Fill(Wood, QColor(0xf3, 0xd9, 0xa8), QColor(0x7a, 0x4e, 0x00), C.Big ? 0.5 : 0.7);
    C.Fill(Polygon({ { 0, 0 }, { Cone * 0.4, -T * 0.4 }, { Cone * 0.4, T * 0.4 } }), Ink, QColor());
    C.P.restore();
}

// A table of cells; Selected rows (0-based) are shaded like a selection.
void DrawGrid(TCanvas& C, double X1, double Y1, double X2, double Y2, int Cols, int Rows,
    std::initializer_list<int> Selected)
{
    C.Fill(RectPath(X1, Y1, X2, Y2), Paper, QColor());
    double Cw = (X2 - X1) / Cols, Rh = (Y2 - Y1) / Rows;
    C.Fill(RectPath(X1, Y1, X2, Y1 + Rh), QColor(0xd5, 0xdd, 0xe6), QColor());
    for (int R : Selected)
        C.Fill(RectPath(X1, Y1 + R * Rh, X2, Y1 + (R + 1) * Rh), Selection, QColor());
    const QColor GridLine(0x8a, 0x98, 0xa6);
    double W = C.Big ? 0.5 : 1.0;
    for (int I = 1; I < Cols; ++I)
        C.Line({ X1 + I * Cw, Y1 }, { X1 + I * Cw, Y2 }, GridLine, W);
    for (int I = 1; I < Rows; ++I)
        C.Line({ X1, Y1 + I * Rh }, { X2, Y1 + I * Rh }, GridLine, W);
    C.Fill(RectPath(X1, Y1, X2, Y2), Qt::NoBrush, PaperLine, 1.0);
}

// A fat arrow pointing right, for export and quit.
void DrawArrowRight(
    TCanvas& C, double X1, double X2, double Y, double Half, const QColor& Fill, const QColor& Line)
{
    double Head = Half * 2.1;
    double Shaft = Half * 0.95;
    QPainterPath Arrow = Polygon({ { X1, Y - Shaft / 2 - 0.25 }, { X2 - Head, Y - Shaft / 2 - 0.25 },
        { X2 - Head, Y - Half - 0.6 }, { X2, Y }, { X2 - Head, Y + Half + 0.6 },
        { X2 - Head, Y + Shaft / 2 + 0.25 }, { X1, Y + Shaft / 2 + 0.25 } });
    C.Fill(Arrow, Fill, Line, C.Big ? 0.75 : 1.0);
}

// A four-pointed sparkle.
void DrawSparkle(TCanvas& C, double X, double Y, double R)
{
    double I = R * 0.3;
    QPainterPath Star = Polygon({ { X, Y - R }, { X + I, Y - I }, { X + R, Y }, { X + I, Y + I },
        { X, Y + R }, { X - I, Y + I }, { X - R, Y }, { X - I, Y - I } });
    C.Fill(Star, Sun, QColor(0xb0, 0x70, 0x00), C.Big ? 0.5 : 0.7);
}

// ---- the pictures, by image index ----

void IconNew(TCanvas& C) // 0: an empty new document
{
    DrawPage(C, 2.5, 1.5, 12.5, 14.5, 3.5, false);
    if (C.Big) {
        for (double Y = 7.25; Y < 13; Y += 1.5)
            C.Line({ 4.25, Y }, { 10.75, Y }, QColor(0xc8, 0xd2, 0xdc), 0.5);
    }
    DrawSparkle(C, 12.5, 3.5, C.Big ? 3.4 : 3.5);
}

void IconOpen(TCanvas& C) // 1: an open folder
{
    DrawFolder(C, 1.0, 2.5, 15.0, 13.5);
}

void IconSave(TCanvas& C) // 2: a floppy disk
{
    DrawDisk(C, 1.5, 1.5, 14.5, 14.5);
}

void IconQuit(TCanvas& C) // 3: leaving through a door
{
    // Door frame with the dark opening.
    C.Fill(RectPath(2.5, 1.5, 10.5, 14.5), QColor(0x4a, 0x3a, 0x2e), WoodLine, 1.0);
    // The open door leaf, seen at an angle.
    QPainterPath Leaf = Polygon({ { 2.5, 1.5 }, { 7.0, 3.0 }, { 7.0, 15.5 }, { 2.5, 14.5 } });
    C.Fill(Leaf, Vertical(1, 15, QColor(0xd0, 0x90, 0x52), Wood), WoodLine, 1.0);
    C.Fill(Circle(6.0, 8.8, C.Big ? 0.6 : 0.7), Sun, QColor());
    DrawArrowRight(C, 7.0, 15.5, 8.5, 2.6, Red, RedLine);
}

void IconLoadPicture(TCanvas& C) // 4: a picture with the folder it comes from
{
    DrawPicture(C, 4.5, 1.5, 15.5, 10.5);
    DrawFolder(C, 0.5, 7.5, 10.0, 15.0);
}

void IconSavePicture(TCanvas& C) // 5: a picture with the disk it goes to
{
    DrawPicture(C, 4.5, 1.5, 15.5, 10.5);
    DrawDisk(C, 0.5, 7.0, 9.0, 15.0);
}

void IconDefineOrigin(TCanvas& C) // 6: the aim on the corner of the axes
{
    DrawChartSheet(C);
    DrawAxes(C, 5.5, 2.5, 14.0, 10.5, true);
    DrawLetter(C, 'O', 9.0, 2.5, 13.0, 7.5, Ink);
    DrawCrosshair(C, 5.5, 10.5, 2.6);
}

void IconDefineXAxis(TCanvas& C) // 7: the aim on a point of the x axis
{
    DrawChartSheet(C);
    DrawAxes(C, 3.5, 2.5, 14.0, 10.5, true);
    DrawLetter(C, 'X', 6.0, 3.0, 10.0, 7.0, Ink);
    DrawCrosshair(C, 10.5, 10.5, 2.6);
}

void IconDefineYAxis(TCanvas& C) // 8: the aim on a point of the y axis
{
    DrawChartSheet(C);
    DrawAxes(C, 5.5, 2.5, 14.0, 12.5, true);
    DrawLetter(C, 'Y', 9.0, 5.5, 13.0, 10.5, Ink);
    DrawCrosshair(C, 5.5, 6.5, 2.6);
}

void IconGatherData(TCanvas& C) // 9: clicked points along a curve
{
    DrawChartSheet(C);
    DrawAxes(C, 2.5, 2.5, 14.0, 13.5, false);
    QPainterPath Curve;
    Curve.moveTo(3.5, 12.0);
    Curve.cubicTo(6.0, 11.5, 8.0, 5.0, 13.5, 4.5);
    C.Stroke(Curve, Blue, C.Big ? 0.75 : 1.0);
    const QPointF Dots[] = { { 5.0, 11.4 }, { 7.5, 8.2 } };
    for (const QPointF& D : Dots)
        C.Fill(RectPath(D.x() - 1.25, D.y() - 1.25, D.x() + 1.25, D.y() + 1.25), QColor(0xff, 0x8c, 0x1a),
            QColor(0x9a, 0x4a, 0x00), C.Big ? 0.5 : 0.6);
    DrawCrosshair(C, 11.0, 5.2, 2.5);
}

void IconLabelX(TCanvas& C) // 10: naming the x axis
{
    C.Fill(RectPath(1.5, 1.5, 14.5, 10.5, 1.5), QColor(0xff, 0xf4, 0xc2), QColor(0x9a, 0x7a, 0x1a), 1.0);
    DrawLetter(C, 'X', 3.5, 3.5, 8.0, 8.5, Blue);
    DrawCaret(C, 11.5, 3.0, 9.0);
    const QColor Axis(0x2a, 0x7a, 0xe0);
    C.Line({ 1.0, 13.5 }, { 12.5, 13.5 }, Axis, 1.0, true);
    C.Fill(Polygon({ { 15.5, 13.5 }, { 12.0, 11.3 }, { 12.0, 15.7 } }), Axis, QColor());
    if (C.Big) {
        for (double X = 3; X < 12; X += 3)
            C.Line({ X, 12.0 }, { X, 13.5 }, Axis, 0.5);
    }
}

void IconLabelY(TCanvas& C) // 11: naming the y axis
{
    const QColor Axis(0x2a, 0x7a, 0xe0);
    C.Line({ 2.5, 15.0 }, { 2.5, 3.5 }, Axis, 1.0, true);
    C.Fill(Polygon({ { 2.5, 0.5 }, { 0.3, 4.0 }, { 4.7, 4.0 } }), Axis, QColor());
    if (C.Big) {
        for (double Y = 13; Y > 4; Y -= 3)
            C.Line({ 2.5, Y }, { 4.0, Y }, Axis, 0.5);
    }
    C.Fill(RectPath(5.5, 3.5, 15.5, 12.5, 1.5), QColor(0xff, 0xf4, 0xc2), QColor(0x9a, 0x7a, 0x1a), 1.0);
    DrawLetter(C, 'Y', 7.0, 5.5, 11.0, 10.5, Blue);
    DrawCaret(C, 13.0, 5.0, 11.0);
}

void IconInsertSeries(TCanvas& C) // 12: a new series of points
{
    DrawSeries(C, { { 2.5, 13.0 }, { 5.5, 8.5 }, { 8.5, 11.0 }, { 11.5, 13.5 } });
    DrawBadge(C, 11.5, 4.5, 4.0, true);
}

void IconDeleteSeries(TCanvas& C) // 13: removing a series of points
{
    DrawSeries(C, { { 2.5, 13.0 }, { 5.5, 8.5 }, { 8.5, 11.0 }, { 11.5, 13.5 } });
    DrawBadge(C, 11.5, 4.5, 4.0, false);
}

void IconRenameSeries(TCanvas& C) // 14: renaming a series of points
{
    DrawSeries(C, { { 1.5, 13.0 }, { 4.5, 8.5 }, { 7.5, 11.0 }, { 10.5, 13.5 } });
    DrawPencil(C, 7.5, 8.5, 10.5, C.Big ? 3.0 : 3.2);
}

void IconCopy(TCanvas& C) // 15: two copies of a sheet
{
    DrawPage(C, 1.5, 1.5, 9.5, 11.5, 2.5, true);
    DrawPage(C, 6.5, 4.5, 14.5, 14.5, 2.5, true);
}

void IconExport(TCanvas& C) // 16: a table of values sent out to a file
{
    DrawGrid(C, 1.5, 1.5, 11.5, 14.5, 2, 5, {});
    DrawArrowRight(C, 6.0, 15.8, 10.0, 2.7, Green, GreenLine);
}

void IconWizard(TCanvas& C) // 17: a magic wand
{
    C.P.save();
    C.P.translate(2.0, 14.0);
    C.P.rotate(-45);
    double T = C.Big ? 0.9 : 1.0;
    C.Fill(RectPath(0, -T, 12.0, T, 0.5), Ink, QColor(), 0);
    C.Fill(RectPath(8.5, -T, 12.0, T, 0.5), Qt::white, Ink, C.Big ? 0.5 : 0.6);
    C.P.restore();
    // The rim keeps the dark stick visible on dark tool bars.
    C.Line({ 2.0, 14.0 }, { 8.3, 7.7 }, Ink, 1.9, true, Qt::RoundCap);
    DrawSparkle(C, 12.0, 3.5, 3.5);
    DrawSparkle(C, 5.5, 3.0, 2.2);
    DrawSparkle(C, 13.5, 10.0, 2.2);
    if (C.Big)
        C.Fill(Circle(8.6, 6.1, 0.5), Sun, QColor());
}

void IconDeleteSelection(TCanvas& C) // 18: deleting the selected values
{
    DrawGrid(C, 1.5, 1.5, 12.5, 14.5, 2, 5, { 2, 3 });
    DrawBadge(C, 11.5, 11.5, 4.0, false);
}

void IconEditCoordinates(TCanvas& C) // 19: the coordinate system editor
{
    DrawChartSheet(C);
    DrawAxes(C, 2.5, 2.5, 14.0, 13.5, true);
    // A tilted second set of axes: the system as the editor shows it.
    QPainterPath Tilted = Polyline({ { 6.0, 4.5 }, { 5.0, 11.0 }, { 12.0, 12.0 } });
    C.Stroke(Tilted, Red, C.Big ? 0.75 : 1.0, Qt::RoundCap, false);
    // Gear wheel.
    double Cx = 10.8, Cy = 5.2, Ro = 4.0, Ri = 2.9;
    QPainterPath Gear;
    const int Teeth = 8;
    for (int I = 0; I < Teeth * 2; ++I) {
        double A0 = (I - 0.5) * M_PI / Teeth, A1 = (I + 0.5) * M_PI / Teeth;
        double R = (I % 2 == 0) ? Ro : Ri;
        QPointF P0(Cx + R * std::cos(A0), Cy + R * std::sin(A0));
        QPointF P1(Cx + R * std::cos(A1), Cy + R * std::sin(A1));
        if (I == 0)
            Gear.moveTo(P0);
        else
            Gear.lineTo(P0);
        Gear.lineTo(P1);
    }
    Gear.closeSubpath();
    Gear.addEllipse(QPointF(Cx, Cy), 1.2, 1.2);
    Gear.setFillRule(Qt::OddEvenFill);
    C.Fill(Gear, Vertical(1, 9, QColor(0xb8, 0xc4, 0xd0), QColor(0x7c, 0x8a, 0x98)), QColor(0x2c, 0x36, 0x40),
        C.Big ? 0.6 : 0.8);
}

// Decade ticks of a log axis: the steps 1 to 10 crowd towards each power
// of ten. The small form keeps the ticks it has room for.
std::vector<double> LogTickSteps(const TCanvas& C)
{
    if (C.Big)
        return { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    return { 1, 2, 4, 10 };
}

void IconLogX(TCanvas& C) // 20: the x axis on a log scale
{
    DrawChartSheet(C);
    const double Left = 2.5, Right = 14.0, Bottom = 13.5;
    DrawAxes(C, Left, 2.5, Right, Bottom, false);
    const double Length = Right - 1.0 - Left;
    for (double K : LogTickSteps(C)) {
        const double X = Left + Length * std::log10(K);
        const bool Decade = K == 1 || K == 10;
        C.Line({ X, Bottom }, { X, Bottom - (Decade ? 4.0 : 2.25) }, Blue, C.Big ? 0.6 : 1.0);
    }
    DrawLetter(C, 'X', 6.0, 3.0, 10.0, 7.0, Ink);
}

void IconLogY(TCanvas& C) // 21: the y axis on a log scale
{
    DrawChartSheet(C);
    const double Left = 2.5, Top = 2.5, Bottom = 13.5;
    DrawAxes(C, Left, Top, 14.0, Bottom, false);
    const double Length = Bottom - 1.0 - Top;
    for (double K : LogTickSteps(C)) {
        const double Y = Bottom - Length * std::log10(K);
        const bool Decade = K == 1 || K == 10;
        C.Line({ Left, Y }, { Left + (Decade ? 4.0 : 2.25), Y }, Blue, C.Big ? 0.6 : 1.0);
    }
    DrawLetter(C, 'Y', 9.0, 5.5, 13.0, 10.5, Ink);
}

// A magnifying glass: the lens centred on (X, Y), the handle to the lower right.
void DrawMagnifier(TCanvas& C, double X, double Y, double R)
{
    const double H = R * 0.72;
    C.Line({ X + H, Y + H }, { X + H + R * 0.95, Y + H + R * 0.95 }, Wood, C.Big ? 2.6 : 2.5, true,
        Qt::RoundCap);
    C.Line({ X + H, Y + H }, { X + H + R * 0.95, Y + H + R * 0.95 }, WoodLine, C.Big ? 0.75 : 0.0, false,
        Qt::RoundCap);
    C.Fill(Circle(X, Y, R), QColor(0xe6, 0xf3, 0xff, 235), Ink, C.Big ? 1.25 : 1.3);
    if (C.Big) {
        QPainterPath Shine;
        Shine.arcMoveTo(QRectF(X - R * 0.7, Y - R * 0.7, R * 1.4, R * 1.4), 100);
        Shine.arcTo(QRectF(X - R * 0.7, Y - R * 0.7, R * 1.4, R * 1.4), 100, 60);
        C.Stroke(Shine, Qt::white, 0.75, Qt::RoundCap, false);
    }
}

// Four corner brackets just inside the icon's edge: "all of it in view".
void DrawCorners(TCanvas& C, double X1, double Y1, double X2, double Y2, double Arm)
{
    const double W = C.Big ? 1.25 : 1.0;
    for (int K = 0; K < 4; ++K) {
        const double X = (K & 1) ? X2 : X1, Y = (K & 2) ? Y2 : Y1;
        const double Dx = (K & 1) ? -Arm : Arm, Dy = (K & 2) ? -Arm : Arm;
        C.Stroke(Polyline({ { X + Dx, Y }, { X, Y }, { X, Y + Dy } }), Blue, W, Qt::SquareCap);
    }
}

void IconZoomIn(TCanvas& C) // 22: a magnifying glass with a plus
{
    DrawMagnifier(C, 6.5, 6.5, 5.0);
    const double A = 2.6, W = C.Big ? 1.25 : 1.5;
    C.Line({ 6.5 - A, 6.5 }, { 6.5 + A, 6.5 }, Green, W);
    C.Line({ 6.5, 6.5 - A }, { 6.5, 6.5 + A }, Green, W);
}

void IconZoomOut(TCanvas& C) // 23: a magnifying glass with a minus
{
    DrawMagnifier(C, 6.5, 6.5, 5.0);
    C.Line({ 6.5 - 2.6, 6.5 }, { 6.5 + 2.6, 6.5 }, Red, C.Big ? 1.25 : 1.5);
}

void IconFitPicture(TCanvas& C) // 24: the whole picture inside the view's corners
{
    DrawPicture(C, 3.5, 4.5, 12.5, 11.5);
    const double In = C.Big ? 1.0 : 1.5, Out = 16.0 - In;
    DrawCorners(C, In, In, Out, Out, C.Big ? 3.5 : 3.0);
}

void IconActualSize(TCanvas& C) // 25: picture pixels as squares, one to one
{
    // A 4 x 4 patch of big pixels, as the picture shows them from 100 % on.
    const QColor Cells[4] = { Sky, Hill, Sun, QColor(0x3a, 0x78, 0xc9) };
    const double X0 = 1.5, Y0 = 1.5, Side = 3.25;
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 4; ++X)
            C.Fill(RectPath(X0 + X * Side, Y0 + Y * Side, X0 + (X + 1) * Side, Y0 + (Y + 1) * Side),
                Cells[(X + 2 * Y) % 4], QColor());
    C.Fill(RectPath(X0, Y0, X0 + 4 * Side, Y0 + 4 * Side), Qt::NoBrush, Ink, 1.0);
    // "1:1" on a white tag in the lower right corner.
    C.Fill(RectPath(6.0, 9.5, 15.5, 15.5, 1.0), Paper, Ink, C.Big ? 0.75 : 1.0);
    const double W = C.Big ? 1.0 : 1.1;
    C.Line({ 8.25, 10.75 }, { 8.25, 14.5 }, Ink, W);
    C.Line({ 13.25, 10.75 }, { 13.25, 14.5 }, Ink, W);
    C.Fill(Circle(10.75, 11.75, C.Big ? 0.6 : 0.7), Ink, QColor());
    C.Fill(Circle(10.75, 13.75, C.Big ? 0.6 : 0.7), Ink, QColor());
}

// A curved arrow turning back (Back) or forward, for undo and redo: a blue
// arc with its head at the end of the turn.
void DrawTurnArrow(TCanvas& C, bool Back)
{
    C.P.save();
    if (!Back) {
        // Redo is undo seen in a mirror.
        C.P.translate(16, 0);
        C.P.scale(-1, 1);
    }
    QPainterPath Arc;
    Arc.moveTo(13.0, 13.0);
    Arc.cubicTo(14.2, 8.0, 11.0, 5.2, 7.0, 5.6);
    Arc.lineTo(5.6, 5.7);
    C.Stroke(Arc, Blue, C.Big ? 2.1 : 2.3, Qt::FlatCap);
    const QPainterPath Head = Polygon({ { 1.4, 6.0 }, { 6.4, 1.6 }, { 6.6, 10.2 } });
    C.Fill(Head, Blue, QColor(0x0f, 0x3c, 0x80), C.Big ? 0.6 : 0.8);
    C.P.restore();
}

void IconUndo(TCanvas& C) // 26: back one step
{
    DrawTurnArrow(C, true);
}

void IconRedo(TCanvas& C) // 27: forward one step
{
    DrawTurnArrow(C, false);
}

void IconEditPoints(TCanvas& C) // 28: a point of a series taken and moved
{
    DrawSeries(C, { { 1.5, 13.5 }, { 5.0, 9.0 }, { 9.0, 10.5 } });
    // The point being moved, outlined, with the arrow of its move.
    const QPainterPath Ring = Circle(11.5, 4.5, 2.4);
    C.Fill(Ring, Selection, Ink, C.Big ? 0.75 : 1.0);
    C.Line({ 9.0, 10.5 }, { 10.7, 7.0 }, Ink, C.Big ? 0.9 : 1.0, true, Qt::RoundCap);
}

const std::vector<std::function<void(TCanvas&)>>& Painters()
{
    static const std::vector<std::function<void(TCanvas&)>> List = {
        IconNew,
        IconOpen,
        IconSave,
        IconQuit,
        IconLoadPicture,
        IconSavePicture,
        IconDefineOrigin,
        IconDefineXAxis,
        IconDefineYAxis,
        IconGatherData,
        IconLabelX,
        IconLabelY,
        IconInsertSeries,
        IconDeleteSeries,
        IconRenameSeries,
        IconCopy,
        IconExport,
        IconWizard,
        IconDeleteSelection,
        IconEditCoordinates,
        IconLogX,
        IconLogY,
        IconZoomIn,
        IconZoomOut,
        IconFitPicture,
        IconActualSize,
        IconUndo,
        IconRedo,
        IconEditPoints,
    };
    return List;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QDir Out(QString::fromLocal8Bit(argv[1]));
    if (!Out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const auto& List = Painters();
    for (int Index = 0; Index < int(List.size()); ++Index) {
        for (int Size : { 16, 32 }) {
            TCanvas Canvas(Size);
            List[Index](Canvas);
            QImage Image = Canvas.Finish();
            QString Name = QStringLiteral("%1%2.png")
                               .arg(Index, 2, 10, QLatin1Char('0'))
                               .arg(Size == 32 ? QStringLiteral("@2x") : QString());
            if (!Image.save(Out.filePath(Name), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(Out.filePath(Name)));
                return 1;
            }
        }
    }
    return 0;
}
