#pragma once
// The overlay renderer: the picture with the reference marks, the axis lines
// and a cross for every point of every series, built in an off-screen image
// and handed to what the user sees. A repaint shows that image again; only a
// change of the data or of the size rebuilds it.

#include "core/datainput.h"
#include "core/markindex.h"
#include "core/types.h"

#include <QImage>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class TViewTransform;
class TMarkPixels;

// Canvas is the renderer's off-screen image or a small part of it laid out
// on its own, Rect where the whole image lies in Canvas's coordinates.
using TDrawEvent = std::function<void(TObject* Sender, QImage& Canvas, const TRect& Rect)>;

// What the user sees (the document's paint box). A widget may paint only from
// its paint event, so the renderer does not draw on it: it tells it what to
// show, and the widget paints the exposed part of that whenever it is asked
// to (TTargetView does the bookkeeping and the painting for it).
class TDrawTarget
{
public:
    virtual ~TDrawTarget() = default;
    // From now on show Buffer, top-left corner at TopLeft, with no inverted
    // squares. The image is not copied: it stays the renderer's, which calls
    // again after every change of it, and with nullptr before it goes away.
    // A widget schedules a repaint here, except from inside its own paint
    // event, which paints the new state anyway.
    virtual void ShowBuffer(const QImage* Buffer, TPoint TopLeft) = 0;
    // Shows the highlight of a selected point's square R (target
    // coordinates, Right and Bottom exclusive; PaintHighlight) over what is
    // shown. The next ShowBuffer removes it.
    virtual void InvertRect(const TRect& R) = 0;
    // Buffer, shown already, changed only within Area (buffer coordinates,
    // Right and Bottom exclusive); the highlights go as with ShowBuffer. A
    // target that can repaint a part repaints only that.
    virtual void ShowArea(const QImage* Buffer, TPoint TopLeft, const TRect& Area)
    {
        (void)Area;
        ShowBuffer(Buffer, TopLeft);
    }
};

// The highlight of a selected point's square: a dark frame on its edge and
// a light one just inside, so it shows on any picture (inverting the square
// left it unseen on mid-grey) while the point's own mark stays as drawn.
// Paints only within Clip.
void PaintHighlight(QPainter& P, const TRect& Square, const TRect& Clip);

// The state of a target and the one routine that paints it, shared by the
// paint box and by TImageTarget so that the screen shows exactly what the
// tests look at.
struct TTargetView
{
    const QImage* Buffer = nullptr;
    TPoint TopLeft;
    std::vector<TRect> Marks;

    void Show(const QImage* ABuffer, TPoint ATopLeft);
    void Invert(const TRect& R);
    // Paints the area Exposed (target coordinates, painter coordinates too):
    // the part of the buffer lying there, then every mark's highlight, in
    // order. Pixels of Exposed outside the buffer keep what the painter
    // had there, apart from the marks. Costs the exposed area, never the
    // whole buffer.
    void Compose(QPainter& P, const TRect& Exposed) const;
};

// A target in memory, for tests and for measuring: it composes what a
// screen of the given size would show.
class TImageTarget : public TDrawTarget
{
public:
    TImageTarget(int AWidth, int AHeight, TColor ABackground = RGBColor(0x80, 0x80, 0x80));

    int Width;
    int Height;
    TColor Background; // what the target shows where the buffer does not reach
    TTargetView View;
    int ShowCount = 0;

    void ShowBuffer(const QImage* Buffer, TPoint TopLeft) override;
    void InvertRect(const TRect& R) override;
    // The whole target as it would look now (Format_RGB32).
    QImage Image() const;
};

class TDataDraw : public TObject, public TDrawLink
{
public:
    // Links itself as AInput's Draw; draws nothing yet.
    TDataDraw(TDataInput* AInput, TDrawTarget* ATarget, const TRect& ABounds);
    // Destroy it before its input: it unlinks itself and withdraws the buffer
    // from the target.
    ~TDataDraw() override;
    TDataDraw(const TDataDraw&) = delete;
    TDataDraw& operator=(const TDataDraw&) = delete;

    static constexpr int CrossSize = 3;
    static constexpr TColor MarkColor = RGBColor(0, 0, 255);
    static constexpr TColor AxisColor = RGBColor(255, 0, 0);

    TDataInput* Input;
    QImage Buffer; // Format_RGB32, the size of Bounds
    TDrawTarget* Target;
    TRect Bounds;
    std::array<TColor, 8> Colors;
    int SelSeries = -1;
    int SelFirst = -1;
    int SelLast = -1;
    TDrawEvent OnDrawBackground;
    TDrawEvent OnDrawForeground;
    // Set by the owner when OnDrawBackground paints every pixel of its Rect
    // opaquely; the white fill it would cover entirely is then skipped. The
    // image is the same either way.
    bool BackgroundOpaque = false;

    // i is taken modulo ColorCount, so series i has colour i mod 8.
    TColor GetColor(int i) const;
    // The colour series i of In is drawn in: its own when its style has
    // one, otherwise GetColor(i).
    TColor SeriesDrawColor(const TDataInput& In, int i) const;
    // How far any mark of the drawn plots reaches from its centre: what a
    // partial redraw must look around an area for.
    int MarkReach() const;

