/*
 * Turns a read page into candidates drawn in picture positions, lists them in a dock and
 * highlights them on a transparent overlay laid over the picture widget. An event filter on that
 * widget drives it: moves set the hovered candidate, a left press on a candidate selects its list
 * row and calls OnTake through Run, and resizes keep the overlay the widget's size. Open has to
 * come first; after that, every paint and every mouse event compares the shown picture's cache key
 * with the one given to Open, and the reading is forgotten once another picture is shown. Takes
 * reach the window only through OnTake and OnTakeAll, each called through Run.
 */
#include "ui/mainwindow/vectorpanel.h"

#include "ui/view/paintboxwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Six significant digits in %g form: 0.000123456789 gives "0.000123457" and 1e7 gives "1e+07",
// well within the 32 characters.
std::string Number(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.6g", V);
    return Buf;
}

// AxisText("x", 1, 1000, TAxisKind::Log10) gives "x 1 to 1000 (log)"; any other kind adds nothing
// after the range.
std::string AxisText(const char* Name, double From, double To, TAxisKind Kind)
{
    return std::string(Name) + " " + Number(From) + " to " + Number(To)
        + (Kind == TAxisKind::Log10 ? " (log)" : "");
}

// The first point makes a zero-size box on itself and sets Any, so whatever B held before is
// dropped; each later point only widens it. Any has to start false for each box.
void Grow(TVecBox& B, TPointF P, bool& Any)
{
    if (!Any) {
        B = { P.x, P.y, P.x, P.y };
        Any = true;
        return;
    }
    B.Left = std::min(B.Left, P.x);
    B.Top = std::min(B.Top, P.y);
    B.Right = std::max(B.Right, P.x);
    B.Bottom = std::max(B.Bottom, P.y);
}

// The squared distance of P from segment AB.
double SegmentDistance2(TPointF P, TPointF A, TPointF B)
{
    const double Dx = B.x - A.x, Dy = B.y - A.y;
    const double L2 = Dx * Dx + Dy * Dy;
    // T is where P projects onto AB, as a fraction of its length. A zero-length segment (A equals
    // B) takes T 0, so the result is the squared distance to A. Example: A (0,0), B (10,0), P
    // (15,3) gives T 1.5, clamped to 1, so the nearest point is (10,0) and the result is 25 + 9 =
    // 34.
    double T = L2 > 0 ? ((P.x - A.x) * Dx + (P.y - A.y) * Dy) / L2 : 0;
    T = std::clamp(T, 0.0, 1.0);
    const double X = A.x + T * Dx - P.x, Y = A.y + T * Dy - P.y;
    return X * X + Y * Y;
}

// A highlight that stands out on a page of black lines and the usual
// plotting colours alike.
const QColor Highlight(255, 0, 200);
// Frames' axes are drawn in this blue and data candidates in Highlight, so the two kinds stay
// apart on the picture.
const QColor AxesHighlight(0, 170, 255);

// More markers than this in one set are drawn as dots, not rings.
constexpr size_t ManyDots = 5000;

} // namespace

