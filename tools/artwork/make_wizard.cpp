// Draws the wizard picture: a strip 354 pixels wide with a title band and seven
// step bands, each opened by a one-pixel black line. The wizard shows one band at
// a time (345 rows below the line) and lays its buttons over white room that each
// band keeps free. The result is written as an 8-bit palette PNG.
//
// Usage: cg_make_wizard OUTPUT.png

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int StripWidth = 354;
constexpr int StripHeight = 2051;
constexpr std::array<int, 7> StepTop = { 90, 400, 609, 918, 1280, 1655, 1897 };
// Rows of a band that the wizard shows below its separator line.
constexpr int ShownRows = 345;

// Where the wizard's buttons sit, in the wizard's panel: the picture is shown at
// (8, 8) of that panel, one row below the band's separator line.
struct TButton
{
    int Step;
    int Left, Top, Width, Height;
};
constexpr TButton Buttons[] = {
    { 1, 240, 104, 113, 25 }, // load picture
    { 2, 11, 176, 153, 22 }, // define origin
    { 3, 11, 176, 153, 22 }, { 3, 11, 200, 153, 22 }, // define x axis
    { 4, 11, 176, 153, 22 }, { 4, 11, 200, 153, 22 }, { 4, 11, 224, 153, 22 }, // define y axis
    { 5, 136, 64, 105, 22 }, // insert series
    { 5, 11, 248, 153, 22 }, // gather data
    { 6, 240, 64, 113, 22 }, // save
    { 6, 240, 136, 113, 22 }, // export
};

// The button's area in band rows (row 0 = the separator line).
QRect BandRect(const TButton& B)
{
    return QRect(B.Left - 8, B.Top - 8 + 1, B.Width, B.Height);
}

int BandHeight(int Step)
{
    return (Step + 1 < int(StepTop.size()) ? StepTop[Step + 1] : StripHeight) - StepTop[Step];
}

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Text(0x22, 0x22, 0x22);
const QColor Muted(0x5a, 0x62, 0x6b);
const QColor Heading(0x1d, 0x4f, 0x91);
const QColor Red(0xd0, 0x30, 0x2a);
const QColor Orange(0xf0, 0x8c, 0x1a);
const QColor Green(0x2e, 0x9e, 0x44);
const QColor CurveBlue(0x1f, 0x6f, 0xd6);
const QColor NoteFill(0xff, 0xf6, 0xd5);
const QColor NoteLine(0xc9, 0xa2, 0x27);
const QColor SoftBlue(0xe8, 0xf1, 0xfb);
const QColor Axis(0x44, 0x4c, 0x55);

QString Family = QStringLiteral("DejaVu Sans");

QFont Font(int PixelSize, bool Bold = false)
{
    QFont F(Family);
    F.setPixelSize(PixelSize);
    F.setBold(Bold);
    F.setHintingPreference(QFont::PreferFullHinting);
    return F;
}

// Draws a piece of rich text into a column; returns the rows it took.
int Paragraph(QPainter& P, int X, int Y, int Width, const QString& Html, int PixelSize = 12)
{
    QTextDocument Doc;
    Doc.setDocumentMargin(0);
    Doc.setDefaultFont(Font(PixelSize));
    Doc.setDefaultStyleSheet(
        QStringLiteral("b { color: #1d4f91; } .key { color: #1d4f91; font-weight: bold; }"));
    Doc.setHtml(QStringLiteral("<div style=\"color:#222222\">%1</div>").arg(Html));
    Doc.setTextWidth(Width);
    P.save();
    P.translate(X, Y);
    Doc.drawContents(&P);
    P.restore();
    return int(std::ceil(Doc.size().height()));
}

