// A picture file whose header declares more pixels than its bytes can hold
// is refused before it is decoded; real pictures of every format, large
// sparse ones included, still open.

#include "document/picture.h"
#include "document/picturelimits.h"
#include "hostilepictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

using TBytes = std::vector<uint8_t>;

// A chart: white, axes, a curve and some text-like marks.
QImage Chart(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setPen(QPen(Qt::black, 2));
    P.drawLine(20, H - 20, W - 10, H - 20);
    P.drawLine(20, 10, 20, H - 20);
    P.setPen(QPen(Qt::blue, 1));
    for (int x = 21; x < W - 10; x += 3)
        P.drawLine(x, H / 2 + int(H / 3.0 * std::sin(x / 20.0)), x + 3,
            H / 2 + int(H / 3.0 * std::sin((x + 3) / 20.0)));
    for (int i = 0; i < 10; ++i)
        P.fillRect(30 + i * 11, 5, 7, 9, QColor(i * 20, 100, 200 - i * 15));
    return Img;
}

TBytes Encode(const QImage& Img, const char* Format, int Compression = -1)
{
    QByteArray Out;
    QBuffer Buf(&Out);
    Buf.open(QIODevice::WriteOnly);
    QImageWriter W(&Buf, Format);
    if (Compression >= 0)
        W.setCompression(Compression);
    EXPECT_TRUE(W.write(Img)) << Format << ": " << W.errorString().toStdString();
    return TBytes(Out.begin(), Out.end());
}

TBytes FileBytes(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    const QByteArray B = F.readAll();
    return TBytes(B.begin(), B.end());
}

void PutBE32(TBytes& B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B[At + size_t(i)] = uint8_t(V >> (8 * (3 - i)));
}
void PutLE16(TBytes& B, size_t At, uint32_t V)
{
    B[At] = uint8_t(V);
    B[At + 1] = uint8_t(V >> 8);
}
void PutLE32(TBytes& B, size_t At, uint32_t V)
{
    PutLE16(B, At, V & 0xFFFF);
    PutLE16(B, At + 2, V >> 16);
}
void AppendBE32(TBytes& B, uint32_t V)
{
    B.resize(B.size() + 4);
    PutBE32(B, B.size() - 4, V);
}

void AppendChunk(TBytes& Png, const char* Type, const TBytes& Data)
{
    AppendBE32(Png, uint32_t(Data.size()));
    const size_t Start = Png.size();
    Png.insert(Png.end(), Type, Type + 4);
    Png.insert(Png.end(), Data.begin(), Data.end());
    AppendBE32(Png, uint32_t(crc32(0, Png.data() + Start, uInt(Png.size() - Start))));
}

// An 8-bit RGB PNG of W x H, its rows made by Row and deflated at the
// strongest level as they come, so no image of that size is ever held.
TBytes StreamedPng(uint32_t W, uint32_t H, const std::function<void(uint32_t, std::vector<uint8_t>&)>& Row)
{
    TBytes Png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    TBytes Ihdr(13);
    PutBE32(Ihdr, 0, W);
    PutBE32(Ihdr, 4, H);
    Ihdr[8] = 8; // bits
    Ihdr[9] = 2; // RGB
    AppendChunk(Png, "IHDR", Ihdr);

    z_stream Z {};
    EXPECT_EQ(deflateInit(&Z, Z_BEST_COMPRESSION), Z_OK);
    TBytes Idat;
    std::vector<uint8_t> Line(1 + size_t(W) * 3);
    uint8_t Out[1 << 16];
    const auto Pump = [&](int Flush) {
        do {
            Z.next_out = Out;
            Z.avail_out = sizeof Out;
            deflate(&Z, Flush);
            Idat.insert(Idat.end(), Out, Out + (sizeof Out - Z.avail_out));
        } while (Z.avail_out == 0);
    };
    for (uint32_t y = 0; y < H; ++y) {
        Line[0] = 0; // no filter
        std::fill(Line.begin() + 1, Line.end(), 0xFF);
        Row(y, Line);
        Z.next_in = Line.data();
        Z.avail_in = uInt(Line.size());
        Pump(Z_NO_FLUSH);
    }
    Pump(Z_FINISH);
    deflateEnd(&Z);
    AppendChunk(Png, "IDAT", Idat);
    AppendChunk(Png, "IEND", {});
    return Png;
}

