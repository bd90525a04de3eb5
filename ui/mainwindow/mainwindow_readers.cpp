// Readings the window proposes and the user confirms: the plots and series of
// a PDF page's drawing (Data > Read Vector Data...) and the calibration of
// every panel read off the picture's axes (System > Calibrate
// Automatically...). Each shows what it found drawn on the picture through
// the prompter; taking it is one step of the history.

#include "ui/mainwindow/mainwindow.h"
#include "ui/view/pictureview.h"

#include "autocal/autocal.h"
#include "core/numtext.h"
#include "document/editor.h"
#include "document/vectorimport.h"
#include "ui/busywork.h"
#include "ui/mainwindow/vectorpanel.h"
#include "ui/uitext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A colour per plot on the review picture, apart from each other and from
// the usual black axes.
QColor PlotColor(size_t i)
{
    static const QRgb Colors[]
        = { 0xe6194b, 0x3cb44b, 0x4363d8, 0xf58231, 0x911eb4, 0x42d4f4, 0xf032e6, 0x9a6324 };
    return QColor::fromRgb(Colors[i % (sizeof Colors / sizeof Colors[0])]);
}

// A recipe's colour (the document's byte order) as Qt's.
QColor RecipeColor(TColor C)
{
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

std::string Number(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.6g", V);
    return Buf;
}

std::string AxisText(const char* Name, double From, double To, TAxisKind Kind)
{
    return std::string(Name) + " " + Number(From) + " to " + Number(To)
        + (Kind == TAxisKind::Log10 ? " (log)" : "");
}

// The picture with room for marks in colour.
QImage ReviewCanvas(const QImage& Picture)
{
    return Picture.convertToFormat(QImage::Format_RGB32);
}

void DrawLabel(QPainter& P, QPointF At, const QString& Text, const QColor& Color)
{
    const QRectF Box = P.fontMetrics().boundingRect(Text).toRectF().translated(At);
    P.fillRect(Box.adjusted(-2, -1, 2, 1), QColor(255, 255, 255, 220));
    P.setPen(Color);
    P.drawText(At, Text);
}

// Which label of which panel a review value stands for.
struct TLabelRef
{
    size_t Panel;
    bool IsY;
    size_t Label;
};

// Which calibration point (0 origin, 1 X, 2 Y) of which panel a review point is.
struct TPointRef
{
    size_t Panel;
    int Which;
};

// The panels' proposals drawn on the picture and said in words: the axes
// and calibration points in each plot's colour, every label read with how
// it was taken (in use: framed; corrected from its neighbours: framed in
// orange with the value used; not used: crossed out). Every label is a value
// the user may change; Labels says which is which.
TReviewRequest AutoCalibrationReview(const std::vector<TAutoFrame>& Panels, const QImage& Picture,
    const std::vector<std::string>& Names, std::vector<TLabelRef>& Labels, std::vector<TPointRef>& Points)
{
    TReviewRequest Request;
    Request.Caption = "Calibrate Automatically";
    Request.AcceptText = "Calibrate";
    Labels.clear();
    Points.clear();
    size_t Calibrated = 0;
    for (const TAutoFrame& F : Panels)
        Calibrated += F.Ok;
    Request.Text = std::to_string(Calibrated) + " of " + std::to_string(Panels.size())
        + (Panels.size() == 1 ? " frame" : " frames") + " calibrated from their axes:\n";
    QImage Canvas = ReviewCanvas(Picture);
    {
        QPainter P(&Canvas);
        P.setRenderHint(QPainter::Antialiasing, true);
        QFont Font = P.font();
        Font.setPixelSize(std::max(12, Canvas.height() / 50));
        P.setFont(Font);
        const double Width = std::max(2, Canvas.height() / 300);
        for (size_t p = 0; p < Panels.size(); ++p) {
            const TAutoFrame& F = Panels[p];
            const std::string& Name = Names[p];
            const QColor Color = F.Ok ? PlotColor(p) : QColor(Qt::gray);
            // Each label read on either axis, and how it was taken.
            for (const bool IsY : { false, true }) {
                const TAutoAxis& A = IsY ? F.Y : F.X;
                for (size_t k = 0; k < A.Labels.size(); ++k) {
                    const TAutoLabel& L = A.Labels[k];
                    const QRectF Box(QPointF(L.BoxTopLeft.x, L.BoxTopLeft.y),
                        QPointF(L.BoxBottomRight.x, L.BoxBottomRight.y));
                    const QRectF Frame = Box.adjusted(-2, -2, 2, 2);
                    P.setBrush(Qt::NoBrush);
                    if (L.Use == TAxisMarkUse::Used) {
                        P.setPen(QPen(Color, 1));
                        P.drawRect(Frame);
                    } else if (L.Use == TAxisMarkUse::Corrected) {
                        P.setPen(QPen(QColor(0xf5, 0x82, 0x31), 1.5));
                        P.drawRect(Frame);
                        DrawLabel(P, Frame.bottomRight() + QPointF(2, 0),
                            QString::fromStdString(Number(L.Value)), QColor(0xc0, 0x50, 0x00));
                    } else {
                        P.setPen(QPen(QColor(0xd0, 0x10, 0x10), 1.5));
                        P.drawLine(Frame.topLeft(), Frame.bottomRight());
                        P.drawLine(Frame.bottomLeft(), Frame.topRight());
                    }
                    TReviewValue V;
                    V.Left = Frame.left();
                    V.Top = Frame.top();
                    V.Right = Frame.right();
                    V.Bottom = Frame.bottom();
                    V.Name = std::string(IsY ? "y" : "x") + " label " + std::to_string(k + 1) + " of \""
                        + Name + "\"";
                    V.Text = L.Use != TAxisMarkUse::Dropped ? Number(L.Value)
                        : L.Readable                        ? Number(L.ReadValue)
                                                            : L.Text;
                    Request.Values.push_back(V);
                    Labels.push_back({ p, IsY, k });
                }
            }
            Request.Text += "\n\"" + Name + "\": ";
            if (!F.Ok) {
                Request.Text += "left uncalibrated: " + F.Problem;
                P.setPen(QPen(Color, Width, Qt::DashLine));
                P.drawLine(QPointF(F.X.From.x, F.X.From.y), QPointF(F.X.To.x, F.X.To.y));
                P.drawLine(QPointF(F.Y.From.x, F.Y.From.y), QPointF(F.Y.To.x, F.Y.To.y));
                DrawLabel(P, QPointF(F.Corner.x + 6, F.Corner.y - 6),
                    QString::fromStdString(std::to_string(p + 1) + ". not calibrated"), Color);
                continue;
            }
            const TCalibration& C = F.Calibration;
            Request.Text += AxisText("x", C.OriginValueX, C.ValueX, C.KindX) + ", "
                + AxisText("y", C.OriginValueY, C.ValueY, C.KindY);
            // The three points and the axes through them, each value at its point.
            P.setPen(QPen(Color, Width));
            const QPointF O(C.Origin.x, C.Origin.y), X(C.PointX.x, C.PointX.y), Y(C.PointY.x, C.PointY.y);
            P.drawLine(O, X);
            P.drawLine(O, Y);
            for (const QPointF& Q : { O, X, Y })
                P.drawEllipse(Q, 3 * Width, 3 * Width);
            // Each point may be dragged onto its tick; it keeps its values.
            const std::string At[3] = { "(" + Number(C.OriginValueX) + ", " + Number(C.OriginValueY) + ")",
                "x = " + Number(C.ValueX), "y = " + Number(C.ValueY) };
            const QPointF Where[3] = { O, X, Y };
            for (int k = 0; k < 3; ++k) {
                Request.Points.push_back(
                    { Where[k].x(), Where[k].y(), "the " + At[k] + " point of \"" + Name + "\"" });
                Points.push_back({ p, k });
            }
            DrawLabel(P, O + QPointF(6, -6),
                QString::fromStdString(std::to_string(p + 1) + ". (" + Number(C.OriginValueX) + ", "
                    + Number(C.OriginValueY) + ")"),
                Color);
            DrawLabel(P, X + QPointF(-20, -8), QString::fromStdString(Number(C.ValueX)), Color);
            DrawLabel(P, Y + QPointF(8, 4), QString::fromStdString(Number(C.ValueY)), Color);
        }
    }
    if (!Request.Values.empty())
        Request.Text
            += "\n\nFramed labels are in use, crossed-out ones are not; click a label to type its value.";
    if (!Request.Points.empty())
        Request.Text += std::string(Request.Values.empty() ? "\n\n" : " ")
            + "Drag a calibration point to put it on its tick.";
    Request.Picture = Canvas;
    return Request;
}

// The plot each panel calibrates (-1: a new plot). A plot whose origin was
// set lies in one panel: that panel's, whatever the order of the plots
// (its origin within a quarter of the panel's shorter axis of the panel's
// corner). The other panels, in reading order, go to the plots not yet
// calibrated, in their order; what is left becomes new plots.
std::vector<int> PanelPlots(const std::vector<TAutoFrame>& Panels, const TDocument& Doc)
{
    std::vector<int> Target(Panels.size(), -1);
    std::vector<bool> Taken(size_t(Doc.PlotCount()), false);
    for (int q = 0; q < Doc.PlotCount(); ++q) {
        const TDataInput& In = Doc.PlotInput(q);
        if (!In.OriginSet)
            continue;
        Taken[size_t(q)] = true; // calibrated: only its own panel may change it
        int Best = -1;
        double BestD = 1e300;
        for (size_t p = 0; p < Panels.size(); ++p) {
            const TAutoFrame& F = Panels[p];
            if (Target[p] >= 0)
                continue;
            const double Shorter = std::min(std::hypot(F.X.To.x - F.X.From.x, F.X.To.y - F.X.From.y),
                std::hypot(F.Y.To.x - F.Y.From.x, F.Y.To.y - F.Y.From.y));
            const double D = std::hypot(In.Origin.x - F.Corner.x, In.Origin.y - F.Corner.y);
            if (D <= 0.25 * Shorter && D < BestD) {
                BestD = D;
                Best = int(p);
            }
        }
        if (Best >= 0)
            Target[size_t(Best)] = q;
    }
    int Next = 0;
    for (size_t p = 0; p < Panels.size(); ++p) {
        if (Target[p] >= 0)
            continue;
        while (Next < Doc.PlotCount() && Taken[size_t(Next)])
            ++Next;
        if (Next < Doc.PlotCount()) {
            Target[p] = Next;
            Taken[size_t(Next)] = true;
        }
    }
    return Target;
}

} // namespace

