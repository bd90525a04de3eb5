// Windows metafiles as pictures: the fixtures' known drawing at chosen
// resolutions, the original bytes kept, sessions drawing them again at the
// size they were digitized at, and damaged files refused.

#include "document/document.h"
#include "document/metafile.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "metafiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Copies the fixture's QByteArray into the byte vector that TPicture's loading and size calls
// take.
std::vector<uint8_t> Vec(const QByteArray& B)
{
    return std::vector<uint8_t>(B.begin(), B.end());
}

struct TKind
{
    const char* Ext;
    QByteArray (*Make)();
};
// Each test runs once per entry, pairing the extension that picks the decoder with the fixture
// that builds matching bytes.
const TKind Kinds[] = { { "emf", &MetafileFixture::Emf }, { "wmf", &MetafileFixture::Wmf } };

const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// The rectangle covers x 0.2 to 1.0 in and y 0.2 to 0.8 in of a 2 x 1 in
// picture; pixels well inside and well outside it.
void ExpectDrawing(const QImage& I, int Dpi)
{
    ASSERT_EQ(I.size(), QSize(2 * Dpi, Dpi));
    // Converts inches to a pixel by truncating, so at 300 dpi (0.25, 0.25) is pixel (75, 75); the
    // mask drops the alpha byte so only the colour is compared.
    const auto At = [&](double X, double Y) { return I.pixel(int(X * Dpi), int(Y * Dpi)) & 0xffffff; };
    EXPECT_EQ(At(0.6, 0.5), Red & 0xffffff);
    EXPECT_EQ(At(0.25, 0.25), Red & 0xffffff);
    EXPECT_EQ(At(0.95, 0.75), Red & 0xffffff);
    EXPECT_EQ(At(0.1, 0.5), White & 0xffffff);
    EXPECT_EQ(At(0.6, 0.1), White & 0xffffff);
    EXPECT_EQ(At(0.6, 0.9), White & 0xffffff);
    EXPECT_EQ(At(1.5, 0.5), White & 0xffffff);
}

TEST(Metafile, DrawsTheFixtureAtTheChosenResolution)
{
    for (const TKind& K : Kinds) {
        SCOPED_TRACE(K.Ext);
        const QByteArray Bytes = K.Make();
        // The extension, not the bytes, chooses whether the data is read as EMF or WMF.
        const TMetafile M(reinterpret_cast<const uint8_t*>(Bytes.data()), size_t(Bytes.size()), K.Ext);
        EXPECT_NEAR(M.SizeInches().width(), 2.0, 0.005);
        EXPECT_NEAR(M.SizeInches().height(), 1.0, 0.005);
        for (const int Dpi : { 100, 300 }) {
            SCOPED_TRACE(Dpi);
            // The pixel size is the size in inches times the resolution, so 300 dpi gives 600 x
            // 300 for the 2 x 1 in drawing.
            EXPECT_EQ(M.PixelsAt(Dpi), QSize(2 * Dpi, Dpi));
            ExpectDrawing(M.Render(M.PixelsAt(Dpi)), Dpi);
        }
        // The thumbnail keeps the 2:1 shape: a width of 96 gives a height of 48.
        EXPECT_EQ(M.Thumbnail(96).size(), QSize(96, 48));
    }
}

TEST(Metafile, APictureKeepsTheMetafileBytesAtAnyResolution)
{
    for (const TKind& K : Kinds) {
        SCOPED_TRACE(K.Ext);
        const std::vector<uint8_t> Bytes = Vec(K.Make());
        TPicture P;
        P.LoadFromBytes(Bytes, K.Ext, std::string("chart.") + K.Ext);
        ASSERT_NE(P.Format(), nullptr);
        EXPECT_TRUE(P.Format()->Metafile);
        EXPECT_EQ(P.Extension(), K.Ext);
        // Straight after loading, the image is the drawing at the default resolution.
        ExpectDrawing(P.Image(), TMetafile::DefaultDpi);
        // 400 x 200 for a 2 x 1 in picture is 200 dpi, so the redrawn image is checked as a 200
        // dpi drawing while the metafile bytes stay as loaded.
        P.RenderMetafile(QSize(400, 200));
        ExpectDrawing(P.Image(), 200);
        EXPECT_EQ(P.Bytes(), Bytes);
    }
}

