/*
 * Checks that TPicture loads pictures from files, byte vectors and streams, keeps their original
 * bytes and writes them back unchanged, and refuses bad input with a message that names the file.
 * Most tests encode one 32 x 24 image of four flat colour quadrants in each format. GIF goes
 * through a small hand-made encoder because Qt cannot write it. PictureTest gives each test its
 * own temporary folder, and Put writes bytes there so they can be loaded by path. The failure
 * tests also require that a refused load leaves the picture empty, so no part of an earlier
 * picture survives.
 */
#include "core/bytestream.h"
#include "document/picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <tuple>

using ::testing::HasSubstr;

namespace {

// Quadrant edges fall at x 16 and y 12; ExpectQuadrants samples the quarter points, well inside
// each quadrant.
constexpr int W = 32;
constexpr int H = 24;

// Four flat quadrants, so lossy formats still give clear colours in the middle
// of each.
const std::array<QRgb, 4> Quadrants { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0) };

// Top row gives 0 and 1, bottom row 2 and 3; for example (20, 5) is 0 + 1, the green quadrant.
int QuadrantOf(int X, int Y)
{
    return (Y < H / 2 ? 0 : 2) + (X < W / 2 ? 0 : 1);
}

QImage TestImage()
{
    QImage Img(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Img.setPixel(X, Y, Quadrants[size_t(QuadrantOf(X, Y))]);
    return Img;
}

// Qt reads GIF but cannot write it. The smallest valid encoder: a four-colour
// palette, and a clear code after every two pixels keeps the LZW codes 3 bits
// wide, so no dictionary bookkeeping is needed.
std::vector<uint8_t> EncodeGif(const QImage& Img)
{
    // Signature, then the logical screen's width and height as little-endian 16-bit values.
    std::vector<uint8_t> G { 'G', 'I', 'F', '8', '9', 'a' };
    auto Put16 = [&G](int V) {
        G.push_back(uint8_t(V & 0xFF));
        G.push_back(uint8_t(V >> 8));
    };
    Put16(Img.width());
    Put16(Img.height());
    G.insert(G.end(), { 0x91, 0, 0 }); // global table of 4 colours
    for (QRgb C : Quadrants)
        G.insert(G.end(), { uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C)) });
    // The image descriptor: at 0, 0, the full size, and a zero flags byte, so there is no local
    // colour table.
    G.push_back(0x2C);
    Put16(0);
    Put16(0);
    Put16(Img.width());
    Put16(Img.height());
    G.push_back(0);
    G.push_back(2); // LZW minimum code size

    std::vector<uint8_t> Packed;
    uint32_t Acc = 0;
    int Bits = 0;
    // Packs 3-bit codes low bit first; Clear (4) then pixel 0 gives Acc 4 with 6 bits, and the
    // next Clear makes 9 bits, so byte 0x04 goes out and 1 bit remains.
    auto Code = [&](uint32_t C) {
        Acc |= C << Bits;
        Bits += 3;
        while (Bits >= 8) {
            Packed.push_back(uint8_t(Acc & 0xFF));
            Acc >>= 8;
            Bits -= 8;
        }
    };
    const uint32_t Clear = 4;
    const uint32_t End = 5;
    int N = 0;
    for (int Y = 0; Y < Img.height(); ++Y) {
        for (int X = 0; X < Img.width(); ++X) {
            // N counts pixels across rows, so a clear code comes before pixels 0, 2, 4 and so on,
            // wherever the rows break.
            if (N++ % 2 == 0)
                Code(Clear);
            // The code is the colour's index in the four-colour palette.
            const auto It = std::find(Quadrants.begin(), Quadrants.end(), Img.pixel(X, Y));
            Code(uint32_t(It - Quadrants.begin()));
        }
    }
    Code(End);
    // Writes out the last partly filled byte.
    if (Bits > 0)
        Packed.push_back(uint8_t(Acc & 0xFF));
    // The data goes in sub-blocks of at most 255 bytes, each preceded by its length; 300 bytes
    // become blocks of 255 and 45.
    for (size_t I = 0; I < Packed.size(); I += 255) {
        const size_t Len = std::min<size_t>(255, Packed.size() - I);
        G.push_back(uint8_t(Len));
        G.insert(G.end(), Packed.begin() + long(I), Packed.begin() + long(I + Len));
    }
    // A zero-length block ends the image data; the trailer byte that follows ends the file.
    G.push_back(0);
    G.push_back(0x3B);
    return G;
}