void TMainForm::TakeAllVectors(const TVectorReading& Reading)
{
    const std::vector<TVectorPlotPlan>& Plans = Reading.Plans;
    const TVecFigure& Figure = Reading.Figure;
    const std::string& Where = Reading.Where;
    const int PdfDpi = Reading.Dpi;

    TReviewRequest Request;
    Request.Caption = "Read Vector Data";
    Request.AcceptText = "Take all";
    Request.Text = Where + " shows " + std::to_string(Plans.size())
        + (Plans.size() == 1 ? " plot frame" : " plot frames") + ", each to become a plot:\n";
    QImage Canvas = ReviewCanvas(Document->Picture.Image());
    {
        QPainter P(&Canvas);
        P.setRenderHint(QPainter::Antialiasing, true);
        QFont F = P.font();
        F.setPixelSize(std::max(12, Canvas.height() / 60));
        P.setFont(F);
        for (size_t p = 0; p < Plans.size(); ++p) {
            const TVectorPlotPlan& Plan = Plans[p];
            Request.Text += "\n\"" + Plan.Name + "\" (" + Plan.Frame + "): ";
            if (Plan.Calibrated) {
                const TCalibration& C = Plan.State.Calibration;
                Request.Text += "calibrated, " + AxisText("x", C.OriginValueX, C.ValueX, C.KindX) + ", "
                    + AxisText("y", C.OriginValueY, C.ValueY, C.KindY);
            } else {
                Request.Text += "left uncalibrated: " + Plan.Problem;
            }
            if (Plan.Series.empty())
                Request.Text += "; no series";
            for (const TVectorPlotPlan::TSeries& S : Plan.Series) {
                Request.Text += "\n    " + S.Name + ": " + std::to_string(S.Points.size())
                    + (S.Markers ? " markers" : " points");
                P.setPen(Qt::NoPen);
                P.setBrush(RecipeColor(S.Recipe.Color));
                const double R = std::max(2.0, Canvas.height() / 300.0);
                for (const TPointF& Q : S.Points)
                    P.drawEllipse(QPointF(Q.x, Q.y), R, R);
            }
            const TVecBox& B = Figure.Frames[p].Box;
            const TPointF TopLeft = VectorToPicture(B.Left, B.Top, PdfDpi);
            const TPointF BottomRight = VectorToPicture(B.Right, B.Bottom, PdfDpi);
            P.setBrush(Qt::NoBrush);
            P.setPen(QPen(PlotColor(p), std::max(2, Canvas.height() / 400), Qt::DashLine));
            P.drawRect(QRectF(QPointF(TopLeft.x, TopLeft.y), QPointF(BottomRight.x, BottomRight.y)));
            DrawLabel(P, QPointF(TopLeft.x + 4, TopLeft.y + P.fontMetrics().ascent() + 4),
                QString::fromStdString(std::to_string(p + 1) + ". " + Plan.Name), PlotColor(p));
        }
    }
    Request.Picture = Canvas;
    if (!Prompter().Review(Request))
        return;

    // One step: undone, every plot and series it made goes again.
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::ReadVectorData));
    for (size_t p = 0; p < Plans.size(); ++p) {
        const TVectorPlotPlan& Plan = Plans[p];
        const TDataInput& Cur = *Document->Input;
        const bool Uncalibrated = !Cur.OriginSet && !Cur.PointXSet && !Cur.PointYSet;
        // An empty document's one plot takes the first frame.
        if (p == 0 && Document->PlotCount() == 1 && Cur.SeriesCount() == 0 && Uncalibrated) {
            Editor->RenamePlot(Document->CurrentPlot(), Plan.Name);
            if (Plan.Calibrated)
                Editor->SetCoordinateSystem(Plan.State.Calibration);
        } else {
            TInputState State = Plan.State;
            if (!Plan.Calibrated) {
                State = TInputState {};
                State.Calibration.Mapping = NewCalibrationMapping;
            }
            Editor->AddPlot(Plan.Name, State);
        }
        for (const TVectorPlotPlan::TSeries& S : Plan.Series)
            Editor->AddSeries(S.Name, S.Points, S.Recipe);
    }
    Editor->Stack().endMacro();
    RefreshSeriesList();
    SelectSeriesLine(Document->Input->SeriesCount() > 0 ? 0 : -1);
    lbSeriesClick();
    // Everything is taken: the candidates have done their work.
    if (VectorPanel)
        VectorPanel->Forget();
}

