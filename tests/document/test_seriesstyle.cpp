// How a series' points are marked: one undoable step, kept in the session
// beside the series (only for styled series), and chosen for new series so
// their marks can be seen on the picture.

#include "compoundfile.h"
#include "core/palette.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/storage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TMarkStyle Circle9()
{
    TMarkStyle S;
    S.Shape = TMarkShape::Circle;
    S.Size = 9;
    S.Width = 2;
    S.HasColor = true;
    S.Color = RGBColor(0, 128, 255);
    return S;
}

struct TStyleFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };
    QTemporaryDir Dir;

    void SetUp() override
    {
        QImage Img(64, 48, QImage::Format_RGB32);
        Img.fill(qRgb(250, 250, 250));
        QByteArray Bytes;
        QBuffer Buf(&Bytes);
        Buf.open(QIODevice::WriteOnly);
        Img.save(&Buf, "PNG");
        TPicture Pic;
        Pic.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "p.png");
        Doc.SetPicture(Pic, "p.png", false);
    }
    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }
    const TMarkStyle& StyleOf(const TDocument& D, int Plot, int Series) const
    {
        return D.PlotInput(Plot).GetSeries(Series)->Style;
    }
};

TEST_F(TStyleFixture, AStyleChangeIsOneStepThatUndoes)
{
    const int A = Editor.InsertSeries("a");
    Editor.AddPoint(A, { 10, 10 });
    const int Steps = Editor.Stack().count();
    Editor.SetSeriesStyle(A, Circle9());
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
    EXPECT_EQ(Editor.Stack().undoText(), QString::fromUtf8(EditText::ChangeMarker));
    EXPECT_EQ(Doc.Input->GetSeries(A)->Style, Circle9());
    // The same style again is no step.
    Editor.SetSeriesStyle(A, Circle9());
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
    Editor.Undo();
    EXPECT_TRUE(Doc.Input->GetSeries(A)->Style.IsDefault());
    EXPECT_EQ(Doc.Input->GetSeries(A)->Count(), 1);
    Editor.Redo();
    EXPECT_EQ(Doc.Input->GetSeries(A)->Style, Circle9());
    // No series there: nothing happens.
    Editor.SetSeriesStyle(5, Circle9());
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
}

TEST_F(TStyleFixture, StylesComeBackFromTheFileOnEveryPlot)
{
    const int A = Editor.InsertSeries("a");
    Editor.AddPoint(A, { 10, 10 });
    const int B = Editor.InsertSeries("b");
    Editor.AddPoint(B, { 12, 10 });
    Editor.SetSeriesStyle(B, Circle9());
    Editor.AddPlot("second");
    const int C = Editor.InsertSeries("c");
    Editor.AddPoint(C, { 1, 2 });
    TMarkStyle Diamond;
    Diamond.Shape = TMarkShape::Diamond;
    Diamond.Size = 15;
    Editor.SetSeriesStyle(C, Diamond);
    const std::string File = PathOf("styled.phs");
    Doc.SaveToFile(File);

    // Only the styled series are listed, by their stream's name.
    EXPECT_EQ(ReadCompound(File, "Series", "Styles"), "Serie1=shape=circle size=9 width=2 color=#0080ff\r\n");

    TMemoryPaintBox Box2 { 640, 480 };
    TDocument Back(&Box2);
    Back.LoadFromFile(File);
    ASSERT_EQ(Back.PlotCount(), 2);
    EXPECT_TRUE(StyleOf(Back, 0, 0).IsDefault());
    EXPECT_EQ(StyleOf(Back, 0, 1), Circle9());
    EXPECT_EQ(StyleOf(Back, 1, 0), Diamond);
    EXPECT_EQ(Back.PlotInput(0).GetSeries(1)->Points, (std::vector<TPointF> { { 12, 10 } }));
}

TEST_F(TStyleFixture, AnUnstyledSessionHasNoStylesStream)
{
    const int A = Editor.InsertSeries("a");
    Editor.AddPoint(A, { 10, 10 });
    Editor.SetSeriesStyle(A, Circle9());
    Editor.Undo(); // styled and back: the file is as it always was
    const std::string File = PathOf("plain.phs");
    Doc.SaveToFile(File);
    TStorage Root(File, StgMode(stgRead, stgShareExclusive, stgOpenExisting));
    TStorage Series("Series", StgMode(stgRead, stgShareExclusive, stgOpenExisting), Root);
    EXPECT_TRUE(Series.StreamExists("Names"));
    EXPECT_FALSE(Series.StreamExists("Styles"));
}