std::vector<uint8_t> Encode(const QImage& Img, const char* Format)
{
    if (std::string_view(Format) == "gif")
        return EncodeGif(Img);
    QByteArray Out;
    QBuffer Buffer(&Out);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    // Top quality keeps lossy formats as close as they can get; JPEG and WebP still need a
    // tolerance of 40.
    Writer.setQuality(100);
    // A failed write is reported but whatever was written is returned; callers check for empty
    // bytes.
    if (!Writer.write(Img))
        ADD_FAILURE() << "cannot write " << Format << ": " << Writer.errorString().toStdString();
    return std::vector<uint8_t>(Out.begin(), Out.end());
}

void WriteBytes(const QString& Path, const std::vector<uint8_t>& Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
    ASSERT_EQ(F.write(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size())),
        qsizetype(Bytes.size()));
}

std::vector<uint8_t> ReadBytes(const QString& Path)
{
    QFile F(Path);
    // An unreadable file gives no bytes, so comparing it with a picture's bytes fails instead of
    // throwing.
    if (!F.open(QIODevice::ReadOnly))
        return {};
    const QByteArray A = F.readAll();
    return std::vector<uint8_t>(A.begin(), A.end());
}

// The message of the std::runtime_error Action throws; "" when it throws none.
std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::runtime_error& E) {
        return E.what();
    }
    return {};
}

int ChannelDistance(QRgb A, QRgb B)
{
    // The largest of the three channel differences; (250, 5, 0) against red gives 5.
    return std::max(
        { std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B)) });
}

void ExpectQuadrants(const QImage& Img, int Tolerance, int X0 = 0, int Y0 = 0)
{
    for (int Q = 0; Q < 4; ++Q) {
        // Samples each quadrant's centre, offset by X0, Y0; quadrant 3 is at (24, 18).
        const int X = X0 + (Q % 2 ? W * 3 / 4 : W / 4);
        const int Y = Y0 + (Q / 2 ? H * 3 / 4 : H / 4);
        EXPECT_LE(ChannelDistance(Img.pixel(X, Y), Quadrants[size_t(Q)]), Tolerance)
            << "quadrant " << Q << " at " << X << "," << Y;
    }
}

std::string Upper(std::string S)
{
    for (char& C : S)
        C = char(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

class PictureTest : public ::testing::Test
{
protected:
    // Every test writes into Dir, so an unusable folder stops the test at once.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    std::string Path(const std::string& Name) const
    {
        return Dir.filePath(QString::fromStdString(Name)).toStdString();
    }
    // Writes Bytes to a file Name in the folder and returns its path.
    std::string Put(const std::string& Name, const std::vector<uint8_t>& Bytes) const
    {
        WriteBytes(QString::fromStdString(Path(Name)), Bytes);
        return Path(Name);
    }
    QTemporaryDir Dir;
};

struct TFormatCase
{
    const char* Ext;
    const char* Writer; // also the reader's format name
    int Tolerance; // for lossy formats
};

// Writer is the Qt format name used both to encode and as the picture's reader; jpg and jpeg both
// map to jpeg.
const TFormatCase FormatCases[] = {
    { "bmp", "bmp", 0 },
    { "ico", "ico", 0 },
    { "jpg", "jpeg", 40 },
    { "jpeg", "jpeg", 40 },
    { "gif", "gif", 0 },
    { "png", "png", 0 },
    { "tif", "tiff", 0 },
    { "tiff", "tiff", 0 },
    { "webp", "webp", 40 },
};

class PictureFormat : public PictureTest, public ::testing::WithParamInterface<TFormatCase>
{
};

TEST_P(PictureFormat, LoadsAndWritesTheOriginalBytesBack)
{
    const TFormatCase& C = GetParam();
    const std::vector<uint8_t> Bytes = Encode(TestImage(), C.Writer);
    ASSERT_FALSE(Bytes.empty());

    // Loading must match the extension whatever its case, yet Extension() reports the lower-case
    // form.
    for (const std::string& Name : { "pic." + std::string(C.Ext), "PIC." + Upper(C.Ext) }) {
        SCOPED_TRACE(Name);
        TPicture P;
        P.LoadFromFile(Put(Name, Bytes));
        ASSERT_TRUE(P.HasGraphic());
        EXPECT_EQ(P.Width(), W);
        EXPECT_EQ(P.Height(), H);
        // The header tells the same size without decoding.
        EXPECT_EQ(TPicture::DeclaredSize(Bytes, "." + Upper(C.Ext)), QSize(W, H));
        ExpectQuadrants(P.Image(), C.Tolerance);
        EXPECT_EQ(P.Extension(), C.Ext);
        ASSERT_NE(P.Format(), nullptr);
        EXPECT_EQ(P.Format()->Reader, C.Writer);
        EXPECT_EQ(P.Bytes(), Bytes);

        // Whatever the target's name, the picture's own bytes are written.
        const std::string Copy = Path("copy-" + Name + ".png");
        // The target is named .png, yet the file must hold the original bytes whatever their
        // format.
        P.SaveToFile(Copy);
        EXPECT_EQ(ReadBytes(QString::fromStdString(Copy)), Bytes);

        TMemoryStream S;
        S.Write("x", 1); // the picture goes after what the stream holds already
        P.SaveToStream(S);
        ASSERT_EQ(S.Bytes().size(), Bytes.size() + 1);
        EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), S.Bytes().begin() + 1));

        // Seeks past the "x" so that loading starts at the picture's first byte.
        S.Seek(1);
        TPicture Back;
        Back.LoadFromStream(S, "." + Upper(C.Ext));
        ASSERT_TRUE(Back.HasGraphic());
        EXPECT_EQ(Back.Image(), P.Image());
        EXPECT_EQ(Back.Bytes(), Bytes);
    }
}

