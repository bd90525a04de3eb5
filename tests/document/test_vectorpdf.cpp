// The drawing of PDF pages: figures made by matplotlib and gnuplot from known
// data (tests/data/vectorpdf, made by make_figures.py there) are read back
// as frames, calibrations, curves and markers, and must give the data they
// were drawn from; pages drawn here by QPdfWriter test what is refused.

#include "core/datainput.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/pdfpages.h"
#include "document/vectorimport.h"
#include "document/vectorpdf/tickfit.h"
#include "document/vectorpdf/vectorparts.h"
#include "rawpdf.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string DataPath(const std::string& Name)
{
    const char* Dir = std::getenv("CG_TEST_DATA");
    return std::string(Dir ? Dir : "tests/data") + "/vectorpdf/" + Name;
}

std::string ReadAll(const std::string& Path)
{
    QFile F(QString::fromStdString(Path));
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll().toStdString();
}

struct TKnownSeries
{
    std::string Name;
    bool Markers = false;
    int Panel = 0;
    std::vector<double> X, Y;
};

std::vector<TKnownSeries> Known(const std::string& Figure)
{
    std::vector<TKnownSeries> Out;
    const QJsonObject Root
        = QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(DataPath(Figure + ".json")))).object();
    for (const QJsonValue& V : Root["series"].toArray()) {
        const QJsonObject O = V.toObject();
        TKnownSeries S;
        S.Name = O["name"].toString().toStdString();
        S.Markers = O["kind"].toString() == "markers";
        S.Panel = O["panel"].toInt();
        for (const QJsonValue& X : O["x"].toArray())
            S.X.push_back(X.toDouble());
        for (const QJsonValue& Y : O["y"].toArray())
            S.Y.push_back(Y.toDouble());
        Out.push_back(std::move(S));
    }
    return Out;
}

// One frame of a figure, calibrated through the session's own mapping: what
// a page point is worth, and the axes' spans (decades on a log axis).
struct TReadFrame
{
    TDataInput In;
    TVecFrame Frame;
    double SpanX = 0, SpanY = 0;
    bool LogY = false, LogX = false;
    static constexpr double Dpi = 300;

    TValuePoint Value(TVecPoint P) const { return In.PositionToValue(VectorToPicture(P.X, P.Y, Dpi)); }
    // How far a value is from (X, Y), in parts of the axes' spans.
    double Off(TValuePoint V, double X, double Y) const
    {
        const auto F = [](bool Log, double A) { return Log ? std::log10(A) : A; };
        return std::max(
            std::fabs(F(LogX, V.x) - F(LogX, X)) / SpanX, std::fabs(F(LogY, V.y) - F(LogY, Y)) / SpanY);
    }
};

void Calibrate(TReadFrame& R, const TVecFrame& Frame)
{
    R.Frame = Frame;
    std::string Problem;
    ASSERT_TRUE(CalibrateFromVectorFrame(R.In, Frame, TReadFrame::Dpi, Problem)) << Problem;
    R.In.Update();
    R.LogX = Frame.X.Fit.Log;
    R.LogY = Frame.Y.Fit.Log;
    const auto Span = [](const TTickAxisFit& F, double A, double B) {
        const double V0 = F.ValueAt(A), V1 = F.ValueAt(B);
        return F.Log ? std::fabs(std::log10(V1) - std::log10(V0)) : std::fabs(V1 - V0);
    };
    R.SpanX = Span(Frame.X.Fit, Frame.Box.Left, Frame.Box.Right);
    R.SpanY = Span(Frame.Y.Fit, Frame.Box.Top, Frame.Box.Bottom);
}

TVectorPage ReadFixture(const std::string& Figure)
{
    const std::string Bytes = ReadAll(DataPath(Figure + ".pdf"));
    if (Bytes.empty())
        throw std::runtime_error("missing fixture " + Figure);
    return ReadVectorPage(Bytes, 1, Figure + ".pdf");
}

struct TFigureCase
{
    const char* Name;
    bool Simplified; // vertices are a subset of the data
    size_t Frames;
    // Of the axis span. gnuplot puts its positions on a grid of its own
    // (about 0.005 pt here), and R writes positions to 0.01 pt, so their
    // values can be no closer than that.
    double Accuracy = 1e-5;
};

class VectorFigures : public ::testing::TestWithParam<TFigureCase>
{
};

