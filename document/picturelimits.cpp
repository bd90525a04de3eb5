#include "document/picturelimits.h"

#include "core/checkedsize.h"
#include "document/picture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace {

constexpr int64_t Huge = std::numeric_limits<int64_t>::max();

// Most pixels or bytes one byte of each coding can stand for.
constexpr int64_t DeflateRatio = 1032; // a 258-byte match in two 1-bit codes
constexpr int64_t LzwBytesPer12Bits = 4096; // a 12-bit code, a string of at most 4096
constexpr int64_t PackBitsRatio = 64; // 128 bytes from a 2-byte run
constexpr int64_t RleBmpPixelsPerDelta = 255 * 255; // a 4-byte delta skips 255 x 255 pixels
// Codings with no useful theoretical bound (WebP's arithmetic and prefix
// codes, TIFF's rarer compressions): far above anything a real picture
// reaches, yet a gigabyte still needs tens of kilobytes.
constexpr int64_t GenerousRatio = 16384;

// Reading integers of a header without ever reading past the bytes.
class THeader
{
public:
    explicit THeader(std::span<const uint8_t> ABytes, bool ABigEndian = false)
        : Bytes(ABytes)
        , BigEndian(ABigEndian)
    { }
    bool Has(uint64_t At, uint64_t Count) const { return At <= Bytes.size() && Count <= Bytes.size() - At; }
    uint32_t U8(uint64_t At) const { return Has(At, 1) ? Bytes[At] : 0; }
    uint32_t U16(uint64_t At) const
    {
        if (!Has(At, 2))
            return 0;
        return BigEndian ? uint32_t(Bytes[At]) << 8 | Bytes[At + 1]
                         : uint32_t(Bytes[At + 1]) << 8 | Bytes[At];
    }
    uint32_t U32(uint64_t At) const
    {
        if (!Has(At, 4))
            return 0;
        return BigEndian ? U16(At) << 16 | U16(At + 2) : U16(At + 2) << 16 | U16(At);
    }
    uint64_t U64(uint64_t At) const
    {
        if (!Has(At, 8))
            return 0;
        return BigEndian ? uint64_t(U32(At)) << 32 | U32(At + 4) : uint64_t(U32(At + 4)) << 32 | U32(At);
    }
    bool Starts(const char* Magic, uint64_t At = 0) const
    {
        const size_t N = std::strlen(Magic);
        return Has(At, N) && std::memcmp(Bytes.data() + At, Magic, N) == 0;
    }

    std::span<const uint8_t> Bytes;
    bool BigEndian;
};

int64_t CeilDiv(int64_t A, int64_t B)
{
    return A / B + (A % B != 0);
}

// A product of header numbers; beyond 64 bits no file can hold it.
int64_t Product(std::initializer_list<int64_t> Factors)
{
    return CheckedProduct(Factors).value_or(Huge);
}

// Bytes of W x H samples of Bits bits each, every row starting on a byte,
// plus Extra bytes a row.
int64_t RawBytes(int64_t W, int64_t H, int64_t Bits, int64_t Extra = 0)
{
    const int64_t RowBits = Product({ W, Bits });
    if (RowBits == Huge)
        return Huge;
    return Product({ H, CeilDiv(RowBits, 8) + Extra });
}

TDeclaredPicture Declared(int64_t W, int64_t H, int64_t LeastBytes, std::string Coding, int64_t Available)
{
    TDeclaredPicture D;
    D.Width = W;
    D.Height = H;
    D.LeastBytes = LeastBytes;
    D.Coding = std::move(Coding);
    D.AvailableBytes = Available;
    return D;
}

// ---- PNG: the image rows, one filter byte each, deflated ----

std::optional<TDeclaredPicture> Png(std::span<const uint8_t> Bytes)
{
    const THeader H(Bytes, true);
    if (!H.Starts("\x89PNG\r\n\x1a\n") || !H.Starts("IHDR", 12))
        return std::nullopt;
    const int64_t W = H.U32(16), Ht = H.U32(20);
    const int64_t Depth = H.U8(24);
    int64_t Channels;
    switch (H.U8(25)) {
    case 0:
    case 3:
        Channels = 1;
        break;
    case 2:
        Channels = 3;
        break;
    case 4:
        Channels = 2;
        break;
    case 6:
        Channels = 4;
        break;
    default:
        return std::nullopt;
    }
    if (Depth < 1 || Depth > 16)
        return std::nullopt;
    const int64_t Raw = RawBytes(W, Ht, Depth * Channels, 1);
    return Declared(W, Ht, Raw == Huge ? Huge : CeilDiv(Raw, DeflateRatio), "deflate", int64_t(Bytes.size()));
}

