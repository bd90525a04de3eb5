#pragma once
// How a series was extracted from its picture, kept so that the same
// extraction can run again on another picture of the same layout: a session
// is then a template, its calibration plus its recipes.
//
// In the session file the recipes are the stream "Recipes": key=value lines,
// one block per series, each block starting with its "Series=" line. Numbers
// are written with a decimal point whatever the locale. Readers that do not
// know the stream ignore it; unknown keys are ignored too, so later versions
// may add some.

#include "core/types.h"

#include <string>
#include <string_view>
#include <vector>

struct TRecipe
{
    enum class TMode
    {
        Line,
        Markers,
        // Read from the drawing of a PDF page, not its pixels: Page and Path
        // say which page and which of its paths (the first of a marker set).
        // Readers before it know no such mode and skip the block.
        Vector,
        // The bars of a bar plot, one point at each bar's far edge
        // (barextract.h); older readers skip the block as well.
        Bars
    };
    enum class TUnits
    {
        Relative, // fractions 0..1 of the picture's width and height
        Pixels
    };

    std::string Series; // the name of the series it fills
    TMode Mode = TMode::Line;
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance
    double Step = 1.0; // lines: picture pixels between points
    // Lines: so many points evenly spaced along the curve instead of one
    // every Step; 0 for Step. Kept as "Points", written only when set, so
    // older versions read such a recipe by its step.
    int Points = 0;
    int MaxGap = 20; // lines: longest gap bridged, picture pixels
    // Where to look; Right <= Left or Bottom <= Top means the whole picture.
    TUnits Units = TUnits::Relative;
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    double MinSize = 3.0; // markers: smallest and largest, pixels across
    double MaxSize = 30.0;
    int Page = 0; // vector: the PDF page, from 1
    int64_t Path = -1; // vector: the path's index in the page's drawing order
    // Lines: how sure the run that made the series was, kept as "Covered"
    // (share 0..1 of the series' x range where the line was seen) and
    // "Bridged" (points on stretches where nothing was seen); written only
    // when known (-1 otherwise), and never read back into a run.
    double Covered = -1.0;
    int Bridged = -1;
    // Error bars found on the series' points once they are found, kept as
    // "ErrorBars=1", "ErrorColor", "ErrorTolerance" and "ErrorRegion" (the
    // region as fractions 0..1 of the picture, all zero for the whole
    // picture); written only when set, so older versions ignore them.
    bool ErrorBars = false;
    TColor ErrorColor = 0;
    double ErrorTolerance = 20.0;
    double ErrorLeft = 0.0;
    double ErrorTop = 0.0;
    double ErrorRight = 0.0;
    double ErrorBottom = 0.0;
    // Bars: lying along the X axis ("BarDirection=Horizontal"), and the
    // picture row (column) of their baseline ("Baseline"; both written only
    // when set).
    bool BarsHorizontal = false;
    bool HasBaseline = false;
    double Baseline = 0.0;

    friend bool operator==(const TRecipe&, const TRecipe&) = default;

    bool WholePicture() const { return Right <= Left || Bottom <= Top; }
    // The region on a picture of Width x Height pixels whose template was
    // TemplateWidth x TemplateHeight: relative regions follow the picture,
    // pixel regions are scaled by the sizes' ratio. Empty for the whole picture.
    TRect RegionOn(int Width, int Height, int TemplateWidth, int TemplateHeight) const;
    // The error bars' region on a picture of Width x Height; empty for the
    // whole picture.
    TRect ErrorRegionOn(int Width, int Height) const;
};

// The most recipes a session holds: far more series than any chart has, yet
// few enough that running them all on a picture stays quick. Blocks beyond
// it are not read.
constexpr size_t MaxRecipes = 500;

// What a recipe's numbers may be: what the extraction runs with. A step
// below the least runs at the least.
namespace RecipeLimits {
constexpr double MaxTolerance = 1000.0; // far beyond any two colours' distance
constexpr double LeastStep = 0.05;
constexpr double MaxNumber = 1e6; // steps, gaps and sizes in pixels
} // namespace RecipeLimits

// The stream's bytes, lines ended by CR LF.
std::string RecipesText(const std::vector<TRecipe>& Recipes);
// Reads the stream. Lines it does not understand are skipped, a value the
// extraction cannot run with is replaced (by the default, or a step below
// the least by the least), a block without a usable mode is skipped, and
// blocks beyond MaxRecipes are not read; Problems gets one text for each,
// naming the series, the key and the value. What is returned is what runs,
// and what is written back.
std::vector<TRecipe> ParseRecipes(std::string_view Text, std::vector<std::string>* Problems = nullptr);
// When the recipe's region lies wholly outside a picture of Width x Height
// pixels (the session's), it becomes the whole picture and the problem is
// returned, naming the series and the region; empty otherwise.
std::string FitRecipeRegion(TRecipe& Recipe, int Width, int Height);