TEST_P(VectorFigures, GiveTheDataTheyWereDrawnFrom)
{
    const TFigureCase& C = GetParam();
    const double Accuracy = C.Accuracy;
    if (C.Name == std::string("gnuplot_lines")
        && !QFile::exists(QString::fromStdString(DataPath("gnuplot_lines.pdf"))))
        GTEST_SKIP() << "no gnuplot figure: gnuplot had no pdfcairo terminal when the fixtures were made";
    const TVectorPage Page = ReadFixture(C.Name);
    const TVecFigure Figure = AnalyzeVectorPage(Page);
    ASSERT_EQ(Figure.Frames.size(), C.Frames);
    const std::vector<TKnownSeries> Series = Known(C.Name);
    std::vector<size_t> CurvesTaken(C.Frames, 0), MarkersTaken(C.Frames, 0);
    for (const TKnownSeries& S : Series) {
        SCOPED_TRACE(C.Name + std::string(" series \"") + S.Name + "\" of panel " + std::to_string(S.Panel));
        const TVecFrame& F = Figure.Frames[size_t(S.Panel)];
        TReadFrame R;
        Calibrate(R, F);
        if (HasFatalFailure())
            return;
        std::vector<TVecPoint> Points;
        if (S.Markers) {
            ASSERT_LT(MarkersTaken[size_t(S.Panel)], F.Markers.size());
            const TVecMarkerSet& M = F.Markers[MarkersTaken[size_t(S.Panel)]++];
            if (!S.Name.empty()) {
                EXPECT_EQ(M.Name, S.Name);
            }
            Points = M.Centres;
            // All found, none false: one centre for every data point, each
            // within the accuracy of its own.
            ASSERT_EQ(Points.size(), S.X.size());
            for (size_t i = 0; i < S.X.size(); ++i) {
                double Best = 1e300;
                for (const TVecPoint& P : Points)
                    Best = std::min(Best, R.Off(R.Value(P), S.X[i], S.Y[i]));
                EXPECT_LE(Best, Accuracy) << "data point " << i;
            }
            continue;
        }
        ASSERT_LT(CurvesTaken[size_t(S.Panel)], F.Curves.size());
        const TVecCurve& Curve = F.Curves[CurvesTaken[size_t(S.Panel)]++];
        if (!S.Name.empty()) {
            EXPECT_EQ(Curve.Name, S.Name);
        }
        Points = Page.PathPoints(Curve.Path);
        if (!C.Simplified) {
            ASSERT_EQ(Points.size(), S.X.size());
            for (size_t i = 0; i < Points.size(); ++i)
                EXPECT_LE(R.Off(R.Value(Points[i]), S.X[i], S.Y[i]), Accuracy) << "vertex " << i;
        } else {
            // Path simplification leaves out points but moves none.
            ASSERT_LE(Points.size(), S.X.size());
            ASSERT_GE(Points.size(), 2u);
            size_t j = 0;
            for (size_t i = 0; i < Points.size(); ++i) {
                const TValuePoint V = R.Value(Points[i]);
                while (j < S.X.size() && R.Off(V, S.X[j], S.Y[j]) > Accuracy)
                    ++j;
                EXPECT_LT(j, S.X.size()) << "vertex " << i << " is no data point";
            }
            EXPECT_LE(R.Off(R.Value(Points.back()), S.X.back(), S.Y.back()), Accuracy);
        }
    }
    for (size_t f = 0; f < C.Frames; ++f) {
        EXPECT_EQ(Figure.Frames[f].Curves.size(), CurvesTaken[f])
            << "frame " << f << " has curves the data have not";
        EXPECT_EQ(Figure.Frames[f].Markers.size(), MarkersTaken[f])
            << "frame " << f << " has markers the data have not";
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, VectorFigures,
    ::testing::Values(TFigureCase { "mpl_two_panels", false, 2 },
        TFigureCase { "mpl_two_panels_simplified", true, 2 }, TFigureCase { "mpl_negative", false, 1 },
        TFigureCase { "gnuplot_lines", false, 1, 5e-5 }, TFigureCase { "mpl_four_panels", false, 4 },
        TFigureCase { "r_two_panels", false, 2, 5e-5 }),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(VectorFigure, ReadsTicksLegendAndScalesOfTwoPanels)
{
    const TVecFigure Figure = AnalyzeVectorPage(ReadFixture("mpl_two_panels"));
    ASSERT_EQ(Figure.Frames.size(), 2u);
    const TVecFrame& A = Figure.Frames[0];
    const TVecFrame& B = Figure.Frames[1];
    // Reading order: the left panel first.
    EXPECT_LT(A.Box.Left, B.Box.Left);
    EXPECT_FALSE(A.X.Fit.Log);
    EXPECT_FALSE(A.Y.Fit.Log);
    EXPECT_FALSE(B.X.Fit.Log);
    EXPECT_TRUE(B.Y.Fit.Log);
    // The left panel's y labels, minus signs drawn as bars included.
    std::vector<double> Values;
    for (const TVecTick& T : A.Y.Ticks)
        if (T.Labelled)
            Values.push_back(T.Value);
    EXPECT_EQ(Values, (std::vector<double> { 2, 1, 0, -1, -2 }));
    // The log panel's labels are 10 with raised exponents, one negative.
    Values.clear();
    for (const TVecTick& T : B.Y.Ticks)
        if (T.Labelled)
            Values.push_back(T.Value);
    EXPECT_EQ(Values, (std::vector<double> { 100, 10, 1, 0.1 }));
    ASSERT_EQ(A.Legend.size(), 2u);
    EXPECT_EQ(A.Legend[0].Text, "Sine wave");
    EXPECT_EQ(A.Legend[1].Text, "Damped cosine");
    ASSERT_EQ(A.Curves.size(), 2u);
    EXPECT_TRUE(Figure.Frames[0].Markers.empty());
}

// Panels (a)-(d) become four plots in reading order, each named from the
// title above its frame (the fourth has none, and the axis label of the one
// above it is not taken for one), each calibrated from its own ticks, with
// every data point of its series at its known value.
TEST(VectorFigure, EachFrameOfAFigureIsAPlotOfItsOwn)
{
    const TVectorPage Page = ReadFixture("mpl_four_panels");
    const TVecFigure Figure = AnalyzeVectorPage(Page);
    ASSERT_EQ(Figure.Frames.size(), 4u);
    constexpr double Dpi = 150;
    const std::vector<TVectorPlotPlan> Plans = PlanVectorPlots(Page, Figure, 3, Dpi, true, true);
    ASSERT_EQ(Plans.size(), 4u);
    const QJsonObject Root
        = QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(DataPath("mpl_four_panels.json"))))
              .object();
    const QJsonArray Titles = Root["titles"].toArray();
    for (size_t p = 0; p < 4; ++p) {
        const std::string Title = Titles[qsizetype(p)].toString().toStdString();
        EXPECT_EQ(Plans[p].Name, Title.empty() ? DefaultPlotName(int(p)) : Title) << p;
        EXPECT_EQ(Plans[p].Titled, !Title.empty()) << p;
        EXPECT_TRUE(Plans[p].Calibrated) << p << ": " << Plans[p].Problem;
    }

    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    const std::vector<int> At = AddVectorPlots(Doc, Plans);
    ASSERT_EQ(Doc.PlotCount(), 4);
    EXPECT_EQ(At, (std::vector<int> { 0, 1, 2, 3 }));
    // Each known series in its panel's plot, in drawing order, with its
    // recipe naming the page.
    std::vector<int> Taken(4, 0);
    for (const TKnownSeries& S : Known("mpl_four_panels")) {
        SCOPED_TRACE("panel " + std::to_string(S.Panel) + " series \"" + S.Name + "\"");
        TDataInput& In = Doc.PlotInput(S.Panel);
        In.Update();
        ASSERT_LT(Taken[size_t(S.Panel)], In.SeriesCount());
        const int Index = Taken[size_t(S.Panel)]++;
        const TDataSet* D = In.GetSeries(Index);
        if (!S.Name.empty())
            EXPECT_EQ(D->Name.rfind(S.Name, 0), 0u) << D->Name;
        ASSERT_EQ(D->Points.size(), S.X.size());
        const TRecipe& R = Doc.PlotRecipes(S.Panel)[size_t(Index)];
        EXPECT_EQ(R.Mode, TRecipe::TMode::Vector);
        EXPECT_EQ(R.Page, 3);
        EXPECT_EQ(R.Series, D->Name);
        const bool LogY = In.KindY == TAxisKind::Log10;
        // Markers are found in any order: each data point must have one.
        for (size_t i = 0; i < S.X.size(); ++i) {
            double Best = 1e300;
            for (const auto& P : D->Points) {
                const TValuePoint V = In.PositionToValue(TPointF { double(P.x), double(P.y) });
                const double EY = LogY ? std::fabs(std::log10(V.y / S.Y[i]))
                                       : std::fabs(V.y - S.Y[i]) / (std::fabs(S.Y[i]) + 1);
                Best = std::min(Best, std::max(std::fabs(V.x - S.X[i]) / (std::fabs(S.X[i]) + 1), EY));
            }
            EXPECT_LE(Best, 1e-6) << "data point " << i;
        }
    }
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(Doc.PlotInput(p).SeriesCount(), Taken[size_t(p)])
            << "plot " << p << " has series the data have not";
}

