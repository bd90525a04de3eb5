// The vector data of a PDF page in the window: read when the page chooser
// says so (or by Data > Read Vector Data...), shown as candidates over the
// picture, taken one press at a time (a curve or marker set as a series of
// the current plot, a frame's axes as its calibration) or all at once; each
// take one step of the history. Values are checked against the numbers the
// figures were drawn from (tests/data/vectorpdf/*.json).

#include "mainwindow_fixture.h"

#include "document/editor.h"
#include "rawpdf.h"
#include "ui/mainwindow/vectorpanel.h"

#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QUndoStack>

#include <cmath>
#include <cstdlib>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

std::string Fixture(const char* Name)
{
    const char* Dir = std::getenv("CG_TEST_DATA");
    return std::string(Dir ? Dir : "tests/data") + "/vectorpdf/" + Name;
}

// A series of the generating data (x, y) of a figure.
struct TKnown
{
    std::string Name;
    std::vector<double> X, Y;
};

std::vector<TKnown> KnownSeries(const char* Figure)
{
    QFile F(QString::fromStdString(Fixture(Figure)));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    std::vector<TKnown> Out;
    for (const QJsonValue& V : QJsonDocument::fromJson(F.readAll()).object()["series"].toArray()) {
        const QJsonObject O = V.toObject();
        TKnown K;
        K.Name = O["name"].toString().toStdString();
        for (const QJsonValue& X : O["x"].toArray())
            K.X.push_back(X.toDouble());
        for (const QJsonValue& Y : O["y"].toArray())
            K.Y.push_back(Y.toDouble());
        Out.push_back(std::move(K));
    }
    return Out;
}

double Span(const std::vector<double>& V, bool Log = false)
{
    const auto [Lo, Hi] = std::minmax_element(V.begin(), V.end());
    return Log ? std::log10(*Hi) - std::log10(*Lo) : *Hi - *Lo;
}

// The worst distance of the series' values from the known ones, point by
// point, in parts of the data's span on each axis.
double WorstOff(const TDataInput& In, int Series, const TKnown& K, bool LogY = false)
{
    const TDataSet& S = *In.GetSeries(Series);
    EXPECT_EQ(size_t(S.Count()), K.X.size());
    double Worst = 0;
    for (int i = 0; i < S.Count() && size_t(i) < K.X.size(); ++i) {
        const TValuePoint V = In.PositionToValue(S.GetPoint(i));
        const double DY = LogY ? std::log10(V.y) - std::log10(K.Y[size_t(i)]) : V.y - K.Y[size_t(i)];
        Worst = std::max(
            { Worst, std::fabs(V.x - K.X[size_t(i)]) / Span(K.X), std::fabs(DY) / Span(K.Y, LogY) });
    }
    return Worst;
}

class VectorsTest : public MainWindowTest
{
protected:
    int Steps() { return History(*Form).count(); }
    TVectorPanel* Panel() { return Form->findChild<TVectorPanel*>(QStringLiteral("VectorPanel")); }
    TPaintBoxWidget* View() { return Form->findChild<TPaintBoxWidget*>(QStringLiteral("pbDocument")); }

    // Loads page 1 of Figure at Dpi with "Read vector data" checked.
    void LoadReading(const char* Figure, int Dpi)
    {
        Form->show();
        Script.AnswerFile(Fixture(Figure));
        Script.AnswerPage(std::make_pair(1, Dpi), true);
        Form->findChild<QAction*>(QStringLiteral("aLoadPic"))->trigger();
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(Panel()->isVisible());
    }
    // The candidate whose list text starts with Text.
    size_t CandidateOf(const std::string& Text)
    {
        const auto& C = Panel()->Candidates();
        for (size_t i = 0; i < C.size(); ++i)
            if (C[i].Text.rfind(Text, 0) == 0)
                return i;
        ADD_FAILURE() << "no candidate " << Text;
        return 0;
    }
    // A press on the picture at picture position P, as the user makes it.
    void PressAt(TPointF P)
    {
        const QPointF At = View()->ViewTransform().PictureToView(P);
        Press(int(std::floor(At.x())), int(std::floor(At.y())));
    }
    // A press on candidate Index, at a place of it no other candidate is
    // near: a point along its lines, or one of its markers.
    void PressOn(size_t Index)
    {
        const TVectorCandidate& C = Panel()->Candidates()[Index];
        std::vector<TPointF> Places = C.Dots;
        for (const auto& L : C.Lines)
            for (size_t k = 1; k < L.size(); ++k)
                Places.push_back({ (L[k - 1].x + L[k].x) / 2, (L[k - 1].y + L[k].y) / 2 });
        for (const TPointF& P : Places)
            if (Panel()->CandidateAt(P) == int(Index)) {
                PressAt(P);
                return;
            }
        ADD_FAILURE() << "no place of its own for " << C.Text;
    }
};

