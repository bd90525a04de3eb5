#pragma once
// The coordinate system laid over a picture (origin, two axis points and their
// values) and the data series gathered on it. No user interface: it talks to
// the rest of the program through OnChange, OnReport and the Draw link.

#include "bytestream.h"
#include "prompter.h"
#include "types.h"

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
    TNotifyEvent OnChange;

    int Count() const { return int(Points.size()); }
    TPointF GetPoint(int i) const { return Points[size_t(i)]; }
    void SetName(const std::string& S);
    void AddPoint(double X, double Y);
    // Each of these changes the points once, with one notification.
    void AddPoints(const std::vector<TPointF>& More);
    void InsertPoints(int At, const std::vector<TPointF>& More);
    void SetPoint(int i, TPointF P);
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
struct TCalibration
{
    TPointF Origin;
    TPointF PointX;
    TPointF PointY;
    double ScaleX = 0.0;
    double ScaleY = 0.0;
    bool OriginSet = false;
    bool PointXSet = false;
    bool PointYSet = false;
    bool ScaleXSet = false;
    bool ScaleYSet = false;
    friend bool operator==(const TCalibration&, const TCalibration&) = default;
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
    std::string XLabel = "x";
    std::string YLabel = "y";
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
    void SetXLabel(const std::string& S);
    void SetYLabel(const std::string& S);

    bool IsComplete() const;
    bool CanReport() const;
    void Update();
    void CalcAngles();
    void CalcFactors();
    TValuePoint PixelToValue(TPointF P) const;
    // The defining values and their Set flags; setting them writes all at
    // once and updates once.
    TCalibration Calibration() const;
    void SetCalibration(const TCalibration& C);
    double AxisRatio() const;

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

private:
    void Report(const std::string& Text, TMsgKind Kind);
};

// Texts the coordinate system reports.
extern const char* const TextDeltaXZero;
extern const char* const TextDeltaYZero;
extern const char* const TextDiscrepancyLarge; // %f is filled by FixedText(.., 2)