// Heading of a band: the step's title and, below it, the topic.
int Title(QPainter& P, int Y, const QString& Title, const QString& Topic = QString())
{
    P.setPen(Heading);
    P.setFont(Font(17, true));
    P.drawText(QRect(10, Y, StripWidth - 20, 24), Qt::AlignLeft | Qt::AlignVCenter, Title);
    int Bottom = Y + 24;
    if (!Topic.isEmpty()) {
        P.setPen(Text);
        P.setFont(Font(13, true));
        P.drawText(QRect(10, Bottom, StripWidth - 20, 18), Qt::AlignLeft | Qt::AlignVCenter, Topic);
        Bottom += 18;
    }
    P.setPen(QPen(QColor(0xb8, 0xc8, 0xdc), 1));
    P.drawLine(10, Bottom + 4, StripWidth - 10, Bottom + 4);
    return Bottom + 10;
}

// A pale yellow box around a remark.
void Note(QPainter& P, int X, int Y, int Width, const QString& Html)
{
    QTextDocument Doc;
    Doc.setDocumentMargin(0);
    Doc.setDefaultFont(Font(12));
    Doc.setHtml(Html);
    Doc.setTextWidth(Width - 34);
    int H = int(std::ceil(Doc.size().height())) + 12;
    P.setPen(QPen(NoteLine, 1));
    P.setBrush(NoteFill);
    P.drawRoundedRect(QRectF(X + 0.5, Y + 0.5, Width - 1, H - 1), 4, 4);
    // The "i" in a circle that marks a remark.
    P.setBrush(NoteLine);
    P.setPen(Qt::NoPen);
    P.drawEllipse(QRectF(X + 7, Y + 7, 16, 16));
    P.setPen(White);
    P.setFont(Font(12, true));
    P.drawText(QRectF(X + 7, Y + 7, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
    Paragraph(P, X + 28, Y + 6, Width - 34, Html);
}

// An arrow from a text towards the blank room of a button.
void PointRight(QPainter& P, int X1, int X2, int Y)
{
    P.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(X1, Y, X2 - 6, Y);
    P.setPen(Qt::NoPen);
    P.setBrush(Green);
    P.drawPolygon(QPolygonF({ QPointF(X2, Y), QPointF(X2 - 8, Y - 5), QPointF(X2 - 8, Y + 5) }));
}

void PointDown(QPainter& P, int X, int Y1, int Y2)
{
    P.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(X, Y1, X, Y2 - 6);
    P.setPen(Qt::NoPen);
    P.setBrush(Green);
    P.drawPolygon(QPolygonF({ QPointF(X, Y2), QPointF(X - 5, Y2 - 8), QPointF(X + 5, Y2 - 8) }));
}

// The red ring that marks where to click.
void ClickMark(QPainter& P, QPointF C, double R = 7)
{
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(Red, 2));
    P.drawEllipse(C, R, R);
    P.setPen(QPen(Red, 1));
    P.drawLine(QPointF(C.x() - R - 4, C.y()), QPointF(C.x() - R + 3, C.y()));
    P.drawLine(QPointF(C.x() + R - 3, C.y()), QPointF(C.x() + R + 4, C.y()));
    P.drawLine(QPointF(C.x(), C.y() - R - 4), QPointF(C.x(), C.y() - R + 3));
    P.drawLine(QPointF(C.x(), C.y() + R - 3), QPointF(C.x(), C.y() + R + 4));
}

// A mouse pointer whose tip is at Tip.
void Pointer(QPainter& P, QPointF Tip)
{
    QPolygonF Arrow(
        { { 0, 0 }, { 0, 15 }, { 3.6, 11.6 }, { 6.2, 17.2 }, { 8.6, 16.2 }, { 6.0, 10.6 }, { 11, 10.6 } });
    Arrow.translate(Tip);
    P.setPen(QPen(Black, 1));
    P.setBrush(White);
    P.drawPolygon(Arrow);
}

// A little callout text with a thin line to what it explains.
void Callout(QPainter& P, QPointF From, QPointF TextAt, const QString& Label, const QColor& Colour = Red)
{
    P.setPen(QPen(Colour, 1));
    P.setFont(Font(11, true));
    QRectF Box = P.boundingRect(QRectF(TextAt, QSizeF(200, 20)), Qt::AlignLeft | Qt::AlignTop, Label);
    QPointF Anchor(Box.left() - 2, Box.center().y());
    if (From.x() > Box.center().x())
        Anchor = QPointF(Box.right() + 2, Box.center().y());
    P.drawLine(From, Anchor);
    P.drawText(Box, Qt::AlignLeft | Qt::AlignTop, Label);
}

enum class TMark
{
    None,
    Origin,
    XTick,
    YTick,
    Data
};

// A small chart: axes with labelled ticks and a curve. Area is the whole
// sketch; the marks show what the step asks the user to click.
void Chart(QPainter& P, const QRectF& Area, TMark Mark, bool RedSystem = false)
{
    // A light "picture" background, as the loaded chart would look.
    P.setPen(QPen(QColor(0xc4, 0xcc, 0xd6), 1));
    P.setBrush(QColor(0xfb, 0xfc, 0xfe));
    P.drawRect(Area.adjusted(0.5, 0.5, -0.5, -0.5));

    const double Left = Area.left() + 30, Bottom = Area.bottom() - 24;
    const double Right = Area.right() - 12, Top = Area.top() + 14;
    const double XStep = (Right - Left - 10) / 4, YStep = (Bottom - Top - 10) / 4;

    P.setFont(Font(10));
    for (int I = 0; I <= 4; ++I) {
        double X = Left + I * XStep, Y = Bottom - I * YStep;
        P.setPen(QPen(QColor(0xe2, 0xe7, 0xee), 1));
        if (I > 0) {
            P.drawLine(QPointF(X, Top), QPointF(X, Bottom));
            P.drawLine(QPointF(Left, Y), QPointF(Right, Y));
        }
        P.setPen(QPen(Axis, 1));
        P.drawLine(QPointF(X, Bottom), QPointF(X, Bottom + 4));
        P.drawLine(QPointF(Left - 4, Y), QPointF(Left, Y));
        P.drawText(
            QRectF(X - 15, Bottom + 5, 30, 14), Qt::AlignHCenter | Qt::AlignTop, QString::number(I * 5));
        P.drawText(
            QRectF(Left - 30, Y - 7, 24, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(I * 25));
    }
    P.setPen(QPen(Axis, 1.5));
    P.drawLine(QPointF(Left, Bottom), QPointF(Right, Bottom));
    P.drawLine(QPointF(Left, Bottom), QPointF(Left, Top - 4));

    // The curve: a rising wave.
    QPainterPath Curve;
    auto CurveAt = [&](double T) {
        double X = Left + T * (Right - Left - 6);
        double V = 0.12 + 0.62 * T + 0.16 * std::sin(T * 7.0);
        return QPointF(X, Bottom - V * (Bottom - Top));
    };
    Curve.moveTo(CurveAt(0));
    for (int I = 1; I <= 60; ++I)
        Curve.lineTo(CurveAt(I / 60.0));
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(CurveBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPath(Curve);

    if (RedSystem) {
        // The coordinate system as the program draws it over the picture.
        P.setPen(QPen(Red, 1.5));
        P.drawLine(QPointF(Left, Bottom), QPointF(Left + 4 * XStep + 6, Bottom));
        P.drawLine(QPointF(Left, Bottom), QPointF(Left, Bottom - 4 * YStep - 6));
    }

    switch (Mark) {
    case TMark::Origin:
        ClickMark(P, QPointF(Left, Bottom));
        Pointer(P, QPointF(Left + 2, Bottom + 2));
        Callout(
            P, QPointF(Left + 9, Bottom - 8), QPointF(Left + 22, Bottom - 40), QStringLiteral("click here"));
        break;
    case TMark::XTick:
        ClickMark(P, QPointF(Left + 4 * XStep, Bottom));
        Pointer(P, QPointF(Left + 4 * XStep + 2, Bottom + 2));
        Callout(P, QPointF(Left + 4 * XStep - 7, Bottom - 5), QPointF(Left + 1.5 * XStep, Bottom - 42),
            QStringLiteral("click, then\ntype 20"));
        break;
    case TMark::YTick:
        ClickMark(P, QPointF(Left, Bottom - 4 * YStep));
        Pointer(P, QPointF(Left + 2, Bottom - 4 * YStep + 2));
        Callout(P, QPointF(Left + 8, Bottom - 4 * YStep + 6), QPointF(Left + 22, Bottom - 4 * YStep + 10),
            QStringLiteral("click, then\ntype 100"));
        break;
    case TMark::Data: {
        P.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 1));
        P.setBrush(Orange);
        for (int I = 1; I <= 9; ++I) {
            QPointF D = CurveAt(I / 10.0);
            P.drawRect(QRectF(D.x() - 3, D.y() - 3, 6, 6));
        }
        Pointer(P, CurveAt(0.9) + QPointF(2, 2));
        break;
    }
    case TMark::None:
        break;
    }
}

// A framed landscape with a chart in it, standing for "a picture file".
void PictureSketch(QPainter& P, const QRectF& R, double Angle = 0)
{
    P.save();
    P.translate(R.center());
    P.rotate(Angle);
    QRectF Frame(-R.width() / 2, -R.height() / 2, R.width(), R.height());
    P.setPen(QPen(Axis, 1));
    P.setBrush(White);
    P.drawRect(Frame);
    double L = Frame.left() + 8, B = Frame.bottom() - 7, Rt = Frame.right() - 6, T = Frame.top() + 6;
    P.setPen(QPen(Axis, 1));
    P.drawLine(QPointF(L, B), QPointF(Rt, B));
    P.drawLine(QPointF(L, B), QPointF(L, T));
    QPainterPath Curve;
    Curve.moveTo(L + 2, B - 4);
    Curve.cubicTo(L + (Rt - L) * 0.4, B - 2, L + (Rt - L) * 0.5, T + 4, Rt - 2, T + 6);
    P.setPen(QPen(CurveBlue, 1.5));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Curve);
    P.restore();
}

