// The proposal of System > Calibrate Automatically... as the user corrects
// it before taking it: a calibration point dragged onto its tick keeps its
// value, and taking the proposal is still one step of the history. The
// panels of a figure name their plots by their titles.

#include "../autocal/synthchart.h"
#include "mainwindow_fixture.h"

#include "document/editor.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QUndoStack>

#include <cmath>

namespace {

class AutoCalReviewTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;
    int Steps() { return History(*Form).count(); }
    void Calibrate()
    {
        auto* Action = Form->findChild<QAction*>("aAutoCalibrate");
        ASSERT_NE(Action, nullptr);
        ASSERT_TRUE(Action->isEnabled());
        Action->trigger();
    }
};

TEST_F(AutoCalReviewTest, ADraggedCalibrationPointKeepsItsValueAndIsTakenInOneStep)
{
    const TSynthChart Chart { "plain", SynthLinear(0, 1, 7), SynthLinear(0, 10, 6) };
    const TSynthPicture Drawn = DrawSynthChart(Chart);
    const QString Path = QDir(Dir.path()).filePath("chart.png");
    ASSERT_TRUE(Drawn.Image.save(Path));
    Script.AnswerFile(Path.toStdString());
    Form->findChild<QAction*>("aLoadPic")->trigger();
    const int Before = Steps();

    // A first look: the three points of the proposal may be dragged.
    Script.Asked.clear();
    Script.AnswerReview(false);
    Calibrate();
    ASSERT_EQ(Script.ReviewPoints.size(), 1u);
    const std::vector<TReviewPoint> Offered = Script.ReviewPoints.back();
    ASSERT_EQ(Offered.size(), 3u);
    EXPECT_NE(Script.Asked.back().Text.find("Drag a calibration point"), std::string::npos)
        << Script.Asked.back().Text;
    EXPECT_NE(Offered[1].Name.find("x = 6"), std::string::npos) << Offered[1].Name;
    // Offered where the values truly are.
    const QPointF TrueX = Drawn.TruePosition(6, 0);
    EXPECT_LE(std::hypot(Offered[1].X - TrueX.x(), Offered[1].Y - TrueX.y()), 0.5);
    EXPECT_EQ(Steps(), Before);

    // The X point dragged 3.5 px right and 2 px up; the review shows it there; taken.
    const double ToX = Offered[1].X + 3.5, ToY = Offered[1].Y - 2;
    Script.Asked.clear();
    Script.ReviewPoints.clear();
    Script.AnswerReviewMove(1, ToX, ToY);
    Script.AnswerReview(true);
    Calibrate();
    ASSERT_EQ(Script.ReviewPoints.size(), 2u);
    EXPECT_DOUBLE_EQ(Script.ReviewPoints[1][1].X, ToX);
    EXPECT_DOUBLE_EQ(Script.ReviewPoints[1][1].Y, ToY);

    EXPECT_EQ(Steps(), Before + 1);
    const TDataInput& In = Doc(*Form).PlotInput(0);
    ASSERT_TRUE(In.IsComplete());
    EXPECT_DOUBLE_EQ(In.PointX.x, ToX);
    EXPECT_DOUBLE_EQ(In.PointX.y, ToY);
    EXPECT_EQ(In.ScaleX, 6);
    EXPECT_DOUBLE_EQ(In.Origin.x, Offered[0].X);
    EXPECT_DOUBLE_EQ(In.PointY.y, Offered[2].Y);

    Form->findChild<QAction*>("aUndo")->trigger();
    EXPECT_FALSE(Doc(*Form).PlotInput(0).IsComplete());
}

// Two panels with their titles over them, on a fresh document: its one plot
// takes the first panel and its title, the second panel is a new plot named
// by its own; one undo takes all of it back.
TEST_F(AutoCalReviewTest, PanelsNameTheirPlotsByTheirTitles)
{
    const std::vector<TSynthChart> Charts { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) },
        { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) } };
    const QString Titles[2] = { "(a)", "(b) Annual flow" };
    QImage Figure(1280, 480, QImage::Format_RGB32);
    Figure.fill(Qt::white);
    {
        QPainter P(&Figure);
        QFont Font("DejaVu Sans");
        Font.setPixelSize(16);
        P.setFont(Font);
        P.setPen(Qt::black);
        for (int i = 0; i < 2; ++i) {
            const TSynthPicture Drawn = DrawSynthChart(Charts[size_t(i)]);
            P.drawImage(QPoint(640 * i, 0), Drawn.Image);
            const QPointF Top
                = Drawn.TruePosition(Charts[size_t(i)].X.Values.front(), Charts[size_t(i)].Y.Values.back());
            P.drawText(QPointF(640 * i + Top.x() + 150, Top.y() - 9), Titles[i]);
        }
    }
    const QString Path = QDir(Dir.path()).filePath("figure.png");
    ASSERT_TRUE(Figure.save(Path));
    Script.AnswerFile(Path.toStdString());
    Form->findChild<QAction*>("aLoadPic")->trigger();
    const int Before = Steps();

    Script.Asked.clear();
    Script.AnswerReview(true);
    Calibrate();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_NE(Script.Asked[0].Text.find("\"(a)\": x 0 to 5"), std::string::npos) << Script.Asked[0].Text;
    EXPECT_NE(Script.Asked[0].Text.find("\"(b) Annual flow\": x 1890 to 2010"), std::string::npos)
        << Script.Asked[0].Text;
    EXPECT_EQ(Steps(), Before + 1);
    ASSERT_EQ(Doc(*Form).PlotCount(), 2);
    EXPECT_EQ(Doc(*Form).PlotName(0), "(a)");
    EXPECT_EQ(Doc(*Form).PlotName(1), "(b) Annual flow");
    EXPECT_TRUE(Doc(*Form).PlotInput(1).IsComplete());

    Form->findChild<QAction*>("aUndo")->trigger();
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(Doc(*Form).PlotName(0), "Plot 1");
}

} // namespace
