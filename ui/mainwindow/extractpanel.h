#pragma once
// The extraction panel: a dock beside the picture that shows and sets what
// TExtraction holds (mode, colour, tolerance, region, step, marker sizes),
// draws the mask, the region and the points found over the picture, and
// takes presses on the picture while its eyedropper or region tool is on.
// Everything it does runs through the window's command runner.

#include "document/extraction.h"

#include <QDockWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TPaintBoxWidget;

class TExtractPanel : public QDockWidget
{
    Q_OBJECT
public:
    using TRunner = std::function<bool(const std::function<void()>&)>;
    // Model and View must outlive the panel.
    TExtractPanel(TExtraction& AModel, TPaintBoxWidget* AView, TRunner ARun, QWidget* Parent = nullptr);
    ~TExtractPanel() override;

    // Shows the panel in Mode, with the picture's colours read again.
    void Open(TRecipe::TMode Mode);
    // The picture was replaced: the result of the last run, its text and
    // its Add button go, as do the swatches of the old picture's colours.
    void ForgetResult();
    // "Add to series": the window adds the points and shows the series.
    std::function<void()> OnAddToSeries;

    // The colour the mask is tinted in, chosen to stand apart from the
    // picked colour.
    QRgb TintColor() const;
    // The colour the points found are drawn in, apart from both.
    QRgb PreviewColor() const;

    // Controls, named for the tests.
    QComboBox* cbMode = nullptr;
    QLabel* lblColor = nullptr;
    QToolButton* btnEyedropper = nullptr;
    QWidget* fldSwatches = nullptr;
    QSlider* slTolerance = nullptr;
    QSpinBox* edTolerance = nullptr;
    QCheckBox* cbShowMask = nullptr;
    QToolButton* btnRegion = nullptr;
    QPushButton* btnDefaultRegion = nullptr;
    QLabel* lblRegion = nullptr;
    QDoubleSpinBox* edStep = nullptr;
    // Points evenly spaced along the curve instead of one every step; 0
    // (shown as "by step") for the step.
    QSpinBox* edPoints = nullptr;
    QDoubleSpinBox* edMinSize = nullptr;
    QDoubleSpinBox* edMaxSize = nullptr;
    QPushButton* btnFind = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblResult = nullptr;
    // How sure the curve found is: share of its x range seen, points bridged.
    QLabel* lblSureness = nullptr;
    QPushButton* btnAdd = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    class TOverlay;
    void Build();
    void FillSwatches();
    void ShowSettings();
    void ShowRunState();
    void Find();
    void Finished(bool Cancelled);
    // Draws the overlay's exposed part.
    void PaintOverlay(QPainter& P, const QRect& Exposed);
    bool PicturePress(QEvent* Event);

    TExtraction& Model;
    TPaintBoxWidget* View;
    TRunner Run;
    TOverlay* Overlay = nullptr;
    bool Updating = false; // the controls are being set from the model
    // A region being dragged, in picture positions.
    bool Dragging = false;
    TPointF DragFrom;
    TPointF DragTo;
    // The last tint made, kept while the view and the settings stay.
    QImage TintImage;
    QString TintKey;
    qint64 SwatchKey = -1;
    TRect ShownRegion;
    bool RefreshPending = false;
};