TEST_P(PictureFormat, BytesOfAnotherFormatDoNotLoad)
{
    const TFormatCase& C = GetParam();
    // PNG bytes under every other name, and BMP bytes under the png name, so content and extension
    // never agree.
    const char* Other = std::string_view(C.Writer) == "png" ? "bmp" : "png";
    const std::string File = Put("wrong." + std::string(C.Ext), Encode(TestImage(), Other));

    TPicture P;
    // A good picture is loaded first to show that a failed load also discards it.
    P.LoadFromBytes(Encode(TestImage(), "png"), "png");
    ASSERT_TRUE(P.HasGraphic());
    EXPECT_THAT(ErrorOf([&] { P.LoadFromFile(File); }), HasSubstr(File));
    EXPECT_TRUE(P.Empty());
    EXPECT_TRUE(P.Bytes().empty());
    EXPECT_EQ(P.Format(), nullptr);
}

TEST_P(PictureFormat, TruncatedFileDoesNotLoad)
{
    const TFormatCase& C = GetParam();
    const std::vector<uint8_t> Bytes = Encode(TestImage(), C.Writer);
    // Cut inside the image data. (A file that lacks only its closing marker
    // still holds the whole image and may load.)
    for (size_t Keep : { size_t(0), size_t(10), Bytes.size() / 2, Bytes.size() * 3 / 4 }) {
        SCOPED_TRACE(Keep);
        const std::string File
            = Put("cut." + std::string(C.Ext), { Bytes.begin(), Bytes.begin() + long(Keep) });
        TPicture P;
        EXPECT_THAT(ErrorOf([&] { P.LoadFromFile(File); }), HasSubstr(File));
        EXPECT_TRUE(P.Empty());
    }
}

// The last argument names each instance after its extension.
INSTANTIATE_TEST_SUITE_P(Formats, PictureFormat, ::testing::ValuesIn(FormatCases),
    [](const auto& Info) { return std::string(Info.param.Ext); });

TEST_F(PictureTest, JpegIsNeverReencoded)
{
    // A typical photo-like JPEG: decoding and encoding again would change it.
    QImage Img(64, 48, QImage::Format_RGB32);
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            Img.setPixel(X, Y, qRgb(X * 4, Y * 5, (X * Y) % 256));
    QByteArray Out;
    QBuffer Buffer(&Out);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "jpeg");
    Writer.setQuality(35);
    ASSERT_TRUE(Writer.write(Img));
    const std::vector<uint8_t> Bytes(Out.begin(), Out.end());

    TPicture P;
    P.LoadFromFile(Put("scan.jpg", Bytes));
    TMemoryStream S;
    P.SaveToStream(S);
    // The stream must hold exactly the bytes that were read from the file.
    EXPECT_EQ(S.Bytes(), Bytes);

    // As the session file does: the stream's bytes into a file named .jpg.
    TPicture Back;
    Back.LoadFromFile(Put("restored.jpg", S.Bytes()));
    EXPECT_EQ(Back.Width(), 64);
    EXPECT_EQ(Back.Height(), 48);
    EXPECT_EQ(Back.Image(), P.Image());
}