// Plans and frames are walked in step up to the shorter of the two lists, so plan p and frame p
// always describe the same plot. Each frame gives one axes candidate (Series -1) followed by one
// candidate per series; boxes are filled in a last pass.
std::vector<TVectorCandidate> VectorCandidates(const TVectorReading& R)
{
    std::vector<TVectorCandidate> Out;
    // PDF points to picture pixels: at 300 dpi one point is 300 / 72, about 4.17 pixels. It is
    // only used for marker radii, since positions go through VectorToPicture.
    const double Scale = R.Dpi / 72.0;
    const auto ToPicture = [&](TVecPoint P) { return VectorToPicture(P.X, P.Y, R.Dpi); };
    for (size_t p = 0; p < R.Plans.size() && p < R.Figure.Frames.size(); ++p) {
        const TVectorPlotPlan& Plan = R.Plans[p];
        const TVecFrame& Frame = R.Figure.Frames[p];

        TVectorCandidate Axes;
        Axes.Plan = p;
        Axes.Text = Plan.Name + ": axes, ";
        // A calibrated frame lists both axes' ranges; an uncalibrated one is still a candidate,
        // listed with its plan's Problem.
        if (Plan.Calibrated) {
            const TCalibration& C = Plan.State.Calibration;
            Axes.Text += AxisText("x", C.OriginValueX, C.ValueX, C.KindX) + ", "
                + AxisText("y", C.OriginValueY, C.ValueY, C.KindY);
        } else {
            Axes.Text += "not readable: " + Plan.Problem;
        }
        const TVecBox& B = Frame.Box;
        const TPointF TL = ToPicture({ B.Left, B.Top }), BR = ToPicture({ B.Right, B.Bottom });
        // The frame box is one closed polyline of five points, the first repeated at the end so
        // that the left edge is drawn and can be hit as well.
        Axes.Lines.push_back({ TL, { BR.x, TL.y }, BR, { TL.x, BR.y }, TL });
        for (const TVecAxis* A : { &Frame.X, &Frame.Y })
            for (const TVecTick& T : A->Ticks) {
                std::vector<TPointF> Tick;
                for (const TVecPoint& Q : R.Drawing.PathPoints(T.Path))
                    Tick.push_back(ToPicture(Q));
                // PaintOverlay reads L[0] of every polyline unchecked, so an empty polyline must
                // never enter Lines.
                if (!Tick.empty())
                    Axes.Lines.push_back(std::move(Tick));
            }
        Out.push_back(std::move(Axes));

        for (size_t s = 0; s < Plan.Series.size(); ++s) {
            const TVectorPlotPlan::TSeries& S = Plan.Series[s];
            TVectorCandidate C;
            C.Plan = p;
            C.Series = int(s);
            C.Markers = S.Markers;
            C.Text = Plan.Name + ": " + S.Name + ", " + std::to_string(S.Points.size())
                + (S.Markers ? " markers" : " points");
            // A marker set's dots are its series points. The radius is half the larger side of the
            // marker shape's box, in pixels: a 4 by 3 point marker at 300 dpi gives 2 x 4.17,
            // about 8.3 pixels.
            if (S.Markers) {
                C.Dots = S.Points;
                const TVecBox Outline = R.Drawing.ShapeOf(size_t(S.Recipe.Path)).Box;
                C.DotRadius = std::max(Outline.Width(), Outline.Height()) / 2 * Scale;
            } else {
                // The drawn subpaths apart: a dashed line's gaps stay gaps.
                const size_t Path = size_t(S.Recipe.Path);
                const TVecShape& Shape = R.Drawing.ShapeOf(Path);
                const TVecPath& At = R.Drawing.Paths[Path];
                // Each subpath, from Starts[k] up to SubpathEnd(k) and shifted by the path's Dx
                // and Dy, becomes its own polyline.
                for (size_t k = 0; k < Shape.SubpathCount(); ++k) {
                    std::vector<TPointF> Line;
                    for (size_t i = Shape.Starts[k]; i < Shape.SubpathEnd(k); ++i)
                        Line.push_back(ToPicture({ Shape.Points[i].X + At.Dx, Shape.Points[i].Y + At.Dy }));
                    if (!Line.empty())
                        C.Lines.push_back(std::move(Line));
                }
            }
            Out.push_back(std::move(C));
        }
    }
    // Each box is grown by DotRadius on every side, so a whole marker lies inside the box that
    // CandidateAt and PaintOverlay use to skip candidates. For axes and curves DotRadius is 0 and
    // the box is just the points' extent.
    for (TVectorCandidate& C : Out) {
        bool Any = false;
        for (const auto& L : C.Lines)
            for (const TPointF& P : L)
                Grow(C.Box, P, Any);
        for (const TPointF& P : C.Dots)
            Grow(C.Box, P, Any);
        C.Box = { C.Box.Left - C.DotRadius, C.Box.Top - C.DotRadius, C.Box.Right + C.DotRadius,
            C.Box.Bottom + C.DotRadius };
    }
    return Out;
}

