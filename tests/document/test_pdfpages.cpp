// PDF pages as pictures: pages, sizes, rendering at chosen resolutions, the
// name a page gets, and what is refused.

#include "chartpdf.h"
#include "document/pdfpages.h"
#include "document/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Rendering may round a colour by a step or two.
bool Near(QRgb A, QRgb B)
{
    // Each channel may differ by at most 3, so rounding by the renderer does not fail a pixel
    // check.
    return std::abs(qRed(A) - qRed(B)) <= 3 && std::abs(qGreen(A) - qGreen(B)) <= 3
        && std::abs(qBlue(A) - qBlue(B)) <= 3;
}

::testing::AssertionResult PixelIs(const QImage& I, double XInch, double YInch, int Dpi, QRgb Want)
{
    // Inches become pixels by truncation, so 1.5 in at 100 dpi is pixel 150.
    const int X = int(XInch * Dpi);
    const int Y = int(YInch * Dpi);
    const QRgb Got = I.pixel(X, Y);
    if (Near(Got, Want))
        return ::testing::AssertionSuccess();
    // The failure message gives the pixel and both colours in hex without alpha, so a wrong pixel
    // can be located.
    return ::testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") at " << Dpi << " dpi is #"
                                         << std::hex << (Got & 0xffffff) << ", not #" << (Want & 0xffffff);
}

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

TEST(PdfPages, CountsPagesAndKnowsTheirSize)
{
    // The fixture holds three pages; the name is only used in messages.
    const TPdfPages Pdf(MakeChartPdf(3), "chart.pdf");
    EXPECT_EQ(Pdf.PageCount(), 3);
    // Pages are counted from 1 and their size is in PDF points, 72 to the inch, so 288 x 216 is a
    // 4 x 3 in page.
    EXPECT_NEAR(Pdf.PageSize(2).width(), 288.0, 0.01);
    EXPECT_NEAR(Pdf.PageSize(2).height(), 216.0, 0.01);
    const QImage Thumb = Pdf.Thumbnail(1, 96);
    ASSERT_FALSE(Thumb.isNull());
    // The thumbnail keeps the 4:3 shape: width 96 gives height 72.
    EXPECT_EQ(Thumb.width(), 96);
    EXPECT_EQ(Thumb.height(), 72);
    // A page past the last gives a null image rather than an exception.
    EXPECT_TRUE(Pdf.Thumbnail(4, 96).isNull());
}

TEST(PdfPages, RendersAPageAtTheChosenResolution)
{
    const QByteArray Bytes = MakeChartPdf(3);
    struct TCase
    {
        int Page;
        int Dpi;
    };
    // 72 dpi is the lowest resolution RenderPage accepts, as the range test below shows.
    for (const TCase C : { TCase { 2, 100 }, TCase { 2, 300 }, TCase { 1, 72 } }) {
        SCOPED_TRACE(::testing::Message() << "page " << C.Page << " at " << C.Dpi << " dpi");
        const QImage Page = TPdfPages::RenderPage(Bytes, C.Page, C.Dpi, "chart.pdf");
        // A 4 x 3 in page at 300 dpi gives 1200 x 900 pixels.
        EXPECT_EQ(Page.size(), QSize(4 * C.Dpi, 3 * C.Dpi));
        EXPECT_TRUE(PixelIs(Page, 1.5, 1.5, C.Dpi, Black));
        EXPECT_TRUE(PixelIs(Page, 0.75, 0.5, C.Dpi, White));
        EXPECT_TRUE(PixelIs(Page, 3.0, 0.5, C.Dpi, Blue));
        // The bar of page 2 reaches 1.25 in, that of page 1 only 0.75 in.
        EXPECT_TRUE(PixelIs(Page, 3.0, 1.0, C.Dpi, C.Page == 2 ? Blue : White));
        EXPECT_TRUE(PixelIs(Page, 3.0, 1.5, C.Dpi, White));
    }
}

TEST(PdfPages, APageBecomesAPngPictureNamedAfterThePdf)
{
    // The folder and the last extension (in any case) are dropped and -p plus the page number is
    // added, so in "Smith 2019.v2.PDF" only ".PDF" goes.
    EXPECT_EQ(TPdfPages::PageFileName("/papers/paper.pdf", 3), "paper-p3.png");
    EXPECT_EQ(TPdfPages::PageFileName("Smith 2019.v2.PDF", 12), "Smith 2019.v2-p12.png");

    TPicture Picture;
    // A page rendered at 100 dpi is 400 pixels wide; SetGenerated keeps it as a PNG picture.
    Picture.SetGenerated(TPdfPages::RenderPage(MakeChartPdf(1), 1, 100, "chart.pdf"));
    EXPECT_EQ(Picture.Extension(), "png");
    EXPECT_EQ(Picture.Width(), 400);
    // The stored bytes are a PNG of the same pixels.
    TPicture Back;
    Back.LoadFromBytes(Picture.Bytes(), "png");
    ASSERT_EQ(Back.Image().size(), Picture.Image().size());
    // Both sides are converted to RGB32 first, so only the pixels count and not the storage format
    // a decoder picks.
    EXPECT_EQ(Back.Image().convertToFormat(QImage::Format_RGB32),
        Picture.Image().convertToFormat(QImage::Format_RGB32));
}

