// PDF pages and Windows metafiles as the picture, through the window's
// load-picture command: the page chooser's question, the drawing at the
// chosen resolutions, what the session keeps, and damaged files refused with
// the document unchanged.

#include "chartpdf.h"
#include "mainwindow_fixture.h"
#include "metafiles.h"

#include <QDir>
#include <QFile>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

// Fixture that writes test files into a temporary folder and drives the load-picture command with
// scripted answers, given first as the file and then as the page and resolution pair.
class PdfPageTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;
    std::string PathOf(const char* Name) const { return QDir(Dir.path()).filePath(Name).toStdString(); }
    // The failed open only records a failure, and the path is still returned, so a test that
    // cannot write its file fails later at the load.
    std::string Write(const char* Name, const QByteArray& Bytes)
    {
        const std::string Path = PathOf(Name);
        QFile F(QString::fromStdString(Path));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        return Path;
    }
    // The next run of the program.
    void Restart()
    {
        // The old window goes before the new one is built, so only what the session file holds can
        // reach the next run; the new window is watched again because it is a new object.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
    }
    void LoadPage(const std::string& Path, int Page, int Dpi)
    {
        // Answers are queued in the order the command asks for them: the file dialog first, then
        // the page chooser.
        Script.AnswerFile(Path);
        Script.AnswerPage(std::make_pair(Page, Dpi));
        Act(*Form, "aLoadPic")->trigger();
    }
};

TEST_F(PdfPageTest, TheChosenPageBecomesThePictureAtTheChosenResolution)
{
    const std::string Path = Write("paper.pdf", MakeChartPdf(3));
    for (const int Dpi : { 100, 300 }) {
        SCOPED_TRACE(Dpi);
        Script.Asked.clear();
        LoadPage(Path, 2, Dpi);

        // Two questions: the file, then the page.
        ASSERT_EQ(Script.Asked.size(), 2u);
        const TPageRequest& Asked = Script.Asked[1].Page;
        EXPECT_EQ(Script.Asked[1].What, TWhat::Page);
        EXPECT_EQ(Asked.PageCount, 3);
        EXPECT_EQ(Asked.MinDpi, 72);
        EXPECT_EQ(Asked.MaxDpi, 1200);
        // The first time 300 dpi is proposed, then the last choice.
        EXPECT_EQ(Asked.Dpi, Dpi == 100 ? 300 : 100);
        ASSERT_EQ(Script.Thumbnails.size(), 3u);
        // The page is 4 by 3 inches, so a thumbnail 96 wide keeps the ratio at 72 high.
        EXPECT_EQ(Script.Thumbnails[0].size(), QSize(96, 72));

        EXPECT_EQ(Doc(*Form).PictureName, "paper-p2.png");
        EXPECT_EQ(Doc(*Form).Picture.Extension(), "png");
        // 4 by 3 inches gives 400 x 300 pixels at 100 dpi and 1200 x 900 at 300 dpi.
        EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(4 * Dpi, 3 * Dpi));
        const QImage& Img = Doc(*Form).Picture.Image();
        // Inside the black square (1 to 2 in) and inside page 2's blue bar
        // (x 2.5 to 3.5 in, y 0.25 to 1.25 in).
        EXPECT_EQ(Img.pixel(int(1.5 * Dpi), int(1.5 * Dpi)) & 0xffffff, 0x000000u);
        // At 300 dpi, pixel (900, 300) is 3 in across and 1 in down, inside the blue bar; the mask
        // drops the alpha byte.
        EXPECT_EQ(Img.pixel(3 * Dpi, 1 * Dpi) & 0xffffff, 0x0000ffu);
        // 1.5 in down is below the bar's 1.25 in edge, so the page's white shows.
        EXPECT_EQ(Img.pixel(3 * Dpi, int(1.5 * Dpi)) & 0xffffff, 0xffffffu);
        EXPECT_TRUE(Modified(*Form));
    }
}

TEST_F(PdfPageTest, TheSessionKeepsThePageAsPng)
{
    LoadPage(Write("paper.pdf", MakeChartPdf(2)), 1, 150);
    const QImage Shown = Doc(*Form).Picture.Image().convertToFormat(QImage::Format_RGB32);
    const std::string Session = PathOf("work.phs");
    SaveAs(Session);

    Restart();
    Form->OpenSession(Session);
    EXPECT_EQ(Doc(*Form).PictureName, "paper-p1.png");
    const TPicture& Back = Doc(*Form).Picture;
    ASSERT_EQ(Back.Extension(), "png");
    ASSERT_GE(Back.Bytes().size(), 8u);
    // Bytes 1 to 3 of a PNG signature spell PNG, so the session stored the drawn page and not the
    // PDF.
    EXPECT_EQ(std::string(Back.Bytes().begin() + 1, Back.Bytes().begin() + 4), "PNG");
    // Both images are converted to RGB32 so that a difference in pixel format alone does not
    // count.
    EXPECT_EQ(Back.Image().convertToFormat(QImage::Format_RGB32), Shown);
}

