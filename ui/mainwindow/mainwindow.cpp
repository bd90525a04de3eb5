#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "document/picture.h"
#include "ui/appinfo.h"
#include "ui/models/plotlistmodel.h"
#include "ui/models/seriesgridmodel.h"
#include "ui/models/serieslistdelegate.h"
#include "ui/uitext.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/zoomlens.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

TMainForm* MainForm = nullptr;

// The tool-bar images live in the ui library's resources; a static library's
// resource object is linked in only when someone asks for it.
static void LoadToolBarImages()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// The part of a hint after the first "|", or all of it.
QString LongHint(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

} // namespace

TMainForm::TMainForm(QWidget* Parent)
    : QMainWindow(Parent)
    , Runner([this] { return ApplicationTitle(); })
{
    setObjectName(QStringLiteral("MainForm"));
    LoadToolBarImages();
    setGeometry(310, 177, 1090, 759);
    CreateActions();
    CreateMenus();
    CreatePointTools();
    CreateToolBar();
    CreateStatusBar();
    CreateWorkspace();
    CreatePictureView();
    CreateToolBox();
    spVSplit->installEventFilter(this);
    spToolBox->installEventFilter(this);
    SetToolBoxSize(DefaultToolBoxSize());
    SetSeriesListSize(153);
    SetZoomSize(128);
    OpenPictureDialog.Kind = TFileDialogRequest::TKind::Open;
    OpenPictureDialog.Filter = PictureDialogFilter();
    SavePictureDialog.Kind = TFileDialogRequest::TKind::Save;
    SavePictureDialog.Filter = PictureDialogFilter();
    SavePictureDialog.OverwritePrompt = true;
    CreateSessionDialogs();
    FormCreate();
    ConnectHandlers();
    CreateDesktopCommands();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    FirstShow = true;
    LastSelection = { -1, -1, -1, -1 };
    Document = std::make_unique<TDocument>(pbDocument);
    Editor = std::make_unique<TEditor>(*Document);
    Editor->OnHistoryStep = [this](const THistoryStep& Step) { HistoryStepped(Step); };
    Editor->OnModifiedChanged = [this] { SyncModified(); };
    CreateMarkerMenu();
    QUndoStack* Stack = &Editor->Stack();
    connect(Stack, &QUndoStack::indexChanged, this, [this] { UpdateUndoActions(); });
    connect(Stack, &QUndoStack::cleanChanged, this, [this] { UpdateUndoActions(); });
    // A new input has not derived its factors yet (they are 0 until its first
    // change), so every pixel would read as value 0 in the status bar. The
    // factors of an incomplete coordinate system are 1: the values are then
    // the pixel offsets from the origin. Nothing is notified.
    Document->Input->CalcFactors();
    // A calibration made from scratch maps exactly along the clicked axes;
    // one read from a session keeps the session's mapping.
    Document->Input->Mapping = NewCalibrationMapping;
    SyncCalibrationActions();
    Document->Input->OnReport
        = [this](TObject* Sender, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons,
              TModalResult& Result) { ReportMessage(Sender, Text, Kind, Buttons, Result); };
    ZoomBitmap = QImage(LensSize, LensSize, QImage::Format_RGB32);
    ZoomBitmap.fill(palette().color(QPalette::Dark));
    Document->FileName = "Untitled";
    DocumentModified = false;
    UpdateCaption();
    // Bound after the caption, so starting up does not count as a change.
    Document->Input->OnChange = [this](TObject* Sender) { InputChanged(Sender); };
    SavedColWidths
        = { TCoordGrid::IndexColumnWidth, grCoords->ValueColumnWidth(), grCoords->ValueColumnWidth() };
    LoadSettings();
    BindHints();
}

void TMainForm::FormDestroy()
{
    // The grid and the list read the document on demand: detach them first.
    if (GridModel)
        GridModel->Fill(-1);
    if (PlotsModel)
        PlotsModel->Detach();
    DestroyExtraction();
    Editor.reset();
    Document.reset();
}