TEST(PdfPages, RefusesWhatGivesNoPage)
{
    const QByteArray Good = MakeChartPdf(2);
    QByteArray Scrambled = Good;
    // The header stays, so the reader has to find the damage itself.
    for (qsizetype i = 16; i < Scrambled.size(); i += 7)
        Scrambled[i] = char(Scrambled[i] ^ 0x5a);
    // Only the first 15 bytes, so the file looks like a PDF but holds nothing after the header.
    QByteArray Header = Good.left(15);
    const struct
    {
        const char* Label;
        QByteArray Bytes;
    } Cases[] = {
        { "empty", QByteArray() },
        { "not a PDF", QByteArray("just some text, not a document\n") },
        { "header only", Header },
        { "scrambled", Scrambled },
        { "cut in half", Good.left(Good.size() / 2) },
        { "a PNG", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        try {
            // The case passes if either the constructor or RenderPage throws; only a case where
            // both succeed fails.
            TPdfPages Pdf(C.Bytes, "broken.pdf");
            // Poppler reconstructs what it can; what it cannot read shows no page.
            (void)TPdfPages::RenderPage(C.Bytes, 1, 100, "broken.pdf");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& E) {
            // The label must appear in double quotes in the message.
            EXPECT_NE(std::string(E.what()).find("\"broken.pdf\""), std::string::npos) << E.what();
        }
    }
}

// A PDF that asks a password to open (made by qpdf) is refused naming the
// file; one whose owner password only restricts printing opens.
TEST(PdfPages, AFileLockedByAPasswordIsRefused)
{
    const auto Bytes = [](const char* Name) {
        // CG_TEST_DATA points to the data folder; without it a relative path is used.
        const char* Dir = std::getenv("CG_TEST_DATA");
        QFile F(QString::fromUtf8(Dir ? Dir : "tests/data") + "/vectorpdf/" + Name);
        // If the file cannot be opened, the failure is recorded and readAll gives empty bytes.
        EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name;
        return F.readAll();
    };
    try {
        TPdfPages Pdf(Bytes("encrypted.pdf"), "locked.pdf");
        ADD_FAILURE() << "a locked file was opened";
    } catch (const std::runtime_error& E) {
        // The message must give both the file's label and the reason, so a user knows the file is
        // locked and not just damaged.
        EXPECT_NE(std::string(E.what()).find("locked.pdf"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("encrypted with a password"), std::string::npos) << E.what();
    }
    const QByteArray Restricted = Bytes("owner_only.pdf");
    TPdfPages Pdf(Restricted, "restricted.pdf");
    // A PDF with only an owner password opens and renders its single page.
    EXPECT_EQ(Pdf.PageCount(), 1);
    EXPECT_FALSE(TPdfPages::RenderPage(Restricted, 1, 72, "restricted.pdf").isNull());
}

TEST(PdfPages, RefusesPagesAndResolutionsOutOfRange)
{
    const QByteArray Bytes = MakeChartPdf(2);
    // Pages 0 and 3 of a two-page PDF are refused, as are 71 and 1201 dpi; 1200 dpi on the last
    // page is the upper edge and must work.
    EXPECT_THROW(TPdfPages::RenderPage(Bytes, 0, 300, "chart.pdf"), std::runtime_error);
    EXPECT_THROW(TPdfPages::RenderPage(Bytes, 3, 300, "chart.pdf"), std::runtime_error);
    EXPECT_THROW(TPdfPages::RenderPage(Bytes, 1, 71, "chart.pdf"), std::runtime_error);
    EXPECT_THROW(TPdfPages::RenderPage(Bytes, 1, 1201, "chart.pdf"), std::runtime_error);
    EXPECT_NO_THROW(TPdfPages::RenderPage(Bytes, 2, 1200, "chart.pdf"));
}

TEST(PdfPages, AFileIsReadAndNamedInMessages)
{
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath(QStringLiteral("paper.pdf")).toStdString();
    {
        QFile F(QString::fromStdString(Path));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this block, so all four pages are on disk before FromFile
        // reads them.
        F.write(MakeChartPdf(4));
    }
    EXPECT_EQ(TPdfPages::FromFile(Path).PageCount(), 4);
    try {
        (void)TPdfPages::FromFile(Path + ".missing");
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("paper.pdf.missing"), std::string::npos) << E.what();
    }
    // A picture does not load a PDF by itself.
    TPicture P;
    // PDF counts as a picture extension, but TPicture refuses to load it: pages come through
    // TPdfPages.
    EXPECT_THROW(P.LoadFromFile(Path), std::runtime_error);
    EXPECT_TRUE(P.Empty());
}

} // namespace