void TMainForm::aAutoCalibrateExecute()
{
    if (!Document->Picture.HasGraphic()) {
        ReportMessage("Calibrate Automatically reads the picture's axes: load a picture first",
            TMsgKind::Information, mbOK);
        return;
    }
    TAutoCalResult Found;
    RunBusy(this, QStringLiteral("Reading the axes and their labels..."),
        [&] { Found = ProposeCalibrations(Document->Picture.Image()); });
    // The panels as proposed; with none calibrated, the likeliest frame, so
    // that the user can type the values of labels that could not be read.
    std::vector<TAutoFrame> Panels;
    for (const TAutoFrame* F : Found.Panels())
        Panels.push_back(*F);
    if (Panels.empty() && !Found.Frames.empty() && Found.Frames.front().X.Found
        && Found.Frames.front().Y.Found && !Found.Frames.front().X.Labels.empty()
        && !Found.Frames.front().Y.Labels.empty())
        Panels.push_back(Found.Frames.front());
    if (Panels.empty()) {
        ReportMessage(
            "No calibration can be read off the picture: " + Found.Summary(), TMsgKind::Information, mbOK);
        return;
    }

    // Shown until taken or left; a value the user changes is fitted in and
    // the proposal shown again.
    const std::vector<int> Target = PanelPlots(Panels, *Document);
    std::vector<std::string> Names;
    int Added = Document->PlotCount();
    // A panel with a title printed over it names a new plot, and a plot not
    // yet calibrated that still has its default name.
    std::vector<bool> Rename(Panels.size(), false);
    for (size_t p = 0; p < Panels.size(); ++p) {
        const std::string& Title = Panels[p].Title;
        if (Target[p] < 0) {
            Names.push_back(Title.empty() ? DefaultPlotName(Added) : Title);
            ++Added;
            continue;
        }
        const std::string& Was = Document->PlotName(Target[p]);
        Rename[p] = !Title.empty() && !Document->PlotInput(Target[p]).OriginSet
            && Was == DefaultPlotName(Target[p]);
        Names.push_back(Rename[p] ? Title : Was);
    }
    std::vector<TLabelRef> ReviewLabels;
    std::vector<TPointRef> ReviewPoints;
    for (;;) {
        TReviewRequest Request
            = AutoCalibrationReview(Panels, Document->Picture.Image(), Names, ReviewLabels, ReviewPoints);
        TReviewEdit Edit;
        Request.Edit = &Edit;
        if (Prompter().Review(Request))
            break;
        if (!Edit.Made())
            return;
        if (Edit.Moved()) {
            const TPointRef& R = ReviewPoints[Edit.Point];
            MoveCalibrationPoint(Panels[R.Panel], R.Which, { Edit.X, Edit.Y });
            continue;
        }
        double V = 0;
        if (!TryNumberText(Edit.Text, V, LocaleDecimalSeparator()) || !std::isfinite(V)) {
            ReportMessage(
                "\"" + Edit.Text + "\" is no number: " + Request.Values[Edit.Index].Name + " keeps its value",
                TMsgKind::Error, mbOK);
            continue;
        }
        const TLabelRef& L = ReviewLabels[Edit.Index];
        SetLabelValue(Panels[L.Panel], L.IsY, L.Label, V);
    }
    if (std::none_of(Panels.begin(), Panels.end(), [](const TAutoFrame& F) { return F.Ok; }))
        return; // nothing to take

    // Each panel calibrates its plot; panels without one are added as
    // plots. One step in all.
    const int Was = Document->CurrentPlot();
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::CalibrateAutomatically));
    for (size_t p = 0; p < Panels.size(); ++p) {
        const TAutoFrame& F = Panels[p];
        if (Target[p] < 0) {
            TInputState State;
            if (F.Ok) {
                State.Calibration = F.Calibration;
                State.OriginSet = State.PointXSet = State.PointYSet = State.ScaleXSet = State.ScaleYSet
                    = true;
            } else {
                State.Calibration.Mapping = NewCalibrationMapping;
            }
            Editor->AddPlot(Names[p], State);
            continue;
        }
        if (Rename[p])
            Editor->RenamePlot(Target[p], Names[p]);
        if (!F.Ok)
            continue;
        if (Document->CurrentPlot() != Target[p])
            Editor->SetCurrentPlot(Target[p]);
        Editor->SetCoordinateSystem(F.Calibration, EditText::CalibrateAutomatically);
    }
    if (Document->CurrentPlot() != Was)
        Editor->SetCurrentPlot(Was);
    Editor->Stack().endMacro();
    SyncCalibrationActions();
    RefreshSeriesList();
    lbSeriesClick();
}

