// A session whose picture is a PDF page remembers the PDF's path, the page
// and the resolution (keys older versions ignore) while the picture is that
// page, so the page's drawing can be read again after reopening.

#include "compoundfile.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

TPicture SmallPicture(const char* Name)
{
    QImage Img(40, 30, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "PNG");
    TPicture Pic;
    Pic.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", Name);
    return Pic;
}

struct TPdfSource
{
    std::string File;
    int Page;
    int Dpi;
};

TPdfSource SourceOf(const std::string& Path)
{
    TScriptedPrompter P;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Path);
    return { Doc.PdfFile, Doc.PdfPage, Doc.PdfDpi };
}

TEST(PdfSource, KeptWhileThePictureIsThatPage)
{
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath("page.phs").toStdString();
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(SmallPicture("figure-p3.png"), "figure-p3.png", true);
    Doc.PdfFile = "/data/papers/figure.pdf";
    Doc.PdfPage = 3;
    Doc.PdfDpi = 150;
    ASSERT_TRUE(Doc.PictureIsPdfPage());
    Doc.SaveToFile(Path);
    const std::string Keys = ReadCompound(Path, "", "Document");
    EXPECT_NE(Keys.find("PdfFile=/data/papers/figure.pdf\r\nPdfPage=3\r\nPdfDpi=150\r\n"), std::string::npos)
        << Keys;
    const TPdfSource Back = SourceOf(Path);
    EXPECT_EQ(Back.File, "/data/papers/figure.pdf");
    EXPECT_EQ(Back.Page, 3);
    EXPECT_EQ(Back.Dpi, 150);

    // Another picture loaded over the page: nothing of the PDF is written,
    // the session reads as one of an ordinary picture.
    Doc.SetPicture(SmallPicture("scan.png"), "scan.png", true);
    EXPECT_FALSE(Doc.PictureIsPdfPage());
    Doc.SaveToFile(Path);
    EXPECT_EQ(ReadCompound(Path, "", "Document").find("Pdf"), std::string::npos);
    EXPECT_EQ(SourceOf(Path).Page, 0);
    EXPECT_EQ(SourceOf(Path).File, "");
}

// Values no PDF page can have are forgotten, the rest of the session loads.
TEST(PdfSource, ImpossibleValuesAreForgotten)
{
    QTemporaryDir Dir;
    const std::string Good = Dir.filePath("good.phs").toStdString();
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(SmallPicture("figure-p1.png"), "figure-p1.png", true);
    Doc.SaveToFile(Good);
    const std::string Keys = ReadCompound(Good, "", "Document");
    for (const char* Extra :
        { "PdfFile=/f.pdf\r\nPdfPage=0\r\nPdfDpi=150\r\n", "PdfFile=/f.pdf\r\nPdfPage=1\r\nPdfDpi=5000\r\n",
            "PdfFile=\r\nPdfPage=1\r\nPdfDpi=150\r\n", "PdfFile=/f.pdf\r\nPdfPage=one\r\nPdfDpi=150\r\n" }) {
        SCOPED_TRACE(Extra);
        const std::string Bad = Dir.filePath("bad.phs").toStdString();
        WriteCompound(Bad,
            { { "Content", ReadCompound(Good, "", "Content") }, { "Document", Keys + Extra },
                { "Picture", ReadCompound(Good, "", "Picture") } },
            TStreams { { "Names", "" } });
        const TPdfSource Back = SourceOf(Bad);
        EXPECT_EQ(Back.Page, 0);
        EXPECT_EQ(Back.File, "");
        EXPECT_EQ(Back.Dpi, 0);
    }
}

} // namespace
