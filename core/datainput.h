#pragma once
// The coordinate system laid over a picture (origin, two axis points and their
// values) and the data series gathered on it. No user interface: it talks to
// the rest of the program through OnChange, OnReport and the Draw link.

#include "core/bytestream.h"
#include "core/calibration.h"
#include "core/errorbounds.h"
#include "core/markstyle.h"
#include "core/prompter.h"
#include "core/types.h"

#include <memory>
#include <string>
#include <vector>

class TDataInput;

// What TDataInput asks of its renderer after every change.
class TDrawLink
{
public:
    virtual ~TDrawLink() = default;
    virtual void Redraw() = 0;
};

// One named curve: its points in picture pixels, in the order added. The
// positions are exact; the session file keeps them beside their whole pixels.
class TDataSet : public TObject
{
public:
    explicit TDataSet(TDataInput* AOwner);

    TDataInput* Owner;
    std::string Name = "<Unnamed>";
    std::vector<TPointF> Points;
    // How its points are marked on the picture.
    TMarkStyle Style;
    // The error bars of its points: empty when it has none, else one entry
    // for each point, kept beside it as points are added, inserted, deleted
    // and put in a new order.
    std::vector<TErrorBound> Bounds;
    TNotifyEvent OnChange;

    int Count() const { return int(Points.size()); }
    TPointF GetPoint(int i) const { return Points[size_t(i)]; }
    void SetName(const std::string& S);
    void SetStyle(const TMarkStyle& S);
    void AddPoint(double X, double Y);
    // Each of these changes the points once, with one notification.
    void AddPoints(const std::vector<TPointF>& More);
    void InsertPoints(int At, const std::vector<TPointF>& More);
    void SetPoint(int i, TPointF P);
    // All points at once (a new order of them), one notification. Without
    // bounds, the bounds stay by index (cut or filled to the new count).
    void SetPoints(const std::vector<TPointF>& All);
    void SetPoints(const std::vector<TPointF>& All, const std::vector<TErrorBound>& AllBounds);
    // Inserts points with their bounds (what deleting them took away).
    void InsertPoints(int At, const std::vector<TPointF>& More, const std::vector<TErrorBound>& MoreBounds);
    // The bound of point i; an unset one where there is none.
    TErrorBound GetBound(int i) const;
    // Whether some point has a bound, and how many do.
    bool HasBounds() const;
    int BoundCount() const;
    // Every point's bound at once (cut or filled to the point count), one
    // notification; none at all empties Bounds.
    void SetBounds(const std::vector<TErrorBound>& All);
    // The bounds as the session keeps them: a 4-byte count (the points'),
    // then for every point the x and y of its two ends as little-endian
    // IEEE doubles, all four NaN for a point without a bound.
    void SaveBoundsToStream(TByteStream& S) const;
    // Takes the bounds of S when they are readable and agree with the
    // points loaded (same count, every end a finite position or all NaN);
    // otherwise returns false and changes nothing.
    bool LoadBoundsFromStream(TByteStream& S);
    void DeletePoints(int First, int Cnt);
    void Clear();
    void Changed();
    void SaveToStream(TByteStream& S) const;
    // Throws std::runtime_error, before Points changes, for a stream that
    // cannot hold the count it declares.
    void LoadFromStream(TByteStream& S);
    // Whether some point lies between whole pixels.
    bool HasFractionalPoints() const;
    // The exact positions: a 4-byte count, then x and y of every point as
    // little-endian IEEE doubles.
    void SaveExactToStream(TByteStream& S) const;
    // Takes the exact positions of S when they are readable and agree with
    // the whole pixels already loaded (same count, every value within 0.5
    // of its pixel); otherwise returns false and changes nothing.
    bool LoadExactFromStream(TByteStream& S);
};

// What defines the coordinate system, as one value: what undo puts back.
// Whatever TCalibration holds comes with it.
struct TInputState
{
    TCalibration Calibration;
    bool OriginSet = false;
    bool PointXSet = false;
    bool PointYSet = false;
    bool ScaleXSet = false;
    bool ScaleYSet = false;
    friend bool operator==(const TInputState&, const TInputState&) = default;
};

// What the last check of the axes found: nothing, or the condition one of
// the reports below describes.
enum class TAxesCondition
{
    None,
    DeltaXZero, // the X axis point straight above or below the origin
    DeltaYZero, // the Y axis point level with the origin
    Skewed, // the right-angled mapping on axes 0.05 rad or more off a right angle
    AffineOnOneLine // the skewed mapping on three points in one line
};

class TDataInput : public TObject
{
public:
    TDataInput();
    ~TDataInput() override;
    TDataInput(const TDataInput&) = delete;
    TDataInput& operator=(const TDataInput&) = delete;