// ---- GIF: the logical screen, decoded whole, each pixel an LZW-coded index ----

std::optional<TDeclaredPicture> Gif(std::span<const uint8_t> Bytes)
{
    // Qt's decoder never looks at the six signature bytes: "GIF99a", or
    // anything else, is read as a GIF when the GIF decoder is asked to read
    // it. So the size is read whatever they are.
    const THeader H(Bytes);
    if (!H.Has(0, 13))
        return std::nullopt;
    int64_t W = H.U16(6), Ht = H.U16(8);
    // A first image reaching beyond the screen widens what is decoded.
    uint64_t Pos = 13;
    if (H.U8(10) & 0x80)
        Pos += 3u << ((H.U8(10) & 7) + 1);
    while (H.Has(Pos, 1) && H.U8(Pos) == 0x21) {
        Pos += 2;
        while (H.Has(Pos, 1) && H.U8(Pos) != 0)
            Pos += 1 + H.U8(Pos);
        ++Pos;
    }
    if (H.U8(Pos) == 0x2C && H.Has(Pos, 10)) {
        W = std::max<int64_t>(W, int64_t(H.U16(Pos + 1)) + H.U16(Pos + 5));
        Ht = std::max<int64_t>(Ht, int64_t(H.U16(Pos + 3)) + H.U16(Pos + 7));
    }
    // Every 12 bits give at most 4096 pixels.
    const int64_t Pixels = Product({ W, Ht });
    const int64_t Least
        = Pixels == Huge ? Huge : CeilDiv(Product({ CeilDiv(Pixels, LzwBytesPer12Bits), 12 }), 8);
    return Declared(W, Ht, Least, "LZW", int64_t(Bytes.size()));
}

// ---- JPEG: at least one Huffman-coded bit for every 8 x 8 block ----

