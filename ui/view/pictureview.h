#pragma once
// The picture view: the scroll area and the paint box the picture is shown
// in, their zoom and pan, and the tool that the presses, moves and keys over
// the picture go to. The active tool is the view's state; the window's mode
// actions show it (ToolChanged) and choose it (SetTool).

#include "ui/view/picturetool.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <memory>

class QKeyEvent;
class QScrollArea;
class QWheelEvent;
class TEditPointsTool;
class TPaintBoxWidget;

class TPictureView : public QObject
{
    Q_OBJECT
public:
    // Area shows Box (its widget's child) WorkspaceMargin pixels in from its
    // corner; both must outlive the view. Every event goes through Run,
    // which reports failures (the window's command runner).
    using TRunner = std::function<bool(const std::function<void()>&)>;
    TPictureView(
        QScrollArea* AArea, TPaintBoxWidget* ABox, TToolHost& AHost, TRunner ARun, QObject* Parent = nullptr);
    ~TPictureView() override;

    QScrollArea* Area() const { return ScrollArea; }
    TPaintBoxWidget* Box() const { return PaintBox; }

    // ---- Tools ----
    TToolKind ToolKind() const { return Active; }
    TPictureTool& Tool() const { return *Tools[size_t(Active)]; }
    TPictureTool& Tool(TToolKind Kind) const { return *Tools[size_t(Kind)]; }
    TEditPointsTool& EditPoints() const;
    // Makes Kind active (the one before is left first); choosing the active
    // tool again starts it afresh.
    void SetTool(TToolKind Kind);
    // Gathering once the plot's coordinate system is complete; any other
    // tool stays (a press meant for a point must not move the origin of a
    // finished coordinate system).
    void GatherWhenComplete();
    // Every tool lets go of what it drags (another series is shown).
    void CancelDrags();
    // Gives the picture area the keyboard, for the keys of a tool.
    void FocusPicture();

    // ---- Zoom and pan ----
    // The picture sits this many pixels in from the scroll area's corner.
    static constexpr int WorkspaceMargin = 8;
    // Zoom (1 is 100 %) about Anchor, a point of the scroll area's viewport:
    // the picture point under it stays there. The renderer's image is not
    // rebuilt; only the visible part is painted again.
    void SetZoom(double Zoom, QPointF Anchor);
    double Zoom() const;
    void ZoomIn();
    void ZoomOut();
    void FitPicture();
    void ActualSize();
    // After a picture or a session was loaded: Fit Picture when the picture
    // is larger than the visible picture area, otherwise 100 %.
    void StartPictureView();
    // Scrolls the picture area so the picture moves by Delta.
    void PanBy(QPoint Delta);
    // The picture position under a point of the viewport.
    TPointF PictureAt(QPointF ViewportPoint) const;

signals:
    void ToolChanged(TToolKind Kind);
    void ZoomChanged(double Zoom);
    // The mouse is over picture position At (the lens and the status bar).
    void CursorMoved(Qt::KeyboardModifiers Shift, TPointF At);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Press(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At);
    void Move(Qt::KeyboardModifiers Shift, TPointF At);
    void Release(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At);
    // Wheel and arrow keys over the picture area; true when handled.
    bool Wheel(QWheelEvent* Event);
    bool Key(QKeyEvent* Event);
    // The viewport's size with no scroll bars showing.
    QSize FullViewportSize() const;

    QScrollArea* ScrollArea;
    TPaintBoxWidget* PaintBox;
    // Gone first when the window's widgets go before the view.
    QPointer<TPaintBoxWidget> BoxAlive;
    QObject* Viewport; // the area's, whose wheel turns zoom and pan
    TToolHost& Host;
    TRunner Run;
    std::array<std::unique_ptr<TPictureTool>, 6> Tools;
    TToolKind Active = TToolKind::DefineOrigin;
    // Ctrl+wheel turns not yet worth a zoom step (fine-grained wheels).
    int WheelZoomRest = 0;
};