// The JPEG decoder itself pads a file that ends inside its coded data with
// grey; such a file must still fail, also when an embedded thumbnail before
// the image brings its own end marker, or stray bytes sit between the header
// segments. Bytes after the end marker are fine.
TEST_F(PictureTest, JpegEndingInsideItsImageDoesNotLoad)
{
    QImage Img(160, 120, QImage::Format_RGB32);
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            Img.setPixel(X, Y, qRgb((X * 7) % 256, (Y * 11) % 256, (X * Y) % 256));
    // The larger image gives enough coded data to cut well inside it.
    const std::vector<uint8_t> Plain = Encode(Img, "jpeg");
    ASSERT_GT(Plain.size(), 1000u);
    std::vector<uint8_t> Thumb = Plain;
    // An application segment holding a (fake) thumbnail's end marker.
    const std::vector<uint8_t> App1 { 0xFF, 0xE1, 0x00, 0x08, 'x', 'x', 0xFF, 0xD9, 0xFF, 0xD9 };
    // Goes right after the 2-byte start marker; its length field of 8 counts itself plus the 6
    // bytes that follow.
    Thumb.insert(Thumb.begin() + 2, App1.begin(), App1.end());
    // Stray bytes between two header segments, which the decoder skips.
    std::vector<uint8_t> Stray = Plain;
    // The first segment starts at offset 2 and its length at bytes 4 and 5 counts the length
    // bytes, so it ends at 4 plus that length.
    const long AfterFirst = 4 + (long(Plain[4]) << 8 | Plain[5]);
    Stray.insert(Stray.begin() + AfterFirst, { 0x12, 0x34, 0x56 });

    for (const auto& [Name, Bytes] : { std::pair { "plain", Plain }, std::pair { "thumbnail", Thumb },
             std::pair { "stray bytes", Stray } }) {
        SCOPED_TRACE(Name);
        TPicture P;
        P.LoadFromBytes(Bytes, "jpg");
        EXPECT_EQ(P.Width(), 160);

        // Bytes after the end marker must not stop the picture from loading.
        std::vector<uint8_t> Tail = Bytes;
        Tail.insert(Tail.end(), { 0, 1, 2, 3 });
        P.LoadFromBytes(Tail, "jpg");
        EXPECT_EQ(P.Height(), 120);

        // Cuts at nine tenths, inside the coded data, and one byte short, which breaks the end
        // marker.
        for (size_t Keep : { Bytes.size() * 9 / 10, Bytes.size() - 1 }) {
            const std::string File = Put("cut.jpg", { Bytes.begin(), Bytes.begin() + long(Keep) });
            const std::string Msg = ErrorOf([&] { P.LoadFromFile(File); });
            EXPECT_THAT(Msg, HasSubstr(File));
            EXPECT_THAT(Msg, HasSubstr("cut short"));
            EXPECT_TRUE(P.Empty());
        }
    }
}

TEST_F(PictureTest, NameWithoutPictureExtensionDoesNotLoad)
{
    const std::vector<uint8_t> Png = Encode(TestImage(), "png");
    // None of these has a picture extension after a dot; "png" alone has no dot.
    for (const char* Name : { "picture.xyz", "picture", "picture.", "png" }) {
        SCOPED_TRACE(Name);
        const std::string File = Put(Name, Png);
        TPicture P;
        const std::string Msg = ErrorOf([&] { P.LoadFromFile(File); });
        EXPECT_THAT(Msg, HasSubstr(File));
        EXPECT_THAT(Msg, HasSubstr("extension"));
        EXPECT_TRUE(P.Empty());
    }
    // Metafile names select the metafile decoders, which do not take PNG bytes.
    for (const char* Name : { "picture.wmf", "picture.emf" }) {
        SCOPED_TRACE(Name);
        const std::string File = Put(Name, Png);
        TPicture P;
        const std::string Msg = ErrorOf([&] { P.LoadFromFile(File); });
        EXPECT_THAT(Msg, HasSubstr(File));
        EXPECT_THAT(Msg, HasSubstr("metafile picture"));
        EXPECT_TRUE(P.Empty());
    }
    TPicture P;
    // The message quotes the extension with a leading dot; an empty extension gets its own
    // message.
    EXPECT_THAT(ErrorOf([&] { P.LoadFromBytes(Png, "xyz", "in memory"); }),
        HasSubstr("unknown picture file extension \".xyz\""));
    EXPECT_THAT(ErrorOf([&] { P.LoadFromBytes(Png, ""); }), HasSubstr("no picture extension"));
}