std::optional<TDeclaredPicture> Jpeg(std::span<const uint8_t> Bytes)
{
    const THeader H(Bytes, true);
    if (H.U8(0) != 0xFF || H.U8(1) != 0xD8)
        return std::nullopt;
    uint64_t Pos = 2;
    while (H.Has(Pos, 4)) {
        if (H.U8(Pos) != 0xFF) {
            ++Pos; // stray bytes, skipped as the decoder does
            continue;
        }
        const uint32_t Marker = H.U8(Pos + 1);
        if (Marker == 0xFF) {
            ++Pos; // fill byte
            continue;
        }
        if (Marker == 0xD8 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {
            Pos += 2;
            continue;
        }
        if (Marker == 0xDA || Marker == 0xD9)
            return std::nullopt; // no frame header before the data
        const bool Frame
            = Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
        if (Frame) {
            const int64_t Ht = H.U16(Pos + 5), W = H.U16(Pos + 7);
            if (!H.Has(Pos + 5, 4) || Ht == 0)
                return std::nullopt; // the height may come later (DNL)
            const int64_t Blocks = Product({ CeilDiv(W, 8), CeilDiv(Ht, 8) });
            // Arithmetic coding (frame types 9 to 15) can take less than a
            // bit a block: allowed 64 blocks a bit.
            const bool Arithmetic = Marker >= 0xC9;
            const int64_t BlocksPerByte = Arithmetic ? 8 * 64 : 8;
            return Declared(W, Ht, CeilDiv(Blocks, BlocksPerByte),
                Arithmetic ? "arithmetic coding" : "Huffman coding", int64_t(Bytes.size()));
        }
        Pos += 2 + H.U16(Pos + 2);
    }
    return std::nullopt;
}

// ---- BMP: uncompressed rows need every byte, run lengths a little ----

std::optional<TDeclaredPicture> BmpInfo(std::span<const uint8_t> Bytes, uint64_t At, bool InIcon)
{
    const THeader H(Bytes);
    const uint32_t InfoSize = H.U32(At);
    int64_t W, Ht, Bits, Compression = 0;
    if (InfoSize == 12 && H.Has(At, 12)) {
        W = int16_t(H.U16(At + 4));
        Ht = int16_t(H.U16(At + 6));
        Bits = H.U16(At + 10);
    } else if (InfoSize >= 40 && H.Has(At, 40)) {
        W = int32_t(H.U32(At + 4));
        Ht = int32_t(H.U32(At + 8));
        Bits = H.U16(At + 14);
        Compression = H.U32(At + 16);
    } else {
        return std::nullopt;
    }
    Ht = Ht < 0 ? -Ht : Ht;
    if (InIcon)
        Ht /= 2; // the colour rows, then the mask's
    if (W <= 0 || Ht <= 0 || Bits <= 0)
        return std::nullopt;
    const int64_t Available = int64_t(Bytes.size());
    switch (Compression) {
    case 0:
    case 3:
    case 6:
        return Declared(W, Ht, RawBytes(W, Ht, Bits), "no compression", Available);
    case 1:
    case 2: {
        const int64_t Pixels = Product({ W, Ht });
        return Declared(W, Ht, Pixels == Huge ? Huge : CeilDiv(Product({ Pixels, 4 }), RleBmpPixelsPerDelta),
            "run lengths", Available);
    }
    default:
        return std::nullopt;
    }
}

std::optional<TDeclaredPicture> Bmp(std::span<const uint8_t> Bytes)
{
    if (!THeader(Bytes).Starts("BM"))
        return std::nullopt;
    return BmpInfo(Bytes, 14, false);
}

// ---- Icons: each image, PNG or bitmap, against its own bytes ----

std::optional<TDeclaredPicture> Ico(std::span<const uint8_t> Bytes)
{
    const THeader H(Bytes);
    if (H.U16(0) != 0 || (H.U16(2) != 1 && H.U16(2) != 2))
        return std::nullopt;
    const uint32_t Count = H.U16(4);
    std::optional<TDeclaredPicture> Worst;
    for (uint32_t i = 0; i < Count && H.Has(6 + 16 * uint64_t(i), 16); ++i) {
        const uint64_t Entry = 6 + 16 * uint64_t(i);
        const uint64_t Size = H.U32(Entry + 8), Offset = H.U32(Entry + 12);
        if (Offset >= Bytes.size())
            continue;
        const std::span<const uint8_t> Data
            = Bytes.subspan(size_t(Offset), size_t(std::min<uint64_t>(Size, Bytes.size() - Offset)));
        std::optional<TDeclaredPicture> D
            = THeader(Data).Starts("\x89PNG") ? Png(Data) : BmpInfo(Data, 0, true);
        if (!D)
            continue;
        // The one furthest beyond its bytes speaks for the file.
        const auto Shortfall = [](const TDeclaredPicture& P) {
            return double(P.LeastBytes) / double(std::max<int64_t>(P.AvailableBytes, 1));
        };
        if (!Worst || Shortfall(*D) > Shortfall(*Worst))
            Worst = D;
    }
    return Worst;
}

// ---- TIFF: the first image's rows, by its compression ----

std::optional<TDeclaredPicture> Tiff(std::span<const uint8_t> Bytes)
{
    THeader H(Bytes);
    if (H.Starts("MM"))
        H.BigEndian = true;
    else if (!H.Starts("II"))
        return std::nullopt;
    const uint32_t Version = H.U16(2);
    const bool Big = Version == 43;
    if (Version != 42 && !(Big && H.U16(4) == 8))
        return std::nullopt;
    const uint64_t Ifd = Big ? H.U64(8) : H.U32(4);
    const uint64_t EntrySize = Big ? 20 : 12;
    const uint64_t Count = Big ? H.U64(Ifd) : H.U16(Ifd);
    const uint64_t First = Ifd + (Big ? 8 : 2);
    int64_t W = -1, Ht = -1, Bits = 1, Samples = 1, Compression = 1;
    std::set<uint32_t> Seen;
    for (uint64_t i = 0; i < Count && H.Has(First + i * EntrySize, EntrySize); ++i) {
        const uint64_t E = First + i * EntrySize;
        const uint32_t Tag = H.U16(E), Type = H.U16(E + 2);
        const uint64_t N = Big ? H.U64(E + 4) : H.U32(E + 4);
        const uint64_t Field = E + (Big ? 12 : 8);
        const uint64_t InlineBytes = Big ? 8 : 4;
        // The first value of an integer field, in place or where the field
        // points. libtiff takes every integer type for the sizes, signed
        // ones and bytes included. Of a repeated tag the largest size
        // counts, and the first of anything else.
        uint64_t Width = 0;
        switch (Type) {
        case 1: // BYTE
        case 6: // SBYTE
            Width = 1;
            break;
        case 3: // SHORT
        case 8: // SSHORT
            Width = 2;
            break;
        case 4: // LONG
        case 9: // SLONG
        case 13: // IFD
            Width = 4;
            break;
        case 16: // LONG8
        case 17: // SLONG8
        case 18: // IFD8
            Width = 8;
            break;
        default:
            break;
        }
        if (Width == 0 || N == 0)
            continue;
        const uint64_t At = Width * N <= InlineBytes ? Field : (Big ? H.U64(Field) : H.U32(Field));
        const bool Signed = Type == 6 || Type == 8 || Type == 9 || Type == 17;
        int64_t V = Width == 1 ? int64_t(H.U8(At))
            : Width == 2       ? int64_t(H.U16(At))
            : Width == 4       ? int64_t(H.U32(At))
                               : int64_t(H.U64(At) & 0x7FFFFFFFFFFFFFFF);
        if (Signed && Width < 8 && (V >> (8 * Width - 1)) != 0)
            V -= int64_t(1) << (8 * Width); // negative: no size libtiff takes
        if (Tag == 256 || Tag == 257) {
            (Tag == 256 ? W : Ht) = std::max(Tag == 256 ? W : Ht, V);
            continue;
        }
        if (!Seen.insert(Tag).second)
            continue;
        switch (Tag) {
        case 258:
            Bits = V;
            break;
        case 259:
            Compression = V;
            break;
        case 277:
            Samples = V;
            break;
        default:
            break;
        }
    }
    if (W <= 0 || Ht <= 0)
        return std::nullopt;
    const int64_t Raw
        = RawBytes(W, Ht, Product({ std::max<int64_t>(Bits, 1), std::max<int64_t>(Samples, 1) }));
    const int64_t Available = int64_t(Bytes.size());
    const auto Ratio = [&](int64_t R, const char* Coding) {
        return Declared(W, Ht, Raw == Huge ? Huge : CeilDiv(Raw, R), Coding, Available);
    };
    switch (Compression) {
    case 1:
        return Declared(W, Ht, Raw, "no compression", Available);
    case 2:
    case 3:
    case 4:
        // Fax coding: an all-white row can take a single bit.
        return Declared(W, Ht, CeilDiv(Ht, 8), "fax coding", Available);
    case 5:
        return Declared(W, Ht,
            Raw == Huge ? Huge : CeilDiv(Product({ CeilDiv(Raw, LzwBytesPer12Bits), 12 }), 8), "LZW",
            Available);
    case 6:
    case 7: {
        const int64_t Blocks = Product({ CeilDiv(W, 8), CeilDiv(Ht, 8) });
        return Declared(W, Ht, CeilDiv(Blocks, 8), "JPEG", Available);
    }
    case 8:
    case 32946:
        return Ratio(DeflateRatio, "deflate");
    case 32773:
        return Ratio(PackBitsRatio, "PackBits");
    default:
        return Ratio(GenerousRatio, "its compression");
    }
}

// ---- WebP ----

std::optional<TDeclaredPicture> Webp(std::span<const uint8_t> Bytes)
{
    const THeader H(Bytes);
    if (!H.Starts("RIFF") || !H.Starts("WEBP", 8))
        return std::nullopt;
    int64_t W, Ht;
    if (H.Starts("VP8 ", 12) && H.U8(23) == 0x9D && H.U8(24) == 0x01 && H.U8(25) == 0x2A) {
        W = H.U16(26) & 0x3FFF;
        Ht = H.U16(28) & 0x3FFF;
    } else if (H.Starts("VP8L", 12) && H.U8(20) == 0x2F) {
        const uint32_t Bits = H.U32(21);
        W = int64_t(Bits & 0x3FFF) + 1;
        Ht = int64_t((Bits >> 14) & 0x3FFF) + 1;
    } else if (H.Starts("VP8X", 12)) {
        W = int64_t(H.U32(24) & 0xFFFFFF) + 1;
        Ht = int64_t(H.U32(27) & 0xFFFFFF) + 1;
    } else {
        return std::nullopt;
    }
    return Declared(W, Ht, CeilDiv(Product({ W, Ht }), GenerousRatio), "WebP coding", int64_t(Bytes.size()));
}

} // namespace

