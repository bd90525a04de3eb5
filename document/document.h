#pragma once
// The session document: the picture being digitized, the coordinate system
// and series laid over it (Input), the renderer that draws both (Draw) and the
// paint box that shows the result. Saved as and loaded from a session file, a
// compound file with the streams "Content", "Document", "Picture" and the
// storage "Series".

#include "datadraw.h"
#include "datainput.h"
#include "paintbox.h"
#include "picture.h"
#include "recipe.h"
#include "types.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <vector>

// The texts of the session file and of its loading problems.
extern const char* const SessionContentTag; // "Brenmoor.Plotharvest.Session"
extern const char* const SessionVersion; // "1"
extern const char* const SessionDownloadAddress;
extern const char* const SpecsText; // the layout of a series stream, two lines
extern const char* const TextStreamMissing; // "Stream %s missing"
extern const char* const TextUnknownContent; // "Unknown content (%s)"
extern const char* const TextUnknownVersion; // "Unknown version (%s). Download latest one on " + address
extern const char* const TextCannotLoadPicture; // "Cannot load picture"
extern const char* const TextContinueAnyway; // "%s. Continue anyway?"
// A "Names" stream that names its series streams more often than the file
// could hold.
extern const char* const TextSeriesListDamaged;
// A Document key whose value cannot be read: "Unreadable %s", filled with the
// key and the value in brackets.
extern const char* const TextUnreadableValue;
// A log axis whose stored values it cannot take: "%s The axis is loaded as
// linear", filled with the reason.
extern const char* const TextLogAxisAsLinear;

// Asks, as a warning with Abort and Ignore, whether loading should go on
// despite Msg. Returns on Ignore; throws std::runtime_error(Msg) otherwise.
void ConfirmContinue(const std::string& Msg);

class TDocument : public TObject
{
public:
    // PaintBox is not owned and must outlive the document. Nothing is drawn
    // until the paint box first paints.
    explicit TDocument(TPaintBox* APaintBox);
    // Frees the renderer, then the input, then the picture.
    ~TDocument() override;
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    std::unique_ptr<TDataInput> Input;
    std::unique_ptr<TDataDraw> Draw;
    TPicture Picture;
    TPaintBox* PaintBox;
    std::string PictureName; // file name without folder, UTF-8
    std::string FileName; // kept for the main window; the document never uses it
    // How extracted series were made, in the order they were extracted.
    std::vector<TRecipe> Recipes;
    // The paint box's size when the renderer was last laid out for it.
    int32_t LastWidth = 0;
    int32_t LastHeight = 0;

    int32_t Width() const { return PaintBox->Width(); }
    int32_t Height() const { return PaintBox->Height(); }
    void SetWidth(int32_t W);
    void SetHeight(int32_t H);

    // Takes a copy of APicture and Name; with Resize the paint box takes the
    // picture's size and the renderer is re-laid, otherwise redrawn. Always
    // runs Input->Update, so the change is announced even for the same picture.
    void SetPicture(const TPicture& APicture, const std::string& Name, bool Resize);
    // As SetPicture with Resize, but the paint box takes the size W x H
    // (what it had before a picture was loaded, for undo).
    void SetPictureAndSize(const TPicture& APicture, const std::string& Name, int32_t W, int32_t H);
    // The paint box's paint handler: shows the finished image again, or
    // re-lays the renderer when the paint box's size has changed since.
    void PaintBoxPaint(TObject* Sender);
    // The renderer's background: the picture, unscaled, at Rect's top left.
    void DrawBackground(TObject* Sender, QImage& Canvas, const TRect& Rect);

    // Writes the session file. The file is first written under a temporary
    // name in the same folder and replaces AFileName only when complete, so
    // a failed save leaves a previous file as it was. Throws on failure.
    void SaveToFile(const std::string& AFileName) const;
    // Reads a session file into this document, asking through
    // ConfirmContinue about every problem the user may skip. Throws on
    // failure or when the user aborts; what was loaded until then stays.
    // Every change runs Input->Update on the way, but the picture and the
    // series' points are loaded without one: the caller refreshes the view
    // (Input->Update) after a successful load.
    // Remembers how a series was extracted, replacing an earlier recipe of
    // the same series: the extraction calls it when it fills a series.
    void AddRecipe(const TRecipe& Recipe);

    // After LoadFromFile, why the picture could not be used, naming it and
    // the reason ("Cannot load picture "chart.gif": ..."); empty when it was
    // (the question asked says only "Cannot load picture").
    std::string PictureProblem;

    // Skip leaves the picture unread (Picture stays empty): for work that
    // needs only the calibration and the series, a large picture then costs
    // neither the time to decode it nor the memory it would take. Header
    // reads only what the picture's header says (PictureSize), so a quick
    // look at a large scan does not decode it either; a picture whose header
    // cannot be read is the same problem as one that does not load, damage
    // after the header is not noticed. A metafile is not drawn either: its
    // size is read from its header, at the size it was digitized at.
    enum class TPictureLoading
    {
        Decode,
        Header,
        Skip
    };
    void LoadFromFile(const std::string& AFileName, TPictureLoading Loading = TPictureLoading::Decode);
    // The picture's size: the decoded picture's, or after loading with
    // Header the size its header declares; empty when there is none.
    QSize PictureSize() const { return Picture.HasGraphic() ? Picture.Image().size() : HeaderSize; }

private:
    void UpdateBackgroundOpaque(const TRect& Bounds);

    QSize HeaderSize;
};

// The text helpers of the session file, public for the tests and the batch
// tool.
namespace SessionText {
// Bytes of a text stream as UTF-8: valid UTF-8 sequences are kept, every
// other byte is read as Windows-1252.
std::string DecodeText(std::string_view Bytes);
// Splits at CR LF, lone CR and lone LF; a last line without break counts, the
// break after the last line does not make an empty line.
std::vector<std::string> SplitLines(std::string_view Text);
// Fills the one "%s" of Format with Arg.
std::string FormatText(std::string_view Format, std::string_view Arg);
} // namespace SessionText