TEST_F(PictureTest, MissingFileDoesNotLoad)
{
    const std::string File = Path("absent.png");
    TPicture P;
    EXPECT_THAT(ErrorOf([&] { P.LoadFromFile(File); }), HasSubstr(File));
    EXPECT_TRUE(P.Empty());
}

// Patches a file's header to claim a huge size: the check must refuse it
// from the header, before anything of that size is allocated.
uint32_t Crc32(const uint8_t* Data, size_t N)
{
    // The CRC-32 that PNG chunks carry: start from all ones and invert at the end.
    uint32_t C = 0xFFFFFFFFu;
    for (size_t I = 0; I < N; ++I) {
        C ^= Data[I];
        for (int K = 0; K < 8; ++K)
            C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1u)));
    }
    return ~C;
}

// Writes V big-endian; 100000 is 0x000186A0, stored as 00 01 86 A0.
void PutBE32(std::vector<uint8_t>& B, size_t At, uint32_t V)
{
    for (int I = 0; I < 4; ++I)
        B[At + size_t(I)] = uint8_t(V >> (8 * (3 - I)));
}

TEST_F(PictureTest, HugePictureIsRefusedWithAClearMessage)
{
    std::vector<uint8_t> Gif = Encode(TestImage(), "gif");
    for (size_t At : { 6, 8, 30, 32 }) { // screen and image width, height
        Gif[At] = 0x40;
        // Little-endian 0x9C40, which is 40000.
        Gif[At + 1] = 0x9C; // 40000
    }

    std::vector<uint8_t> Png = Encode(TestImage(), "png");
    // Signature (8), then the IHDR chunk: length (4), type (4), width, height.
    PutBE32(Png, 16, 100000);
    PutBE32(Png, 20, 100000);
    // The CRC at 29 covers the chunk type and 13 data bytes, offsets 12 to 28; without it the file
    // would fail its checksum instead of the size check.
    PutBE32(Png, 29, Crc32(Png.data() + 12, 17));

    for (const auto& [Name, Bytes, Size] : { std::tuple { "huge.gif", Gif, "40000 x 40000" },
             std::tuple { "huge.png", Png, "100000 x 100000" } }) {
        SCOPED_TRACE(Name);
        const std::string File = Put(Name, Bytes);
        TPicture P;
        const std::string Msg = ErrorOf([&] { P.LoadFromFile(File); });
        EXPECT_THAT(Msg, HasSubstr(File));
        EXPECT_THAT(Msg, HasSubstr(Size));
        EXPECT_THAT(Msg, HasSubstr("too large"));
        EXPECT_TRUE(P.Empty());
        // Telling the size from the header refuses it just the same.
        // (Named copies: a lambda may not capture a structured binding.)
        const auto& Data = Bytes;
        // substr(4) drops "huge", leaving ".gif" or ".png" as the extension.
        const std::string Extension = std::string(Name).substr(4);
        const std::string HeaderMsg = ErrorOf([&] { TPicture::DeclaredSize(Data, Extension, File); });
        EXPECT_THAT(HeaderMsg, HasSubstr(Size));
        EXPECT_THAT(HeaderMsg, HasSubstr("too large"));
    }
}

TEST_F(PictureTest, UnwritableTargetIsAnError)
{
    TPicture P;
    P.LoadFromBytes(Encode(TestImage(), "png"), "png");
    // The folder does not exist, so the file cannot be created.
    const std::string File = Path("no-such-folder/copy.png");
    EXPECT_THAT(ErrorOf([&] { P.SaveToFile(File); }), HasSubstr(File));
    // An empty name gives the temporary folder's own path, which cannot be opened as a file.
    EXPECT_THAT(ErrorOf([&] { P.SaveToFile(Path("")); }), HasSubstr("Cannot write picture file"));
}