std::optional<TDeclaredPicture> DeclaredPicture(const TPictureFormat& Format, std::span<const uint8_t> Bytes)
{
    const std::string& R = Format.Reader;
    if (R == "png")
        return Png(Bytes);
    if (R == "gif")
        return Gif(Bytes);
    if (R == "jpeg")
        return Jpeg(Bytes);
    if (R == "bmp")
        return Bmp(Bytes);
    if (R == "ico")
        return Ico(Bytes);
    if (R == "tiff")
        return Tiff(Bytes);
    if (R == "webp")
        return Webp(Bytes);
    return std::nullopt;
}

std::optional<std::string> PictureTooSmallForItsSize(
    const TPictureFormat& Format, std::span<const uint8_t> Bytes)
{
    const std::optional<TDeclaredPicture> D = DeclaredPicture(Format, Bytes);
    if (!D || D->LeastBytes <= D->AvailableBytes)
        return std::nullopt;
    const std::string Least = D->LeastBytes == Huge ? "more than any file holds"
                                                    : "at least " + std::to_string(D->LeastBytes) + " bytes";
    return "it declares " + std::to_string(D->Width) + " x " + std::to_string(D->Height)
        + " pixels, more than its " + std::to_string(D->AvailableBytes) + " bytes can hold (" + Format.Name
        + " with " + D->Coding + " needs " + Least + ")";
}