    TPointF Origin;
    TPointF PointX;
    TPointF PointY;
    double ScaleX = 0.0;
    double ScaleY = 0.0;
    // The plot values at the origin, and how each axis and the plane between
    // them are mapped (see calibration.h). The defaults are the calibration
    // as it always was: the origin is (0, 0) and both axes are linear.
    double OriginValueX = 0.0;
    double OriginValueY = 0.0;
    TAxisKind KindX = TAxisKind::Linear;
    TAxisKind KindY = TAxisKind::Linear;
    TMapping Mapping = TMapping::Turned;
    // An x-y, bar or polar plot (plotkind.h).
    TPlotShape Shape;
    std::string XLabel = "x";
    std::string YLabel = "y";
    // A bar plot's categories by name, as read under its bars: category k
    // (from 1) is called CategoryNames[k - 1] where that is not empty, and
    // exports write the name for the number. Empty: they are numbers.
    std::vector<std::string> CategoryNames;
    bool Quiet = false;
    bool OriginSet = false;
    bool PointXSet = false;
    bool PointYSet = false;
    bool ScaleXSet = false;
    bool ScaleYSet = false;
    TNotifyEvent OnChange;
    TReportEvent OnReport;
    double Alpha = 0.0;
    double Discrepancy = 0.0;
    double FactorX = 0.0;
    double FactorY = 0.0;
    std::vector<std::unique_ptr<TDataSet>> Series;
    TDrawLink* Draw = nullptr;

    void SetOrigin(TPointF P);
    void SetPointX(TPointF P);
    void SetPointY(TPointF P);
    void SetScaleX(double V);
    void SetScaleY(double V);
    // These three change nothing else: no Set flag, no point.
    void SetOriginValues(double X, double Y);
    void SetAxisKinds(TAxisKind X, TAxisKind Y);
    void SetMapping(TMapping M);
    void SetShape(const TPlotShape& S);
    void SetXLabel(const std::string& S);
    void SetYLabel(const std::string& S);
    // Names one to a line at most: line breaks and tabs become spaces.
    void SetCategoryNames(const std::vector<std::string>& Names);
    // The name of the category whose number is V; empty for a number with
    // no name (or not a category's), and on any plot but bars.
    std::string CategoryName(double V) const;

    bool IsComplete() const;
    bool CanReport() const;
    // Works everything out again, notifies, and reports whatever condition
    // the axes are in (unless quiet): the explicit check.
    void Update();
    // The same without notifying.
    void CalcAngles();
    // What the axes were found in by the last check, and its report's text
    // ("" for none). The calibration setters report a condition only as it
    // arises; changes of the series and labels never report, so a skewed
    // system warns once, when it is made, not at every point gathered.
    TAxesCondition Condition() const { return AxesCondition; }
    std::string ConditionText() const;
    void CalcFactors();
    TValuePoint PixelToValue(TPointF P) const { return Map.Map(P); }
    // The plot values of an exact picture position (a zoomed view's cursor).
    TValuePoint PositionToValue(TPointF P) const { return Map.Map(P); }
    double AxisRatio() const;
    // The plot values of a series' points as every export and view shows
    // them: on a bar plot the x value is the bar's category number, which
    // depends on the series' other bars.
    std::vector<TValuePoint> SeriesValues(const TDataSet& S) const;
    TValuePoint SeriesValue(const TDataSet& S, int Index) const;
    // The calibration as data: positions, values, kinds and mapping.
    TCalibration Calibration() const;
    // The calibration with its Set flags; setting it writes everything at
    // once and updates once.
    TInputState State() const;
    void SetState(const TInputState& S);

    // Series list
    TDataSet* AddSeries();
    int SeriesCount() const { return int(Series.size()); }
    TDataSet* GetSeries(int i) const { return Series[size_t(i)].get(); }
    void ClearSeries();
    void DeleteSeries(int First, int Cnt);
    // Takes series i out of the list, or puts one (back) in at i; both update.
    std::unique_ptr<TDataSet> TakeSeries(int i);
    void InsertSeries(int i, std::unique_ptr<TDataSet> S);
    void SeriesChanged(TObject* Sender);

    // Trades what this input holds for Other's: the calibration, the labels
    // and the series (which then belong to their new owner), leaving the
    // links to the rest of the program (OnChange, OnReport, Draw, Quiet)
    // where they are. Neither side is updated: a document keeps the plot
    // the user works on in one input the window and the renderer know, and
    // parks the others in inputs of their own.
    void SwapContent(TDataInput& Other);

private:
    enum class TCheck
    {
        Never,
        WhenArising,
        Always
    };
    // Update with the reports Check allows.
    void Recalculate(TCheck Check);
    void CheckAxes(TCheck Check);
    TAxesCondition AxesCondition = TAxesCondition::None;
    void AdoptSeries();

    void Report(const std::string& Text, TMsgKind Kind);
    // Worked out by CalcFactors; maps everything to (0, 0) until then.
    TCalibrationMap Map;
};

// Texts the coordinate system reports.
extern const char* const TextDeltaXZero;
extern const char* const TextDeltaYZero;
extern const char* const TextDiscrepancyLarge; // %f is filled by FixedText(.., 2)
extern const char* const TextAffineOnOneLine;