// A frame drawn by hand: major ticks with labels and, just before each, a
// shorter minor tick close enough to the label to be taken for its tick.
TEST(VectorFigure, LabelsGoToTheTickAtTheirMiddle)
{
    std::string C = "0.5 w 40 20 m 260 20 l 260 190 l 40 190 l h S\n";
    char Buf[160];
    const double Digit = 5.56; // Helvetica's digits at 10 pt
    for (int i = 0; i < 4; ++i) {
        const double X = 50 + 50 * i, Y = 180 - 50 * i;
        std::snprintf(Buf, sizeof Buf,
            "%g 190 m %g 194 l S %g 190 m %g 192 l S 36 %g m 40 %g l S 38 %g m 40 %g l S\n", X, X, X - 2.5,
            X - 2.5, Y, Y, Y - 2.5, Y - 2.5);
        C += Buf;
        std::snprintf(Buf, sizeof Buf, "BT /F1 10 Tf 1 0 0 -1 %g 205 Tm (%d) Tj ET\n", X - Digit / 2, i);
        C += Buf;
        std::snprintf(
            Buf, sizeof Buf, "BT /F1 10 Tf 1 0 0 -1 %g %g Tm (%d0) Tj ET\n", 34 - 2 * Digit, Y + 3.6, i + 1);
        C += Buf;
    }
    C += "1 0 0 RG 1 w 50 150 m 100 100 l 150 120 l S\n";
    const std::string Pdf
        = RawPdf(C, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    const TVecFigure Figure = AnalyzeVectorPage(ReadVectorPage(Pdf, 1, "ticks.pdf"));
    ASSERT_EQ(Figure.Frames.size(), 1u);
    const TVecFrame& F = Figure.Frames[0];
    std::vector<std::pair<double, double>> X, Y;
    for (const TVecTick& T : F.X.Ticks)
        if (T.Labelled)
            X.push_back({ T.Position, T.Value });
    for (const TVecTick& T : F.Y.Ticks)
        if (T.Labelled)
            Y.push_back({ T.Position, T.Value });
    EXPECT_EQ(X, (std::vector<std::pair<double, double>> { { 50, 0 }, { 100, 1 }, { 150, 2 }, { 200, 3 } }));
    EXPECT_EQ(
        Y, (std::vector<std::pair<double, double>> { { 30, 40 }, { 80, 30 }, { 130, 20 }, { 180, 10 } }));
    ASSERT_TRUE(F.Calibrated());
    EXPECT_NEAR(F.X.Fit.ValueAt(125), 1.5, 1e-9);
    EXPECT_NEAR(F.Y.Fit.ValueAt(105), 25, 1e-9);
    EXPECT_EQ(F.Curves.size(), 1u);
}

// ---- Pure functions: labels and fits ----

struct TLabelCase
{
    const char* Text;
    bool Ok;
    double Value;
    bool Power;
};

TEST(TickLabels, ReadEveryFormOfNumber)
{
    const TLabelCase Cases[] = {
        { "0", true, 0, false },
        { "2.5", true, 2.5, false },
        { "\u22122", true, -2, false },
        { " -0.75 ", true, -0.75, false },
        { "1e3", true, 1000, false },
        { "1.5E-2", true, 0.015, false },
        { "10^3", true, 1000, true },
        { "10^\u22122", true, 0.01, true },
        { "10\u00b3", true, 1000, true },
        { "10\u207b\u00b9", true, 0.1, true },
        { "2\u00d710^3", true, 2000, false },
        { "\u22121.5\u00d710^\u22122", true, -0.015, false },
        { "\u221210^2", true, -100, false },
        { "10^2.5", false, 0, false },
        { "abc", false, 0, false },
        { "", false, 0, false },
        { "1,5", false, 0, false },
        { "3^2", false, 0, false },
    };
    for (const TLabelCase& C : Cases) {
        bool Power = false;
        const auto V = ParseTickLabel(C.Text, &Power);
        EXPECT_EQ(V.has_value(), C.Ok) << C.Text;
        if (V && C.Ok) {
            EXPECT_NEAR(*V, C.Value, 1e-12 * std::max(1.0, std::fabs(C.Value))) << C.Text;
            EXPECT_EQ(Power, C.Power) << C.Text;
        }
    }
}

TEST(AxisFit, TellsLinearFromLogAndRefusesWhatIsNeither)
{
    // Linear: position = 100 + 20 v.
    TTickAxisFit F = FitAxis({ { 100, 0 }, { 120, 1 }, { 140, 2 }, { 160, 3 } });
    ASSERT_TRUE(F.Ok);
    EXPECT_FALSE(F.Log);
    EXPECT_NEAR(F.A, 100, 1e-9);
    EXPECT_NEAR(F.B, 20, 1e-9);
    EXPECT_NEAR(F.ValueAt(130), 1.5, 1e-12);
    // Log: one decade every 50 points, upwards.
    F = FitAxis({ { 200, 0.1, true }, { 150, 1, true }, { 100, 10, true }, { 50, 100, true } });
    ASSERT_TRUE(F.Ok);
    EXPECT_TRUE(F.Log);
    EXPECT_NEAR(F.ValueAt(125), std::sqrt(10.0), 1e-9);
    // Log ticks at 1, 2, 5, 10 (not evenly spaced), written plainly.
    F = FitAxis({ { 0, 1 }, { 30.103, 2 }, { 69.897, 5 }, { 100, 10 } });
    ASSERT_TRUE(F.Ok);
    EXPECT_TRUE(F.Log);
    // Two ticks: powers of ten make a log axis, plain numbers a linear one.
    EXPECT_TRUE(FitAxis({ { 0, 1, true }, { 50, 10, true } }).Log);
    F = FitAxis({ { 0, 1 }, { 50, 10 } });
    ASSERT_TRUE(F.Ok);
    EXPECT_FALSE(F.Log);
    // Labels that follow no scale, too few, or all alike: nothing guessed.
    EXPECT_FALSE(FitAxis({ { 0, 1 }, { 10, 5 }, { 20, 2 }, { 30, 7 } }).Ok);
    EXPECT_FALSE(FitAxis({ { 0, 1 } }).Ok);
    EXPECT_FALSE(FitAxis({}).Ok);
    EXPECT_FALSE(FitAxis({ { 0, 3 }, { 10, 3 }, { 20, 3 } }).Ok);
}

// ---- Pages drawn here ----

QByteArray DrawPdf(const std::function<void(QPainter&)>& Draw)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        Writer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch, QString(), QPageSize::ExactMatch));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        Writer.setResolution(72);
        QPainter P(&Writer);
        Draw(P);
    }
    return Bytes;
}