// Step 0's three small pictures of the basic steps.
void MiniStep(QPainter& P, const QRectF& R, int Which)
{
    P.setPen(QPen(QColor(0xb8, 0xc8, 0xdc), 1));
    P.setBrush(SoftBlue);
    P.drawRoundedRect(R.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QRectF Inner = R.adjusted(9, 7, -9, -7);
    double L = Inner.left() + 2, B = Inner.bottom() - 2, Rt = Inner.right(), T = Inner.top();
    switch (Which) {
    case 0: {
        PictureSketch(P, Inner.adjusted(6, 0, 0, -4));
        // A folder it comes from.
        QRectF F(Inner.left() - 4, Inner.bottom() - 16, 22, 16);
        P.setPen(QPen(QColor(0x8a, 0x5a, 0x0a), 1));
        P.setBrush(QColor(0xf6, 0xc8, 0x4c));
        P.drawRect(F);
        P.drawLine(F.topLeft() + QPointF(0, 4), F.topRight() + QPointF(0, 4));
        break;
    }
    case 1:
        P.setPen(QPen(Axis, 1.5));
        P.drawLine(QPointF(L, B), QPointF(Rt, B));
        P.drawLine(QPointF(L, B), QPointF(L, T));
        ClickMark(P, QPointF(L, B), 4.5);
        ClickMark(P, QPointF(Rt - 6, B), 4.5);
        ClickMark(P, QPointF(L, T + 6), 4.5);
        break;
    default: {
        P.setPen(QPen(Axis, 1.5));
        P.drawLine(QPointF(L, B), QPointF(Rt, B));
        P.drawLine(QPointF(L, B), QPointF(L, T));
        QPainterPath Curve;
        Curve.moveTo(L + 3, B - 4);
        Curve.cubicTo(L + 14, B - 2, L + 18, T + 4, Rt - 2, T + 3);
        P.setPen(QPen(CurveBlue, 1.5));
        P.setBrush(Qt::NoBrush);
        P.drawPath(Curve);
        P.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 1));
        P.setBrush(Orange);
        for (QPointF D : { QPointF(L + 10, B - 5.5), QPointF(L + 18.5, B - 15), QPointF(L + 27, T + 7.5) })
            P.drawRect(QRectF(D.x() - 2.5, D.y() - 2.5, 5, 5));
        break;
    }
    }
}

