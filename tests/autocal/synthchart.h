/*
 * Builds test charts from axis descriptions and paints them while keeping the tick layout, so a
 * test can compute where any value pair really lies. SynthCharts lists the cases, with axes made
 * by SynthAxis or SynthLinear. DrawSynthChart paints one chart into a TSynthPicture holding the
 * image, the corner tick pixels, the tick steps and the rotation applied after painting.
 * TruePosition reads the chart through a stored pointer, so that chart must outlive the picture.
 */
#pragma once
// Charts drawn with QPainter whose ticks sit on known pixels and carry known
// numbers, so the true calibration of every picture is known exactly. Shared
// by the automatic-calibration tests and benchmark.

#include "core/calibration.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <random>
#include <string>
#include <vector>

// Labels and, when present, Exponents are drawn one per tick, so Exponents needs an entry for
// every label. TruePosition uses only the first and last Values and interpolates between them in
// value or in log10.
struct TSynthAxis
{
    std::vector<QString> Labels; // at equal steps from the corner
    std::vector<QString> Exponents; // raised part (10ⁿ), or empty
    std::vector<double> Values;
    TAxisKind Kind = TAxisKind::Linear;
};

struct TSynthChart
{
    std::string Name;
    TSynthAxis X, Y;
    double TurnDegrees = 0.0;
    bool Jpeg = false;
    bool Noise = false;
    int Width = 640, Height = 480;
    bool Refuse = false; // no calibration fits these numbers: the right answer is none
};

struct TSynthPicture
{
    QImage Image;
    // Where a value pair truly lies on the picture.
    QTransform Turn;
    // DrawSynthChart fills in XStep and YStep from the label counts. Values grow upward, so rows
    // fall from Y0.
    double X0 = 90, XStep = 0, Y0 = 400, YStep = 0; // tick pixels before turning
    const TSynthChart* Chart = nullptr;

    // Each value becomes a fractional tick index, then a pixel before the turn. For example, on
    // the log axis 1e-2 .. 1e3 with six ticks, V = 1 gives (0 - (-2)) / (3 - (-2)) * 5 = 2, so x =
    // 90 + 2 * XStep.
    QPointF TruePosition(double VX, double VY) const
    {
        auto Along = [](const TSynthAxis& A, double V) {
            const double t0 = A.Kind == TAxisKind::Log10 ? std::log10(A.Values.front()) : A.Values.front();
            const double t1 = A.Kind == TAxisKind::Log10 ? std::log10(A.Values.back()) : A.Values.back();
            const double t = A.Kind == TAxisKind::Log10 ? std::log10(V) : V;
            return (t - t0) / (t1 - t0) * double(A.Values.size() - 1);
        };
        const QPointF P(X0 + Along(Chart->X, VX) * XStep, Y0 - Along(Chart->Y, VY) * YStep);
        return Turn.map(P);
    }
};

