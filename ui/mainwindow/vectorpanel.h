#pragma once
// The candidates of a PDF page's drawing, shown over the picture: every plot
// frame's axes, data curves and marker sets, each highlighted where it is
// drawn and listed in a dock beside the picture. A press on a candidate
// (or Take in the list) asks the window to take that one; Take all asks for
// everything at once. The panel only shows and picks: what a take does to
// the session is the window's, through its editor.

#include "document/vectorimport.h"

#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TPaintBoxWidget;

// A page's drawing as read and told apart, and what it would make.
struct TVectorReading
{
    std::string PdfFile;
    int Page = 1;
    int Dpi = 300;
    std::string Where; // "Page 1 of figure.pdf"
    TVectorPage Drawing;
    TVecFigure Figure;
    std::vector<TVectorPlotPlan> Plans; // one per frame, with series and calibration
};

struct TVectorCandidate
{
    size_t Plan = 0; // the frame's plan
    int Series = -1; // in the plan; -1: the frame's axes
    bool Markers = false;
    std::string Text; // as listed
    // Where it is drawn, in picture positions: polylines (a curve's
    // subpaths, a frame's edges and ticks) and dots (marker centres).
    std::vector<std::vector<TPointF>> Lines;
    std::vector<TPointF> Dots;
    double DotRadius = 0; // picture pixels
    TVecBox Box; // all of it, in picture positions
    bool Taken = false;
    bool IsAxes() const { return Series < 0; }
};

// The candidates of every frame of Reading in its plans' order: each frame's
// axes, then its curves and marker sets.
std::vector<TVectorCandidate> VectorCandidates(const TVectorReading& Reading);

class TVectorPanel : public QDockWidget
{
    Q_OBJECT
public:
    using TRunner = std::function<bool(const std::function<void()>&)>;
    // A press on the picture takes the candidate within this many screen
    // pixels of it, whatever the zoom.
    static constexpr double HitRadius = 6.0;

    // View must outlive the panel.
    TVectorPanel(TPaintBoxWidget* AView, TRunner ARun, QWidget* Parent = nullptr);
    ~TVectorPanel() override;

    // Shows Reading's candidates over Picture (the picture they were read
    // for: another one drops them).
    void Open(TVectorReading AReading, qint64 PictureKey);
    // Drops the candidates and hides.
    void Forget();
    bool HasCandidates() const { return Reading.has_value(); }
    const TVectorReading& Read() const { return *Reading; }
    const std::vector<TVectorCandidate>& Candidates() const { return List; }
    qint64 PictureKey() const { return Key; }
    void MarkTaken(size_t Index);
    // The candidate drawn within HitRadius screen pixels of At, the nearest
    // (a curve or marker before a frame's edge at the same distance); -1 for
    // none.
    int CandidateAt(TPointF At) const;

    // Take one (its index) or all; set by the window.
    std::function<void(size_t Index)> OnTake;
    std::function<void()> OnTakeAll;

    // Controls, named for the tests.
    QLabel* lblSummary = nullptr;
    QListWidget* lstCandidates = nullptr;
    QPushButton* btnTake = nullptr;
    QPushButton* btnTakeAll = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    class TOverlay;
    void Build();
    void FillList();
    void PaintOverlay(QPainter& P, const QRect& Exposed);
    void SetHovered(int Index);
    void UpdateOverlay();
    // The picture shown is the one the candidates were read for.
    bool OnPicture() const;
    void TakeSelected();

    TPaintBoxWidget* View;
    // The window may take the picture area down before its docks.
    QPointer<QWidget> ViewAlive;
    TRunner Run;
    QPointer<TOverlay> Overlay;
    std::optional<TVectorReading> Reading;
    std::vector<TVectorCandidate> List;
    qint64 Key = 0;
    int Hovered = -1;
};