std::string_view View(const QByteArray& B)
{
    return { B.constData(), size_t(B.size()) };
}

TEST(VectorPage, PlacesPathsInPagePointsFromTheTopLeft)
{
    const QByteArray Pdf = DrawPdf([](QPainter& P) {
        P.setPen(QPen(QColor(0x12, 0x34, 0x56), 2));
        P.drawLine(QPointF(10, 20), QPointF(110, 70));
    });
    const TVectorPage Page = ReadVectorPage(View(Pdf), 1, "line.pdf");
    EXPECT_DOUBLE_EQ(Page.Width, 288);
    EXPECT_DOUBLE_EQ(Page.Height, 216);
    ASSERT_EQ(Page.Paths.size(), 1u);
    const std::vector<TVecPoint> P = Page.PathPoints(0);
    ASSERT_EQ(P.size(), 2u);
    EXPECT_NEAR(P[0].X, 10, 1e-3);
    EXPECT_NEAR(P[0].Y, 20, 1e-3);
    EXPECT_NEAR(P[1].X, 110, 1e-3);
    EXPECT_NEAR(P[1].Y, 70, 1e-3);
    EXPECT_EQ(Page.StyleOf(0).StrokeRgb, 0x123456u);
    EXPECT_NEAR(Page.StyleOf(0).LineWidth, 2, 1e-6);
}