// Lies over the picture area, as large as it, and lets every press through
// to the panel's filter on the picture.
class TVectorPanel::TOverlay : public QWidget
{
public:
    // Mouse events pass through to the view, where the panel's event filter sees them. With no
    // system background, the picture shows through wherever nothing is painted.
    TOverlay(TVectorPanel& APanel, QWidget* Parent)
        : QWidget(Parent)
        , Panel(APanel)
    {
        setObjectName(QStringLiteral("VectorOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QPainter P(this);
        const QRect Exposed = Event->rect();
        // Painting goes through the panel's runner, the same way takes do.
        Panel.Run([&] { Panel.PaintOverlay(P, Exposed); });
    }

private:
    TVectorPanel& Panel;
};

// The overlay is a child of View, sized to it here and again on each Resize in eventFilter.
// ViewAlive watches the same widget, so later calls can tell that the view is gone. Showing or
// hiding the dock clears the hover and repaints, so the highlights come and go with the dock.
TVectorPanel::TVectorPanel(TPaintBoxWidget* AView, TRunner ARun, QWidget* Parent)
    : QDockWidget(QStringLiteral("Vector Data"), Parent)
    , View(AView)
    , ViewAlive(AView)
    , Run(std::move(ARun))
{
    setObjectName(QStringLiteral("VectorPanel"));
    setFeatures(
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    Build();
    Overlay = new TOverlay(*this, View);
    Overlay->setGeometry(View->rect());
    Overlay->show();
    View->installEventFilter(this);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool) {
        SetHovered(-1);
        UpdateOverlay();
    });
}

bool TVectorPanel::OnPicture() const
{
    // True only with a reading and with View's PictureSource giving an image whose cacheKey equals
    // the key passed to Open. A destroyed view, or a view without PictureSource, counts as another
    // picture.
    const QImage* Picture = ViewAlive && View->PictureSource ? View->PictureSource() : nullptr;
    return Reading && Picture && Picture->cacheKey() == Key;
}

void TVectorPanel::UpdateOverlay()
{
    // Overlay is a QPointer, so an overlay already destroyed along with its parent view is
    // skipped.
    if (Overlay)
        Overlay->update();
}

TVectorPanel::~TVectorPanel()
{
    // The filter is removed only while the view still exists. If the view took the overlay down
    // with it, Overlay is null and the delete does nothing.
    if (ViewAlive)
        View->removeEventFilter(this);
    delete Overlay;
}

// The list takes the layout's stretch. Take and activating a list item both go to TakeSelected.
// Take is enabled only while a row is current, and each change of row repaints so that the chosen
// candidate is drawn thick.
void TVectorPanel::Build()
{
    auto* Body = new QWidget(this);
    Body->setObjectName(QStringLiteral("VectorPanelBody"));
    auto* Layout = new QVBoxLayout(Body);
    lblSummary = new QLabel(Body);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    Layout->addWidget(lblSummary);
    lstCandidates = new QListWidget(Body);
    lstCandidates->setObjectName(QStringLiteral("lstCandidates"));
    Layout->addWidget(lstCandidates, 1);
    auto* Buttons = new QHBoxLayout;
    btnTake = new QPushButton(QStringLiteral("&Take"), Body);
    btnTake->setObjectName(QStringLiteral("btnTake"));
    btnTake->setToolTip(
        QStringLiteral("Take the candidate chosen in the list: a curve or marker set as a new series "
                       "of the current plot, a frame's axes as its calibration"));
    btnTakeAll = new QPushButton(QStringLiteral("Take &all"), Body);
    btnTakeAll->setObjectName(QStringLiteral("btnTakeAll"));
    btnTakeAll->setToolTip(
        QStringLiteral("Every frame as a plot with its calibration and its series, in one step"));
    Buttons->addWidget(btnTake);
    Buttons->addWidget(btnTakeAll);
    Layout->addLayout(Buttons);
    setWidget(Body);

    connect(btnTake, &QPushButton::clicked, this, [this] { TakeSelected(); });
    connect(lstCandidates, &QListWidget::itemActivated, this, [this] { TakeSelected(); });
    connect(btnTakeAll, &QPushButton::clicked, this, [this] {
        if (OnTakeAll)
            Run([&] { OnTakeAll(); });
    });
    connect(lstCandidates, &QListWidget::currentRowChanged, this, [this](int Row) {
        btnTake->setEnabled(Row >= 0);
        UpdateOverlay();
    });
    btnTake->setEnabled(false);
}

void TVectorPanel::TakeSelected()
{
    const int Row = lstCandidates->currentRow();
    // The row is checked against List as well, so a row that has no candidate takes nothing.
    if (Row >= 0 && size_t(Row) < List.size() && OnTake)
        Run([&] { OnTake(size_t(Row)); });
}

// Any earlier reading is replaced and the candidates are rebuilt, so all Taken marks start
// cleared. The frame count is the number of plans, and the data count is the candidates that are
// not axes: 2 plans holding 3 series give "2 plot frames and 3 curves and marker sets".
void TVectorPanel::Open(TVectorReading AReading, qint64 PictureKey)
{
    Reading = std::move(AReading);
    List = VectorCandidates(*Reading);
    Key = PictureKey;
    Hovered = -1;
    size_t Data = 0;
    for (const TVectorCandidate& C : List)
        Data += !C.IsAxes();
    const size_t Frames = Reading->Plans.size();
    lblSummary->setText(QString::fromStdString(Reading->Where + " shows " + std::to_string(Frames)
        + (Frames == 1 ? " plot frame" : " plot frames") + " and " + std::to_string(Data)
        + (Data == 1 ? " curve or marker set" : " curves and marker sets")
        + ". Click a highlighted curve or marker set on the picture to add it as a series of the current "
          "plot, "
          "or a frame's axes to calibrate the current plot from their tick labels."));
    FillList();
    show();
    raise();
    UpdateOverlay();
}

void TVectorPanel::Forget()
{
    // After this, HasCandidates is false, and Read needs a reading, which is why the window checks
    // HasCandidates before calling it.
    Reading.reset();
    List.clear();
    Hovered = -1;
    lstCandidates->clear();
    hide();
    UpdateOverlay();
}

// One item per candidate, in List order, so a list row and a List index always name the same
// candidate; TakeSelected, MarkTaken and the press in eventFilter all rely on this. Taken
// candidates keep their check mark when the list is refilled.
void TVectorPanel::FillList()
{
    lstCandidates->clear();
    for (const TVectorCandidate& C : List) {
        auto* Item
            = new QListWidgetItem(QString::fromStdString((C.Taken ? "\u2713 " : "") + C.Text), lstCandidates);
        Item->setToolTip(QString::fromStdString(C.Text));
    }
    btnTake->setEnabled(false);
}

void TVectorPanel::MarkTaken(size_t Index)
{
    // An index outside List is ignored. Otherwise the row gets the check mark, and the repaint
    // draws the candidate dotted and faint.
    if (Index >= List.size())
        return;
    List[Index].Taken = true;
    if (QListWidgetItem* Item = lstCandidates->item(int(Index)))
        Item->setText(QString::fromStdString("\u2713 " + List[Index].Text));
    UpdateOverlay();
}

int TVectorPanel::CandidateAt(TPointF At) const
{
    // Reach is HitRadius screen pixels given in picture pixels: at zoom 2 it is 6 / 2 = 3. If the
    // view is gone, zoom 1 is used.
    const double Zoom = ViewAlive ? View->ViewTransform().Zoom() : 1.0;
    const double Reach = HitRadius / Zoom;
    int Best = -1;
    // Starting from Reach squared means only candidates within reach can ever become Best.
    double BestD = Reach * Reach;
    bool BestData = false;
    for (size_t i = 0; i < List.size(); ++i) {
        const TVectorCandidate& C = List[i];
        // The box test with Reach added skips far candidates before any segment is measured.
        if (At.x < C.Box.Left - Reach || At.x > C.Box.Right + Reach || At.y < C.Box.Top - Reach
            || At.y > C.Box.Bottom + Reach)
            continue;
        // A candidate with neither lines nor dots keeps this distance and is never within reach.
        double D = 1e300;
        for (const auto& L : C.Lines) {
            // A one-point polyline is measured as a segment from the point to itself.
            if (L.size() == 1)
                D = std::min(D, SegmentDistance2(At, L[0], L[0]));
            for (size_t k = 1; k < L.size(); ++k)
                D = std::min(D, SegmentDistance2(At, L[k - 1], L[k]));
        }
        for (const TPointF& P : C.Dots) {
            // Anywhere on the marker, or within reach of its outline.
            const double R = std::max(0.0, std::hypot(P.x - At.x, P.y - At.y) - C.DotRadius);
            D = std::min(D, R * R);
        }
        // A curve or marker lying on a frame's edge wins over the edge.
        const bool Data = !C.IsAxes();
        // A data candidate replaces a best axes candidate at equal distance; an axes candidate
        // needs a strictly smaller distance. Example: a curve lying on a frame edge, both at
        // distance 0. The axes come first in List and become Best, then the curve ties with them
        // and wins.
        if (D < BestD || (D <= BestD && Data && !BestData && Best >= 0)) {
            BestD = D;
            Best = int(i);
            BestData = Data;
        }
    }
    return Best;
}

void TVectorPanel::SetHovered(int Index)
{
    // Returning early on the same index avoids a tooltip reset and a repaint on every mouse move.
    // Index must be -1 or a valid position in List.
    if (Index == Hovered)
        return;
    Hovered = Index;
    if (ViewAlive)
        View->setToolTip(Index >= 0 ? QString::fromStdString(List[size_t(Index)].Text) : QString());
    UpdateOverlay();
}

bool TVectorPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the view's events are looked at here; every event, handled or not, goes on to
    // QDockWidget's filter unless a press is consumed.
    if (!ViewAlive || Watched != View)
        return QDockWidget::eventFilter(Watched, Event);
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Resize) {
        Overlay->setGeometry(View->rect());
    } else if ((Type == QEvent::MouseButtonPress || Type == QEvent::MouseMove) && !isHidden()
        && OnPicture()) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        const TPointF At = View->ViewTransform().ViewToPicture(Mouse->position());
        const int Under = CandidateAt(At);
        if (Type == QEvent::MouseMove) {
            SetHovered(Under);
        } else if (Mouse->button() == Qt::LeftButton && Under >= 0) {
            // The press is the candidate's: no mode sees it.
            lstCandidates->setCurrentRow(Under);
            if (OnTake)
                Run([&] { OnTake(size_t(Under)); });
            // A consumed press never reaches the view, so the current mode's tool does not act on
            // it. Presses off any candidate, and all moves, pass on.
            return true;
        }
    }
    return QDockWidget::eventFilter(Watched, Event);
}

