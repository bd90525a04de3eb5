#include "document/picture.h"

#include "core/bytestream.h"
#include "core/checkedsize.h"
#include "document/metafile.h"
#include "document/picturelimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>

namespace {

std::string LowerAscii(std::string_view Text)
{
    std::string S(Text);
    for (char& C : S) {
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    }
    return S;
}

std::string Quoted(const std::string& Name)
{
    return "\"" + Name + "\"";
}

[[noreturn]] void LoadError(const std::string& Name, const std::string& Reason)
{
    std::string Msg = "Cannot load picture";
    if (!Name.empty())
        Msg += " " + Quoted(Name);
    throw std::runtime_error(Msg + ": " + Reason);
}

[[noreturn]] void WriteError(const std::string& Name, const QString& Reason)
{
    throw std::runtime_error("Cannot write picture file " + Quoted(Name) + ": " + Reason.toStdString());
}

std::string MegaBytes(int64_t Bytes)
{
    return std::to_string(Bytes >> 20) + " MB";
}

std::atomic<int64_t> LargestMegapixels { TPicture::DefaultMaxMegapixels };

// QImageReader refuses images above a process-wide limit (256 MB by default),
// which a large scan passes. Raise it to ours, so our own check, with its
// clearer message, is the one that decides.
void RaiseReaderLimit()
{
    const int Ours = int(TPicture::MaxImageBytes >> 20);
    const int Current = QImageReader::allocationLimit();
    if (Current != 0 && Current < Ours)
        QImageReader::setAllocationLimit(Ours);
}

// A reader set up the one way both decoding and reading the declared size
// need it.
void SetUpReader(QImageReader& Reader)
{
    RaiseReaderLimit();
    // The extension alone decides: bytes of another format are an error, not
    // a picture silently read by a different decoder.
    Reader.setAutoDetectImageFormat(false);
    Reader.setDecideFormatFromContent(false);
    // Points are stored in the pixels of the file as it is, so the picture
    // must not be turned by orientation tags.
    Reader.setAutoTransform(false);
}

uint32_t LE16(std::span<const uint8_t> B, size_t At)
{
    return uint32_t(B[At]) | uint32_t(B[At + 1]) << 8;
}
uint32_t LE32(std::span<const uint8_t> B, size_t At)
{
    return LE16(B, At) | LE16(B, At + 2) << 16;
}

// The bitmap and GIF decoders return whatever part of a cut-off file they
// got, as if it were the whole picture. These checks catch a file that ends
// before its (first) image does. Anything they do not understand is left to
// the decoder.
bool BmpComplete(std::span<const uint8_t> B)
{
    if (B.size() < 30)
        return true;
    const uint64_t Offset = LE32(B, 10);
    const uint32_t InfoSize = LE32(B, 14);
    int64_t Width = 0;
    int64_t Height = 0;
    uint32_t Bits = 0;
    uint32_t Compression = 0;
    if (InfoSize == 12) {
        Width = int16_t(LE16(B, 18));
        Height = int16_t(LE16(B, 20));
        Bits = LE16(B, 24);
    } else if (InfoSize >= 40 && B.size() >= 34) {
        Width = int32_t(LE32(B, 18));
        Height = int32_t(LE32(B, 22));
        Bits = LE16(B, 28);
        Compression = LE32(B, 30);
    } else {
        return true;
    }
    const bool Uncompressed = Compression == 0 || Compression == 3 || Compression == 6;
    if (!Uncompressed || Width <= 0 || Height == 0 || Width > 1 << 20 || Height > 1 << 20
        || Height < -(1 << 20))
        return true;
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        return true;
    const uint64_t Stride = (uint64_t(Width) * Bits + 31) / 32 * 4;
    const uint64_t LastRow = (uint64_t(Width) * Bits + 7) / 8; // its padding may be missing
    return B.size() >= Offset + Stride * uint64_t(std::abs(Height) - 1) + LastRow;
}

bool GifComplete(std::span<const uint8_t> B)
{
    const size_t N = B.size();
    if (N < 13)
        return true;
    size_t Pos = 13;
    if (B[10] & 0x80)
        Pos += 3u << ((B[10] & 7) + 1);
    auto SkipSubBlocks = [&]() {
        while (Pos < N) {
            const size_t Len = B[Pos];
            Pos += 1 + Len;
            if (Len == 0)
                return Pos <= N;
        }
        return false;
    };
    while (Pos < N) {
        if (B[Pos] == 0x21) {
            Pos += 2;
            if (!SkipSubBlocks())
                return false;
        } else if (B[Pos] == 0x2C) {
            if (Pos + 10 > N)
                return false;
            const uint8_t Packed = B[Pos + 9];
            Pos += 10;
            if (Packed & 0x80)
                Pos += 3u << ((Packed & 7) + 1);
            Pos += 1; // LZW minimum code size
            return SkipSubBlocks();
        } else {
            return true; // trailer or something the decoder will judge
        }
    }
    return false;
}

// The JPEG decoder pads a file that ends early with grey and reports only a
// warning. A complete file has its end-of-image marker after the first scan;
// the marker cannot occur inside the scan's coded data, and one of an
// embedded thumbnail lies before the scan.
bool JpegComplete(std::span<const uint8_t> B)
{
    const size_t N = B.size();
    if (N < 4 || B[0] != 0xFF || B[1] != 0xD8)
        return true;
    size_t Pos = 2;
    for (;;) {
        // Bytes that are no marker are skipped up to the next one, as the
        // decoder does (with no more than a warning) in a damaged header.
        while (Pos < N && B[Pos] != 0xFF)
            ++Pos;
        while (Pos + 1 < N && B[Pos + 1] == 0xFF)
            ++Pos; // fill bytes
        if (Pos + 4 > N)
            return false;
        const uint8_t Marker = B[Pos + 1];
        if (Marker == 0xD9)
            return true;
        if (Marker == 0x00 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD8)) {
            Pos += 2; // a stuffed byte, or a marker without a length
            continue;
        }
        const size_t Len = size_t(B[Pos + 2]) << 8 | B[Pos + 3];
        Pos += 2 + Len;
        if (Marker == 0xDA)
            break;
    }
    for (; Pos + 1 < N; ++Pos) {
        if (B[Pos] == 0xFF && B[Pos + 1] == 0xD9)
            return true;
    }
    return false;
}