TEST_F(PictureTest, EmptyPictureHoldsAndWritesNothing)
{
    TPicture P;
    EXPECT_TRUE(P.Empty());
    EXPECT_FALSE(P.HasGraphic());
    EXPECT_EQ(P.Width(), 0);
    EXPECT_EQ(P.Height(), 0);
    EXPECT_TRUE(P.Bytes().empty());
    EXPECT_EQ(P.Extension(), "");
    EXPECT_EQ(P.Format(), nullptr);

    TMemoryStream S;
    P.SaveToStream(S);
    // An empty picture writes no bytes, and SaveToFile creates no file.
    EXPECT_EQ(S.Size(), 0);
    const std::string File = Path("nothing.png");
    P.SaveToFile(File);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(File)));

    QImage Canvas(40, 30, QImage::Format_ARGB32);
    Canvas.fill(Qt::white);
    const QImage Before = Canvas;
    {
        QPainter Painter(&Canvas);
        // Drawing an empty picture must leave every pixel as it was.
        P.Draw(Painter, 0, 0);
    }
    EXPECT_EQ(Canvas, Before);
}

TEST_F(PictureTest, DrawsUnscaledAtThePosition)
{
    TPicture P;
    P.LoadFromBytes(Encode(TestImage(), "png"), ".png");
    QImage Canvas(60, 50, QImage::Format_RGB32);
    Canvas.fill(Qt::white);
    {
        QPainter Painter(&Canvas);
        // The picture covers x 10 to 41 and y 20 to 43; the checks look at its corners and at the
        // pixels just outside.
        P.Draw(Painter, 10, 20);
    }
    ExpectQuadrants(Canvas, 0, 10, 20);
    EXPECT_EQ(Canvas.pixel(10, 20), Quadrants[0]);
    EXPECT_EQ(Canvas.pixel(10 + W - 1, 20 + H - 1), Quadrants[3]);
    EXPECT_EQ(Canvas.pixel(9, 20), qRgb(255, 255, 255));
    EXPECT_EQ(Canvas.pixel(10, 19), qRgb(255, 255, 255));
    EXPECT_EQ(Canvas.pixel(10 + W, 20 + H - 1), qRgb(255, 255, 255));
}

TEST_F(PictureTest, CopiesAreIndependent)
{
    const std::vector<uint8_t> Jpeg = Encode(TestImage(), "jpeg");
    TPicture A;
    A.LoadFromBytes(Jpeg, "JPG");
    TPicture B;
    B.Assign(A);
    EXPECT_EQ(B.Image(), A.Image());
    EXPECT_EQ(B.Bytes(), Jpeg);
    EXPECT_EQ(B.Extension(), "jpg");
    // Both point to the same entry of the shared format table.
    EXPECT_EQ(B.Format(), A.Format());

    // Changing or clearing the source leaves the copy as it was.
    QImage Small(5, 7, QImage::Format_RGB32);
    Small.fill(Qt::black);
    A.LoadFromBytes(Encode(Small, "png"), "png");
    EXPECT_EQ(B.Width(), W);
    EXPECT_EQ(B.Bytes(), Jpeg);
    A.Clear();
    EXPECT_TRUE(A.Empty());
    EXPECT_TRUE(A.Bytes().empty());
    EXPECT_EQ(B.Height(), H);
    ExpectQuadrants(B.Image(), 40);

    // Copying an empty picture empties the target.
    B.Assign(A);
    EXPECT_TRUE(B.Empty());
    EXPECT_TRUE(B.Bytes().empty());
    EXPECT_EQ(B.Format(), nullptr);

    // Reloading a picture from its own members.
    A.LoadFromBytes(Jpeg, "jpeg");
    // The arguments are A's own bytes and extension, so loading must still give back those bytes.
    A.LoadFromBytes(A.Bytes(), A.Extension());
    EXPECT_EQ(A.Bytes(), Jpeg);
    EXPECT_EQ(A.Extension(), "jpeg");
}