TEST_F(PdfPageTest, CancellingTheChooserChangesNothing)
{
    Script.AnswerFile(Write("paper.pdf", MakeChartPdf(2)));
    // nullopt stands for the chooser being cancelled.
    Script.AnswerPage(std::nullopt);
    Act(*Form, "aLoadPic")->trigger();
    EXPECT_TRUE(Doc(*Form).PictureName.empty());
    EXPECT_TRUE(Doc(*Form).Picture.Empty());
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(PdfPageTest, ADamagedPdfIsRefusedAndTheDocumentStaysAsItWas)
{
    // One page at 72 dpi gives the 288 x 216 box checked after each refusal; saving clears the
    // modified flag, so any change by a refused load would show.
    LoadPage(Write("good.pdf", MakeChartPdf(1)), 1, 72);
    SaveAs(Dir.filePath(QStringLiteral("good.phs")).toStdString());
    const QByteArray Good = MakeChartPdf(2);
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } Cases[] = {
        { "empty.pdf", QByteArray() },
        { "cut.pdf", Good.left(Good.size() / 3) },
        { "text.pdf", QByteArray("not a PDF at all\n") },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Script.Asked.clear();
        Script.AnswerFile(Write(C.Name, C.Bytes));
        Script.AnswerMessage(TModalResult::OK);
        Act(*Form, "aLoadPic")->trigger();
        ASSERT_EQ(Script.Messages().size(), 1u);
        EXPECT_EQ(Script.Asked.back().Kind, TMsgKind::Error);
        // The error names the refused file.
        EXPECT_NE(Script.Messages()[0].find(C.Name), std::string::npos) << Script.Messages()[0];
        EXPECT_EQ(Doc(*Form).PictureName, "good-p1.png");
        EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(288, 216));
        EXPECT_FALSE(Modified(*Form));
    }
}

TEST_F(PdfPageTest, TheCommandLineTakesAPdfToo)
{
    Restart();
    Form->SetArguments(QStringList { QString::fromStdString(Write("paper.pdf", MakeChartPdf(1))) });
    // Only the page is answered; the file comes from the arguments, and the load is expected once
    // events run after show.
    Script.AnswerPage(std::make_pair(1, 72));
    Form->show();
    QApplication::processEvents();
    EXPECT_EQ(Doc(*Form).PictureName, "paper-p1.png");
}

TEST_F(PdfPageTest, AMetafileIsDrawnAtTheChosenResolutionAndKeptAsItIs)
{
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } Cases[] = { { "chart.emf", MetafileFixture::Emf() }, { "chart.wmf", MetafileFixture::Wmf() } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Script.Asked.clear();
        LoadPage(Write(C.Name, C.Bytes), 1, 150);
        ASSERT_EQ(Script.Asked.size(), 2u);
        EXPECT_EQ(Script.Asked[1].What, TWhat::Page);
        EXPECT_EQ(Script.Asked[1].Page.PageCount, 1);
        ASSERT_EQ(Script.Thumbnails.size(), 1u);
        // A 2 by 1 inch frame: 96 x 48 in the chooser, 300 x 150 at 150 dpi.
        EXPECT_EQ(Script.Thumbnails[0].size(), QSize(96, 48));

        EXPECT_EQ(Doc(*Form).PictureName, C.Name);
        EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(300, 150));
        const QImage& Img = Doc(*Form).Picture.Image();
        // The red rectangle covers 0.2 to 1.0 in across, 0.2 to 0.8 in down.
        EXPECT_EQ(Img.pixel(90, 75) & 0xffffff, 0xff0000u);
        EXPECT_EQ(Img.pixel(225, 75) & 0xffffff, 0xffffffu);
        const std::vector<uint8_t> Original(C.Bytes.begin(), C.Bytes.end());
        // Unlike a PDF page, a metafile is kept as the bytes that were read.
        EXPECT_EQ(Doc(*Form).Picture.Bytes(), Original);
    }

    // Saved and opened again: the same bytes, drawn at the same size.
    const std::string Session = PathOf("metafile.phs");
    SaveAs(Session);
    Restart();
    Form->OpenSession(Session);
    // The WMF, loaded last, is the picture that was saved.
    EXPECT_EQ(Doc(*Form).PictureName, "chart.wmf");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(300, 150));
    EXPECT_EQ(Doc(*Form).Picture.Image().pixel(90, 75) & 0xffffff, 0xff0000u);
}

TEST_F(PdfPageTest, ADamagedMetafileIsRefusedBeforeAnyQuestion)
{
    // Only the first 120 bytes; no page answer is queued, so the chooser must not be reached.
    Script.AnswerFile(Write("broken.emf", MetafileFixture::Emf().left(120)));
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aLoadPic")->trigger();
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_NE(Script.Messages()[0].find("broken.emf"), std::string::npos) << Script.Messages()[0];
    EXPECT_TRUE(Doc(*Form).Picture.Empty());
    EXPECT_FALSE(Modified(*Form));
}

} // namespace