// ---- the bands; Y is band row 0, the separator line ----

void TitleBand(QPainter& P)
{
    MiniStep(P, QRectF(12, 16, 58, 48), 2);
    P.setPen(Heading);
    P.setFont(Font(22, true));
    P.drawText(QRect(82, 14, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Curve Gleaner"));
    P.setPen(Muted);
    P.setFont(Font(13));
    P.drawText(
        QRect(82, 44, 260, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Wizard: step by step"));
}

void Step0(QPainter& P)
{
    int Y = Title(P, 6, QStringLiteral("Welcome!"));
    Y += Paragraph(P, 10, Y, StripWidth - 20,
        QStringLiteral("Curve Gleaner reads numbers off pictures of plots: scanned figures, screenshots "
                       "or saved chart images. This wizard shows you how, step by step."));
    Y += 10;
    Y += Paragraph(P, 10, Y, StripWidth - 20, QStringLiteral("It takes <b>three basic steps</b>:"));
    Y += 8;
    const QString Steps[] = {
        QStringLiteral("<span class=\"key\">1&nbsp;&nbsp;Load the picture</span><br>of the chart you want "
                       "to read."),
        QStringLiteral("<span class=\"key\">2&nbsp;&nbsp;Set up the coordinate system</span><br>Click the "
                       "origin and one point on each axis."),
        QStringLiteral("<span class=\"key\">3&nbsp;&nbsp;Pick the data</span><br>Click on the points of "
                       "the curves."),
    };
    for (int I = 0; I < 3; ++I) {
        MiniStep(P, QRectF(12, Y, 62, 48), I);
        Paragraph(P, 86, Y + 6, StripWidth - 96, Steps[I]);
        Y += 56;
    }
    Paragraph(P, 10, Y + 2, StripWidth - 20,
        QStringLiteral("<span style=\"color:#5a626b\">Click <b>Next&nbsp;&gt;&gt;</b> below to "
                       "begin.</span>"));
}

void Step1(QPainter& P)
{
    int Y = Title(P, 6, QStringLiteral("Step 1: Load the picture"));
    Paragraph(P, 10, Y, StripWidth - 20,
        QStringLiteral("Load the picture that contains the chart: a scan, a screenshot or an image file. "
                       "Just trying the program out? Take a sample picture of any simple line chart."));
    // Room for the load button at the right, rows 97 to 121.
    Paragraph(P, 10, 101, 170, QStringLiteral("<b>Choose the picture:</b>"));
    PointRight(P, 168, 226, 109);
    Note(P, 10, 134, StripWidth - 20,
        QStringLiteral("The picture may be a little skewed, but the <b>x&nbsp;axis</b> should run about "
                       "horizontally and the <b>y&nbsp;axis</b> about vertically."));
}

// The three steps that set up the coordinate system share one layout: a text on
// top, the mode buttons at the left, the chart at the right.
void CoordinateStep(QPainter& P, const QString& Topic, const QString& Html, TMark Mark, int ButtonsBottom,
    const QString& NoteHtml, bool RedSystem)
{
    int Y = Title(P, 6, QStringLiteral("Step 2: The coordinate system"), Topic);
    Y += Paragraph(P, 10, Y, StripWidth - 20, Html);
    int ChartTop = std::max(Y + 8, 112);
    Chart(P, QRectF(172, ChartTop, StripWidth - 182, 166), Mark, RedSystem);
    // Above the mode buttons (from row 169): which mode is on.
    Paragraph(
        P, 10, 135, 152, QStringLiteral("<span style=\"color:#5a626b\">This mode is now on:</span>"), 11);
    PointDown(P, 80, 152, 164);
    if (ButtonsBottom < 200)
        Paragraph(P, 10, ButtonsBottom + 12, 152, NoteHtml, 11);
    else
        Note(P, 10, std::max(ButtonsBottom + 10, ChartTop + 174), StripWidth - 20, NoteHtml);
}

void Step2(QPainter& P)
{
    CoordinateStep(P, QStringLiteral("The origin"),
        QStringLiteral("Click on the <b>origin</b>: any point whose x and y values you know, such as "
                       "the corner where the axes meet. Then type in both values."),
        TMark::Origin, 191,
        QStringLiteral("<b>Tip:</b> the zoom lens at the bottom right of the main window shows the spot "
                       "under the mouse enlarged, so you can click exactly."),
        false);
}

void Step3(QPainter& P)
{
    CoordinateStep(P, QStringLiteral("A point on the x axis"),
        QStringLiteral("Click on a point of the <b>x axis</b> whose value you know, such as a labelled "
                       "tick mark. Then type in its value when asked."),
        TMark::XTick, 215,
        QStringLiteral("Pick a value <b>far from the origin</b>: the farther apart the points, the more "
                       "exact the values you read off."),
        false);
}

void Step4(QPainter& P)
{
    CoordinateStep(P, QStringLiteral("A point on the y axis"),
        QStringLiteral("Now the same for the <b>y axis</b>: click on a point whose value you know and "
                       "type in that value."),
        TMark::YTick, 239,
        QStringLiteral("The coordinate system now shows <b style=\"color:#d0302a\">in red</b> over the "
                       "picture. Axes far from a right angle bring a warning: then check your clicks."),
        true);
}

void Step5(QPainter& P)
{
    int Y = Title(P, 6, QStringLiteral("Step 3: Gather the data"));
    Paragraph(P, 10, Y, StripWidth - 20, QStringLiteral("Start a <b>new data series</b> for each curve:"));
    // Room for the insert button: columns 128 to 232, rows 57 to 78.
    PointRight(P, 60, 122, 68);
    Paragraph(P, 240, 58, StripWidth - 244,
        QStringLiteral("<span style=\"color:#5a626b\">or press the <b>Insert</b> key</span>"), 11);
    Chart(P, QRectF(182, 92, StripWidth - 192, 140), TMark::Data);
    int T = 96;
    T += Paragraph(P, 10, T, 164,
        QStringLiteral("Then <b>click on the data points</b> of the curve, one after another. Each click "
                       "adds a point to the series."));
    T += 8;
    Paragraph(P, 10, T, 164, QStringLiteral("Click a series in the list to see its values in the table."));
    // The gathering mode button sits just below the band, from row 241.
    Paragraph(
        P, 10, 206, 152, QStringLiteral("<span style=\"color:#5a626b\">This mode is now on:</span>"), 11);
    PointDown(P, 80, 223, 236);
}

void Step6(QPainter& P)
{
    Title(P, 6, QStringLiteral("Further steps"));
    // Rooms for the save button (rows 57 to 78) and the export button (rows
    // 129 to 150), both at columns 232 to 344.
    Paragraph(P, 10, 52, 200,
        QStringLiteral("<b>Save</b> the session to go on with it later: picture, axes and series."));
    PointRight(P, 206, 226, 68);
    Paragraph(P, 10, 88, StripWidth - 20,
        QStringLiteral("<span style=\"color:#5a626b\">An export writes the values of all series as CSV, "
                       "text, an HTML table or a MatLab script.</span>"),
        11);
    Paragraph(P, 10, 128, 200, QStringLiteral("<b>Export</b> all data to a file:"));
    PointRight(P, 206, 226, 140);
}

// Checks that a band, drawn on its own, keeps the layout the wizard relies on:
// white room under the buttons and nothing below the rows that are shown (the
// wizard also drops the band's last row).
bool CheckBand(const QImage& Band, int Step)
{
    auto IsWhite = [&](int X, int Y) { return Band.pixel(X, Y) == QColor(White).rgb(); };
    const int Limit = Step < 0 ? StepTop[0] - 1 : std::min(ShownRows, BandHeight(Step) - 2);
    for (int Y = Limit + 1; Y < Band.height(); ++Y)
        for (int X = 0; X < StripWidth; ++X)
            if (!IsWhite(X, Y)) {
                std::fprintf(stderr, "band %d: drawing at row %d, below row %d\n", Step, Y, Limit);
                return false;
            }
    for (const TButton& B : Buttons) {
        if (B.Step != Step)
            continue;
        QRect R = BandRect(B).adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, StripWidth, Band.height()));
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            for (int X = R.left(); X <= R.right(); ++X)
                if (!IsWhite(X, Y)) {
                    std::fprintf(stderr, "band %d: drawing under a button at (%d, %d)\n", Step, X, Y);
                    return false;
                }
    }
    return true;
}

// A fixed palette: greys for the text and, for each colour of the artwork, its
// shades towards white (antialiased edges on the white page).
QList<QRgb> Palette()
{
    QList<QRgb> Table;
    for (int I = 0; I < 64; ++I) {
        int V = I * 255 / 63;
        Table.append(qRgb(V, V, V));
    }
    const QColor Colours[] = { Heading, Red, Orange, Green, CurveBlue, NoteLine, QColor(0x8a, 0x5a, 0x0a),
        QColor(0xf6, 0xc8, 0x4c), Muted };
    for (const QColor& C : Colours) {
        for (int I = 0; I < 20; ++I) {
            double T = I / 20.0;
            Table.append(qRgb(int(C.red() + (255 - C.red()) * T), int(C.green() + (255 - C.green()) * T),
                int(C.blue() + (255 - C.blue()) * T)));
        }
    }
    for (const QColor& C : { NoteFill, SoftBlue, QColor(0xfb, 0xfc, 0xfe), QColor(0xe2, 0xe7, 0xee),
             QColor(0xb8, 0xc8, 0xdc), QColor(0xc4, 0xcc, 0xd6), Axis })
        Table.append(C.rgb());
    return Table;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Prefer the font files themselves, so the result does not depend on the
    // font configuration of the machine.
    for (const char* File : { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" }) {
        int Id = QFontDatabase::addApplicationFont(QString::fromLatin1(File));
        if (Id >= 0 && !QFontDatabase::applicationFontFamilies(Id).isEmpty())
            Family = QFontDatabase::applicationFontFamilies(Id).first();
    }
    if (!QFontDatabase::families().contains(Family)) {
        std::fprintf(stderr, "font %s not found (install fonts-dejavu-core)\n", qPrintable(Family));
        return 1;
    }

    QImage Strip(StripWidth, StripHeight, QImage::Format_RGB32);
    Strip.fill(White);
    using TBand = void (*)(QPainter&);
    const TBand Bands[] = { TitleBand, Step0, Step1, Step2, Step3, Step4, Step5, Step6 };
    for (int Step = -1; Step < int(StepTop.size()); ++Step) {
        // Each band is drawn on a tall sheet of its own, so that text running too
        // long shows up in the check instead of spilling into the next band.
        QImage Band(StripWidth, 2 * ShownRows, QImage::Format_RGB32);
        Band.fill(White);
        {
            QPainter P(&Band);
            P.setRenderHint(QPainter::Antialiasing, true);
            P.setRenderHint(QPainter::TextAntialiasing, true);
            Bands[Step + 1](P);
        }
        if (!CheckBand(Band, Step))
            return 1;
        const int Top = Step < 0 ? 0 : StepTop[Step];
        const int Height = Step < 0 ? StepTop[0] : BandHeight(Step);
        QPainter P(&Strip);
        P.drawImage(QPoint(0, Top), Band, QRect(0, 0, StripWidth, Height));
        if (Step >= 0)
            P.fillRect(0, Top, StripWidth, 1, Black);
    }

    QImage Indexed = Strip.convertToFormat(QImage::Format_Indexed8, Palette(), Qt::ThresholdDither);
    QString Out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(Out).absolutePath());
    if (!Indexed.save(Out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