TEST(VectorPage, FlattensCurvesWithinAHundredthOfAPoint)
{
    // One cubic Bézier of known control points, sampled densely here.
    const QPointF P0(20, 180), P1(60, 10), P2(200, 250), P3(260, 30);
    const std::string Pdf = RawPdf("1 w 20 180 m 60 10 200 250 260 30 c S\n");
    const TVectorPage Page = ReadVectorPage(Pdf, 1, "curve.pdf");
    ASSERT_EQ(Page.Paths.size(), 1u);
    const std::vector<TVecPoint> V = Page.PathPoints(0);
    ASSERT_GT(V.size(), 20u);
    const auto At = [&](double T) {
        const double U = 1 - T;
        return U * U * U * P0 + 3 * U * U * T * P1 + 3 * U * T * T * P2 + T * T * T * P3;
    };
    // The nearest point of the curve: the nearest of a coarse sampling,
    // refined by golden sections between its neighbours.
    const auto Distance = [&](double X, double Y) {
        const auto D = [&](double T) { return std::hypot(At(T).x() - X, At(T).y() - Y); };
        const int N = 2000;
        int K = 0;
        for (int i = 1; i <= N; ++i)
            if (D(double(i) / N) < D(double(K) / N))
                K = i;
        double A = std::max(0, K - 1) / double(N), B = std::min(N, K + 1) / double(N);
        for (int i = 0; i < 100; ++i) {
            const double M1 = A + (B - A) * 0.382, M2 = A + (B - A) * 0.618;
            (D(M1) < D(M2) ? B : A) = D(M1) < D(M2) ? M2 : M1;
        }
        return D((A + B) / 2);
    };
    EXPECT_NEAR(V.front().X, P0.x(), 1e-3);
    EXPECT_NEAR(V.back().Y, P3.y(), 1e-3);
    // Every vertex on the curve; every chord's middle within the tolerance.
    for (size_t i = 0; i + 1 < V.size(); ++i) {
        EXPECT_LE(Distance(V[i].X, V[i].Y), 1e-6) << i;
        EXPECT_LE(Distance((V[i].X + V[i + 1].X) / 2, (V[i].Y + V[i + 1].Y) / 2), 0.01) << i;
    }
}