bool Complete(const TPictureFormat& F, std::span<const uint8_t> Bytes)
{
    if (F.Reader == "jpeg")
        return JpegComplete(Bytes);
    if (F.Reader == "bmp")
        return BmpComplete(Bytes);
    if (F.Reader == "gif")
        return GifComplete(Bytes);
    return true;
}

// What can be told of a picture before it is decoded: the decoder takes
// it, the size (when the decoder tells it) is within what may be decoded,
// and the bytes can hold what the header declares. With WholeFile, bytes
// cut off before the image ends are refused too, which means reading them
// all. Returns the size: the decoder's, or the header's when the decoder cannot tell it.
QSize CheckHeader(QImageReader& Reader, const TPictureFormat& Format, std::span<const uint8_t> Bytes,
    const std::string& Name, bool WholeFile)
{
    const TPictureFormat* F = &Format;
    const std::string Invalid = "not a valid " + F->Name + " picture";
    if (WholeFile && !Complete(*F, Bytes))
        LoadError(Name, Invalid + " (the file is cut short)");
    // The size the header declares is checked before the decoder is asked
    // anything: the GIF decoder answers canRead() by decoding, whatever the
    // signature bytes say. Every decoder needs the header to read a
    // picture, so one whose header tells no size is no picture.
    const std::optional<TDeclaredPicture> Declared = DeclaredPicture(*F, Bytes);
    if (!Declared)
        LoadError(Name, Invalid + " (its header cannot be read)");
    if (const std::string Why = TPicture::SizeProblem(Declared->Width, Declared->Height); !Why.empty())
        LoadError(Name, Why);
    // A tiny file must not make the decoder allocate a gigabyte.
    if (const std::optional<std::string> Why = PictureTooSmallForItsSize(*F, Bytes))
        LoadError(Name, Invalid + ": " + *Why);

    if (!Reader.canRead())
        LoadError(Name, Invalid);

    const QSize S = Reader.size();
    if (S.isValid()) {
        // The decoder's own idea of the size may differ from the header's.
        if (const std::string Why = TPicture::SizeProblem(S.width(), S.height()); !Why.empty())
            LoadError(Name, Why);
        // The picture is shown through an image of 32 bits a pixel, however
        // few its file has.
        const QImage::Format PixelFormat = Reader.imageFormat();
        const int Bits = PixelFormat == QImage::Format_Invalid
            ? 32
            : std::max(32, int(QImage::toPixelFormat(PixelFormat).bitsPerPixel()));
        const int64_t RowBytes = (int64_t(S.width()) * Bits + 7) / 8;
        if (!ProductWithin({ RowBytes, S.height() }, TPicture::MaxImageBytes))
            LoadError(Name,
                "the picture of " + std::to_string(S.width()) + " x " + std::to_string(S.height())
                    + " pixels is too large (more than " + MegaBytes(TPicture::MaxImageBytes) + " decoded)");
        return S;
    }
    // The header's own size when the decoder cannot tell it early.
    return QSize(int(Declared->Width), int(Declared->Height));
}

} // namespace

