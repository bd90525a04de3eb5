// Readings the window proposes and the user confirms: the plots and series of
// a PDF page's drawing (Data > Read Vector Data...) and the calibration of
// every panel read off the picture's axes (System > Calibrate
// Automatically...). Each shows what it found drawn on the picture through
// the prompter; taking it is one step of the history.

#include "bm_plotharvest_mainform.h"

#include "autocal.h"
#include "busywork.h"
#include "editor.h"
#include "pdfpages.h"
#include "uitext.h"
#include "vectorimport.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

// A colour per plot on the review picture, apart from each other and from
// the usual black axes.
QColor PlotColor(size_t i)
{
    // Eight colours in turn; the index wraps through the modulo below, so a ninth plot (i = 8)
    // gets the first colour again.
    static const QRgb Colors[] = { 0xe6194b, 0x3cb44b, 0x4363d8, 0xf58231, 0x911eb4, 0x42d4f4, 0xf032e6, 0x9a6324 };
    return QColor::fromRgb(Colors[i % (sizeof Colors / sizeof Colors[0])]);
}

// A recipe's colour (the document's byte order) as Qt's.
QColor RecipeColor(TColor C)
{
    // The recipe keeps red in the lowest byte, green in the next and blue in the third, so
    // 0x0000FF comes out as pure red here.
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

// Six significant digits, short enough for the review text and the labels: 0.5 stays "0.5", while
// 1234567 becomes "1.23457e+06".
std::string Number(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.6g", V);
    return Buf;
}

// One axis as the review shows it, e.g. ("x", 0, 100, Log10) gives "x 0 to 100 (log)"; a linear
// axis gets no suffix.
std::string AxisText(const char* Name, double From, double To, TAxisKind Kind)
{
    return std::string(Name) + " " + Number(From) + " to " + Number(To) + (Kind == TAxisKind::Log10 ? " (log)" : "");
}

// The picture with room for marks in colour.
QImage ReviewCanvas(const QImage& Picture)
{
    // A 32-bit RGB copy, so coloured marks can be painted on a greyscale or indexed picture;
    // painting on it leaves the document's picture as it was.
    return Picture.convertToFormat(QImage::Format_RGB32);
}

void DrawLabel(QPainter& P, QPointF At, const QString& Text, const QColor& Color)
{
    // The text is drawn with its baseline at At, and the font's bounding rectangle is relative to
    // that baseline, so moving it to At makes it cover the text.
    const QRectF Box = P.fontMetrics().boundingRect(Text).toRectF().translated(At);
    // A 2 by 1 pixel margin of nearly opaque white keeps the label readable over dark lines or
    // points.
    P.fillRect(Box.adjusted(-2, -1, 2, 1), QColor(255, 255, 255, 220));
    P.setPen(Color);
    P.drawText(At, Text);
}

} // namespace