TEST(VectorPage, TextAloneIsNoDrawing)
{
    const QByteArray Pdf = DrawPdf([](QPainter& P) {
        P.setFont(QFont("DejaVu Sans", 12));
        P.drawText(QPointF(20, 40), "Only words here");
    });
    const TVectorPage Page = ReadVectorPage(View(Pdf), 1, "words.pdf");
    EXPECT_FALSE(Page.HasDrawing());
    EXPECT_GE(Page.Glyphs.size(), 10u);
    EXPECT_STREQ(TextNoVectorDrawing, "This page holds no vector drawing");
    EXPECT_TRUE(AnalyzeVectorPage(Page).Frames.empty());
}

TEST(VectorPage, RefusesWhatIsNoReadablePageNamingTheFile)
{
    const QByteArray Good = DrawPdf([](QPainter& P) { P.drawLine(0, 0, 10, 10); });
    const auto Message = [](std::string_view Bytes, int Page) {
        try {
            ReadVectorPage(Bytes, Page, "paper.pdf");
        } catch (const std::runtime_error& E) {
            return std::string(E.what());
        }
        return std::string("no error");
    };
    for (const auto& [Bytes, Page, Why] : std::vector<std::tuple<std::string, int, std::string>> {
             { "", 1, "empty" },
             { "GIF89a not a pdf at all", 1, "not a PDF" },
             { "%PDF-1.4\n garbage garbage", 1, "damaged" },
             { Good.toStdString(), 2, "no page 2" },
             { Good.toStdString(), 0, "no page 0" },
         }) {
        const std::string M = Message(Bytes, Page);
        EXPECT_NE(M.find("paper.pdf"), std::string::npos) << M;
        EXPECT_NE(M.find(Why), std::string::npos) << M;
    }
}