// The page chooser's "Read vector data" shows the candidates at once, drawn
// over the picture; a press on a frame's axes calibrates the current plot
// after the proposal is taken, a press on a curve or a marker set adds it
// as a series of the current plot with the values it was drawn from. Each
// is one step.
TEST_F(VectorsTest, APressOnACandidateTakesItAlone)
{
    LoadReading("mpl_two_panels.pdf", 100);
    ASSERT_EQ(Doc(*Form).PictureName, "mpl_two_panels-p1.png");
    auto* List = Panel()->findChild<QListWidget*>(QStringLiteral("lstCandidates"));
    ASSERT_NE(List, nullptr);
    // Both frames' axes, the two curves of the left one, the markers of the right.
    ASSERT_EQ(List->count(), 5);
    EXPECT_EQ(List->item(0)->text().toStdString(), "Plot 1: axes, x 0 to 7, y -2 to 2");
    EXPECT_EQ(List->item(1)->text().toStdString(), "Plot 1: Sine wave, 141 points");
    EXPECT_EQ(List->item(2)->text().toStdString(), "Plot 1: Damped cosine, 141 points");
    EXPECT_EQ(List->item(4)->text().toStdString(), "Plot 2: Markers 1, 17 markers");
    // The candidates are drawn over the picture.
    const QImage Shown = View()->grab().toImage();
    Panel()->hide();
    const QImage Plain = View()->grab().toImage();
    Panel()->show();
    int Differing = 0;
    for (int y = 0; y < Shown.height(); ++y)
        for (int x = 0; x < Shown.width(); ++x)
            Differing += Shown.pixel(x, y) != Plain.pixel(x, y);
    EXPECT_GT(Differing, 2000);
    EXPECT_EQ(In(*Form).SeriesCount(), 0);
    const int Before = Steps();

    // The left frame's axes: proposed, then taken.
    Script.Asked.clear();
    Script.AnswerReview(true);
    PressOn(CandidateOf("Plot 1: axes"));
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::Review);
    EXPECT_EQ(Script.Asked[0].AnswerA, "Calibrate");
    EXPECT_NE(Script.Asked[0].Text.find("x 0 to 7, y -2 to 2"), std::string::npos) << Script.Asked[0].Text;
    EXPECT_TRUE(In(*Form).IsComplete());
    EXPECT_EQ(Steps(), Before + 1);

    // The dashed curve: one series, named from the legend, as drawn.
    const std::vector<TKnown> Known = KnownSeries("mpl_two_panels.json");
    PressOn(CandidateOf("Plot 1: Damped cosine"));
    EXPECT_EQ(Steps(), Before + 2);
    ASSERT_EQ(In(*Form).SeriesCount(), 1);
    EXPECT_EQ(In(*Form).GetSeries(0)->Name, "Damped cosine");
    EXPECT_LE(WorstOff(In(*Form), 0, Known[1]), 1e-5);
    ASSERT_EQ(Doc(*Form).Recipes.size(), 1u);
    EXPECT_EQ(Doc(*Form).Recipes[0].Mode, TRecipe::TMode::Vector);
    EXPECT_EQ(Doc(*Form).Recipes[0].Series, "Damped cosine");
    EXPECT_NE(List->item(2)->text().toStdString().find("Damped cosine"), std::string::npos);
    EXPECT_TRUE(List->item(2)->text().startsWith(QStringLiteral("\u2713 ")));

    // One undo takes that series back, redo brings it again.
    Form->findChild<QAction*>(QStringLiteral("aUndo"))->trigger();
    EXPECT_EQ(In(*Form).SeriesCount(), 0);
    EXPECT_TRUE(In(*Form).IsComplete());
    Form->findChild<QAction*>(QStringLiteral("aRedo"))->trigger();
    EXPECT_EQ(In(*Form).SeriesCount(), 1);

    // Taken again: a name of its own.
    PressOn(CandidateOf("Plot 1: Damped cosine"));
    ASSERT_EQ(In(*Form).SeriesCount(), 2);
    EXPECT_EQ(In(*Form).GetSeries(1)->Name, "Damped cosine 2");

    // A press beside every candidate is the mode's: here, a point gathered.
    Script.Asked.clear();
    const int Points = In(*Form).GetSeries(1)->Count();
    PressAt({ 2, 2 });
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(In(*Form).GetSeries(1)->Count(), Points + 1);
}

// Two calibrated plots from the page in three presses: OK in the page
// chooser with "Read vector data" checked, Take all, and the proposal
// taken; the values are the data the figure was drawn from.
TEST_F(VectorsTest, TakeAllMakesEveryFrameACalibratedPlot)
{
    LoadReading("mpl_two_panels.pdf", 150);
    auto* TakeAll = Panel()->findChild<QPushButton*>(QStringLiteral("btnTakeAll"));
    ASSERT_NE(TakeAll, nullptr);
    const int Before = Steps();
    Script.AnswerReview(true);
    TakeAll->click();
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_TRUE(Panel()->isHidden()); // all taken
    ASSERT_EQ(Doc(*Form).PlotCount(), 2);
    const std::vector<TKnown> Known = KnownSeries("mpl_two_panels.json");
    const TDataInput& A = Doc(*Form).PlotInput(0);
    const TDataInput& B = Doc(*Form).PlotInput(1);
    ASSERT_TRUE(A.IsComplete());
    ASSERT_TRUE(B.IsComplete());
    ASSERT_EQ(A.SeriesCount(), 2);
    ASSERT_EQ(B.SeriesCount(), 1);
    EXPECT_EQ(A.GetSeries(0)->Name, "Sine wave");
    EXPECT_EQ(A.GetSeries(1)->Name, "Damped cosine");
    EXPECT_LE(WorstOff(A, 0, Known[0]), 1e-5);
    EXPECT_LE(WorstOff(A, 1, Known[1]), 1e-5);
    EXPECT_EQ(B.KindY, TAxisKind::Log10);
    EXPECT_LE(WorstOff(B, 0, Known[2], true), 1e-5);
}