// ---- Hostile files: real small pictures with their declared size raised ----

TBytes HugePng()
{
    TBytes Png = Encode(Chart(64, 48), "png");
    PutBE32(Png, 16, 16000);
    PutBE32(Png, 20, 16000);
    PutBE32(Png, 29, uint32_t(crc32(0, Png.data() + 12, 17)));
    return Png;
}

// A logical screen of 16000 x 16000 and a one-pixel image: 6 KB or so with
// the padding of a comment block, as in a session that once took a gigabyte.
TBytes HugeGif()
{
    TBytes Gif { 'G', 'I', 'F', '8', '9', 'a' };
    Gif.resize(13);
    PutLE16(Gif, 6, 16000);
    PutLE16(Gif, 8, 16000);
    Gif[10] = 0x80; // a global colour table of 2 entries
    Gif.insert(Gif.end(), { 0, 0, 0, 0xFF, 0xFF, 0xFF });
    // A comment extension of 25 blocks of 255 bytes.
    Gif.insert(Gif.end(), { 0x21, 0xFE });
    for (int i = 0; i < 25; ++i) {
        Gif.push_back(255);
        Gif.insert(Gif.end(), 255, 'x');
    }
    Gif.push_back(0);
    // One image of 1 x 1 at (0, 0): minimum code size 2, clear, 0, end.
    Gif.insert(Gif.end(), { 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B });
    return Gif;
}

