#pragma once
// Extraction of a curve or of markers by colour as the window offers it,
// without any widget: the parameters the user sets, a run (off the GUI
// thread for large pictures, with progress and cancel), the points found,
// and adding them to a series as one step of the history together with the
// recipe that makes the session a template for the batch tool's apply.
//
// The window's extraction panel shows this state and forwards the user's
// choices; the press snapping of the gathering mode reads its colour.

#include "core/recipe.h"
#include "core/types.h"
#include "extract/colormatch.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDataInput;
class TDocument;
class TEditor;
class QThread;

struct TExtractSettings
{
    TRecipe::TMode Mode = TRecipe::TMode::Line;
    std::optional<TColor> Color; // none until the user picks one
    double Tolerance = 20.0; // CIELAB distance
    // Where to look; nothing means the rectangle spanned by the calibration
    // points (the whole picture without a calibration).
    std::optional<TRect> Region;
    double Step = 1.0;
    // Lines: this many points evenly spaced along the curve instead of one
    // every Step; 0 for Step.
    int Points = 0;
    double MinSize = 3.0;
    double MaxSize = 30.0;
    int MaxGap = 20; // lines: longest gap bridged, picture pixels
    // Where the colour was picked: tells the line extraction which of
    // several curves of the colour is meant.
    std::optional<TPointF> Start;
    // Bars: lying ones, and the picture row (column) of their baseline.
    bool BarsHorizontal = false;
    std::optional<double> Baseline;
};

// The extraction settings of bars on a bar plot: its direction, and its
// origin as the baseline.
TExtractSettings BarSettingsFor(const TDataInput& In, TColor Color, double Tolerance);

// The rectangle spanned by the three calibration points, their pixels
// included, held inside a picture of Width x Height; the whole picture when
// the coordinate system is not complete.
TRect CalibrationRegion(const TDataInput& In, int Width, int Height);

// How sure a run is. Lines: the share of the points' x range where the line
// was seen, and how many points lie on stretches bridged with nothing seen.
// Markers are each seen or not: no figures.
struct TExtractReport
{
    bool Line = false;
    double Covered = 0.0; // 0..1
    int Bridged = 0;
};

// The figures as the panel and the batch tool say them ("seen over 99.6% of
// its x range, 3 points bridged"); empty for markers.
std::string ReportText(const TExtractReport& Report);

// Pictures with more pixels than this are worked on off the GUI thread.
constexpr int64_t BackgroundPixels = 4'000'000;

// The points of one run, in the order a series keeps them (markers along x).
// Progress as in the extraction core: false from it stops the run, which then
// gives nothing with Cancelled set. Safe to call from any thread.
// Colors, when given, are the picture's colours over Region: used when they
// are there, else read and left there for the next run on the same picture
// and region.
// Report, when given, gets how sure the run is.
std::vector<TPointF> RunExtraction(const QImage& Picture, const TExtractSettings& Settings,
    const TRect& Region, const std::function<bool(double)>& Progress = {}, bool* Cancelled = nullptr,
    std::optional<Extract::TPictureColors>* Colors = nullptr, TExtractReport* Report = nullptr);

// How a run with these settings over Region is recorded in the session, so
// that apply can make the series again (the series name left to the caller).
TRecipe RecipeFor(const TExtractSettings& Settings, const TRect& Region);
// The same, with how sure that run was.
TRecipe RecipeFor(const TExtractSettings& Settings, const TRect& Region, const TExtractReport& Report);

// A recorded recipe run again: RunExtraction with the recipe's settings, its
// lengths (step, marker sizes, gap) times Scale for a picture of another
// size. Region is where to look on this picture (TRecipe::RegionOn). The
// one way the window's panel, extract and apply make a series, so all three
// give the same points in the same order.
std::vector<TPointF> RunRecipe(const QImage& Picture, const TRecipe& Recipe, const TRect& Region,
    double Scale = 1.0, std::optional<Extract::TPictureColors>* Colors = nullptr,
    TExtractReport* Report = nullptr);

// Every curve and marker set in Region (Extract All): each its points and
// the recipe that records it, the recipe's Series its name by colour and
// kind ("blue line", "red squares"). Settings give the tolerance, step, gap
// and marker sizes. Progress and Cancelled as for RunExtraction.
std::vector<std::pair<std::vector<TPointF>, TRecipe>> ExtractAllSeries(const QImage& Picture,
    const TExtractSettings& Settings, const TRect& Region, const std::function<bool(double)>& Progress = {},
    bool* Cancelled = nullptr);

// The colour a press at P means: of the pixels within 2 of it, the one
// furthest from the picture's background, so a press on the anti-aliased
// edge of a thin line still gives the line's own colour.
TColor PickColorAt(const QImage& Picture, TPointF P);

// A semi-transparent Tint over the pixels of R that match Color within
// Tolerance, each by how much of the colour it holds: one pixel of the
// result for every Sample x Sample pixels of R (the top-left one read).
// Background and Others as TColorMatch takes them.
QImage MaskTint(const QImage& Picture, const TRect& R, int Sample, TColor Color, double Tolerance,
    QRgb Background, const std::vector<QRgb>& Others, QRgb Tint);

