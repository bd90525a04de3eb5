#pragma once
// The picture being digitized. It keeps the decoded image for drawing and the
// file's own bytes for saving, so writing a picture back (to a file or into a
// session) never re-encodes it: a JPEG stays the JPEG the user loaded.
//
// The format is always the one the file name's extension names; the bytes
// must decode as that format, whatever they look like.

#include <QImage>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class TByteStream;

// One decodable picture format and the file extensions (lower case, no dot)
// that select it.
struct TPictureFormat
{
    std::string Name; // for messages, e.g. "Windows bitmap"
    std::string Description; // dialog filter entry, e.g. "Bitmaps"
    std::string Reader; // the image reader's name for it, e.g. "bmp"
    std::vector<std::string> Extensions;
    // A PDF is no picture by itself: one of its pages, rendered at a chosen
    // resolution, becomes one (pdfpages.h). Its files are offered where
    // pictures are, but TPicture does not load them.
    bool Paged = false;
    // A Windows metafile: drawn (metafile.h) at a resolution that can be
    // chosen, its own bytes kept.
    bool Metafile = false;
};

// Every format pictures are loaded by, in dialog order.
const std::vector<TPictureFormat>& PictureFormats();
// The format an extension selects ("png", ".PNG"); nullptr for none.
const TPictureFormat* FindPictureFormat(std::string_view Extension);
// The extension of the file-name part of FileName, lower case and without the
// dot; empty when the name has none.
std::string PictureFileExtension(std::string_view FileName);
// Whether FileName ends in the extension of a picture format.
bool IsPictureFileName(std::string_view FileName);
// "*.bmp;*.ico;..." with every extension.
std::string PictureFileMasks();
// The open/save dialog filter: all formats together, then one entry each,
// "All pictures (*.bmp *.ico ...);;Bitmaps (*.bmp);;...".
std::string PictureDialogFilter();

class TPicture
{
public:
    // Largest decoded image accepted. Big enough for a page scanned at
    // 1200 dpi in colour; above it loading fails instead of exhausting memory.
    static constexpr int64_t MaxImageBytes = int64_t(1) << 30;

    // The largest picture loaded, in megapixels (millions of pixels): a
    // picture whose header declares more is refused before it is decoded,
    // with a message naming the limit. One value for the whole program: the
    // window's settings ([Pictures] MaxMegapixels) and the batch tool's
    // --max-megapixels set it. MaxImageBytes stays a limit of its own.
    static constexpr int64_t DefaultMaxMegapixels = 400;
    static int64_t MaxMegapixels();
    // At least 1; larger values are kept as they are (MaxImageBytes still
    // applies).
    static void SetMaxMegapixels(int64_t Megapixels);
    // Why a picture of Width x Height pixels may not be loaded (too many
    // megapixels or decoded bytes), as the end of a message; empty when it may.
    static std::string SizeProblem(int64_t Width, int64_t Height);

    TPicture() = default;

    // Copies are independent: the image is shared copy-on-write.
    void Assign(const TPicture& Source) { *this = Source; }
    void Clear();

    bool Empty() const { return Img.isNull(); }
    bool HasGraphic() const { return !Empty(); }
    int32_t Width() const { return Img.width(); }
    int32_t Height() const { return Img.height(); }
    const QImage& Image() const { return Img; }
    // The file's bytes exactly as loaded; for a picture the program made,
    // its PNG encoding (made on first use).
    const std::vector<uint8_t>& Bytes() const;
    // The extension the picture was loaded by, lower case without the dot
    // ("jpg", "jpeg", "png"); empty when there is no picture.
    const std::string& Extension() const { return Ext; }
    // The picture's format; nullptr when there is no picture.
    const TPictureFormat* Format() const { return Fmt; }

    // The file name (UTF-8) chooses the format by its extension. Throws
    // std::runtime_error naming the file when the extension is of no format,
    // the file cannot be read, its bytes do not decode as that format (a file
    // cut short included) or the image is too large; the picture is then
    // empty.
    void LoadFromFile(const std::string& FileName);
    // Same as LoadFromFile for bytes already in memory; Extension with or
    // without the dot, FileName only for error messages.
    void LoadFromBytes(
        std::vector<uint8_t> Bytes, std::string_view Extension, const std::string& FileName = {});
    // The size of the picture Bytes hold, told from its header without
    // decoding it: a quick look at a large picture. The header must pass
    // what loading checks before it decodes (format, size limits), else it
    // throws as LoadFromBytes does; damage after the header goes unnoticed.
    // A metafile's size is read without drawing it (TMetafile::SizeInchesOf),
    // at the default resolution; a picture whose decoder cannot tell its
    // size early is decoded to learn it.
    static QSize DeclaredSize(
        std::span<const uint8_t> Bytes, std::string_view Extension, const std::string& FileName = {});
    // Reads the stream from its position to its end.
    void LoadFromStream(TByteStream& Stream, std::string_view Extension, const std::string& Name = {});
    // A picture the program made itself (a rendered PDF page, a pasted
    // image): it is stored as PNG. Encoding a page-sized image takes longer
    // than rendering it, so the PNG bytes are made when first needed (saving,
    // Bytes()), not here. Throws std::runtime_error for a null image or one
    // above MaxImageBytes; the picture is then empty.
    void SetGenerated(QImage Image);
    // Draws a metafile picture again to fill Pixels, keeping its bytes.
    // Throws std::runtime_error when the picture is no metafile or the image
    // would be too large; the picture is then unchanged.
    void RenderMetafile(QSize Pixels);
    bool IsMetafile() const { return Fmt && Fmt->Metafile; }

    // Write the loaded bytes unchanged, whatever the target's extension. An
    // empty picture writes nothing (no file is created). Throws
    // std::runtime_error naming the file when it cannot be written.
    void SaveToFile(const std::string& FileName) const;
    void SaveToStream(TByteStream& Stream) const;

    // Unscaled, top-left corner at (X, Y); nothing for an empty picture.
    void Draw(QPainter& Painter, int32_t X, int32_t Y) const;

private:
    // Encodes a generated picture's PNG bytes; nothing for a loaded one.
    void EnsureBytes() const;

    QImage Img;
    mutable std::vector<uint8_t> Data;
    mutable bool Pending = false; // generated, PNG bytes not made yet
    std::string Ext;
    const TPictureFormat* Fmt = nullptr;
};