void TMainForm::ConnectHandlers()
{
    BindAction(aNew, [this] { aNewExecute(); });
    BindAction(aOpen, [this] { aOpenExecute(); });
    BindAction(aSave, [this] { aSaveExecute(); });
    BindAction(aSaveAs, [this] { aSaveAsExecute(); });
    BindAction(aQuit, [this] { aQuitExecute(); });
    BindAction(aUndo, [this] { aUndoExecute(); });
    BindAction(aRedo, [this] { aRedoExecute(); });
    BindAction(aWizard, [this] { aWizardExecute(); });
    BindAction(aExportAll, [this] { aExportAllExecute(); });
    BindAction(aEditCSyst, [this] { aEditCSystExecute(); });
    BindAction(aFindErrorBars, [this] { aFindErrorBarsExecute(); });
    BindAction(aLogX, [this] { aLogXExecute(); });
    BindAction(aLogY, [this] { aLogYExecute(); });
    BindAction(aMappingTurned, [this] { aMappingExecute(TMapping::Turned); });
    BindAction(aMappingAffine, [this] { aMappingExecute(TMapping::Affine); });
    BindAction(aLabelX, [this] { aLabelXExecute(); });
    BindAction(aLabelY, [this] { aLabelYExecute(); });
    BindAction(aLoadPic, [this] { aLoadPicExecute(); });
    BindAction(aSavePic, [this] { aSavePicExecute(); });
    BindAction(aInsertSeries, [this] { aInsertSeriesExecute(); });
    BindAction(aDeleteSeries, [this] { aDeleteSeriesExecute(); });
    BindAction(aRenameSerie, [this] { aRenameSerieExecute(); });
    BindAction(aCopySelection, [this] { aCopySelectionExecute(); });
    BindAction(aDeleteSelection, [this] { aDeleteSelectionExecute(); });
    BindAction(aSelectAll, [this] { aSelectAllExecute(); });
    BindAction(aExtractCurve, [this] { aExtractExecute(false); });
    BindAction(aExtractMarkers, [this] { aExtractExecute(true); });
    BindAction(aAddPlot, [this] { aAddPlotExecute(); });
    BindAction(aRenamePlot, [this] { aRenamePlotExecute(); });
    BindAction(aDeletePlot, [this] { aDeletePlotExecute(); });
    BindAction(aNextPlot, [this] { aNextPlotExecute(); });
    BindAction(aPreviousPlot, [this] { aPreviousPlotExecute(); });
    BindAction(aHelp, [this] { aHelpExecute(); });
    BindAction(aShortcuts, [this] { aShortcutsExecute(); });
    BindAction(aAbout, [this] { aAboutExecute(); });
    BindAction(aReadVectors, [this] { aReadVectorsExecute(); });
    BindAction(aAutoCalibrate, [this] { aAutoCalibrateExecute(); });
    BindAction(aExtractAll, [this] { aExtractAllExecute(); });

    // Picture area and lens; the presses are the picture view's.
    pbDocument->PaintGuard = [this](const std::function<void()>& Paint) { RunCommand(Paint); };
    pbDocument->PictureSource = [this]() -> const QImage* {
        return Document && Document->Picture.HasGraphic() ? &Document->Picture.Image() : nullptr;
    };
    pbDocument->DrawSource
        = [this]() -> const TDataDraw* { return Document ? Document->Draw.get() : nullptr; };
    connect(pbDocument, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& At) { pmSystem->popup(pbDocument->mapToGlobal(At)); });
    pbZoom->OnPaint = [this](QPainter& P) { pbZoomPaint(P); };

    // Series list.
    const int ItemHeight = std::max(13, lbSeries->fontMetrics().height());
    ListDelegate = new TSeriesListDelegate(
        [this](int Index) {
            return Document && Document->Draw ? Document->Draw->SeriesDrawColor(*Document->Input, Index)
                                              : TColor(0);
        },
        ItemHeight, lbSeries);
    lbSeries->setItemDelegate(ListDelegate);
    lbSeries->installEventFilter(this);
    lbSeries->viewport()->installEventFilter(this);
    connect(lbSeries, &QListWidget::itemSelectionChanged, this, [this] {
        if (!ChangingListSelection)
            RunCommand([this] { lbSeriesClick(); });
    });
    // A click on the line that is already selected changes no selection but
    // applies it again, as every click does.
    connect(lbSeries, &QListWidget::clicked, this, [this] {
        if (!ChangingListSelection && SelectedSeriesLine() == LineBeforePress && LineBeforePress >= 0)
            RunCommand([this] { lbSeriesClick(); });
    });
    connect(lbSeries, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& At) { pmSeries->popup(lbSeries->viewport()->mapToGlobal(At)); });

    // Plot list: a click picks the current plot, a name edited in place
    // renames it.
    PlotsModel = new TPlotListModel(Document.get(), this);
    PlotsModel->OnRename
        = [this](int Index, const std::string& Name) { RunCommand([&] { RenamePlot(Index, Name); }); };
    lvPlots->setModel(PlotsModel);
    lvPlots->installEventFilter(this);
    connect(lvPlots->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!ChangingPlotSelection)
            RunCommand([this] { ChoosePlot(SelectedPlotLine()); });
    });
    connect(lvPlots, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& At) { pmPlots->popup(lvPlots->viewport()->mapToGlobal(At)); });
    SyncPlotList();

    // Value grid.
    GridModel = new TSeriesGridModel(Document->Input.get(), this);
    grCoords->setModel(GridModel);
    grCoords->horizontalHeader()->hide();
    ConnectSessionSignals();
    grCoords->OnKeyDown = [this](QKeyEvent* Event) {
        bool Handled = false;
        RunCommand([&] { Handled = grCoordsKeyDown(Event->key()); });
        return Handled;
    };
    grCoords->OnKeyHandled = [this] { RunCommand([this] { SyncSelection(); }); };
    grCoords->OnMouseUp = [this] { RunCommand([this] { grCoordsMouseUp(); }); };
    grCoords->OnMouseWheel = [this] { RunCommand([this] { grCoordsMouseWheelDown(); }); };
    connect(grCoords, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& At) { pmDataMenu->popup(grCoords->viewport()->mapToGlobal(At)); });
}