// Made by qpdf from gnuplot_lines.pdf: one with a password to open it, one
// whose owner password only restricts printing and changing (it opens
// without one, as in every viewer, and gives the same drawing).
TEST(VectorPage, AFileLockedByAPasswordIsRefusedOneOnlyRestrictedIsRead)
{
    try {
        ReadVectorPage(ReadAll(DataPath("encrypted.pdf")), 1, "locked.pdf");
        ADD_FAILURE() << "a locked file was read";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("locked.pdf"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("encrypted with a password"), std::string::npos) << E.what();
    }
    const TVectorPage Plain = ReadVectorPage(ReadAll(DataPath("gnuplot_lines.pdf")), 1, "plain.pdf");
    const TVectorPage Restricted = ReadVectorPage(ReadAll(DataPath("owner_only.pdf")), 1, "restricted.pdf");
    ASSERT_EQ(Restricted.Paths.size(), Plain.Paths.size());
    ASSERT_GT(Plain.Paths.size(), 0u);
    for (size_t p = 0; p < Plain.Paths.size(); ++p)
        EXPECT_EQ(Restricted.PathPoints(p).size(), Plain.PathPoints(p).size()) << "path " << p;
}

TEST(VectorPage, RefusesAPageOfMorePointsThanAllowed)
{
    std::string Lines;
    for (int i = 0; i < 200; ++i)
        Lines += std::to_string(i) + " 0 m " + std::to_string(i) + ".5 " + std::to_string(100 + i) + " l S\n";
    const std::string Pdf = RawPdf(Lines);
    TVecReadOptions O;
    O.MaxPoints = 100;
    try {
        ReadVectorPage(Pdf, 1, "dense.pdf", O);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("dense.pdf"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("more than 100 points"), std::string::npos) << E.what();
    }
    O.MaxPoints = 1000;
    EXPECT_EQ(ReadVectorPage(Pdf, 1, "dense.pdf", O).Paths.size(), 200u);
}

// A scatter of many markers of one shape: each costs a path record, not a
// copy of its outline.
TEST(VectorPage, ManyMarkersShareTheirOutline)
{
    const int N = 20000;
    // Circles of radius 1.5 written out in full at each place, as plotting
    // programs without reusable shapes do.
    std::string Content = "1 0 0 rg\n";
    char Buf[256];
    for (int i = 0; i < N; ++i) {
        const double X = 20 + (i % 200) * 1.2, Y = 20 + (i / 200) * 1.7, R = 1.5, K = 0.5523 * R;
        std::snprintf(Buf, sizeof Buf,
            "%.4f %.4f m %.4f %.4f %.4f %.4f %.4f %.4f c %.4f %.4f %.4f %.4f %.4f %.4f c "
            "%.4f %.4f %.4f %.4f %.4f %.4f c %.4f %.4f %.4f %.4f %.4f %.4f c f\n",
            X + R, Y, X + R, Y + K, X + K, Y + R, X, Y + R, X - K, Y + R, X - R, Y + K, X - R, Y, X - R,
            Y - K, X - K, Y - R, X, Y - R, X + K, Y - R, X + R, Y - K, X + R, Y);
        Content += Buf;
    }
    const std::string Pdf = RawPdf(Content);
    const TVectorPage Page = ReadVectorPage(Pdf, 1, "scatter.pdf");
    ASSERT_EQ(Page.Paths.size(), size_t(N));
    EXPECT_LE(Page.Shapes.size(), 10u);
    EXPECT_LE(Page.MemoryBytes(), size_t(N) * 64);
}

} // namespace

// What the page chooser offers: a page with a plot frame drawn as vectors,
// not one of words or a mere shape, nor bytes that are no PDF; and nothing
// once the answer is no longer wanted.
TEST(VectorPage, TellsWhetherAPageHoldsPlotsDrawnAsVectors)
{
    const std::string Figure = ReadAll(DataPath("mpl_two_panels.pdf"));
    ASSERT_FALSE(Figure.empty());
    const QByteArray Words = DrawPdf([](QPainter& P) {
        P.setFont(QFont("DejaVu Sans", 12));
        P.drawText(QPointF(20, 40), "Only words here");
    });
    const QByteArray Square = DrawPdf([](QPainter& P) { P.fillRect(QRectF(20, 20, 60, 60), Qt::black); });
    const std::atomic<bool> Go { false }, Stop { true };
    EXPECT_TRUE(PageHasVectorData(Figure, 1, "figure.pdf", Go));
    EXPECT_FALSE(PageHasVectorData(View(Words), 1, "words.pdf", Go));
    EXPECT_FALSE(PageHasVectorData(View(Square), 1, "square.pdf", Go));
    EXPECT_FALSE(PageHasVectorData(Figure.substr(0, 200), 1, "cut.pdf", Go));
    EXPECT_FALSE(PageHasVectorData(Figure, 2, "figure.pdf", Go));
    EXPECT_FALSE(PageHasVectorData(Figure, 1, "figure.pdf", Stop));
}