TEST(PictureFormats, MasksAndDialogFilter)
{
    // The masks follow one fixed order, and the dialog filter lists them in that order after an
    // all-pictures entry.
    EXPECT_EQ(
        PictureFileMasks(), "*.bmp;*.ico;*.wmf;*.emf;*.jpg;*.jpeg;*.gif;*.png;*.tif;*.tiff;*.webp;*.pdf");
    EXPECT_EQ(PictureDialogFilter(),
        "All pictures (*.bmp *.ico *.wmf *.emf *.jpg *.jpeg *.gif *.png *.tif *.tiff *.webp *.pdf);;"
        "Bitmaps (*.bmp);;Icons (*.ico);;Windows metafiles (*.wmf);;Enhanced metafiles (*.emf);;"
        "JPEG images (*.jpg *.jpeg);;GIF images (*.gif);;"
        "PNG images (*.png);;TIFF images (*.tif *.tiff);;WebP images (*.webp);;PDF documents (*.pdf)");
}

TEST(PictureFormats, RecognisesPictureFileNames)
{
    struct TCase
    {
        const char* Name;
        const char* Ext;
        bool Picture;
    };
    for (const TCase& C : std::initializer_list<TCase> {
             { "scan.png", "png", true },
             { "/home/u/Scan.JPEG", "jpeg", true },
             { "a.b.Tif", "tif", true },
             { "C:\\plots\\fig.GIF", "gif", true },
             { ".bmp", "bmp", true },
             { "icon.ico", "ico", true },
             { "x.webp", "webp", true },
             { "session.phs", "phs", false },
             { "old.wmf", "wmf", true },
             { "old.EMF", "emf", true },
             { "paper.pdf", "pdf", true },
             { "/dir.png/readme", "", false },
             { "dir.png\\readme", "", false },
             { "noext", "", false },
             { "trailing.", "", false },
             { "", "", false },
             { "png", "", false },
         }) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(PictureFileExtension(C.Name), C.Ext);
        EXPECT_EQ(IsPictureFileName(C.Name), C.Picture);
    }
    ASSERT_NE(FindPictureFormat(".JPG"), nullptr);
    // Lookup ignores case and a leading dot, and the two spellings of an extension find the same
    // entry.
    EXPECT_EQ(FindPictureFormat(".JPG"), FindPictureFormat("jpeg"));
    EXPECT_EQ(FindPictureFormat("tiff"), FindPictureFormat("TIF"));
    EXPECT_EQ(FindPictureFormat("."), nullptr);
}

struct TChartCase
{
    const char* File;
    int Width;
    int Height;
};

class RealChart : public ::testing::TestWithParam<TChartCase>
{
};

TEST_P(RealChart, LoadsAtItsSize)
{
    // Skipped when CG_CHARTS is unset or not a folder.
    const char* Charts = std::getenv("CG_CHARTS");
    if (!Charts || !QFileInfo(QString::fromLocal8Bit(Charts)).isDir())
        GTEST_SKIP() << "CG_CHARTS not available";
    const std::string File = std::string(Charts) + "/" + GetParam().File;
    TPicture P;
    P.LoadFromFile(File);
    EXPECT_EQ(P.Width(), GetParam().Width);
    EXPECT_EQ(P.Height(), GetParam().Height);
    EXPECT_EQ(P.Bytes(), ReadBytes(QString::fromStdString(File)));
    // The size read from the header must agree with the decoded size for real files too.
    EXPECT_EQ(TPicture::DeclaredSize(P.Bytes(), P.Extension()), QSize(GetParam().Width, GetParam().Height));
}

INSTANTIATE_TEST_SUITE_P(Charts, RealChart,
    ::testing::Values(TChartCase { "engauge_two_bumps.png", 880, 651 },
        TChartCase { "engauge_loglog.png", 531, 439 }, TChartCase { "engauge_linlog.png", 514, 444 },
        TChartCase { "engauge_testcoords.jpg", 911, 1185 },
        TChartCase { "engauge_gridlines_log.gif", 648, 492 },
        TChartCase { "engauge_pointplot.bmp", 749, 657 }, TChartCase { "wpd_logScale.jpg", 525, 498 },
        TChartCase { "wpd_perspective.png", 400, 297 }, TChartCase { "wpd_Coloradoflowgraph.gif", 496, 193 },
        TChartCase { "wpd_WA1LOG.jpg", 2839, 2084 }),
    [](const auto& Info) {
        // Non-alphanumeric characters become '_', so "engauge_two_bumps.png" gives the test name
        // engauge_two_bumps_png.
        std::string N = Info.param.File;
        for (char& C : N)
            if (!std::isalnum(static_cast<unsigned char>(C)))
                C = '_';
        return N;
    });

} // namespace