void TMainForm::BindAction(QAction* Action, std::function<void()> Handler)
{
    connect(Action, &QAction::triggered, this, [this, Handler = std::move(Handler)] { RunCommand(Handler); });
}

void TMainForm::BindHints()
{
    // Menu items report the hovered action; tool buttons and other controls
    // send status tips, which event() takes.
    for (QAction* A : alActions->findChildren<QAction*>())
        connect(A, &QAction::hovered, this, [this, A] { DisplayHint(A->property("hint").toString()); });
}

bool TMainForm::RunCommand(const std::function<void()>& Command)
{
    return Runner.Run(Command);
}

void TMainForm::ReportMessage(
    TObject*, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons, TModalResult& Result)
{
    Result = Prompter().MessageBox(ApplicationTitle(), Text, Kind, Buttons);
}

TModalResult TMainForm::ReportMessage(const std::string& Text, TMsgKind Kind, TMsgButtons Buttons)
{
    TModalResult Result = TModalResult::None;
    ReportMessage(nullptr, Text, Kind, Buttons, Result);
    return Result;
}

void TMainForm::UpdateCaption()
{
    const std::string& FileName = Document->FileName;
    AppTitleText
        = FormatText("[%s]%s - ", { FileNamePart(FileName), DocumentModified ? "*" : "" }) + AppTitle;
    const QString Caption = QString::fromStdString(AppTitleText);
    // The application name first: the platform appends it to every window
    // title that does not already end in it.
    QGuiApplication::setApplicationDisplayName(Caption);
    setWindowTitle(Caption);

    const bool Saved = !FolderPart(FileName).empty();
    const char* State
        = Saved ? (DocumentModified ? "MODIFIED" : "Saved") : (DocumentModified ? "UNSAVED" : "Empty");
    SetPanelText(0, QString::fromUtf8(State));
    const TDataInput& In = *Document->Input;
    SetPanelText(1,
        QString::fromStdString("Angle: " + NumberText(In.Alpha * 180.0 / std::numbers::pi, 3)) + QChar(0xB0));
    SetPanelText(2, QString::fromStdString("Ratio x/y: " + NumberText(In.AxisRatio(), 3)));
}

// ---- Undo and redo ----

void TMainForm::aUndoExecute()
{
    Editor->Undo();
    SyncModified();
}

void TMainForm::aRedoExecute()
{
    Editor->Redo();
    SyncModified();
}

void TMainForm::UpdateUndoActions()
{
    if (!Editor)
        return;
    const QUndoStack& Stack = Editor->Stack();
    const auto Follow = [](QAction* A, bool Can, const char* Caption, const char* Verb, const QString& Step) {
        A->setEnabled(Can);
        A->setText(QString::fromUtf8(Caption) + (Can ? QLatin1Char(' ') + Step : QString()));
        A->setToolTip(Can ? QString::fromUtf8(Verb) + QLatin1Char(' ') + Step : QString::fromUtf8(Verb));
    };
    Follow(aUndo, Stack.canUndo(), "&Undo", "Undo", Stack.undoText());
    Follow(aRedo, Stack.canRedo(), "&Redo", "Redo", Stack.redoText());
}

void TMainForm::HistoryStepped(const THistoryStep& Step)
{
    // What the step changed is shown already, by its signals (the plot it
    // was made on among them); the series it shows is picked again.
    SelectSeriesLine(Step.Series);
    lbSeriesClick();
}

void TMainForm::SyncModified()
{
    if (DocumentModified == Editor->Modified())
        return;
    DocumentModified = Editor->Modified();
    UpdateCaption();
}

void TMainForm::InputChanged(TObject*)
{
    DocumentModified = true;
    UpdateCaption();
    // A step of the history tells what it changed by its signals.
    if (Editor && Editor->Stepping())
        return;
    // Anything else (a session read) may have changed everything.
    if (GridModel)
        GridModel->Invalidate();
    SyncCalibrationActions();
    ShowAxesNote();
    // The grid shows values through the coordinate system: a new origin,
    // axis point or scale changes every one of them.
    if (GridModel && !GridModel->Revalidate())
        FillGrid(GridModel->SeriesIndex());
}