int64_t TPicture::MaxMegapixels()
{
    return LargestMegapixels.load();
}

void TPicture::SetMaxMegapixels(int64_t Megapixels)
{
    LargestMegapixels.store(std::max<int64_t>(Megapixels, 1));
}

std::string TPicture::SizeProblem(int64_t Width, int64_t Height)
{
    const std::string Size = std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
    const int64_t Largest = MaxMegapixels();
    if (!ProductWithin({ Width, Height }, CheckedProduct({ Largest, 1000000 }).value_or(INT64_MAX))) {
        char Mega[32];
        std::snprintf(Mega, sizeof Mega, "%.0f", std::ceil(double(Width) * double(Height) / 1e6));
        return "the picture of " + Size + " is too large (" + Mega
            + " megapixels, more than the largest picture allowed, " + std::to_string(Largest)
            + " megapixels)";
    }
    // Shown through an image of 32 bits a pixel.
    if (!ProductWithin({ Width, Height, 4 }, MaxImageBytes))
        return "the picture of " + Size + " is too large (more than " + MegaBytes(MaxImageBytes)
            + " decoded)";
    return {};
}

const std::vector<TPictureFormat>& PictureFormats()
{
    static const std::vector<TPictureFormat> Formats {
        { "Windows bitmap", "Bitmaps", "bmp", { "bmp" } },
        { "Windows icon", "Icons", "ico", { "ico" } },
        { "Windows metafile", "Windows metafiles", "", { "wmf" }, false, true },
        { "Enhanced metafile", "Enhanced metafiles", "", { "emf" }, false, true },
        { "JPEG", "JPEG images", "jpeg", { "jpg", "jpeg" } },
        { "GIF", "GIF images", "gif", { "gif" } },
        { "PNG", "PNG images", "png", { "png" } },
        { "TIFF", "TIFF images", "tiff", { "tif", "tiff" } },
        { "WebP", "WebP images", "webp", { "webp" } },
        { "PDF document", "PDF documents", "", { "pdf" }, true },
    };
    return Formats;
}

const TPictureFormat* FindPictureFormat(std::string_view Extension)
{
    if (!Extension.empty() && Extension.front() == '.')
        Extension.remove_prefix(1);
    const std::string Ext = LowerAscii(Extension);
    if (Ext.empty())
        return nullptr;
    for (const TPictureFormat& F : PictureFormats()) {
        if (std::find(F.Extensions.begin(), F.Extensions.end(), Ext) != F.Extensions.end())
            return &F;
    }
    return nullptr;
}

std::string PictureFileExtension(std::string_view FileName)
{
    // Session files written elsewhere may carry backslash-separated names.
    const size_t Slash = FileName.find_last_of("/\\");
    if (Slash != std::string_view::npos)
        FileName.remove_prefix(Slash + 1);
    const size_t Dot = FileName.rfind('.');
    if (Dot == std::string_view::npos)
        return {};
    return LowerAscii(FileName.substr(Dot + 1));
}

bool IsPictureFileName(std::string_view FileName)
{
    return FindPictureFormat(PictureFileExtension(FileName)) != nullptr;
}

std::string PictureFileMasks()
{
    std::string Masks;
    for (const TPictureFormat& F : PictureFormats()) {
        for (const std::string& E : F.Extensions) {
            if (!Masks.empty())
                Masks += ';';
            Masks += "*." + E;
        }
    }
    return Masks;
}

std::string PictureDialogFilter()
{
    std::string All;
    std::string Each;
    for (const TPictureFormat& F : PictureFormats()) {
        std::string Masks;
        for (const std::string& E : F.Extensions) {
            if (!Masks.empty())
                Masks += ' ';
            Masks += "*." + E;
        }
        All += (All.empty() ? "" : " ") + Masks;
        Each += ";;" + F.Description + " (" + Masks + ")";
    }
    return "All pictures (" + All + ")" + Each;
}

void TPicture::Clear()
{
    Img = QImage();
    Data.clear();
    Data.shrink_to_fit();
    Pending = false;
    Ext.clear();
    Fmt = nullptr;
}