void TVectorPanel::PaintOverlay(QPainter& P, const QRect& Exposed)
{
    // Nothing is painted while the dock is hidden, with no reading or no candidates, or once the
    // view is gone.
    if (isHidden() || !Reading || List.empty() || !ViewAlive)
        return;
    // Another picture than the one read: nothing of this is on it, and the
    // list goes too once this paint is done.
    if (!OnPicture()) {
        // Forget hides the dock and clears the list, so it is posted to run after this paint
        // instead of inside it. The check is repeated then, in case the picture or the reading
        // changed in between.
        QTimer::singleShot(0, this, [this] {
            if (Reading && !OnPicture())
                Forget();
        });
        return;
    }
    const TViewTransform& T = View->ViewTransform();
    const QPointF O = T.PictureToView({ 0, 0 });
    // The view transform is taken as a uniform scale S plus an offset O. S is the view length of
    // one picture pixel along x, and with the painter's transform set to it, all drawing below
    // uses picture positions.
    const double S = T.PictureToView({ 1, 0 }).x() - O.x();
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setClipRect(Exposed);
    P.setTransform(QTransform(S, 0, 0, S, O.x(), O.y()));
    // The exposed part in picture positions, to leave out what is elsewhere.
    const QRectF Shown = QRectF(Exposed).adjusted(-8, -8, 8, 8);
    const TPointF ShownTL { (Shown.left() - O.x()) / S, (Shown.top() - O.y()) / S };
    const TPointF ShownBR { (Shown.right() - O.x()) / S, (Shown.bottom() - O.y()) / S };
    const int Chosen = lstCandidates->currentRow();
    for (size_t i = 0; i < List.size(); ++i) {
        const TVectorCandidate& C = List[i];
        if (C.Box.Right < ShownTL.x || C.Box.Left > ShownBR.x || C.Box.Bottom < ShownTL.y
            || C.Box.Top > ShownBR.y)
            continue;
        // The hovered candidate and the chosen row get a 4-pixel pen instead of 2. Cosmetic pens
        // keep these widths in screen pixels at any zoom. Taken candidates are dotted, and faint
        // unless marked.
        const bool Marked = int(i) == Hovered || int(i) == Chosen;
        QColor Color = C.IsAxes() ? AxesHighlight : Highlight;
        Color.setAlpha(C.Taken && !Marked ? 90 : 200);
        QPen Pen(Color, Marked ? 4.0 : 2.0);
        Pen.setCosmetic(true);
        Pen.setCapStyle(Qt::RoundCap);
        Pen.setJoinStyle(Qt::RoundJoin);
        if (C.Taken)
            Pen.setStyle(Qt::DotLine);
        P.setPen(Pen);
        P.setBrush(Qt::NoBrush);
        for (const auto& L : C.Lines) {
            QPainterPath Path;
            Path.moveTo(L[0].x, L[0].y);
            for (size_t k = 1; k < L.size(); ++k)
                Path.lineTo(L[k].x, L[k].y);
            P.drawPath(Path);
        }
        // Rings around the markers, a little larger than they are drawn;
        // a scatter of very many, as dots: a repaint must stay quick.
        const double R = C.DotRadius + 2.0 / S;
        // A set of more than ManyDots markers is drawn as plain points, without antialiasing. Each
        // point is 2R screen pixels wide, clamped to between 2 and 8, and only points inside the
        // shown area are drawn. Save and restore bring antialiasing back for the next candidate,
        // and continue skips the rings.
        if (C.Dots.size() > ManyDots) {
            P.save();
            P.setRenderHint(QPainter::Antialiasing, false);
            QPen Dot(Color, std::clamp(2 * R * S, 2.0, 8.0));
            Dot.setCosmetic(true);
            P.setPen(Dot);
            std::vector<QPointF> Shown;
            for (const TPointF& D : C.Dots)
                if (D.x >= ShownTL.x && D.x <= ShownBR.x && D.y >= ShownTL.y && D.y <= ShownBR.y)
                    Shown.emplace_back(D.x, D.y);
            P.drawPoints(Shown.data(), int(Shown.size()));
            P.restore();
            continue;
        }
        for (const TPointF& D : C.Dots)
            if (D.x >= ShownTL.x && D.x <= ShownBR.x && D.y >= ShownTL.y && D.y <= ShownBR.y)
                P.drawEllipse(QPointF(D.x, D.y), R, R);
    }
}