bool TMainForm::TakeVectorCalibration(const TVectorReading& Reading, size_t Plan)
{
    const TVectorPlotPlan& P = Reading.Plans[Plan];
    const TVecFrame& Frame = Reading.Figure.Frames[Plan];
    const std::string PlotName = Document->PlotName(Document->CurrentPlot());
    if (!P.Calibrated) {
        ReportMessage(Reading.Where + ": " + P.Frame + " cannot calibrate \"" + PlotName + "\": " + P.Problem,
            TMsgKind::Information, mbOK);
        return false;
    }
    const TCalibration& C = P.State.Calibration;
    TReviewRequest Request;
    Request.Caption = "Read Vector Data";
    Request.AcceptText = "Calibrate";
    Request.Text = "Calibrate \"" + PlotName + "\" from the tick labels of " + P.Frame
        + (P.Titled ? " (\"" + P.Name + "\")" : "") + ": " + AxisText("x", C.OriginValueX, C.ValueX, C.KindX)
        + ", " + AxisText("y", C.OriginValueY, C.ValueY, C.KindY) + ".\n";
    // Every labelled tick with its value, as the page draws it.
    QImage Canvas = ReviewCanvas(Document->Picture.Image());
    {
        QPainter Pt(&Canvas);
        Pt.setRenderHint(QPainter::Antialiasing, true);
        QFont F = Pt.font();
        F.setPixelSize(std::max(12, Canvas.height() / 60));
        Pt.setFont(F);
        const QColor Color = PlotColor(0);
        const double Width = std::max(2, Canvas.height() / 300);
        for (const auto& [Name, Axis] : { std::pair { "x", &Frame.X }, std::pair { "y", &Frame.Y } }) {
            Request.Text += "\n" + std::string(Name) + " ticks:";
            for (const TVecTick& T : Axis->Ticks) {
                if (!T.Labelled)
                    continue;
                const std::vector<TVecPoint> Tick = Reading.Drawing.PathPoints(T.Path);
                if (Tick.empty())
                    continue;
                Request.Text += " " + Number(T.Value);
                Pt.setPen(QPen(Color, Width));
                const TPointF A = VectorToPicture(Tick.front().X, Tick.front().Y, Reading.Dpi);
                const TPointF B = VectorToPicture(Tick.back().X, Tick.back().Y, Reading.Dpi);
                Pt.drawLine(QPointF(A.x, A.y), QPointF(B.x, B.y));
                Pt.drawEllipse(QPointF((A.x + B.x) / 2, (A.y + B.y) / 2), 3 * Width, 3 * Width);
                DrawLabel(Pt, QPointF((A.x + B.x) / 2 + 6, (A.y + B.y) / 2 - 6),
                    QString::fromStdString(Number(T.Value)), Color);
            }
        }
        Pt.setPen(QPen(Color, Width));
        const QPointF O(C.Origin.x, C.Origin.y), X(C.PointX.x, C.PointX.y), Y(C.PointY.x, C.PointY.y);
        Pt.drawLine(O, X);
        Pt.drawLine(O, Y);
    }
    Request.Picture = Canvas;
    if (!Prompter().Review(Request))
        return false;
    // One step: the calibration, and the frame's title as the plot's name
    // while the plot has only its default one.
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::ReadVectorData));
    Editor->SetCoordinateSystem(C, EditText::ReadVectorData);
    if (P.Titled && PlotName == DefaultPlotName(Document->CurrentPlot()))
        Editor->RenamePlot(Document->CurrentPlot(), P.Name);
    Editor->Stack().endMacro();
    SyncCalibrationActions();
    View->GatherWhenComplete();
    RefreshSeriesList();
    lbSeriesClick();
    return true;
}
