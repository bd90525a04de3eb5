// Data > Read Vector Data... and System > Calibrate Automatically... in the
// window: what was found is shown drawn on the picture and said in words,
// the answer comes from the script, and taking it is one step of the history
// that one undo takes back whole.

#include "../autocal/synthchart.h"
#include "mainwindow_fixture.h"

#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "session_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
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

// How many pixels of A and B differ.
int Differing(const QImage& A, const QImage& B)
{
    const QImage X = A.convertToFormat(QImage::Format_RGB32), Y = B.convertToFormat(QImage::Format_RGB32);
    int N = 0;
    for (int y = 0; y < X.height(); ++y)
        for (int x = 0; x < X.width(); ++x)
            N += X.pixel(x, y) != Y.pixel(x, y);
    return N;
}

class ReadersTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;
    // The action as the menu holds it.
    void Choose(QMenu* Menu, QAction* Action)
    {
        ASSERT_TRUE(Menu->actions().contains(Action)) << Action->text().toStdString();
        ASSERT_TRUE(Action->isEnabled());
        Action->trigger();
    }
    int Steps() { return History(*Form).count(); }
    // Take all, in the panel of the candidates Read Vector Data showed.
    void TakeAll()
    {
        auto* Button = Form->findChild<QPushButton*>(QStringLiteral("btnTakeAll"));
        ASSERT_NE(Button, nullptr);
        ASSERT_TRUE(Button->isVisibleTo(Form.get()));
        Button->click();
    }
};

// A session made from a PDF page remembers the page: reopened in a new
// window, Read Vector Data reads the page's drawing again; once the PDF
// has moved, it says so naming the file, and changes nothing.
TEST_F(ReadersTest, AReopenedSessionOfAPdfPageReadsItsDrawingAgain)
{
    const QString Pdf = Dir.filePath("figure.pdf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("mpl_two_panels.pdf")), Pdf));
    Script.AnswerFile(Pdf.toStdString());
    Script.AnswerPage(std::make_pair(1, 100));
    Act(*Form, "aLoadPic")->trigger();
    ASSERT_EQ(Doc(*Form).PictureName, "figure-p1.png");
    const std::string Session = Dir.filePath("figure.phs").toStdString();
    SaveAs(Session);

    const auto Reopen = [&] {
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
        Form->OpenSession(Session);
        ASSERT_EQ(Doc(*Form).PictureName, "figure-p1.png");
    };
    Reopen();
    Script.Asked.clear();
    Script.AnswerReview(true);
    Choose(Menu(*Form, "hmData"), Act(*Form, "aReadVectors"));
    TakeAll();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::Review);
    ASSERT_EQ(Doc(*Form).PlotCount(), 2);
    EXPECT_EQ(Doc(*Form).PlotInput(0).SeriesCount(), 2); // the sine and the damped cosine
    EXPECT_EQ(Doc(*Form).PlotInput(1).SeriesCount(), 1); // the markers

    ASSERT_TRUE(QFile::rename(Pdf, Dir.filePath("moved.pdf")));
    Reopen();
    Script.Asked.clear();
    Script.AnswerMessage(TModalResult::OK);
    Choose(Menu(*Form, "hmData"), Act(*Form, "aReadVectors"));
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Messages()[0],
        "Read Vector Data reads the drawing of page 1 of " + QFileInfo(Pdf).absoluteFilePath().toStdString()
            + ", which is no longer there: put the PDF file back or load its page again with Load Picture");
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(In(*Form).SeriesCount(), 0);
}