// Checks that a PDF page is loaded and its file still exists, reads and analyses the drawing under
// a busy indicator, and plans one plot per frame. It then shows the plans on the picture and, once
// accepted, applies them as one undo step.
void TMainForm::aReadVectorsExecute()
{
    // The page loaded last (or named by the session), while it is still the
    // picture.
    if (!Document->PictureIsPdfPage() || !Document->Picture.HasGraphic()) {
        ReportMessage("Read Vector Data works on a page of a PDF file: load one with Load Picture first",
            TMsgKind::Information, mbOK);
        return;
    }
    const std::string PdfFile = Document->PdfFile;
    const int PdfPage = Document->PdfPage;
    const int PdfDpi = Document->PdfDpi;
    // The drawing is read again from the PDF file itself, not from the rendered picture, so the
    // file must still be where it was loaded from.
    if (!QFileInfo::exists(QString::fromStdString(PdfFile))) {
        ReportMessage(FormatText("Read Vector Data reads the drawing of page %s of %s, which is no longer there: "
                                 "put the PDF file back or load its page again with Load Picture",
                          { std::to_string(PdfPage), PdfFile }),
            TMsgKind::Error, mbOK);
        return;
    }
    TVectorPage Drawing;
    TVecFigure Figure;
    // The lambda captures by reference, so Drawing and Figure hold the results once RunBusy
    // returns.
    RunBusy(this, QStringLiteral("Reading the page's drawing..."), [&] {
        const TPdfPages Pdf = TPdfPages::FromFile(PdfFile);
        Drawing = ReadVectorPage(std::string_view(Pdf.Bytes().constData(), size_t(Pdf.Bytes().size())), PdfPage, PdfFile);
        Figure = AnalyzeVectorPage(Drawing);
    });
    const std::string Where = FormatText("Page %s of %s", { std::to_string(PdfPage), FileNamePart(PdfFile) });
    if (!Drawing.HasDrawing()) {
        ReportMessage(Where + ": " + TextNoVectorDrawing, TMsgKind::Information, mbOK);
        return;
    }
    // A drawing with no frame has nothing to calibrate or to attach series to.
    if (Figure.Frames.empty()) {
        ReportMessage(Where + ": no plot frame found in the drawing", TMsgKind::Information, mbOK);
        return;
    }
    const std::vector<TVectorPlotPlan> Plans = PlanVectorPlots(Drawing, Figure, PdfPage, PdfDpi, true, true);

    TReviewRequest Request;
    Request.Caption = "Read Vector Data";
    Request.AcceptText = "Take all";
    // The noun follows the count: one plan reads "1 plot frame", three read "3 plot frames".
    Request.Text = Where + " shows " + std::to_string(Plans.size()) + (Plans.size() == 1 ? " plot frame" : " plot frames")
        + ", each to become a plot:\n";
    QImage Canvas = ReviewCanvas(Document->Picture.Image());
    {
        QPainter P(&Canvas);
        P.setRenderHint(QPainter::Antialiasing, true);
        QFont F = P.font();
        // The font scales with the picture at no less than 12 pixels: a 1200-pixel-high picture
        // gets 20-pixel text, one of 600 pixels or less gets 12.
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
                // Dots are one 300th of the picture's height across in radius, at least 2 pixels:
                // 1500 pixels gives 5.
                const double R = std::max(2.0, Canvas.height() / 300.0);
                for (const TPointF& Q : S.Points)
                    P.drawEllipse(QPointF(Q.x, Q.y), R, R);
            }
            // The box comes from the frame at the same index as the plan.
            const TVecBox& B = Figure.Frames[p].Box;
            const TPointF TopLeft = VectorToPicture(B.Left, B.Top, PdfDpi);
            const TPointF BottomRight = VectorToPicture(B.Right, B.Bottom, PdfDpi);
            P.setBrush(Qt::NoBrush);
            // Dashed outline in the plot's colour, its width one 400th of the height in whole
            // pixels and never under 2.
            P.setPen(QPen(PlotColor(p), std::max(2, Canvas.height() / 400), Qt::DashLine));
            P.drawRect(QRectF(QPointF(TopLeft.x, TopLeft.y), QPointF(BottomRight.x, BottomRight.y)));
            // The label sits inside the frame's top-left corner, moved down by the font's ascent
            // so its text lies below the edge.
            DrawLabel(P, QPointF(TopLeft.x + 4, TopLeft.y + P.fontMetrics().ascent() + 4),
                QString::fromStdString(std::to_string(p + 1) + ". " + Plan.Name), PlotColor(p));
        }
    }
    Request.Picture = Canvas;
    // Until the user accepts, only the canvas has been drawn on; declining leaves the document
    // unchanged.
    if (!Prompter().Review(Request))
        return;

    // One step: undone, every plot and series it made goes again.
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::ReadVectorData));
    for (size_t p = 0; p < Plans.size(); ++p) {
        const TVectorPlotPlan& Plan = Plans[p];
        const TDataInput& Cur = *Document->Input;
        // A plot counts as uncalibrated when none of its three calibration points is set.
        const bool Uncalibrated = !Cur.OriginSet && !Cur.PointXSet && !Cur.PointYSet;
        // An empty document's one plot takes the first frame.
        if (p == 0 && Document->PlotCount() == 1 && Cur.SeriesCount() == 0 && Uncalibrated) {
            // The blank plot is reused instead of leaving an empty first plot beside the new ones;
            // its calibration is set only when the plan has one.
            Editor->RenamePlot(Document->CurrentPlot(), Plan.Name);
            if (Plan.Calibrated)
                Editor->SetCoordinateSystem(Plan.State.Calibration);
        } else {
            TInputState State = Plan.State;
            if (!Plan.Calibrated) {
                // An uncalibrated plan contributes no state: the plot starts fresh, with only the
                // mapping for new calibrations set.
                State = TInputState {};
                State.Calibration.Mapping = NewCalibrationMapping;
            }
            Editor->AddPlot(Plan.Name, State);
        }
        for (const TVectorPlotPlan::TSeries& S : Plan.Series)
            Editor->AddSeries(S.Name, S.Points, S.Recipe);
    }
    // Closing the macro makes everything since beginMacro a single undo entry.
    Editor->Stack().endMacro();
    RefreshSeriesList();
    // The first series is selected if there is one, else -1 selects none; lbSeriesClick then
    // updates the window to match the selection.
    SelectSeriesLine(Document->Input->SeriesCount() > 0 ? 0 : -1);
    lbSeriesClick();
}