TEST(Metafile, ASessionDrawsItAgainAtTheSizeItWasDigitizedAt)
{
    QTemporaryDir Dir;
    for (const TKind& K : Kinds) {
        SCOPED_TRACE(K.Ext);
        const std::vector<uint8_t> Bytes = Vec(K.Make());
        const std::string Session = Dir.filePath(QStringLiteral("s.phs")).toStdString();
        {
            // The inner scope ends the first document before a second one reads the same session
            // file back.
            TMemoryPaintBox Box;
            TDocument Doc(&Box);
            TPicture P;
            P.LoadFromBytes(Bytes, K.Ext);
            P.RenderMetafile(QSize(600, 300));
            Doc.SetPicture(P, std::string("chart.") + K.Ext, true);
            Doc.SaveToFile(Session);
        }
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Session);
        EXPECT_EQ(Doc.PictureName, std::string("chart.") + K.Ext);
        EXPECT_EQ(Doc.Picture.Bytes(), Bytes);
        ExpectDrawing(Doc.Picture.Image(), 300);
    }
}

// A quick look (info) at a metafile reads its size without drawing it: the
// size is the one the drawing gets, at the default resolution or at the
// size the session was digitized at, and no picture is made.
TEST(Metafile, ItsSizeIsReadWithoutDrawingIt)
{
    QTemporaryDir Dir;
    for (const TKind& K : Kinds) {
        SCOPED_TRACE(K.Ext);
        const std::vector<uint8_t> Bytes = Vec(K.Make());
        const TMetafile M(Bytes.data(), Bytes.size(), K.Ext);
        // The static reader and a constructed TMetafile must agree on the size in inches.
        EXPECT_EQ(TMetafile::SizeInchesOf(Bytes.data(), Bytes.size(), K.Ext), M.SizeInches());
        // 192 x 96 is the 2 x 1 in drawing at 96 dpi.
        EXPECT_EQ(TPicture::DeclaredSize(Bytes, K.Ext, "chart"), QSize(192, 96));
        for (const QSize Digitized : { QSize(192, 96), QSize(600, 300) }) {
            SCOPED_TRACE(Digitized.width());
            const std::string Session = Dir.filePath(QStringLiteral("h.phs")).toStdString();
            {
                TMemoryPaintBox Box;
                TDocument Doc(&Box);
                TPicture P;
                P.LoadFromBytes(Bytes, K.Ext);
                // A plain load already gives 192 x 96, so only the 600 x 300 case draws the
                // metafile again before saving.
                if (Digitized != P.Image().size())
                    P.RenderMetafile(Digitized);
                Doc.SetPicture(P, std::string("chart.") + K.Ext, true);
                Doc.SaveToFile(Session);
            }
            TMemoryPaintBox Box;
            TDocument Doc(&Box);
            // Header-only loading must give the saved size without decoding anything, so the
            // picture has no graphic and no problem is recorded.
            Doc.LoadFromFile(Session, TDocument::TPictureLoading::Header);
            EXPECT_FALSE(Doc.Picture.HasGraphic());
            EXPECT_EQ(Doc.PictureSize(), Digitized);
            EXPECT_EQ(Doc.PictureProblem, "");
        }
    }
    // The same checks as drawing it: a damaged one is refused.
    std::vector<uint8_t> Cut = Vec(MetafileFixture::Emf());
    // Dropping the last 4 bytes damages the file while its header stays readable.
    Cut.resize(Cut.size() - 4);
    EXPECT_THROW(TPicture::DeclaredSize(Cut, "emf", "cut.emf"), std::runtime_error);
}

TEST(Metafile, DamagedMetafilesAreRefusedWithTheirName)
{
    const QByteArray Emf = MetafileFixture::Emf();
    const QByteArray Wmf = MetafileFixture::Wmf();
    QByteArray BadRecord = Emf;
    BadRecord[108 + 4] = 3; // the first record's size, not a multiple of 4
    // Drops the last 6 bytes of the WMF fixture, which the case label calls its last record.
    QByteArray NoEnd = Wmf.left(Wmf.size() - 6);
    const struct
    {
        const char* Label;
        QByteArray Bytes;
        const char* Ext;
    } Cases[] = {
        { "empty emf", QByteArray(), "emf" },
        { "text as emf", QByteArray(200, 'x'), "emf" },
        { "emf cut short", Emf.left(Emf.size() - 20), "emf" },
        { "emf with a damaged record", BadRecord, "emf" },
        { "wmf as emf", Wmf, "emf" },
        { "emf as wmf", Emf, "wmf" },
        { "wmf cut short", Wmf.left(40), "wmf" },
        { "wmf without its last record", NoEnd, "wmf" },
        { "text as wmf", QByteArray(100, 'y'), "wmf" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        TPicture P;
        const std::string Name = std::string("chart.") + C.Ext;
        try {
            // The name passed as the third argument is the one the error message must quote.
            P.LoadFromBytes(Vec(C.Bytes), C.Ext, Name);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& E) {
            // The name must appear inside double quotes, not just anywhere in the text.
            EXPECT_NE(std::string(E.what()).find("\"" + Name + "\""), std::string::npos) << E.what();
        }
        // A refused load must leave the picture empty.
        EXPECT_TRUE(P.Empty());
    }
}

} // namespace