void TMainForm::DisplayHint(const QString& Hint)
{
    SetPanelText(5, LongHint(Hint));
}

void TMainForm::SetPanelText(int Index, const QString& Text)
{
    QLabel* Panel = Panels[size_t(Index)];
    Panel->setText(Text);
    // The last panel takes the rest of the bar; the others have their own
    // width, laid out for a narrower font than most platforms use.
    if (Index == 5)
        return;
    const int Needed = Panel->sizeHint().width();
    if (Needed > Panel->maximumWidth())
        Panel->setFixedWidth(Needed);
}

QString TMainForm::PanelText(int Index) const
{
    return Panels[size_t(Index)]->text();
}

bool TMainForm::event(QEvent* Event)
{
    // Status tips go to panel 5 instead of covering the whole status bar.
    if (Event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    }
    return QMainWindow::event(Event);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lvPlots
        && (Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress)) {
        // F2 in the plot list edits the plot's name there (the window's F2
        // renames a series); Delete deletes the plot.
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool Plain = (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // (Keys typed into the name's editor go to the editor, not here.)
        if (Plain && (Key->key() == Qt::Key_F2 || Key->key() == Qt::Key_Delete)) {
            if (Event->type() == QEvent::ShortcutOverride) {
                Event->accept();
                return true;
            }
            if (Key->key() == Qt::Key_Delete) {
                RunCommand([this] { aDeletePlotExecute(); });
                return true;
            }
        }
    }
    if (Watched == lbSeries && Event->type() == QEvent::KeyPress) {
        bool Handled = false;
        RunCommand([&] { Handled = lbSeriesKeyDown(static_cast<QKeyEvent*>(Event)->key()); });
        if (Handled)
            return true;
    } else if (Watched == lbSeries->viewport() && Event->type() == QEvent::MouseButtonPress) {
        LineBeforePress = SelectedSeriesLine();
    } else if ((Watched == spVSplit || Watched == spToolBox) && Event->type() == QEvent::Show) {
        ApplyPanelSizes(Watched);
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// The splitters give their room by stretch factor: the picture area and the
// grid take what the fixed panels leave. A splitter that is not shown has no
// room to share yet, so sizes set before are kept and applied when it is
// first shown.
namespace {

void SetFixedParts(QSplitter* Splitter, int Flexible, std::initializer_list<std::pair<int, int>> Fixed)
{
    QList<int> Sizes = Splitter->sizes();
    int Total = 0;
    for (int S : Sizes)
        Total += S;
    for (const auto& [Index, Size] : Fixed)
        Sizes[Index] = Size;
    int Others = 0;
    for (int i = 0; i < Sizes.size(); ++i)
        if (i != Flexible)
            Others += Sizes[i];
    Sizes[Flexible] = std::max(Total - Others, 1);
    Splitter->setSizes(Sizes);
}

} // namespace

void TMainForm::ApplyPanelSizes(QObject* Splitter)
{
    if (Splitter == spVSplit && PendingSizes[0] >= 0) {
        SetFixedParts(spVSplit, 0, { { 1, PendingSizes[0] } });
        PendingSizes[0] = -1;
    } else if (Splitter == spToolBox && (PendingSizes[1] >= 0 || PendingSizes[2] >= 0)) {
        const QList<int> Now = spToolBox->sizes();
        SetFixedParts(spToolBox, 1,
            { { 0, PendingSizes[1] >= 0 ? PendingSizes[1] : Now[0] },
                { 2, PendingSizes[2] >= 0 ? PendingSizes[2] : Now[2] } });
        PendingSizes[1] = PendingSizes[2] = -1;
    }
}

int TMainForm::ToolBoxSize() const
{
    return PendingSizes[0] >= 0 ? PendingSizes[0] : fldToolBox->width();
}
int TMainForm::SeriesListSize() const
{
    return PendingSizes[1] >= 0 ? PendingSizes[1] : lbSeries->height();
}
int TMainForm::ZoomSize() const
{
    return PendingSizes[2] >= 0 ? PendingSizes[2] : pbZoom->height();
}

void TMainForm::SetToolBoxSize(int Width)
{
    PendingSizes[0] = Width;
    if (spVSplit->isVisible())
        ApplyPanelSizes(spVSplit);
}

void TMainForm::SetSeriesListSize(int Height)
{
    PendingSizes[1] = Height;
    if (spToolBox->isVisible())
        ApplyPanelSizes(spToolBox);
}

void TMainForm::SetZoomSize(int Height)
{
    PendingSizes[2] = Height;
    if (spToolBox->isVisible())
        ApplyPanelSizes(spToolBox);
}