    // The picture's other plots, drawn under Input: each its reference
    // marks, axes and crosses in a colour family of its own (PlotColor), so
    // the plot the user works on stands out as it always did. Plot is the
    // plot's number in its document (from 0), which picks its family. The
    // inputs must outlive the renderer or the next call; redraws nothing.
    struct TOtherPlot
    {
        int Plot = 0;
        const TDataInput* Input = nullptr;
    };
    void SetOtherPlots(std::vector<TOtherPlot> Others);
    const std::vector<TOtherPlot>& OtherPlots() const { return Others; }
    // Colour C as a plot other than the current one draws it: mixed half
    // and half with the tint of Plot's family.
    static TColor PlotColor(TColor C, int Plot);
    int ColorCount() const { return int(Colors.size()); }
    void SetBounds(const TRect& R);
    void Paint();
    void Redraw() override;
    // P is drawn at its nearest pixel.
    void DrawCross(TPointF P, TColor Color);
    void InvertMark(TDrawTarget& C, TPointF P) const;
    void PaintSelection();
    void SetSelection(int Series, int First, int Last);

    // Leaves point Index of series Series out of the image (a negative one:
    // none), until another call; a Redraw keeps it out. Only the squares of
    // its cross and of the one left out before are laid out again (the
    // picture there, then the marks reaching into them, by Index), so this
    // costs the same on any picture; the result is what a Redraw would give.
    void HidePoint(int Series, int Index);
    int HiddenSeries() const { return HiddenSer; }
    int HiddenIndex() const { return HiddenIdx; }

    // ---- Changes told by what changed ----
    // While Deferred, a Redraw only notes that one is owed (RedrawPending),
    // so that the owner can draw just what changed once it is told what.
    bool Deferred = false;
    bool RedrawPending = false;
    enum class TPointChange
    {
        Inserted, // at the end of the series
        Removed, // from the end of the series
        Changed, // moved or put in another order
    };
    // Points First..Last of series Series of Input changed as Change says
    // since the image was last made: only the squares of their marks, where
    // they were and where they are, are laid out again and shown (what a
    // Redraw would give there), then the highlight. False, changing
    // nothing, when the change cannot be drawn so (error bars, a point left
    // out, many points, series that came or went, points not at the end):
    // a Redraw is wanted then.
    bool RedrawPoints(int Series, int First, int Last, TPointChange Change);

    // The areas HidePoint laid out again since the last Redraw, each with
    // the image's cache key after it, in order, and the key the Redraw left:
    // a view holding copies of the marks as the image was at one of those
    // keys renews only the copies of the areas after it.
    struct TPatch
    {
        TRect Area;
        qint64 KeyAfter = 0;
    };
    const std::vector<TPatch>& Patches() const { return PatchLog; }
    qint64 RedrawKey() const { return KeyAtRedraw; }

    // The highlight square around P's nearest pixel: 6 pixels before to 6
    // after, Right and Bottom exclusive (kept inside the 32-bit range).
    static TRect MarkRect(TPointF P);

    // ---- The marks of a zoomed view ----
    // The marks keep their size on the screen and are drawn by the rules
    // above in view pixels, each at the view pixel its exact position falls
    // on (TViewTransform). Canvas (Format_RGB32) holds the view pixels from
    // CanvasAt on; only the marks within it are drawn, found through Index,
    // so the cost follows the canvas, not the picture.
    //
    // Crosses and axis lines, clipped to the picture area (Bounds).
    void DrawZoomedMarks(QImage& Canvas, TPoint CanvasAt, const TViewTransform& T) const;
    // The highlight of the selected points, as PaintHighlight draws
    // InvertMark's squares, around each point's view pixel.
    void InvertZoomedSelection(QImage& Canvas, TPoint CanvasAt, const TViewTransform& T) const;
    // Those squares in view pixels (Right and Bottom exclusive), in order.
    std::vector<TRect> ZoomedSelection(const TViewTransform& T) const;
    // The points of the last Redraw, by place.
    const TMarkIndex& Index() const { return Marks; }
    // How often the whole image was rebuilt (measured by tests and benchmarks:
    // a zoom or a scroll must never cost one).
    int RedrawCount = 0;

private:
    // The reference marks and axis lines, then the crosses, of all points or
    // only of those reaching into Only: the other plots first, Input on top.
    void DrawMarks(TMarkPixels& Px, const TRect* Only) const;
    // The same for one plot; Plot < 0 is Input, in its own colours.
    void DrawPlotMarks(
        TMarkPixels& Px, const TRect* Only, const TDataInput& In, const TMarkIndex& Index, int Plot) const;
    void DrawZoomedPlot(TMarkPixels& Px, TPoint PartAt, const TRect& Area, int64_t L, int64_t Tp,
        const TRect& Look, const TViewTransform& T, const TDataInput& In, const TMarkIndex& Index,
        int Plot) const;
    uint32_t DrawColor(TColor C, int Plot) const;
    // Lays out the pixels of R again, as a Redraw would.
    void RedrawArea(const TRect& R);
    // The pixels the cross of that point covers, if it exists.
    std::optional<TRect> CrossRect(int Series, int Index) const;

    TMarkIndex Marks;
    std::vector<TOtherPlot> Others;
    std::vector<TMarkIndex> OtherMarks; // by Others, built with Marks
    int HiddenSer = -1;
    int HiddenIdx = -1;
    // What the last Redraw drew: how many series, and whether any had error
    // bars (whose lines a point's square does not hold).
    int SeriesAtRedraw = -1;
    bool BoundsAtRedraw = true;
    // The pixels the mark of a point of Series at P covers.
    TRect MarkArea(int Series, TPointF P) const;
    std::vector<TPatch> PatchLog;
    qint64 KeyAtRedraw = 0;
};