TEST_F(ReadersTest, ReadVectorDataTakesEveryFrameAsAPlotInOneStep)
{
    constexpr int Dpi = 100;
    Script.AnswerFile(Fixture("mpl_four_panels.pdf"));
    Script.AnswerPage(std::make_pair(1, Dpi));
    Act(*Form, "aLoadPic")->trigger();
    ASSERT_EQ(Doc(*Form).PictureName, "mpl_four_panels-p1.png");
    const QImage Page = Doc(*Form).Picture.Image();
    const int Before = Steps();

    // Read, the candidates are shown and nothing is asked yet; Take all
    // asks. Left: nothing changes.
    Script.Asked.clear();
    Choose(Menu(*Form, "hmData"), Act(*Form, "aReadVectors"));
    EXPECT_TRUE(Script.Asked.empty());
    Script.AnswerReview(false);
    TakeAll();
    ASSERT_EQ(Script.Asked.back().What, TWhat::Review);
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(Steps(), Before);

    // Taken: four plots named from their titles, series named from the legends.
    Script.Asked.clear();
    Script.AnswerReview(true);
    TakeAll();
    ASSERT_EQ(Script.Asked.size(), 1u);
    const TScriptedPrompter::TAsked& Asked = Script.Asked[0];
    EXPECT_EQ(Asked.AnswerA, "Take all");
    EXPECT_NE(Asked.Text.find("shows 4 plot frames"), std::string::npos) << Asked.Text;
    EXPECT_NE(Asked.Text.find("\"(a) Growth\""), std::string::npos) << Asked.Text;
    EXPECT_NE(Asked.Text.find("Parabola: 51 points"), std::string::npos) << Asked.Text;
    EXPECT_NE(Asked.Text.find("12 markers"), std::string::npos) << Asked.Text;
    // The candidates are drawn over the page: frames and points in colour.
    ASSERT_EQ(Script.ReviewPictures.back().size(), Page.size());
    EXPECT_GT(Differing(Script.ReviewPictures.back(), Page), 2000);

    EXPECT_EQ(Steps(), Before + 1);
    ASSERT_EQ(Doc(*Form).PlotCount(), 4);
    const std::vector<std::string> Names { "(a) Growth", "(b) Decades", "(c) Cubic", "Plot 4" };
    const std::vector<int> Series { 2, 1, 1, 2 };
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(Doc(*Form).PlotName(p), Names[size_t(p)]);
        EXPECT_EQ(Doc(*Form).PlotInput(p).SeriesCount(), Series[size_t(p)]) << p;
        EXPECT_TRUE(Doc(*Form).PlotInput(p).IsComplete()) << p;
        EXPECT_EQ(Doc(*Form).PlotRecipes(p).size(), size_t(Series[size_t(p)])) << p;
    }
    // Panel (a)'s parabola starts at x = 0, y = 0 and ends at x = 5, y = 15.
    const TDataInput& A = Doc(*Form).PlotInput(0);
    ASSERT_EQ(A.GetSeries(0)->Name, "Parabola");
    const TValuePoint First = A.PositionToValue(A.GetSeries(0)->GetPoint(0));
    const TValuePoint Last = A.PositionToValue(A.GetSeries(0)->GetPoint(50));
    EXPECT_NEAR(First.x, 0, 1e-6);
    EXPECT_NEAR(First.y, 0, 1e-6);
    EXPECT_NEAR(Last.x, 5, 1e-6);
    EXPECT_NEAR(Last.y, 15, 1e-6);

    // One undo takes all of it back; redo brings it again.
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(Doc(*Form).PlotName(0), "Plot 1");
    EXPECT_EQ(In(*Form).SeriesCount(), 0);
    EXPECT_FALSE(In(*Form).IsComplete());
    EXPECT_TRUE(Doc(*Form).Recipes.empty());
    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Doc(*Form).PlotCount(), 4);
    EXPECT_EQ(Doc(*Form).PlotInput(3).SeriesCount(), 2);
}