// A line that cannot be read, or names no series, styles nothing; the
// points are all there.
TEST_F(TStyleFixture, AStylesStreamThatCannotBeReadLeavesTheDefault)
{
    const int A = Editor.InsertSeries("a");
    Editor.AddPoint(A, { 10, 10 });
    const int B = Editor.InsertSeries("b");
    Editor.AddPoint(B, { 20, 10 });
    const std::string Good = PathOf("good.phs");
    Doc.SaveToFile(Good);
    const std::string Names = ReadCompound(Good, "Series", "Names");
    const std::string S0 = ReadCompound(Good, "Series", "Serie0");
    const std::string S1 = ReadCompound(Good, "Series", "Serie1");
    const std::string Bad = PathOf("bad.phs");
    WriteCompound(Bad,
        { { "Content", ReadCompound(Good, "", "Content") },
            { "Document", ReadCompound(Good, "", "Document") },
            { "Picture", ReadCompound(Good, "", "Picture") } },
        TStreams { { "Names", Names }, { "Serie0", S0 }, { "Serie1", S1 },
            { "Styles", "Serie0=shape=star\r\nSerie7=shape=circle\r\nserie1=shape=square size=11\r\n" } });
    TMemoryPaintBox Box2 { 640, 480 };
    TDocument Back(&Box2);
    Back.LoadFromFile(Bad);
    ASSERT_EQ(Back.Input->SeriesCount(), 2);
    EXPECT_TRUE(StyleOf(Back, 0, 0).IsDefault());
    EXPECT_EQ(StyleOf(Back, 0, 1).Shape, TMarkShape::Square);
    EXPECT_EQ(StyleOf(Back, 0, 1).Size, 11);
    EXPECT_EQ(Back.Input->GetSeries(0)->Points, (std::vector<TPointF> { { 10, 10 } }));
    EXPECT_EQ(Back.Input->GetSeries(1)->Points, (std::vector<TPointF> { { 20, 10 } }));
}

// How far apart two colours are, in RGB with each part 0..255.
double Apart(TColor A, TColor B)
{
    return std::hypot(double(ColorRed(A)) - ColorRed(B), double(ColorGreen(A)) - ColorGreen(B),
        double(ColorBlue(A)) - ColorBlue(B));
}

// The colour series Index is drawn in: its own, or the palette's of its place.
TColor DrawnColor(const TDataInput& In, int Index)
{
    const TMarkStyle& S = In.GetSeries(Index)->Style;
    return S.HasColor ? S.Color : SeriesColor(Index);
}

// On a picture drawn with a thick red curve, every way the editor makes a
// series marks it in a colour far from the curve's, from the colour it was
// extracted from, and from the other series' colours.
TEST_F(TStyleFixture, NewSeriesStandApartFromThePictureTheirCurveAndEachOther)
{
    const TColor CurveRed = RGBColor(230, 20, 20);
    QImage Img(200, 150, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(QPen(Qt::black, 1));
        P.drawRect(10, 10, 180, 130);
        P.setPen(QPen(QColor(230, 20, 20), 5));
        P.drawLine(15, 130, 185, 20);
    }
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Img.save(&Buf, "PNG"));
    TPicture Pic;
    Pic.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "red.png");
    Doc.SetPicture(Pic, "red.png", false);

    // A first point brings its series along; an inserted series; points
    // extracted from a blue curve into a new series; two series extracted at
    // once, from a green curve and from the red one.
    Editor.AddPoint(0, { 50, 100 });
    Editor.InsertSeries("b");
    TRecipe Blue;
    Blue.Color = RGBColor(0, 120, 250);
    Editor.AddExtracted(-1, { { 70, 70 } }, Blue);
    TRecipe Green = Blue, Red = Blue;
    Green.Color = RGBColor(10, 180, 10);
    Green.Series = "g";
    Red.Color = CurveRed;
    Red.Series = "r";
    Editor.AddExtractedSet({ { { { 80, 80 } }, Green }, { { { 90, 90 } }, Red } });
    const TDataInput& In = *Doc.Input;
    ASSERT_EQ(In.SeriesCount(), 5);
    const std::vector<TColor> From = { CurveRed, CurveRed, Blue.Color, Green.Color, CurveRed };
    for (int i = 0; i < In.SeriesCount(); ++i) {
        EXPECT_GT(Apart(DrawnColor(In, i), CurveRed), 100) << i;
        EXPECT_GT(Apart(DrawnColor(In, i), From[size_t(i)]), 100) << i;
        for (int k = 0; k < i; ++k)
            EXPECT_GT(Apart(DrawnColor(In, i), DrawnColor(In, k)), 60) << i << " " << k;
    }
    // Undone and redone, the series keep their colours.
    const TMarkStyle Last = In.GetSeries(4)->Style;
    Editor.Undo();
    Editor.Redo();
    EXPECT_EQ(Doc.Input->GetSeries(4)->Style, Last);
    // Points added to an existing series do not restyle it.
    Editor.SetSeriesStyle(0, TMarkStyle());
    Editor.AddPoint(0, { 60, 90 });
    EXPECT_TRUE(Doc.Input->GetSeries(0)->Style.IsDefault());
}

// On a plain picture the first series keeps the default style, as before.
TEST_F(TStyleFixture, OnAPlainPictureANewSeriesKeepsTheDefault)
{
    Editor.AddPoint(0, { 5, 5 });
    Editor.InsertSeries("b");
    ASSERT_EQ(Doc.Input->SeriesCount(), 2);
    EXPECT_TRUE(Doc.Input->GetSeries(0)->Style.IsDefault());
    EXPECT_TRUE(Doc.Input->GetSeries(1)->Style.IsDefault());
}

} // namespace