TBytes HugeJpeg()
{
    TBytes Jpg = Encode(Chart(64, 48), "jpg");
    for (size_t i = 2; i + 9 < Jpg.size(); ++i) {
        if (Jpg[i] == 0xFF && Jpg[i + 1] == 0xC0) {
            Jpg[i + 5] = 16000 >> 8;
            Jpg[i + 6] = 16000 & 0xFF;
            Jpg[i + 7] = 16000 >> 8;
            Jpg[i + 8] = 16000 & 0xFF;
            return Jpg;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return Jpg;
}

// The first IFD's width and length raised in place (both are stored in the
// entries themselves).
TBytes HugeTiff(int Compression)
{
    TBytes Tif = Encode(Chart(64, 48), "tiff", Compression);
    EXPECT_EQ(Tif[0], 'I');
    const uint32_t Ifd
        = uint32_t(Tif[4]) | uint32_t(Tif[5]) << 8 | uint32_t(Tif[6]) << 16 | uint32_t(Tif[7]) << 24;
    const uint32_t Count = uint32_t(Tif[Ifd]) | uint32_t(Tif[Ifd + 1]) << 8;
    for (uint32_t i = 0; i < Count; ++i) {
        const size_t E = Ifd + 2 + 12 * i;
        const uint32_t Tag = uint32_t(Tif[E]) | uint32_t(Tif[E + 1]) << 8;
        const uint32_t Type = uint32_t(Tif[E + 2]) | uint32_t(Tif[E + 3]) << 8;
        if (Tag == 256 || Tag == 257) {
            if (Type == 3)
                PutLE16(Tif, E + 8, 16000);
            else
                PutLE32(Tif, E + 8, 16000);
        }
    }
    return Tif;
}

// An 8-bit run-length bitmap of 16000 x 16000 whose data ends at once.
TBytes HugeRleBmp()
{
    TBytes Bmp(14 + 40 + 256 * 4, 0);
    Bmp[0] = 'B';
    Bmp[1] = 'M';
    PutLE32(Bmp, 10, uint32_t(Bmp.size())); // data offset
    PutLE32(Bmp, 14, 40);
    PutLE32(Bmp, 18, 16000);
    PutLE32(Bmp, 22, 16000);
    PutLE16(Bmp, 26, 1);
    PutLE16(Bmp, 28, 8);
    PutLE32(Bmp, 30, 1); // RLE8
    PutLE32(Bmp, 46, 256);
    Bmp.insert(Bmp.end(), { 0, 1 }); // end of bitmap
    PutLE32(Bmp, 2, uint32_t(Bmp.size()));
    return Bmp;
}

// An icon whose one image is a PNG declaring 16000 x 16000.
TBytes HugeIcon()
{
    const TBytes Png = HugePng();
    TBytes Ico(6 + 16, 0);
    PutLE16(Ico, 2, 1);
    PutLE16(Ico, 4, 1);
    PutLE16(Ico, 6 + 4, 1);
    PutLE16(Ico, 6 + 6, 32);
    PutLE32(Ico, 6 + 8, uint32_t(Png.size()));
    PutLE32(Ico, 6 + 12, uint32_t(Ico.size()));
    Ico.insert(Ico.end(), Png.begin(), Png.end());
    return Ico;
}

// A lossless WebP header of 16383 x 16383 and a few bytes of data.
TBytes HugeWebp()
{
    TBytes W { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0, 0x2F };
    const uint32_t Bits = 16382u | 16382u << 14;
    W.insert(W.end(), { uint8_t(Bits), uint8_t(Bits >> 8), uint8_t(Bits >> 16), uint8_t(Bits >> 24) });
    W.insert(W.end(), 16, 0);
    PutLE32(W, 16, uint32_t(W.size() - 20));
    PutLE32(W, 4, uint32_t(W.size() - 8));
    return W;
}

QString Charts()
{
    return qEnvironmentVariable("CG_CHARTS");
}

struct TLimitCase
{
    const char* Label;
    const char* Extension;
    std::function<TBytes()> Make;
    // For a hostile file the size the message names; empty for a real one.
    const char* Declared;
};

class PictureLimitTest : public ::testing::TestWithParam<TLimitCase>
{
protected:
    QTemporaryDir Dir;
};

TEST_P(PictureLimitTest, RealFilesOpenHostileOnesAreRefusedBeforeDecoding)
{
    const TLimitCase& C = GetParam();
    const TBytes Bytes = C.Make();
    // The real charts live in the shared folder beside the repository.
    if (Bytes.empty() && std::string(C.Label).rfind("Chart", 0) == 0)
        GTEST_SKIP() << "no chart in " << Charts().toStdString();
    ASSERT_FALSE(Bytes.empty());
    const std::string File = Dir.filePath(QString("picture.") + C.Extension).toStdString();
    {
        QFile F(QString::fromStdString(File));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size()));
    }
    TPicture P;
    if (std::string(C.Declared).empty()) {
        EXPECT_NO_THROW(P.LoadFromFile(File));
        EXPECT_TRUE(P.HasGraphic());
        return;
    }
    std::string Msg;
    try {
        P.LoadFromFile(File);
    } catch (const std::exception& E) {
        Msg = E.what();
    }
    EXPECT_THAT(Msg, HasSubstr("\"" + File + "\""));
    EXPECT_THAT(Msg, HasSubstr(std::string("declares ") + C.Declared + " pixels, more than its "));
    EXPECT_THAT(Msg, HasSubstr(" bytes can hold"));
    EXPECT_TRUE(P.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureLimitTest,
    ::testing::Values(
        // Real pictures, as encoders write them.
        TLimitCase { "RealPng", "png", [] { return Encode(Chart(800, 600), "png"); }, "" },
        TLimitCase { "RealJpeg", "jpg", [] { return Encode(Chart(800, 600), "jpg"); }, "" },
        TLimitCase { "RealBmp", "bmp", [] { return Encode(Chart(300, 200), "bmp"); }, "" },
        TLimitCase { "RealIcon", "ico", [] { return Encode(Chart(64, 48), "ico"); }, "" },
        TLimitCase { "RealTiff", "tif", [] { return Encode(Chart(800, 600), "tiff"); }, "" },
        TLimitCase { "RealTiffLzw", "tif", [] { return Encode(Chart(800, 600), "tiff", 1); }, "" },
        TLimitCase { "RealWebp", "webp", [] { return Encode(Chart(800, 600), "webp"); }, "" },
        // White pages compress best: still far within every limit.
        TLimitCase { "WhitePng", "png",
            [] { return Encode(Chart(2000, 2000).copy(200, 200, 1500, 1500), "png"); }, "" },
        TLimitCase { "WhiteTiffLzw", "tif",
            [] {
                QImage I(3000, 2000, QImage::Format_RGB32);
                I.fill(Qt::white);
                return Encode(I, "tiff", 1);
            },
            "" },
        TLimitCase { "WhiteJpeg", "jpg",
            [] {
                QImage I(4000, 3000, QImage::Format_RGB32);
                I.fill(Qt::white);
                return Encode(I, "jpg");
            },
            "" },
        TLimitCase {
            "ChartGif", "gif", [] { return FileBytes(Charts() + "/wpd_Coloradoflowgraph.gif"); }, "" },
        TLimitCase {
            "ChartGifLog", "gif", [] { return FileBytes(Charts() + "/engauge_gridlines_log.gif"); }, "" },
        TLimitCase { "ChartJpeg", "jpg", [] { return FileBytes(Charts() + "/wpd_WA1LOG.jpg"); }, "" },
        TLimitCase { "ChartBmp", "bmp", [] { return FileBytes(Charts() + "/engauge_pointplot.bmp"); }, "" },
        TLimitCase { "ChartPng", "png", [] { return FileBytes(Charts() + "/wpd_perspective.png"); }, "" },
        // A 10000 x 10000 chart, almost all white, deflated as hard as zlib
        // can: 300 MB of rows in a few hundred kilobytes, still within
        // deflate's limit.
        TLimitCase { "LargeSparsePng", "png",
            [] {
                return StreamedPng(10000, 10000, [](uint32_t y, std::vector<uint8_t>& Row) {
                    const auto Black
                        = [&](size_t x) { Row[1 + 3 * x] = Row[2 + 3 * x] = Row[3 + 3 * x] = 0; };
                    if (y % 1000 == 500)
                        for (size_t x = 0; x < 10000; ++x)
                            Black(x);
                    Black(500 + y % 9000);
                });
            },
            "" },
        // Hostile ones.
        TLimitCase { "TinyPng", "png", HugePng, "16000 x 16000" },
        TLimitCase { "TinyGif", "gif", HugeGif, "16000 x 16000" },
        TLimitCase { "TinyJpeg", "jpg", HugeJpeg, "16000 x 16000" },
        TLimitCase { "TinyTiff", "tif", [] { return HugeTiff(0); }, "16000 x 16000" },
        TLimitCase { "TinyTiffLzw", "tif", [] { return HugeTiff(1); }, "16000 x 16000" },
        TLimitCase { "TinyRleBmp", "bmp", HugeRleBmp, "16000 x 16000" },
        TLimitCase { "TinyIcon", "ico", HugeIcon, "16000 x 16000" },
        TLimitCase { "TinyWebp", "webp", HugeWebp, "16383 x 16383" }),
    [](const ::testing::TestParamInfo<TLimitCase>& I) { return std::string(I.param.Label); });

// The bounds themselves, worked out by hand from the encoders' best.
TEST(PictureLimits, LeastBytesOfEachCoding)
{
    struct TCase
    {
        const char* Reader;
        std::function<TBytes()> Make;
        int64_t LeastBytes;
        const char* Coding;
    };
    const auto Format = [](const char* Reader) -> const TPictureFormat& {
        for (const TPictureFormat& F : PictureFormats())
            if (F.Reader == Reader)
                return F;
        throw std::runtime_error("no format");
    };
    const TCase Cases[] = {
        // 16000 rows of 1 + 48000 bytes, over 1032.
        { "png", HugePng, (16000LL * 48001 + 1031) / 1032, "deflate" },
        // 256 000 000 pixels in codes of 4096 at most: 62 500 codes of 12 bits.
        { "gif", HugeGif, 93750, "LZW" },
        // 2000 x 2000 blocks, a bit each.
        { "jpeg", HugeJpeg, 500000, "Huffman coding" },
        // 16000 x 16000 x 8 bits over 65025 pixels a 4-byte delta.
        { "bmp", HugeRleBmp, (256000000LL * 4 + 65024) / 65025, "run lengths" },
        { "webp", HugeWebp, (16383LL * 16383 + 16383) / 16384, "WebP coding" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Reader);
        const TBytes Bytes = C.Make();
        const std::optional<TDeclaredPicture> D = DeclaredPicture(Format(C.Reader), Bytes);
        ASSERT_TRUE(D.has_value());
        EXPECT_EQ(D->LeastBytes, C.LeastBytes);
        EXPECT_EQ(D->Coding, C.Coding);
        EXPECT_EQ(D->AvailableBytes, int64_t(Bytes.size()));
    }
}

// Headers cut anywhere never read beyond the bytes, and refuse nothing they
// cannot read.
TEST(PictureLimits, CutHeadersAreLeftToTheDecoder)
{
    for (const TPictureFormat& F : PictureFormats()) {
        SCOPED_TRACE(F.Name);
        TBytes Whole;
        if (F.Reader == "gif")
            Whole = HugeGif();
        else if (F.Reader == "bmp")
            Whole = HugeRleBmp();
        else if (F.Reader == "ico")
            Whole = HugeIcon();
        else if (F.Reader == "webp")
            Whole = HugeWebp();
        else if (F.Reader == "tiff")
            Whole = HugeTiff(1);
        else if (F.Reader == "jpeg")
            Whole = HugeJpeg();
        else
            Whole = HugePng();
        for (size_t n = 0; n < std::min<size_t>(Whole.size(), 200); ++n) {
            const TBytes Cut(Whole.begin(), Whole.begin() + long(n));
            const std::optional<TDeclaredPicture> D = DeclaredPicture(F, Cut);
            if (D) {
                EXPECT_GE(D->Width, 0);
                EXPECT_GE(D->Height, 0);
            }
        }
    }
}

std::string ErrorOf(const std::function<void()>& F)
{
    try {
        F();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "no error";
}

// Qt's GIF decoder reads any six bytes as the signature (and answers
// canRead() by decoding): the declared size is checked whatever they are,
// before the decoder is asked anything.
TEST(PictureLimits, TheGifSizeIsCheckedWhateverItsSignature)
{
    for (const char* Signature : { "GIF89a", "GIF87a", "GIF99a", "GIF00b", "XXXXXX" }) {
        SCOPED_TRACE(Signature);
        const TBytes Bytes = HostilePictures::TinyGif(Signature);
        ASSERT_EQ(Bytes.size(), 29u);
        const std::optional<TDeclaredPicture> D = DeclaredPicture(*FindPictureFormat("gif"), Bytes);
        ASSERT_TRUE(D.has_value());
        EXPECT_EQ(D->Width, 16000);
        EXPECT_EQ(D->Height, 16000);
        TPicture P;
        const std::string Msg = ErrorOf([&] { P.LoadFromBytes(Bytes, "gif", "tiny.gif"); });
        EXPECT_THAT(Msg, HasSubstr("\"tiny.gif\""));
        EXPECT_THAT(Msg, HasSubstr("16000 x 16000 pixels, more than its 29 bytes can hold"));
        EXPECT_TRUE(P.Empty());
        EXPECT_THAT(ErrorOf([&] { TPicture::DeclaredSize(Bytes, "gif", "tiny.gif"); }),
            HasSubstr("more than its 29 bytes can hold"));
    }
}

// libtiff takes the sizes in any integer type: a width stored as a signed
// or 8-byte number is read too, and a header that tells no size is no
// picture for any decoder.
TEST(PictureLimits, TiffSizesOfEveryIntegerTypeAreRead)
{
    for (const uint16_t Type : { 1, 3, 4, 6, 8, 9, 13 }) {
        SCOPED_TRACE(Type);
        TBytes Tif = HostilePictures::G4Tiff(100, 16000);
        // The first entry, ImageWidth, at offset 10: its type, then the value in place.
        Tif[12] = uint8_t(Type);
        Tif[13] = 0;
        const std::optional<TDeclaredPicture> D = DeclaredPicture(*FindPictureFormat("tif"), Tif);
        ASSERT_TRUE(D.has_value());
        EXPECT_EQ(D->Width, 100);
        EXPECT_EQ(D->Height, 16000);
    }
    // A repeated length: the largest counts.
    TBytes Tif = HostilePictures::G4Tiff(200, 100);
    Tif[10 + 12 * 2] = 1; // BitsPerSample becomes a second ImageLength (tag 257)
    Tif[10 + 12 * 2 + 8] = 200;
    Tif[10 + 12 * 2 + 9] = 0xFF; // as a SHORT: 65480
    const std::optional<TDeclaredPicture> D = DeclaredPicture(*FindPictureFormat("tif"), Tif);
    ASSERT_TRUE(D.has_value());
    EXPECT_EQ(D->Height, 65480);
    // No width at all.
    TBytes NoWidth = HostilePictures::G4Tiff(200, 100);
    NoWidth[10] = 0x10; // tag 256 becomes 272, which says nothing of the size
    EXPECT_FALSE(DeclaredPicture(*FindPictureFormat("tif"), NoWidth).has_value());
    TPicture P;
    EXPECT_THAT(ErrorOf([&] { P.LoadFromBytes(NoWidth, "tif", "nowidth.tif"); }),
        HasSubstr("not a valid TIFF picture (its header cannot be read)"));
}

// A 2 KB fax-coded TIFF can hold 16000 x 16000 pixels (a white page takes a
// bit a row); the largest picture setting refuses it before decoding, with a
// message naming the limit.
TEST(PictureLimits, TheLargestPictureSettingRefusesBeforeDecoding)
{
    struct TRestore
    {
        ~TRestore() { TPicture::SetMaxMegapixels(TPicture::DefaultMaxMegapixels); }
    } Restore;
    EXPECT_EQ(TPicture::MaxMegapixels(), 400);
    const TBytes Tif = HostilePictures::G4Tiff();
    ASSERT_LT(Tif.size(), 2200u);
    EXPECT_FALSE(PictureTooSmallForItsSize(*FindPictureFormat("tif"), Tif).has_value());
    TPicture::SetMaxMegapixels(100);
    TPicture P;
    const std::string Msg = ErrorOf([&] { P.LoadFromBytes(Tif, "tif", "fax.tif"); });
    EXPECT_EQ(Msg,
        "Cannot load picture \"fax.tif\": the picture of 16000 x 16000 pixels is too large (256 megapixels, "
        "more than the largest picture allowed, 100 megapixels)");
    EXPECT_TRUE(P.Empty());
    EXPECT_EQ(ErrorOf([&] { TPicture::DeclaredSize(Tif, "tif", "fax.tif"); }), Msg);
    // Just within it, the header is read (and would be decoded).
    TPicture::SetMaxMegapixels(256);
    EXPECT_EQ(TPicture::DeclaredSize(Tif, "tif", "fax.tif"), QSize(16000, 16000));
    // The limit is at least one megapixel.
    TPicture::SetMaxMegapixels(0);
    EXPECT_EQ(TPicture::MaxMegapixels(), 1);
    // A real picture under it loads.
    const TBytes Png = Encode(Chart(640, 480), "png");
    EXPECT_NO_THROW(P.LoadFromBytes(Png, "png", "chart.png"));
    EXPECT_EQ(P.Width(), 640);
    const TBytes Big = Encode(Chart(1200, 900), "png");
    EXPECT_THAT(ErrorOf([&] { P.LoadFromBytes(Big, "png", "big.png"); }),
        HasSubstr(
            "the picture of 1200 x 900 pixels is too large (2 megapixels, more than the largest picture "
            "allowed, 1 megapixels)"));
}

} // namespace
