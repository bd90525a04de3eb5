// The picture view in the window: it is made over the workspace, its tools
// follow the mode actions and its zoom the View commands, and what its tools
// ask of the window (the series list, the grid's highlight, messages and the
// status bar) is answered here. The zoom belongs to this run of the window,
// not to the session file.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "ui/models/seriesgridmodel.h"
#include "ui/view/editpointstool.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/pictureview.h"

#include <QAction>
#include <QLabel>

#include <cmath>

namespace {

// How far a Shift+press looks for the picked colour, in screen pixels.
constexpr double SnapReach = 10.0;

} // namespace

void TMainForm::CreatePictureView()
{
    View = new TPictureView(
        sbWorkspace, pbDocument, *this,
        [this](const std::function<void()>& Command) { return RunCommand(Command); }, this);
    View->setObjectName(QStringLiteral("PictureView"));
    // The mode actions show the view's tool, whoever chose it.
    connect(View, &TPictureView::ToolChanged, this, [this](TToolKind Kind) {
        const std::array<QAction*, 6> Modes { aModeDefineOrigo, aModeDefineXAxis, aModeDefineYAxis,
            aModeGatherData, aModeEditPoints, aModeAddErrorBar };
        Modes[size_t(Kind)]->setChecked(true);
    });
    connect(View, &TPictureView::ZoomChanged, this, [this] { ShowZoom(); });
    connect(View, &TPictureView::CursorMoved, this,
        [this](Qt::KeyboardModifiers Shift, TPointF At) { pbDocumentMouseMove(Shift, At); });
    BindAction(aModeDefineOrigo, [this] { aModeDefineOrigoExecute(); });
    BindAction(aModeDefineXAxis, [this] { aModeDefineXAxisExecute(); });
    BindAction(aModeDefineYAxis, [this] { aModeDefineYAxisExecute(); });
    BindAction(aModeGatherData, [this] { aModeGatherDataExecute(); });
    BindAction(aModeEditPoints, [this] { aModeEditPointsExecute(); });
    BindAction(aModeAddErrorBar, [this] { aModeAddErrorBarExecute(); });
    BindAction(aZoomIn, [this] { View->ZoomIn(); });
    BindAction(aZoomOut, [this] { View->ZoomOut(); });
    BindAction(aFitPicture, [this] { View->FitPicture(); });
    BindAction(aActualSize, [this] { View->ActualSize(); });
}

void TMainForm::aModeDefineOrigoExecute()
{
    View->SetTool(TToolKind::DefineOrigin);
}
void TMainForm::aModeDefineXAxisExecute()
{
    View->SetTool(TToolKind::DefineXAxis);
}
void TMainForm::aModeDefineYAxisExecute()
{
    View->SetTool(TToolKind::DefineYAxis);
}
void TMainForm::aModeGatherDataExecute()
{
    View->SetTool(TToolKind::GatherData);
}
void TMainForm::aModeEditPointsExecute()
{
    View->SetTool(TToolKind::EditPoints);
}
void TMainForm::aModeAddErrorBarExecute()
{
    View->SetTool(TToolKind::AddErrorBar);
}

int TMainForm::EditedPoint() const
{
    return Document && View ? View->EditPoints().EditedPoint() : -1;
}

double TMainForm::Zoom() const
{
    return View->Zoom();
}

void TMainForm::SetZoom(double NewZoom, QPointF Anchor)
{
    View->SetZoom(NewZoom, Anchor);
}

TPointF TMainForm::PictureAt(QPointF ViewportPoint) const
{
    return View->PictureAt(ViewportPoint);
}

void TMainForm::ShowZoom()
{
    // Tenths of a percent, as many as the zoom needs: "100 %", "27.6 %".
    const double Percent = std::round(pbDocument->Zoom() * 1000.0) / 10.0;
    lblZoom->setText(QString::fromStdString(NumberText(Percent, 15, LocaleDecimalSeparator()) + " %"));
}

void TMainForm::HighlightPoint(int Index)
{
    if (!Document || !Document->Draw)
        return;
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Index < 0 || Line < 0 || Line >= In.SeriesCount() || Index >= In.GetSeries(Line)->Count()) {
        // Nothing highlighted stays so without a repaint.
        if (Document->Draw->SelSeries >= 0)
            Document->Draw->SetSelection(-1, -1, -1);
        LastSelection = { -1, -1, -1, -1 };
        return;
    }
    SetGridSelection({ 1, Index + 1, 2, Index + 1 });
    grCoords->scrollTo(GridModel->index(Index, 1));
    // Highlighted again even when the grid already had this row: a rebuilt
    // picture has lost its highlight.
    LastSelection = { -1, -1, -1, -1 };
    SyncSelection();
}

TPointF TMainForm::Snap(TPointF At)
{
    if (!Extraction || !Extraction->Settings().Color) {
        DisplayHint(
            QStringLiteral("No colour picked to snap to (Data > Extract Curve...): the point is where you "
                           "pressed"));
        return At;
    }
    const std::optional<TPointF> Snapped = Extraction->Snap(At, SnapReach, Zoom());
    if (!Snapped) {
        DisplayHint(
            QStringLiteral("No line or marker of the picked colour within reach: the point is where you "
                           "pressed"));
        return At;
    }
    DisplayHint(QStringLiteral("Snapped to the line or marker of the picked colour"));
    return *Snapped;
}