const std::vector<uint8_t>& TPicture::Bytes() const
{
    EnsureBytes();
    return Data;
}

void TPicture::SetGenerated(QImage Image)
{
    Clear();
    if (Image.isNull())
        throw std::runtime_error("Cannot use the picture: it is empty");
    if (int64_t(Image.sizeInBytes()) > MaxImageBytes)
        throw std::runtime_error("Cannot use the picture of " + std::to_string(Image.width()) + " x "
            + std::to_string(Image.height()) + " pixels: it is too large (more than "
            + MegaBytes(MaxImageBytes) + " decoded)");
    Img = std::move(Image);
    Ext = "png";
    Fmt = FindPictureFormat(Ext);
    Pending = true;
}

void TPicture::RenderMetafile(QSize Pixels)
{
    if (!IsMetafile())
        throw std::runtime_error("Only a metafile picture can be drawn at another resolution");
    if (Pixels.isEmpty() || int64_t(Pixels.width()) * Pixels.height() * 4 > MaxImageBytes)
        throw std::runtime_error("Cannot draw the picture at " + std::to_string(Pixels.width()) + " x "
            + std::to_string(Pixels.height()) + " pixels: it would be too large (more than "
            + MegaBytes(MaxImageBytes) + ")");
    if (const std::string Why = SizeProblem(Pixels.width(), Pixels.height()); !Why.empty())
        throw std::runtime_error("Cannot draw the picture: " + Why);
    const TMetafile M(Data.data(), Data.size(), Ext);
    QImage Drawn = M.Render(Pixels);
    if (Drawn.isNull())
        throw std::runtime_error("Cannot draw the picture at " + std::to_string(Pixels.width()) + " x "
            + std::to_string(Pixels.height()) + " pixels");
    Img = std::move(Drawn);
}

void TPicture::EnsureBytes() const
{
    if (!Pending)
        return;
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "png");
    // Light compression: a page at 300 dpi is mostly paper, which packs well
    // at any level, and the strongest levels take seconds on it.
    Writer.setCompression(1);
    if (!Writer.write(Img))
        throw std::runtime_error("Cannot encode the picture as PNG: " + Writer.errorString().toStdString());
    Data.assign(Png.begin(), Png.end());
    Pending = false;
}

void TPicture::LoadFromFile(const std::string& FileName)
{
    const std::string Name = FileName; // may alias a member cleared below
    Clear();
    const std::string FileExt = PictureFileExtension(Name);
    // Checked before the file is read, so a wrong name costs no I/O.
    if (!FindPictureFormat(FileExt))
        LoadError(Name,
            FileExt.empty() ? "the file name has no picture extension"
                            : "unknown picture file extension \"." + FileExt + "\"");
    QFile File(QString::fromStdString(Name));
    if (!File.open(QIODevice::ReadOnly))
        LoadError(Name, File.errorString().toStdString());
    const int64_t Size = File.size();
    if (Size > MaxImageBytes)
        LoadError(Name, "the file is too large (more than " + MegaBytes(MaxImageBytes) + ")");
    std::vector<uint8_t> Bytes(size_t(std::max<int64_t>(Size, 0)));
    if (!Bytes.empty() && File.read(reinterpret_cast<char*>(Bytes.data()), Size) != Size)
        LoadError(Name, "the file cannot be read: " + File.errorString().toStdString());
    LoadFromBytes(std::move(Bytes), FileExt, Name);
}

void TPicture::LoadFromStream(TByteStream& Stream, std::string_view Extension, const std::string& Name)
{
    const std::string StreamExt = std::string(Extension);
    const std::string N = Name;
    Clear();
    const int64_t Count = Stream.Remaining();
    if (Count > MaxImageBytes)
        LoadError(N, "the picture data is too large (more than " + MegaBytes(MaxImageBytes) + ")");
    std::vector<uint8_t> Bytes(size_t(std::max<int64_t>(Count, 0)));
    if (!Bytes.empty() && Stream.Read(Bytes.data(), Bytes.size()) != Bytes.size())
        LoadError(N, "the picture data cannot be read");
    LoadFromBytes(std::move(Bytes), StreamExt, N);
}