TEST_F(ReadersTest, ReadVectorDataNeedsAPdfPage)
{
    QImage Picture(200, 100, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    const QString Path = QDir(Dir.path()).filePath("plain.png");
    ASSERT_TRUE(Picture.save(Path));
    Script.AnswerFile(Path.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    Script.Asked.clear();
    Script.AnswerMessage(TModalResult::OK);
    Choose(Menu(*Form, "hmData"), Act(*Form, "aReadVectors"));
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::Message);
    EXPECT_NE(Script.Asked[0].Text.find("page of a PDF file"), std::string::npos);
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
}

// Four panels: three with numbers along their axes, the last with letters.
struct TFourPanels
{
    const std::vector<TSynthChart> Charts { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) },
        { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) },
        { "c", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) },
        { "d", SynthLinear(0, 2, 6), SynthAxis({ 0, 1, 2, 3, 4 }, { "A", "B", "C", "D", "E" }) } };
    const QPoint At[4] = { { 0, 0 }, { 640, 0 }, { 0, 480 }, { 640, 480 } };
    std::vector<TSynthPicture> Drawn;
    QImage Figure { 1280, 960, QImage::Format_RGB32 };

    TFourPanels()
    {
        Figure.fill(Qt::white);
        QPainter P(&Figure);
        for (size_t i = 0; i < 4; ++i) {
            Drawn.push_back(DrawSynthChart(Charts[i]));
            P.drawImage(At[i], Drawn.back().Image);
        }
    }
    // Where values (VX, VY) of panel i truly lie on the figure.
    QPointF True(size_t i, double VX, double VY) const
    {
        return Drawn[i].TruePosition(VX, VY) + QPointF(At[i]);
    }
    // The worst of the plot's calibration points off where its values lie in panel i.
    double Worst(const TDataInput& In, size_t i) const
    {
        const TPointF Pos[3] = { In.Origin, In.PointX, In.PointY };
        const double VX[3] = { In.OriginValueX, In.ScaleX, In.OriginValueX };
        const double VY[3] = { In.OriginValueY, In.OriginValueY, In.ScaleY };
        double W = 0;
        for (int k = 0; k < 3; ++k) {
            const QPointF T = True(i, VX[k], VY[k]);
            W = std::max(W, std::hypot(Pos[k].x - T.x(), Pos[k].y - T.y()));
        }
        return W;
    }
};

TEST_F(ReadersTest, CalibrateAutomaticallyProposesEveryPanelAndTakesThemInOneStep)
{
    const TFourPanels Panels;
    const QImage& Figure = Panels.Figure;
    const QString Path = QDir(Dir.path()).filePath("figure.png");
    ASSERT_TRUE(Figure.save(Path));
    Script.AnswerFile(Path.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    const int Before = Steps();

    Script.Asked.clear();
    Script.AnswerReview(true);
    Choose(Menu(*Form, "hmSystem"), Act(*Form, "aAutoCalibrate"));
    ASSERT_EQ(Script.Asked.size(), 1u);
    const TScriptedPrompter::TAsked& Asked = Script.Asked[0];
    EXPECT_EQ(Asked.What, TWhat::Review);
    EXPECT_EQ(Asked.AnswerA, "Calibrate");
    EXPECT_NE(Asked.Text.find("3 of 4 frames calibrated"), std::string::npos) << Asked.Text;
    EXPECT_NE(
        Asked.Text.find("\"Plot 4\": left uncalibrated: labels unreadable on the Y axis"), std::string::npos)
        << Asked.Text;
    EXPECT_NE(Asked.Text.find("x 1890 to 2010"), std::string::npos) << Asked.Text;
    // The proposal is drawn on the picture.
    ASSERT_EQ(Script.ReviewPictures.back().size(), Figure.size());
    EXPECT_GT(Differing(Script.ReviewPictures.back(), Figure), 1000);

    EXPECT_EQ(Steps(), Before + 1);
    ASSERT_EQ(Doc(*Form).PlotCount(), 4);
    for (int p = 0; p < 3; ++p) {
        const TDataInput& In = Doc(*Form).PlotInput(p);
        ASSERT_TRUE(In.IsComplete()) << p;
        // The calibration points within a pixel of where their values are drawn.
        EXPECT_LE(Panels.Worst(In, size_t(p)), 1.0) << "plot " << p;
    }
    EXPECT_FALSE(Doc(*Form).PlotInput(3).IsComplete());
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);

    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_FALSE(In(*Form).IsComplete());
    EXPECT_EQ(Steps(), Before + 1); // the step waits for redo
    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Doc(*Form).PlotCount(), 4);
    EXPECT_TRUE(Doc(*Form).PlotInput(1).IsComplete());
}

