#pragma once
// The main window: the picture area with its interaction modes and zoom lens,
// the series list, the value grid, the actions with their menus and tool bar,
// and the status bar. It owns the one session document for its whole life.
//
// The window's work is spread over several files, all of them this class:
//   mainwindow.cpp  creation, caption and status bar, messages,
//                                hints, the command runner
//   mainwindow_layout.cpp          controls, actions, menus, tool bar
//   mainwindow_picture.cpp         the mode actions, the lens and the status
//                                of the cursor, the picture commands
//   mainwindow_pages.cpp           PDF pages and metafiles as pictures
//   mainwindow_series.cpp          series list, value grid and their commands
//   mainwindow_session.cpp         the command line, session and export
//                                commands, closing, the editor and the wizard
//   mainwindow_settings.cpp        the settings file
//   mainwindow_desktop.cpp         dropped files, pasting a picture, recent
//                                sessions, command-line errors
//   mainwindow_view.cpp            the picture view's zoom actions and what
//                                its tools ask of the window
//   mainwindow_extract.cpp         the extraction panel, snapping presses
//   mainwindow_plots.cpp           the plot list and the plot commands
//   mainwindow_help.cpp            the Help menu's windows
//
// The picture area, its zoom and pan, and the tools that turn presses into
// edits are the picture view's (view/pictureview.h); the window wires it.

#include "core/prompter.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/extraction.h"
#include "document/sessionlock.h"
#include "ui/commandrunner.h"
#include "ui/dialogs/wizardhost.h"
#include "ui/models/coordgrid.h"
#include "ui/recentfiles.h"
#include "ui/settingsreader.h"
#include "ui/view/picturetool.h"

#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QSettings;
class QKeyEvent;
class QWheelEvent;
class QActionGroup;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TInstanceLink;
class TPaintBoxWidget;
class TPictureView;
class TPlotListModel;
class TSeriesGridModel;
class TSeriesListDelegate;
class TSeriesMarkerMenu;
class TExtractPanel;
class TVectorPanel;
struct TVectorReading;
class TZoomLens;

class TMainForm : public QMainWindow, public TWizardHost, private TToolHost
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* Parent = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // The program's arguments after its own name: QCoreApplication's unless
    // set here before the first show (tests set none).
    void SetArguments(const QStringList& Args) { Arguments = Args; }
    // Starts Program with Arguments as a process of its own, not waiting for
    // it; the result is whether it started. File > New starts the new
    // instance through it, so tests can watch it instead.
    using TStartProcess = std::function<bool(const QString& Program, const QStringList& Arguments)>;
    void SetStartProcess(TStartProcess Start) { StartProcess = std::move(Start); }
    static bool StartDetached(const QString& Program, const QStringList& Arguments);

    // Opens a session file or loads a picture file, as the command line does
    // (without asking about unsaved changes); throws naming the file.
    void OpenSession(const std::string& FileName);
    void LoadPictureFile(const std::string& FileName);

    // The session the window works on and its history of edits, to read.
    // Every change goes through the window's commands.
    const TDocument& Session() const { return *Document; }
    const QUndoStack& History() const { return Editor->Stack(); }

    // The settings file: beside the program, its base name with ".ini", or
    // in the user's configuration folder when the program's folder is not
    // writable (settingslocation.h); or the path set by SetSettingsFileName
    // (empty restores the default).
    static std::string SettingsFileName();
    static void SetSettingsFileName(const std::string& Path);
    // An integer of the settings file: decimal, or hexadecimal after "0x",
    // "0X" or "$", with an optional sign, within 32 bits; otherwise nullopt.
    static std::optional<int> IniInteger(const QString& Text);
    // Bounds Wanted read from the settings file, kept on the screen area
    // Area: no larger than it (but not below Least) and at least partly on
    // it with the top edge inside. An empty Area (no screen) changes nothing.
    static QRect PlaceOnScreen(const QRect& Wanted, const QSize& Least, const QRect& Area);
    // Rows of values the grid shows at the window's least size.
    static constexpr int LeastValueRows = 5;

protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // The action and menu tables of mainwindow_layout.cpp.
    friend struct TMainFormTables;

    // ---- State ----
    // The grid selection last passed to the renderer's highlight.
    TGridRect LastSelection;
    std::unique_ptr<TDocument> Document;
    // Every change of the document goes through here, as a step of its
    // history.
    std::unique_ptr<TEditor> Editor;
    bool DocumentModified = false;
    // The lock of the session file the window has open or last saved, held
    // as long as the window works on it: another writer is told who has it.
    std::unique_ptr<TSessionLock> SessionLock;
    // A lock of FileName, held by this window: the one it holds, or a new one
    // (throws naming the holder when another program has it).
    std::unique_ptr<TSessionLock> LockSessionFile(const std::string& FileName);
    // The lens image, 33 x 33, made once and reused on every move.
    QImage ZoomBitmap;

    // ---- Controls (Qt object names as the fields) ----
    QToolBar* tbMain = nullptr;
    QToolBar* tbView = nullptr; // zoom buttons
    QLabel* lblZoom = nullptr; // the zoom, at the right of the status bar
    // What the last check of the axes found, while it lasts; hidden otherwise.
    QLabel* lblAxesNote = nullptr;
    QStatusBar* sbState = nullptr;
    QSplitter* spVSplit = nullptr;
    QScrollArea* sbWorkspace = nullptr;
    TPaintBoxWidget* pbDocument = nullptr;
    // The picture area's zoom and pan and the tool the presses go to.
    TPictureView* View = nullptr;
    QWidget* fldToolBox = nullptr;
    // The plots of the picture, the current one selected, beside the series
    // list; both lists are fldLists, the first part of spToolBox.
    QLabel* lblPlots = nullptr;
    QListView* lvPlots = nullptr;
    QWidget* fldLists = nullptr;
    QLabel* lblDataSeries = nullptr;
    QWidget* Bevel1 = nullptr;
    QSplitter* spToolBox
        = nullptr; // holds fldLists, grCoords and pbZoom; its handles are Splitter1 and Splitter2
    QListWidget* lbSeries = nullptr;
    TCoordGrid* grCoords = nullptr;
    TZoomLens* pbZoom = nullptr;

    // ---- Actions (alActions) ----
    QObject* alActions = nullptr;
    QAction* aNew = nullptr;
    QAction* aOpen = nullptr;
    QAction* aSave = nullptr;
    QAction* aSaveAs = nullptr;
    QAction* aQuit = nullptr;
    QAction* aUndo = nullptr;
    QAction* aRedo = nullptr;
    QAction* aWizard = nullptr;
    QAction* aModeDefineOrigo = nullptr;
    QAction* aModeDefineXAxis = nullptr;
    QAction* aModeDefineYAxis = nullptr;
    QAction* aModeGatherData = nullptr;
    QAction* aModeEditPoints = nullptr;
    QAction* aModeAddErrorBar = nullptr; // a point tool beside the two above
    QAction* aFindErrorBars = nullptr;
    QAction* aLabelX = nullptr;
    QAction* aLabelY = nullptr;
    QAction* aLoadPic = nullptr;
    QAction* aSavePic = nullptr;
    QAction* aEditCSyst = nullptr;
    QAction* aLogX = nullptr;
    QAction* aLogY = nullptr;
    QAction* aMappingTurned = nullptr;
    QAction* aMappingAffine = nullptr;
    QAction* aInsertSeries = nullptr;
    QAction* aDeleteSeries = nullptr;
    QAction* aRenameSerie = nullptr;
    QAction* aCopySelection = nullptr;
    QAction* aDeleteSelection = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aExportAll = nullptr;
    QAction* aPaste = nullptr;
    QAction* aZoomIn = nullptr;
    QAction* aZoomOut = nullptr;
    QAction* aFitPicture = nullptr;
    QAction* aActualSize = nullptr;
    QAction* aExtractCurve = nullptr;
    QAction* aExtractMarkers = nullptr;
    QAction* aAddPlot = nullptr;
    QAction* aRenamePlot = nullptr;
    QAction* aDeletePlot = nullptr;
    QAction* aNextPlot = nullptr;
    QAction* aPreviousPlot = nullptr;
    QAction* aHelp = nullptr;
    QAction* aShortcuts = nullptr;
    QAction* aAbout = nullptr;
    QAction* aReadVectors = nullptr;
    QAction* aAutoCalibrate = nullptr;
    QAction* aExtractAll = nullptr;
    // The plot's kind (Calibrate > Plot Kind) and Data > Extract Bars.
    QAction* aKindXY = nullptr;
    QAction* aKindBars = nullptr;
    QAction* aKindLyingBars = nullptr;
    QAction* aKindPolar = nullptr;
    QAction* aPolarClockwise = nullptr;
    QAction* aPolarRadians = nullptr;
    QAction* aExtractBars = nullptr;
    QActionGroup* KindGroup = nullptr;
    QMenu* hmPlotKind = nullptr;
    QActionGroup* ModeGroup = nullptr; // the mode actions, one checked
    QActionGroup* MappingGroup = nullptr; // the two mappings, one checked

    // ---- Menus ----
    QMenu* hmFile = nullptr;
    QMenu* hmEdit = nullptr;
    QMenu* hmSystem = nullptr;
    QMenu* hmSeries = nullptr;
    QMenu* hmData = nullptr;
    QMenu* hmView = nullptr;
    QMenu* hmPlots = nullptr;
    QMenu* hmHelp = nullptr;
    QMenu* pmPlots = nullptr;
    QMenu* pmSystem = nullptr;
    QMenu* pmSeries = nullptr;
    QMenu* pmDataMenu = nullptr;

    // ---- Caption, status bar, messages, hints ----
    // The box of a message: titled with the application title, answered by
    // the prompter. Bound to the input's OnReport.
    void ReportMessage(
        TObject* Sender, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons, TModalResult& Result);
    TModalResult ReportMessage(const std::string& Text, TMsgKind Kind, TMsgButtons Buttons);
    // Caption, application title, status panels 0 to 2.
    void UpdateCaption();
    // Bound to the input's OnChange.
    void InputChanged(TObject* Sender);
    // Status panel 5 := the long part of Hint (after the first "|").
    void DisplayHint(const QString& Hint);
    // The title of the program's message and error boxes: the caption.
    std::string ApplicationTitle() const { return AppTitleText; }
    // Status panel Index (0 to 5).
    QLabel* Panel(int Index) const { return Panels[size_t(Index)]; }
    QString PanelText(int Index) const;

    // Runs a command or event handler: a failure ends in one error box
    // titled with the application title, and the window goes on. Every
    // action and event of the window enters through here; handlers that call
    // other handlers call them directly.
    bool RunCommand(const std::function<void()>& Command);
    // Connects Action's triggered signal to Handler through RunCommand.
    void BindAction(QAction* Action, std::function<void()> Handler);

    // ---- Undo and redo ----
    void aUndoExecute();
    void aRedoExecute();
    // The actions' texts and enabled state follow the history.
    void UpdateUndoActions();
    // After an undo or redo: the list, the grid and the series shown.
    void HistoryStepped(const THistoryStep& Step);
    // The modified flag and caption as the history says.
    void SyncModified();

    // ---- What each step changed, from the edit layer's signals ----
    // Binds the series list, the plot list, the grid and the calibration's
    // controls to them: each redoes only what a signal names.
    void ConnectSessionSignals();
    void SeriesLinesInserted(int First, int Last);
    void SeriesLinesRemoved(int First, int Last);
    // The grid's selection kept across a refill or rows that went.
    void RememberGridSelection();
    void GridRefilled();
    void KeepGridSelection();
    TGridRect GridSelectionBefore { 0, 0, 0, 0 };
    bool GridShowedBefore = false;

    // ---- Interaction modes on the picture: each makes a tool of the view active ----
    void aModeDefineOrigoExecute();
    void aModeDefineXAxisExecute();
    void aModeDefineYAxisExecute();
    void aModeGatherDataExecute();
    void aModeEditPointsExecute();
    void aModeAddErrorBarExecute();
    // The lens and the status bar's cursor and data panels; At: the exact
    // picture position under the cursor.
    void pbDocumentMouseMove(Qt::KeyboardModifiers Shift, TPointF At);
    void pbZoomPaint(QPainter& P);
    // The point selected by the edit-points tool (its row in the grid, the
    // highlight on the picture); -1 for none.
    int EditedPoint() const;

    // ---- Error bars (mainwindow_errorbars.cpp) ----
    void aFindErrorBarsExecute();

    // ---- Calibration values, axis kinds and mapping (mainwindow_calibration.cpp) ----
    // Turns the axis ("X" or "Y") logarithmic or linear; a log axis its
    // values do not allow is refused with a message and nothing changes.
    void SetAxisLogarithmic(const std::string& Axis, bool Log);
    void aLogXExecute();
    void aLogYExecute();
    void aMappingExecute(TMapping Mapping);
    // The checked state of the axis-kind and mapping actions, from the input.
    void SyncCalibrationActions();

    // ---- Bar and polar plots (mainwindow_plotkind.cpp) ----
    void CreatePlotKindMenu();
    void SyncPlotKindActions();
    // Makes the current plot of Shape's kind, one undoable step.
    void SetPlotShape(const TPlotShape& Shape);
    void aExtractBarsExecute();
    // The status bar's note on the axes, from the input's last check.
    void ShowAxesNote();
    // Its text for the input's condition; empty for none.
    static QString AxesNoteText(const TDataInput& In);

    // ---- Series list and value grid ----
    void RefreshSeriesList();
    void FillGrid(int Index);
    void lbSeriesClick();
    // True when the key was handled here.
    bool lbSeriesKeyDown(int Key);
    void aInsertSeriesExecute();
    void aDeleteSeriesExecute();
    void aRenameSerieExecute();
    void aLabelXExecute();
    void aLabelYExecute();
    void grCoordsMouseUp();
    // True when the key was handled here (the grid then does not see it).
    bool grCoordsKeyDown(int Key);
    void grCoordsMouseWheelDown();
    void SyncSelection();
    void aSelectAllExecute();
    void aCopySelectionExecute();
    void aDeleteSelectionExecute();
    void ApplyColWidths();
    void StoreColWidths();
    // The selected line of lbSeries, -1 for none; selecting does not run
    // lbSeriesClick.
    int SelectedSeriesLine() const;
    void SelectSeriesLine(int Index);
    // The grid as a string grid: one fixed row while it shows a series.
    bool GridShowsSeries() const;
    int GridRowCount() const;
    int GridColCount() const;
    std::string GridCell(int Col, int Row) const;
    TGridRect GridSelection() const;
    void SetGridSelection(const TGridRect& R);
    bool GridCommandApplies() const;

    // ---- Plots (mainwindow_plots.cpp) ----
    // Each appends a plot, named "Plot N" after the plots there are, and
    // makes it current: it then wants calibrating, so the origin mode starts.
    void aAddPlotExecute();
    // Edits the current plot's name in the list.
    void aRenamePlotExecute();
    // Deletes the current plot, asking first when it holds points; the last
    // plot is refused with a message.
    void aDeletePlotExecute();
    void aNextPlotExecute();
    void aPreviousPlotExecute();
    // Makes plot Index current, as a click on its line does.
    void ChoosePlot(int Index);
    // A name typed into the list for plot Index.
    void RenamePlot(int Index, const std::string& Name);
    // The list, the series, the grid, the calibration actions and the
    // caption after the current plot changed (or may have).
    void ShowCurrentPlot();
    // The list's lines as the document's plots, the current one selected.
    void SyncPlotList();
    // The line selected in the plot list; -1 for none.
    int SelectedPlotLine() const;
    // Rename, delete, next and previous as the plots allow.
    void UpdatePlotActions();
    // Tells the list's model of a change the document has made.
    void TellPlotList(const std::function<void(TPlotListModel&)>& Change);

    // ---- Help (mainwindow_help.cpp) ----
    // The quick start, in a window of its own beside the main window.
    void aHelpExecute();
    // Every action that has a key, with its key, from the action table.
    void aShortcutsExecute();
    void aAboutExecute();
    // Lines of "menu title, action text, key" for the shortcut list.
    QList<QStringList> ShortcutRows() const;
    QWidget* HelpWindow = nullptr;
    QWidget* ShortcutsWindow = nullptr;

    // ---- Picture commands ----
    void aLoadPicExecute();
    void aSavePicExecute();
    // A PDF: asks for a page and a resolution, renders the page off the GUI
    // thread and makes it the picture; a metafile: the same with one page
    // (mainwindow_pages.cpp). False, doing nothing, for a file of any other
    // kind.
    bool LoadPagedPicture(const std::string& FileName);
    void LoadMetafilePicture(const std::string& FileName);
    // The resolution last chosen for a page, offered the next time.
    int PageDpi = 300;
    // Proposals shown on the picture and taken as one step (mainwindow_readers.cpp).
    void aReadVectorsExecute();
    void aAutoCalibrateExecute();
    // ---- Vector data of a PDF page (mainwindow_vectors.cpp) ----
    // The candidates of the page's drawing over the picture, made at the
    // first reading.
    TVectorPanel* VectorPanel = nullptr;
    // Reads the drawing of the PDF page the picture is and shows its
    // candidates; false when there are none (said in a message) or the user
    // cancelled.
    bool ReadPageVectors();
    // Whether the candidates shown are still the picture's; when not they
    // go, with a message.
    bool VectorCandidatesCurrent();
    // A curve or marker set as a new series of the current plot, or a
    // frame's axes as its calibration: one step.
    void TakeVectorCandidate(size_t Index);
    // Every frame as a plot with its calibration and series, after the user
    // took the proposal: one step (mainwindow_readers.cpp).
    void TakeAllVectors(const TVectorReading& Reading);
    // Frame Plan's calibration for the current plot, after the user took
    // the proposal: one step; false when not taken.
    bool TakeVectorCalibration(const TVectorReading& Reading, size_t Plan);

    // ---- Command line, session and export commands ----
    // The program's arguments after its own name: QCoreApplication's unless
    // set here (tests set them before the first show).
    std::optional<QStringList> Arguments;
    QStringList CommandLineArguments() const;
    TStartProcess StartProcess;

    // Handles the first command-line argument at the first show only.
    void FormShow();
    void aNewExecute();
    void StartNewInstance();
    void aOpenExecute();
    // Both return whether the document was written.
    bool aSaveExecute();
    bool aSaveAsExecute();
    void SaveSession(const std::string& FileName);
    // CanClose in and out: whether the window closes. Writes the settings
    // when it does.
    void FormClose(bool& CanClose);
    // Quit closes every window of the program, this one last, asking about
    // each unsaved document in turn.
    void aQuitExecute();
    void aExportAllExecute();
    // Writes Export where ExportDialog was answered, in the format its name
    // or filter says.
    void SaveExportToChosenFile(const TDataExport& Export);

    // ---- Point order and export at chosen x (mainwindow_pointtools.cpp) ----
    QAction* aSortByX = nullptr;
    QAction* aSortAlongCurve = nullptr;
    QAction* aExportAtX = nullptr;
    void CreatePointTools();
    void aSortPointsExecute(bool AlongCurve);
    void aExportAtXExecute();
    void aWizardExecute();
    void aEditCSystExecute();

    // ---- What the wizard reaches (TWizardHost) ----
    QAction* WizardAction(const QString& Name) const override;
    void SetWizardMode(TWizardMode Mode) override;
    TModalResult WizardMessage(const std::string& Text, TMsgKind Kind, TMsgButtons Buttons) override;
    QWidget* WizardWindow() override { return this; }

    // ---- The desktop (mainwindow_desktop.cpp) ----
    // Asks about unsaved changes before another session replaces this
    // document, as Open does; true when it may: the changes were saved or
    // discarded (or there were none), false when cancelled.
    bool MayReplaceDocument();
    // The question about a changed document that is about to go: Save,
    // Discard (also when nothing changed) or Cancel.
    TModalResult AskToSaveChanges();
    // Opens the command line's session or picture; a failure is shown once
    // the window is up, naming the file, and leaves the untitled document.
    void OpenAtStart(const std::string& FileName, bool Session);
    // An error box about the command line, shown once the window is up.
    void ReportAtStart(const std::string& Text);
    // The picture in the clipboard becomes the document's, as "pasted.png".
    void aPasteExecute();
    void UsePastedPicture(const QImage& Image);
    // One dropped picture loads as Load Picture does, one session opens as
    // Open does; anything else is refused with a message. Image: a picture
    // dropped without a file.
    void DropFiles(const QStringList& Files, int OtherUrls, const QImage& Image);
    // The recent sessions, most recent first, kept in the settings file.
    TRecentFiles RecentFiles { RecentFileCount };
    std::array<QAction*, RecentFileCount> aRecent {};
    void SetRecentFiles(const QStringList& Files);
    // Puts FileName first in the list (opened or saved).
    void NoteRecentFile(const std::string& FileName);
    // A file that is gone is taken off the list, with a message.
    void OpenRecentFile(int Index);

    // ---- Settings file ----
    void LoadSettings();
    void SaveSettings();

    // ---- Zoom of the picture area (the view's) ----
    void SetZoom(double Zoom, QPointF Anchor);
    double Zoom() const;
    TPointF PictureAt(QPointF ViewportPoint) const;

    // ---- Extraction by colour (mainwindow_extract.cpp) ----
    TExtractPanel* ExtractPanel = nullptr;
    void aExtractExecute(bool Markers);
    void aExtractAllExecute();
    // The panel's "Add to series": the points go into the selected series.
    void AddExtractedPoints();
    // Another picture or session: the points the panel found were on the
    // old picture and are no longer offered.
    void ForgetExtractionResult();
    void DestroyExtraction();

    void FormCreate();
    void FormDestroy();
    void BindHints();
    // Sets the text of status panel Index. A fixed panel too narrow for its
    // text widens to show all of it and keeps that width, so numbers are
    // never cut off and the panels do not jump about as the mouse moves.
    void SetPanelText(int Index, const QString& Text);

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ShowZoom();
    void CreateWorkspace();
    // The picture view over the workspace, its tools and zoom wired to the
    // actions and the status bar.
    void CreatePictureView();
    void CreateToolBox();
    void ConnectHandlers();
    void CreateSessionDialogs();
    // Writes every key; false when the file could not be written.
    bool WriteSettings(const std::string& Path);
    // The file dialogs' names and export format from the file's values.
    void ApplyDialogPaths(const TSettingsValues& Ini);
    // The dialogs' names (the export's with its format), to tell which ones
    // this window used.
    std::array<std::string, 5> DialogState() const;
    std::array<std::string, 5> LoadedDialogs;
    // Before the window's settings are written: the recent sessions and the
    // names of the dialogs this window did not use, as other windows left
    // them in the file.
    void TakeOtherWindowsSettings();
    // The recent sessions as the settings file holds them now (nullopt when
    // it cannot be read), and the list written back at once.
    std::optional<QStringList> StoredRecentFiles() const;
    void StoreRecentFiles();
    void ApplyPanelSizes(QObject* Splitter);
    void CreateDesktopCommands();
    void UpdateRecentMenu();
    void WriteRecentFiles(QSettings& Settings) const;
    QMenu* hmRecent = nullptr;
    QAction* aClearRecent = nullptr;
    // Quit reaches the program's other windows through it.
    TInstanceLink* Windows = nullptr;
    // Set while Quit waits for the other windows, after this window's own
    // question was answered, so closing does not ask it again.
    bool Quitting = false;

    // ---- What the picture view's tools reach (TToolHost, mainwindow_view.cpp) ----
    TDocument& Doc() override { return *Document; }
    TEditor& Edit() override { return *Editor; }
    int SelectedSeries() const override { return SelectedSeriesLine(); }
    void SelectSeries(int Line) override { SelectSeriesLine(Line); }
    void ShowSelectedSeries() override { lbSeriesClick(); }
    void HighlightPoint(int Index) override;
    void Report(const std::string& Text) override { ReportMessage(Text, TMsgKind::Error, mbOK); }
    void Hint(const QString& Text) override { DisplayHint(Text); }
    void Status(const QString& Text) override { SetPanelText(5, Text); }
    // The centre of the nearest line or marker of the picked colour within
    // 10 screen pixels, or At itself (saying why in the status bar).
    TPointF Snap(TPointF At) override;

    TCommandRunner Runner;
    TSeriesGridModel* GridModel = nullptr;
    TPlotListModel* PlotsModel = nullptr;
    // Set while the program itself selects a line of the plot list.
    bool ChangingPlotSelection = false;
    TSeriesListDelegate* ListDelegate = nullptr;
    // The series' "Marker" menu (in the Series menu and the list's pop-up).
    TSeriesMarkerMenu* MarkerMenu = nullptr;
    void CreateMarkerMenu();
    std::array<QLabel*, 6> Panels {};
    std::string AppTitleText;
    // Set while the program itself changes the list's selection, so only the
    // user's clicks and keys run lbSeriesClick.
    bool ChangingListSelection = false;
    int LineBeforePress = -1;
    // Tool panel width, series list and lens heights waiting for their
    // splitter to be shown; -1 when applied.
    std::array<int, 3> PendingSizes { -1, -1, -1 };
    int ToolBoxDefault = 273;