// Proposes a calibration for each panel found in the picture, shows them on a copy of the picture,
// and on acceptance calibrates the existing plots in order and adds plots for any extra panels,
// all as one undo step.
void TMainForm::aAutoCalibrateExecute()
{
    if (!Document->Picture.HasGraphic()) {
        ReportMessage("Calibrate Automatically reads the picture's axes: load a picture first", TMsgKind::Information, mbOK);
        return;
    }
    TAutoCalResult Found;
    RunBusy(this, QStringLiteral("Reading the axes and their labels..."),
        [&] { Found = ProposeCalibrations(Document->Picture.Image()); });
    const std::vector<const TAutoFrame*> Panels = Found.Panels();
    if (Panels.empty()) {
        ReportMessage("No calibration can be read off the picture: " + Found.Summary(), TMsgKind::Information, mbOK);
        return;
    }

    TReviewRequest Request;
    Request.Caption = "Calibrate Automatically";
    Request.AcceptText = "Calibrate";
    size_t Calibrated = 0;
    for (const TAutoFrame* F : Panels)
        Calibrated += F->Ok;
    Request.Text = std::to_string(Calibrated) + " of " + std::to_string(Panels.size())
        + (Panels.size() == 1 ? " frame" : " frames") + " calibrated from their axes:\n";
    QImage Canvas = ReviewCanvas(Document->Picture.Image());
    {
        QPainter P(&Canvas);
        P.setRenderHint(QPainter::Antialiasing, true);
        QFont Font = P.font();
        Font.setPixelSize(std::max(12, Canvas.height() / 50));
        P.setFont(Font);
        // The pen width is computed in whole pixels before it becomes a double: a 900-pixel-high
        // picture gives 3, and anything under 600 gives 2.
        const double Width = std::max(2, Canvas.height() / 300);
        for (size_t p = 0; p < Panels.size(); ++p) {
            const TAutoFrame& F = *Panels[p];
            // A panel beyond the document's plots is shown under the default name it will receive
            // when added below.
            const std::string Name = p < size_t(Document->PlotCount()) ? Document->PlotName(int(p)) : DefaultPlotName(int(p));
            // Failed panels are grey, but calibrated panels keep the colour of their index.
            const QColor Color = F.Ok ? PlotColor(p) : QColor(Qt::gray);
            Request.Text += "\n\"" + Name + "\": ";
            if (!F.Ok) {
                Request.Text += "left uncalibrated: " + F.Problem;
                P.setPen(QPen(Color, Width, Qt::DashLine));
                // Even a failed panel shows the axis lines that were found, dashed, so the user
                // can see what was read.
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
            DrawLabel(P, O + QPointF(6, -6),
                QString::fromStdString(std::to_string(p + 1) + ". (" + Number(C.OriginValueX) + ", " + Number(C.OriginValueY) + ")"),
                Color);
            // The x value sits above and to the left of its point, and the y value to the right of
            // its point, so neither covers the axis drawn through it.
            DrawLabel(P, X + QPointF(-20, -8), QString::fromStdString(Number(C.ValueX)), Color);
            DrawLabel(P, Y + QPointF(8, 4), QString::fromStdString(Number(C.ValueY)), Color);
        }
    }
    Request.Picture = Canvas;
    if (!Prompter().Review(Request))
        return;

    // Panel N calibrates plot N (counted in reading order); panels beyond
    // the document's plots are added. One step in all.
    const int Was = Document->CurrentPlot();
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::CalibrateAutomatically));
    for (size_t p = 0; p < Panels.size(); ++p) {
        const TAutoFrame& F = *Panels[p];
        if (int(p) >= Document->PlotCount()) {
            TInputState State;
            if (F.Ok) {
                State.Calibration = F.Calibration;
                // All five flags are set, so the new plot counts as fully calibrated, both points
                // and both scales, and not only as having the values.
                State.OriginSet = State.PointXSet = State.PointYSet = State.ScaleXSet = State.ScaleYSet = true;
            } else {
                State.Calibration.Mapping = NewCalibrationMapping;
            }
            Editor->AddPlot(DefaultPlotName(int(p)), State);
            continue;
        }
        // An existing plot whose panel failed keeps its calibration.
        if (!F.Ok)
            continue;
        if (Document->CurrentPlot() != int(p))
            Editor->SetCurrentPlot(int(p));
        // Applied to the plot that was just made current.
        Editor->SetCoordinateSystem(F.Calibration, EditText::CalibrateAutomatically);
    }
    if (Document->CurrentPlot() != Was)
        Editor->SetCurrentPlot(Was);
    Editor->Stack().endMacro();
    // The calibration actions and the series list are updated after the macro, once all plots have
    // their final state.
    SyncCalibrationActions();
    RefreshSeriesList();
    lbSeriesClick();
}