// A press on the axes of a frame whose labels cannot be read says why and
// changes nothing; a page without any drawing says so.
TEST_F(VectorsTest, WhatCannotBeTakenIsSaid)
{
    QTemporaryDir Dir;
    // A frame with ticks but no labels, and one curve; and an empty page.
    std::string Content = "0.5 w 40 20 m 260 20 l 260 190 l 40 190 l h S\n";
    for (int i = 0; i < 5; ++i)
        Content += std::to_string(40 + 50 * i) + " 190 m " + std::to_string(40 + 50 * i) + " 194 l S\n"
            + "36 " + std::to_string(190 - 40 * i) + " m 40 " + std::to_string(190 - 40 * i) + " l S\n";
    Content += "1 0 0 RG 1 w 50 150 m 100 100 l 150 120 l 200 60 l S\n";
    const auto Write = [&](const char* Name, const std::string& Stream) {
        const std::string Path = Dir.filePath(QString::fromUtf8(Name)).toStdString();
        const std::string Bytes = RawPdf(Stream);
        QFile F(QString::fromStdString(Path));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly)
            && F.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size()));
        return Path;
    };
    const std::string Bare = Write("bare.pdf", Content), Empty = Write("empty.pdf", "");
    Form->show();

    Script.AnswerFile(Bare);
    Script.AnswerPage(std::make_pair(1, 100), true);
    Form->findChild<QAction*>(QStringLiteral("aLoadPic"))->trigger();
    ASSERT_NE(Panel(), nullptr);
    const int Before = Steps();
    Script.Asked.clear();
    Script.AnswerMessage(TModalResult::OK);
    PressOn(CandidateOf("Plot 1: axes"));
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_NE(Script.Messages()[0].find("cannot calibrate \"Plot 1\": its X axis cannot be read"),
        std::string::npos)
        << Script.Messages()[0];
    EXPECT_EQ(Steps(), Before);
    EXPECT_FALSE(In(*Form).IsComplete());

    Script.Asked.clear();
    Script.AnswerFile(Empty);
    Script.AnswerPage(std::make_pair(1, 100), true);
    Script.AnswerMessage(TModalResult::OK);
    Form->findChild<QAction*>(QStringLiteral("aLoadPic"))->trigger();
    EXPECT_EQ(Doc(*Form).PictureName, "empty-p1.png");
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Messages()[0], "Page 1 of empty.pdf: This page holds no vector drawing");
    // The candidates of the page before are gone with it.
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_FALSE(Panel()->HasCandidates());
}

// A frame's axes calibrate the current plot, log10 where the labels are
// decades, and give a plot that has only its default name the frame's
// title; a name the user gave stays.
TEST_F(VectorsTest, AFramesAxesCalibrateTheCurrentPlotAndNameAnUnnamedOne)
{
    LoadReading("mpl_four_panels.pdf", 72);
    Script.AnswerReview(true);
    PressOn(CandidateOf("(b) Decades: axes"));
    EXPECT_EQ(Doc(*Form).PlotName(0), "(b) Decades");
    EXPECT_EQ(In(*Form).KindY, TAxisKind::Log10);
    EXPECT_EQ(In(*Form).KindX, TAxisKind::Linear);
    PressOn(CandidateOf("(b) Decades: Markers 1"));
    ASSERT_EQ(In(*Form).SeriesCount(), 1);
    const std::vector<TKnown> Known = KnownSeries("mpl_four_panels.json");
    EXPECT_LE(WorstOff(In(*Form), 0, Known[2], true), 1e-5);

    // Left: nothing changes. Taken: panel (a)'s scale, the name kept.
    const int Before = Steps();
    Script.AnswerReview(false);
    PressOn(CandidateOf("(a) Growth: axes"));
    EXPECT_EQ(Steps(), Before);
    EXPECT_EQ(In(*Form).KindY, TAxisKind::Log10);
    Script.AnswerReview(true);
    PressOn(CandidateOf("(a) Growth: axes"));
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_EQ(Doc(*Form).PlotName(0), "(b) Decades");
    EXPECT_EQ(In(*Form).KindY, TAxisKind::Linear);
    PressOn(CandidateOf("(a) Growth: Parabola"));
    ASSERT_EQ(In(*Form).SeriesCount(), 2);
    EXPECT_LE(WorstOff(In(*Form), 1, Known[0]), 1e-5);
}

} // namespace