void TPicture::LoadFromBytes(
    std::vector<uint8_t> Bytes, std::string_view Extension, const std::string& FileName)
{
    // Taken before Clear: the arguments may refer to this picture's members.
    const std::string Name = FileName;
    std::string E = LowerAscii(Extension);
    if (!E.empty() && E.front() == '.')
        E.erase(0, 1);
    const TPictureFormat* F = FindPictureFormat(E);
    Clear();
    if (!F)
        LoadError(Name, E.empty() ? "no picture extension" : "unknown picture file extension \"." + E + "\"");
    if (F->Paged)
        LoadError(Name, "a page of a " + F->Name + " becomes a picture only when it is chosen and rendered");
    const std::string Invalid = "not a valid " + F->Name + " picture";
    if (Bytes.empty())
        LoadError(Name, Invalid + " (no data)");

    if (F->Metafile) {
        QImage Drawn;
        try {
            // Its size first: a metafile too large to draw is not converted.
            const QSize Pixels = TMetafile::PixelsAt(
                TMetafile::SizeInchesOf(Bytes.data(), Bytes.size(), E), TMetafile::DefaultDpi);
            if (const std::string Why = SizeProblem(Pixels.width(), Pixels.height()); !Why.empty())
                throw std::runtime_error(Why);
            const TMetafile M(Bytes.data(), Bytes.size(), E);
            Drawn = M.Render(Pixels);
        } catch (const std::exception& Error) {
            LoadError(Name, Invalid + " (" + Error.what() + ")");
        }
        if (Drawn.isNull())
            LoadError(Name, Invalid + " (it cannot be drawn)");
        Img = std::move(Drawn);
        Data = std::move(Bytes);
        Ext = std::move(E);
        Fmt = F;
        return;
    }

    QByteArray Raw
        = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size()));
    QBuffer Buffer(&Raw);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, QByteArray::fromStdString(F->Reader));
    SetUpReader(Reader);
    CheckHeader(Reader, *F, Bytes, Name, true);

    QImage Decoded;
    if (!Reader.read(&Decoded) || Decoded.isNull())
        LoadError(Name, Invalid + " (" + Reader.errorString().toStdString() + ")");

    Img = std::move(Decoded);
    Data = std::move(Bytes);
    Ext = std::move(E);
    Fmt = F;
}

QSize TPicture::DeclaredSize(
    std::span<const uint8_t> Bytes, std::string_view Extension, const std::string& FileName)
{
    const std::string E = LowerAscii(Extension.starts_with('.') ? Extension.substr(1) : Extension);
    const TPictureFormat* F = FindPictureFormat(E);
    if (F && F->Metafile && !Bytes.empty()) {
        // Drawing a metafile of many records takes long; its size does not.
        QSize Pixels;
        try {
            Pixels = TMetafile::PixelsAt(
                TMetafile::SizeInchesOf(Bytes.data(), Bytes.size(), E), TMetafile::DefaultDpi);
        } catch (const std::exception& Error) {
            LoadError(FileName, "not a valid " + F->Name + " picture (" + Error.what() + ")");
        }
        if (const std::string Why = SizeProblem(Pixels.width(), Pixels.height()); !Why.empty())
            LoadError(FileName, "not a valid " + F->Name + " picture (" + Why + ")");
        return Pixels;
    }
    if (!F || F->Paged || Bytes.empty()) {
        // Refused: as loading it.
        TPicture P;
        P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), E, FileName);
        return P.Img.size();
    }
    QByteArray Raw
        = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size()));
    QBuffer Buffer(&Raw);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, QByteArray::fromStdString(F->Reader));
    SetUpReader(Reader);
    const QSize S = CheckHeader(Reader, *F, Bytes, FileName, false);
    if (S.isValid())
        return S;
    // A decoder that cannot tell the size before decoding.
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), E, FileName);
    return P.Img.size();
}

void TPicture::SaveToFile(const std::string& FileName) const
{
    if (Empty())
        return;
    // A failed write leaves an existing file as it was.
    QSaveFile File(QString::fromStdString(FileName));
    if (!File.open(QIODevice::WriteOnly))
        WriteError(FileName, File.errorString());
    EnsureBytes();
    const qsizetype Size = qsizetype(Data.size());
    if (File.write(reinterpret_cast<const char*>(Data.data()), Size) != Size)
        WriteError(FileName, File.errorString());
    if (!File.commit())
        WriteError(FileName, File.errorString());
}

void TPicture::SaveToStream(TByteStream& Stream) const
{
    if (Empty())
        return;
    EnsureBytes();
    Stream.Write(Data.data(), Data.size());
}

void TPicture::Draw(QPainter& Painter, int32_t X, int32_t Y) const
{
    if (!Empty())
        Painter.drawImage(QPoint(X, Y), Img);
}