inline TSynthPicture DrawSynthChart(const TSynthChart& C)
{
    TSynthPicture Out;
    Out.Chart = &C;
    QImage Img(C.Width, C.Height, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const int Right = C.Width - 50, Top = 40;
    // At 640 wide with six X labels, XStep = (590 - 90) / 5 = 100; seven Y labels give YStep =
    // (400 - 40) / 6 = 60.
    Out.XStep = double(Right - int(Out.X0)) / double(C.X.Labels.size() - 1);
    Out.YStep = double(int(Out.Y0) - Top) / double(C.Y.Labels.size() - 1);
    {
        QPainter P(&Img);
        // Without antialiasing the one-pixel axes and ticks fill exactly one pixel each, with no
        // grey fringe to shift a measured centre.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setRenderHint(QPainter::TextAntialiasing, true);
        P.setPen(QPen(Qt::black, 1));
        // Whole-pixel lines: pixel column x has its centre at x.
        P.drawLine(int(Out.X0), int(Out.Y0), Right, int(Out.Y0));
        P.drawLine(int(Out.X0), int(Out.Y0), int(Out.X0), Top);
        QFont F("DejaVu Sans");
        F.setPixelSize(15);
        QFont Small = F;
        Small.setPixelSize(10);
        // X labels are centred on the anchor with their top at it. Y labels end at the anchor with
        // the baseline half a capital height lower, which centres the digits on the tick. The
        // exponent, in the 10-pixel font, follows a one-pixel gap and sits 0.6 of a capital height
        // up.
        auto Label = [&](const QString& Main, const QString& Exp, QPointF Anchor, bool Below) {
            const QFontMetrics M(F), S(Small);
            const int W = M.horizontalAdvance(Main) + (Exp.isEmpty() ? 0 : S.horizontalAdvance(Exp) + 1);
            const double X = Below ? Anchor.x() - W / 2.0 : Anchor.x() - W;
            const double Base = Below ? Anchor.y() + M.ascent() : Anchor.y() + M.capHeight() / 2.0;
            P.setFont(F);
            P.drawText(QPointF(X, Base), Main);
            if (!Exp.isEmpty()) {
                P.setFont(Small);
                P.drawText(QPointF(X + M.horizontalAdvance(Main) + 1, Base - M.capHeight() * 0.6), Exp);
            }
        };
        for (size_t i = 0; i < C.X.Labels.size(); ++i) {
            // Ticks are rounded to whole pixels, so with a fractional XStep a drawn tick can lie
            // up to half a pixel from where TruePosition puts it.
            const int X = int(std::lround(Out.X0 + double(i) * Out.XStep));
            P.drawLine(X, int(Out.Y0), X, int(Out.Y0) + 6);
            // Minor ticks halfway.
            if (i + 1 < C.X.Labels.size())
                P.drawLine(X + int(Out.XStep / 2), int(Out.Y0), X + int(Out.XStep / 2), int(Out.Y0) + 3);
            Label(C.X.Labels[i], C.X.Exponents.empty() ? QString() : C.X.Exponents[i], QPointF(X, Out.Y0 + 9),
                true);
        }
        for (size_t i = 0; i < C.Y.Labels.size(); ++i) {
            const int Y = int(std::lround(Out.Y0 - double(i) * Out.YStep));
            P.drawLine(int(Out.X0) - 6, Y, int(Out.X0), Y);
            Label(C.Y.Labels[i], C.Y.Exponents.empty() ? QString() : C.Y.Exponents[i], QPointF(Out.X0 - 9, Y),
                false);
        }
        // A curve in colour over the plot, as real charts have.
        P.setPen(QPen(QColor(200, 30, 30), 2));
        // Antialiasing is switched on only now, so the curve is smooth while the axes and ticks
        // above stay crisp.
        P.setRenderHint(QPainter::Antialiasing, true);
        QPointF Last;
        for (int k = 0; k <= 100; ++k) {
            // 101 points; the sine of k/12 swings 0.35 of the plot height about its middle row,
            // which at the default size spans rows 94 to 346, inside the frame.
            const QPointF Q(Out.X0 + k * (Right - Out.X0) / 100.0,
                (Top + Out.Y0) / 2.0 + 0.35 * (Out.Y0 - Top) * std::sin(k / 12.0));
            if (k)
                P.drawLine(Last, Q);
            Last = Q;
        }
    }
    if (C.TurnDegrees != 0.0) {
        QTransform T;
        T.rotate(C.TurnDegrees);
        QImage Turned(Img.size(), QImage::Format_RGB32);
        Turned.fill(Qt::white);
        // Turn about the picture's middle, keeping its size.
        QTransform About;
        About.translate(C.Width / 2.0, C.Height / 2.0);
        About.rotate(C.TurnDegrees);
        About.translate(-C.Width / 2.0, -C.Height / 2.0);
        QPainter P(&Turned);
        P.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // QPainter maps pixel edges; our positions are pixel centres.
        P.setTransform(About);
        P.drawImage(0, 0, Img);
        Img = Turned;
        QTransform Centres;
        Centres.translate(0.5, 0.5);
        // The left factor applies first: a pixel-centre position moves to edge coordinates, turns
        // about the middle and moves back. Unturned pictures keep the identity.
        Out.Turn = Centres * About * Centres.inverted();
    }
    if (C.Noise) {
        // Seed 7 makes the noise the same on every run. One deviate per pixel shifts all three
        // channels alike, and each channel is then clamped to 0..255.
        std::mt19937 Rng(7);
        std::normal_distribution<double> N(0.0, 12.0);
        for (int y = 0; y < Img.height(); ++y) {
            QRgb* L = reinterpret_cast<QRgb*>(Img.scanLine(y));
            for (int x = 0; x < Img.width(); ++x) {
                const int d = int(std::lround(N(Rng)));
                auto Ch = [d](int v) { return std::clamp(v + d, 0, 255); };
                L[x] = qRgb(Ch(qRed(L[x])), Ch(qGreen(L[x])), Ch(qBlue(L[x])));
            }
        }
    }
    if (C.Jpeg) {
        QByteArray Bytes;
        QBuffer B(&Bytes);
        B.open(QIODevice::WriteOnly);
        Img.save(&B, "JPG", 70);
        Img.loadFromData(Bytes, "JPG");
    }
    Out.Image = Img;
    return Out;
}

inline TSynthAxis SynthAxis(std::vector<double> Values, std::vector<QString> Labels,
    TAxisKind Kind = TAxisKind::Linear, std::vector<QString> Exponents = {})
{
    TSynthAxis A;
    A.Values = std::move(Values);
    A.Labels = std::move(Labels);
    A.Kind = Kind;
    A.Exponents = std::move(Exponents);
    return A;
}

// A linear axis labelled with QString::number.
inline TSynthAxis SynthLinear(double From, double Step, int Count)
{
    // Tick i holds From + i * Step. QString::number writes 0.5 steps as 0, 0.5, 1, 1.5, and a
    // negative Step gives a reversed axis.
    std::vector<double> V;
    std::vector<QString> L;
    for (int i = 0; i < Count; ++i) {
        V.push_back(From + i * Step);
        L.push_back(QString::number(From + i * Step));
    }
    return SynthAxis(V, L);
}

inline std::vector<TSynthChart> SynthCharts()
{
    const QString Minus = QString(QChar(0x2212));
    std::vector<TSynthChart> C;
    C.push_back({ "linear", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) });
    C.push_back({ "offset", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) });
    C.push_back({ "reversed", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) });
    // Every X label is the same "10", so only the raised exponents tell the ticks apart.
    C.push_back({ "log10 powers",
        SynthAxis({ 1e-2, 1e-1, 1, 1e1, 1e2, 1e3 }, { "10", "10", "10", "10", "10", "10" }, TAxisKind::Log10,
            { Minus + "2", Minus + "1", "0", "1", "2", "3" }),
        SynthAxis({ 1, 10, 100, 1000, 10000 }, { "1", "10", "100", "1000", "10000" }, TAxisKind::Log10) });
    C.push_back(
        { "negative", SynthAxis({ -40, -20, 0, 20, 40 }, { Minus + "40", Minus + "20", "0", "20", "40" }),
            SynthLinear(-3, 1, 7) });
    C.push_back({ "comma thousands",
        SynthAxis({ 0, 1000, 2000, 3000, 4000, 5000 }, { "0", "1,000", "2,000", "3,000", "4,000", "5,000" }),
        SynthLinear(0, 0.2, 6) });
    TSynthChart Turned { "turned 2 degrees", SynthLinear(0, 2, 6), SynthLinear(0, 5, 5) };
    Turned.TurnDegrees = 2.0;
    C.push_back(Turned);
    TSynthChart Jpeg { "jpeg", SynthLinear(0, 0.5, 6), SynthLinear(10, 10, 6) };
    Jpeg.Jpeg = true;
    C.push_back(Jpeg);
    TSynthChart Noisy { "noisy", SynthLinear(0, 25, 5), SynthLinear(0, 1, 6) };
    Noisy.Noise = true;
    C.push_back(Noisy);
    // 1, 2, 5, 10 at equal steps: neither linear nor log10.
    TSynthChart Uneven { "uneven numbers",
        SynthAxis({ 1, 2, 5, 10, 20, 50, 100 }, { "1", "2", "5", "10", "20", "50", "100" }),
        SynthLinear(0, 2, 5) };
    Uneven.Refuse = true;
    C.push_back(Uneven);
    return C;
}
