#pragma once
// The coordinate system laid over a picture (origin, two axis points and their
// values) and the data series gathered on it. No user interface: it talks to
// the rest of the program through OnChange, OnReport and the Draw link.

#include "bytestream.h"
#include "calibration.h"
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

// One named curve: its points in picture pixels, in the order added.
class TDataSet : public TObject
{
public:
    explicit TDataSet(TDataInput* AOwner);

    TDataInput* Owner;
    std::string Name = "<Unnamed>";
    std::vector<TPoint> Points;
    TNotifyEvent OnChange;

    int Count() const { return int(Points.size()); }
    TPoint GetPoint(int i) const { return Points[size_t(i)]; }
    void SetName(const std::string& S);
    void AddPoint(int X, int Y);
    void DeletePoints(int First, int Cnt);
    void Clear();
    void Changed();
    void SaveToStream(TByteStream& S) const;
    // Throws std::runtime_error, before Points changes, for a stream that
    // cannot hold the count it declares.
    void LoadFromStream(TByteStream& S);
};

class TDataInput : public TObject
{
public:
    TDataInput();
    ~TDataInput() override;
    TDataInput(const TDataInput&) = delete;
    TDataInput& operator=(const TDataInput&) = delete;

    TPoint Origin;
    TPoint PointX;
    TPoint PointY;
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

    void SetOrigin(TPoint P);
    void SetPointX(TPoint P);
    void SetPointY(TPoint P);
    void SetScaleX(double V);
    void SetScaleY(double V);
    // These three change nothing else: no Set flag, no point.
    void SetOriginValues(double X, double Y);
    void SetAxisKinds(TAxisKind X, TAxisKind Y);
    void SetMapping(TMapping M);
    void SetXLabel(const std::string& S);
    void SetYLabel(const std::string& S);

    bool IsComplete() const;
    bool CanReport() const;
    void Update();
    void CalcAngles();
    void CalcFactors();
    TValuePoint PixelToValue(TPoint P) const { return Map.Map({ double(P.x), double(P.y) }); }
    // The plot values of an exact picture position.
    TValuePoint PositionToValue(TPointF P) const { return Map.Map(P); }
    double AxisRatio() const;
    // The calibration as data: positions, values, kinds and mapping.
    TCalibration Calibration() const;

    // Series list
    TDataSet* AddSeries();
    int SeriesCount() const { return int(Series.size()); }
    TDataSet* GetSeries(int i) const { return Series[size_t(i)].get(); }
    void ClearSeries();
    void DeleteSeries(int First, int Cnt);
    void SeriesChanged(TObject* Sender);

private:
    void Report(const std::string& Text, TMsgKind Kind);
    // Worked out by CalcFactors; maps everything to (0, 0) until then.
    TCalibrationMap Map;
};

// Texts the coordinate system reports.
extern const char* const TextDeltaXZero;
extern const char* const TextDeltaYZero;
extern const char* const TextDiscrepancyLarge; // %f is filled by FixedText(.., 2)
extern const char* const TextAffineOnOneLine;