// A plot calibrated by hand on panel (c) keeps panel (c), whatever its place
// in the list: the panels go to the plots by where the plots lie, and the
// rest to the plot not yet calibrated, then to new plots.
TEST_F(ReadersTest, CalibrateAutomaticallyGivesEachPlotThePanelItLiesIn)
{
    const TFourPanels Panels;
    const QString Path = QDir(Dir.path()).filePath("figure.png");
    ASSERT_TRUE(Panels.Figure.save(Path));
    Script.AnswerFile(Path.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    // Plot 1: panel (c) by hand, its clicks 2-3 pixels off; Plot 2: nothing yet.
    TCalibration Hand;
    const QPointF O = Panels.True(2, 50, 0) + QPointF(2, -2), X = Panels.True(2, 0, 0) + QPointF(-3, 1),
                  Y = Panels.True(2, 50, 2) + QPointF(2, 3);
    Hand.Origin = { O.x(), O.y() };
    Hand.PointX = { X.x(), X.y() };
    Hand.PointY = { Y.x(), Y.y() };
    Hand.OriginValueX = 50;
    Hand.ValueX = 0;
    Hand.OriginValueY = 0;
    Hand.ValueY = 2;
    // Both as a session holding the figure.
    const std::string Session = QDir(Dir.path()).filePath("hand.phs").toStdString();
    {
        TMemoryPaintBox Box;
        TDocument D(&Box);
        const QByteArray Png = ReadFileBytes(Path);
        TPicture Pic;
        Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "figure.png");
        D.SetPicture(Pic, "figure.png", true);
        TInputState State;
        State.Calibration = Hand;
        State.OriginSet = State.PointXSet = State.PointYSet = State.ScaleXSet = State.ScaleYSet = true;
        D.Input->SetState(State);
        D.AddPlot("Second", TInputState {});
        D.SaveToFile(Session);
    }
    Form->OpenSession(Session);
    ASSERT_EQ(Doc(*Form).PlotCount(), 2);
    ASSERT_GT(Panels.Worst(Doc(*Form).PlotInput(0), 2), 2.0);
    const int Before = Steps();

    Script.Asked.clear();
    Script.AnswerReview(true);
    Choose(Menu(*Form, "hmSystem"), Act(*Form, "aAutoCalibrate"));
    ASSERT_EQ(Script.Asked.size(), 1u);
    const std::string& Text = Script.Asked[0].Text;
    // In reading order: (a) is "Second", (b) a new plot, (c) "Plot 1", (d) a new plot.
    const size_t A = Text.find("\"Second\": x 0 to 5"), B = Text.find("\"Plot 3\": x 1890 to 2010"),
                 C = Text.find("\"Plot 1\": x 50 to 0"), D = Text.find("\"Plot 4\": left uncalibrated");
    EXPECT_TRUE(
        A != std::string::npos && B != std::string::npos && C != std::string::npos && D != std::string::npos)
        << Text;
    EXPECT_TRUE(A < B && B < C && C < D) << Text;

    EXPECT_EQ(Steps(), Before + 1);
    ASSERT_EQ(Doc(*Form).PlotCount(), 4);
    const std::vector<std::string> Names { "Plot 1", "Second", "Plot 3", "Plot 4" };
    const int PanelOf[3] = { 2, 0, 1 };
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(Doc(*Form).PlotName(q), Names[size_t(q)]);
    for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(Doc(*Form).PlotInput(q).IsComplete()) << q;
        EXPECT_LE(Panels.Worst(Doc(*Form).PlotInput(q), size_t(PanelOf[q])), 1.0) << "plot " << q;
    }
    EXPECT_FALSE(Doc(*Form).PlotInput(3).IsComplete());
}