// The state of the window's extraction: settings, the points of the last
// run and a run in progress.
class TExtraction : public QObject
{
    Q_OBJECT
public:
    // The document and its editor must outlive this object.
    explicit TExtraction(TEditor& AEditor, QObject* Parent = nullptr);
    ~TExtraction() override;

    const TExtractSettings& Settings() const { return Current; }
    void SetSettings(const TExtractSettings& S);
    void SetMode(TRecipe::TMode Mode);
    void SetTolerance(double Tolerance);
    // Cut to the picture; a rectangle wholly off it changes nothing.
    void SetRegion(std::optional<TRect> Region);
    void SetStep(double Step);
    // 0 goes back to the step; otherwise at least 2.
    void SetPointCount(int Points);
    void SetMarkerSizes(double MinSize, double MaxSize);
    // The colour under a press on the picture, which also becomes the
    // start of the line extraction.
    void PickColor(TPointF At);
    void SetColor(TColor Color);

    // The region a run reads now (the drawn one or the calibration's),
    // inside the picture.
    TRect Region() const;
    // Where that region comes from: "drawn", "calibration" or "whole picture".
    const char* RegionSource() const;
    // The colours of the picture offered for picking (a large picture is
    // read at a reduced size).
    std::vector<TColor> DominantColors() const;

    // Finds the points with the current settings. Pictures above
    // BackgroundPixels run on a thread of their own (Running() until
    // Finished); smaller ones before this returns. Nothing happens without
    // a colour or a picture. Throws when a run is already going on.
    void Run();
    // Stops a run in progress; Finished follows with Cancelled true and the
    // points of the last completed run are dropped.
    void Cancel();
    bool Running() const { return Thread != nullptr; }
    // Waits for a run in progress to end (Finished is still delivered by
    // the event loop).
    void Wait();

    // The points of the last completed run on the document's present
    // picture; empty when there are none or the picture has changed since.
    const std::vector<TPointF>& Points() const;
    bool HasResult() const { return !Points().empty(); }
    // Forgets the points of the last run (once they are in a series).
    void ClearResult();
    // The settings and region that run used.
    const TExtractSettings& ResultSettings() const { return ResultWith; }
    // How sure the last completed run is.
    const TExtractReport& ResultReport() const { return Reported; }
    TRect ResultRegion() const { return ResultRect; }

    // Adds the points to series Index (the last one when Index is not a
    // series, a new one when there is none) as one step of the history,
    // which also records how they were made in the session's recipes.
    // Returns the series' index; -1 when there were no points.
    int AddToSeries(int Index);
    // Every curve and marker set of the region, each a new series named by
    // its colour, as one step of the history. Returns the index of the first
    // new series; -1 when nothing was found (or a run is going on).
    int AddAll();
    // The same in two halves, so the search can run on another thread while
    // the window shows its progress: FindAll reads the picture only (empty,
    // Cancelled set, when Progress returns false), AddFound makes the step.
    using TFoundSet = std::vector<std::pair<std::vector<TPointF>, TRecipe>>;
    TFoundSet FindAll(const std::function<bool(double)>& Progress = {}, bool* Cancelled = nullptr) const;
    int AddFound(const TFoundSet& Found);

    // The exact centre of the line or marker of the last picked colour
    // nearest to At within ScreenRadius screen pixels at Zoom; nothing
    // without a colour or without such a line or marker.
    std::optional<TPointF> Snap(TPointF At, double ScreenRadius, double Zoom) const;

    // The parts of the mask tint that stay while only the view moves: the
    // picture's background and other colours in the region.
    QRgb MaskBackground() const;
    const std::vector<QRgb>& MaskOthers() const;

    // For tests: called on the worker thread before every progress report,
    // so a test can hold a run while it cancels.
    std::function<void()> OnWorkerProgress;

signals:
    // Settings, the region or the colour changed.
    void SettingsChanged();
    void Started();
    // Fraction 0..1 of a background run done.
    void Progress(double Fraction);
    void Finished(bool Cancelled);

private:
    void Done(bool Cancelled, std::vector<TPointF> Found, qint64 Key,
        std::optional<Extract::TPictureColors> Colors, const TExtractReport& Report);
    const QImage& Picture() const;

    TEditor& Editor;
    TDocument& Doc;
    TExtractSettings Current;
    std::vector<TPointF> Found;
    TExtractSettings ResultWith;
    TExtractReport Reported;
    TRect ResultRect;
    qint64 ResultKey = 0; // the picture's cache key at that run
    QThread* Thread = nullptr;
    std::shared_ptr<std::atomic<bool>> CancelFlag;
    // The picture's colours over the region of the last run, by picture and
    // region: runs again on the same picture do not read them anew.
    qint64 ColorsKey = 0;
    TRect ColorsRect;
    std::optional<Extract::TPictureColors> RunColors;
    // The mask's background and other colours, by picture and region.
    mutable qint64 MaskKey = 0;
    mutable TRect MaskRect;
    mutable QRgb MaskBack = 0xffffffff;
    mutable std::vector<QRgb> MaskOtherColors;
    void UpdateMaskColors() const;
};
