#pragma once
// The session document: the picture being digitized, the plots laid over it
// (each a coordinate system with its series and recipes), the renderer that
// draws them (Draw) and the paint box that shows the result. Saved as and
// loaded from a session file, a compound file with the streams "Content",
// "Document", "Picture" and the storage "Series" (the first plot), and the
// storage "Plots" for every further plot.

#include "core/datadraw.h"
#include "core/dataexport.h"
#include "core/datainput.h"
#include "core/recipe.h"
#include "core/types.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// One plot of the picture: a coordinate system with its series and the
// recipes that made them. While a plot is the document's current one, its
// calibration and series are in the document's Input and its recipes in the
// document's Recipes; Parked and Recipes hold them while it is not.
struct TPlot
{
    TPlot();
    std::string Name;
    std::unique_ptr<TDataInput> Parked;
    std::vector<TRecipe> Recipes;
};

// The name a plot gets when nobody names it: "Plot N", counted from 1.
std::string DefaultPlotName(int Index);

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

    // The current plot's calibration and series: everything that calibrates,
    // gathers, extracts or edits works on it.
    std::unique_ptr<TDataInput> Input;
    std::unique_ptr<TDataDraw> Draw;
    TPicture Picture;
    TPaintBox* PaintBox;
    std::string PictureName; // file name without folder, UTF-8
    std::string FileName; // kept for the main window; the document never uses it
    // How the current plot's extracted series were made, in the order they
    // were extracted.
    std::vector<TRecipe> Recipes;
    // The PDF page the picture was drawn from: the PDF's path, the page
    // (from 1) and the resolution; PdfPage 0 for none. Kept in the session
    // (keys older versions ignore) while the picture is that page, so the
    // page's drawing can be read again after the session is reopened.
    std::string PdfFile;
    int PdfPage = 0;
    int PdfDpi = 0;
    // The picture is still the page PdfFile, PdfPage names.
    bool PictureIsPdfPage() const;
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

    // ---- Plots ----
    // A document has at least one plot; plots are counted from 0 here (the
    // user and the batch tool count from 1). These change the model without
    // history: the window goes through the edit layer (TEditor), which
    // calls them.
    int PlotCount() const { return int(Plots.size()); }
    int CurrentPlot() const { return Current; }
    const std::string& PlotName(int Index) const { return Plots[size_t(Index)]->Name; }
    void SetPlotName(int Index, const std::string& Name);
    // The calibration and series of plot Index: Input for the current plot,
    // the parked input of any other. Changing a plot that is not current
    // draws nothing until it is.
    TDataInput& PlotInput(int Index);
    const TDataInput& PlotInput(int Index) const;
    std::vector<TRecipe>& PlotRecipes(int Index);
    const std::vector<TRecipe>& PlotRecipes(int Index) const;
    // Makes plot Index the one Input shows, and updates Input once (so the
    // window and the renderer show it); nothing happens for the current one.
    void SetCurrentPlot(int Index);
    // Appends a plot named Name (DefaultPlotName when empty) with the
    // calibration State and the axis labels given, and no series; the
    // current plot stays current. Returns its index. What a tool that finds
    // a calibration by itself calls to put it on the picture.
    int AddPlot(const std::string& Name, const TInputState& State = {}, const std::string& XLabel = "x",
        const std::string& YLabel = "y");
    // The same for a calibration whose every point and value is given.
    int AddPlot(const std::string& Name, const TCalibration& Calibration);
    // Takes plot Index out (its calibration, series and recipes parked in
    // it); when it is the current one, the plot after it (else before it)
    // becomes current first. The last plot is never taken: nullptr.
    std::unique_ptr<TPlot> TakePlot(int Index);
    // Puts a taken plot (back) in at Index; the current plot stays current.
    void InsertPlot(int Index, std::unique_ptr<TPlot> Plot);
    // Back to one empty plot named DefaultPlotName(0): the current one,
    // its calibration and series kept.
    void DropOtherPlots();
    // Every plot, in order, as an export takes them: TDataExport(Doc.ExportSources())
    // writes the whole picture.
    std::vector<TExportPlotSource> ExportSources() const;
    // The picture's size: the decoded picture's, or after loading with
    // Header the size its header declares; empty when there is none.
    QSize PictureSize() const { return Picture.HasGraphic() ? Picture.Image().size() : HeaderSize; }

private:
    void UpdateBackgroundOpaque(const TRect& Bounds);
    // Trades the current plot's content between Input/Recipes and its park.
    void SwapCurrent();
    void ShowOtherPlots();

    std::vector<std::unique_ptr<TPlot>> Plots;
    int Current = 0;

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