// Letters along the Y axis: nothing can be read, but the review offers every
// label, and numbers typed for them (one mistyped first) calibrate the plot.
TEST_F(ReadersTest, CalibrateAutomaticallyTakesValuesTypedForItsLabels)
{
    const TSynthChart Chart { "letters", SynthLinear(0, 2, 6),
        SynthAxis({ 0, 25, 50, 75, 100 }, { "A", "B", "C", "D", "E" }) };
    const TSynthPicture Drawn = DrawSynthChart(Chart);
    const QString Path = QDir(Dir.path()).filePath("letters.png");
    ASSERT_TRUE(Drawn.Image.save(Path));
    Script.AnswerFile(Path.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    const int Before = Steps();

    // A first look: what can be changed.
    Script.Asked.clear();
    Script.AnswerReview(false);
    Choose(Menu(*Form, "hmSystem"), Act(*Form, "aAutoCalibrate"));
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_NE(Script.Asked[0].Text.find("0 of 1 frame calibrated"), std::string::npos)
        << Script.Asked[0].Text;
    EXPECT_NE(Script.Asked[0].Text.find("click a label to type its value"), std::string::npos);
    EXPECT_EQ(Steps(), Before);
    const std::vector<TReviewValue> Values = Script.ReviewValues.back();
    // Each y label's true value: the tick its box stands beside.
    std::vector<std::pair<size_t, double>> Typed;
    for (size_t i = 0; i < Values.size(); ++i) {
        if (Values[i].Name.rfind("y label", 0) != 0)
            continue;
        const double Middle = (Values[i].Top + Values[i].Bottom) / 2;
        double Best = 1e300, Value = 0;
        for (double V : Chart.Y.Values) {
            const double D = std::fabs(Drawn.TruePosition(0, V).y() - Middle);
            if (D < Best)
                Best = D, Value = V;
        }
        ASSERT_LT(Best, 6) << Values[i].Name;
        Typed.emplace_back(i, Value);
    }
    ASSERT_GE(Typed.size(), 3u);

    Script.Asked.clear();
    Script.AnswerReviewEdit(Typed[0].first, "fifty"); // no number: said, and asked again
    Script.AnswerMessage(TModalResult::OK);
    for (const auto& [Index, Value] : Typed)
        Script.AnswerReviewEdit(Index, QString::number(Value).toStdString());
    Script.AnswerReview(true);
    Choose(Menu(*Form, "hmSystem"), Act(*Form, "aAutoCalibrate"));
    ASSERT_EQ(Script.Asked.size(), Typed.size() + 3);
    EXPECT_EQ(Script.Asked[1].What, TWhat::Message);
    EXPECT_NE(Script.Asked[1].Text.find("\"fifty\" is no number"), std::string::npos) << Script.Asked[1].Text;
    EXPECT_NE(Script.Asked.back().Text.find("1 of 1 frame calibrated"), std::string::npos)
        << Script.Asked.back().Text;

    EXPECT_EQ(Steps(), Before + 1);
    const TDataInput& In = Doc(*Form).PlotInput(0);
    ASSERT_TRUE(In.IsComplete());
    const TPointF Pos[3] = { In.Origin, In.PointX, In.PointY };
    const double VX[3] = { In.OriginValueX, In.ScaleX, In.OriginValueX };
    const double VY[3] = { In.OriginValueY, In.OriginValueY, In.ScaleY };
    for (int k = 0; k < 3; ++k) {
        const QPointF T = Drawn.TruePosition(VX[k], VY[k]);
        EXPECT_LE(std::hypot(Pos[k].x - T.x(), Pos[k].y - T.y()), 1.0) << "point " << k;
    }
}

} // namespace