public:
    // ---- Window state the settings and extraction tests still reach ----
    // Not document state: what the settings file keeps and the extraction
    // panel's model. To go behind the settings file and the panel.
    // True until the first show has handled the command line.
    bool FirstShow = true;
    // Widths of the grid's three columns, kept while the grid is empty.
    std::array<int, 3> SavedColWidths { 32, 96, 96 };
    // The five file dialogs: what each shows and last gave back.
    TFileDialogRequest OpenDialog;
    TFileDialogRequest SaveDialog;
    TFileDialogRequest ExportDialog;
    TFileDialogRequest OpenPictureDialog;
    TFileDialogRequest SavePictureDialog;
    // Made when the extraction panel is first opened; its colour is what
    // Shift+press snaps to.
    std::unique_ptr<TExtraction> Extraction;
    // Sizes of the side panels (kept by the settings file). The side
    // panel's width until the user or the settings file set one: 273, or
    // wider where the grid's three columns need more, so its values show
    // whole beside its scroll bar.
    int DefaultToolBoxSize() const { return ToolBoxDefault; }
    int ToolBoxSize() const;
    void SetToolBoxSize(int Width);
    int SeriesListSize() const;
    void SetSeriesListSize(int Height);
    int ZoomSize() const;
    void SetZoomSize(int Height);
};

// The one main window, created by the program's main block.
extern TMainForm* MainForm;
