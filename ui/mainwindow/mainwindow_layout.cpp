// The main window's controls, actions, menus, tool bar and status bar.

#include "ui/mainwindow/mainwindow.h"

#include "ui/view/pictureview.h"

#include "ui/models/seriesgridmodel.h"
#include "ui/models/serieslistdelegate.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/zoomlens.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// The tables name the window's actions and menus, which are its own: they
// are its friend.
struct TMainFormTables
{
    // Each row describes one action: CreateActions walks ActionDefs in order, builds a QAction
    // from the row and stores it in the window member the row names. CreateMenus and CreateToolBar
    // then read those members, so CreateActions must run first, and every action they name needs a
    // row here.
    struct TActionDef
    {
        // Pointer to the QAction* member of TMainForm that receives the new action through
        // this->*Field. Two rows naming the same member would leave it holding the later action.
        QAction* TMainForm::*Field;
        // Becomes the action's objectName, so the action can be found by name.
        const char* Name;
        // Kept only as the action's dynamic "category" property; where the action appears is set
        // by MenuDefs, SeriesActions and the tool-bar tables, not by this text.
        const char* Category;
        // Menu text with & marking the mnemonic, so "&Save" underlines S; ShortcutRows strips the
        // marks and a trailing "..." before listing it.
        const char* Caption;
        // Parsed with QKeySequence::PortableText, so one text such as "Ctrl+Shift+S" serves every
        // platform.
        const char* ShortCut; // portable key text, "" for none
        // With 4 the icon is ":/icons/04.png"; the index is also kept as the "imageIndex"
        // property.
        int Image; // index into the tool-bar images, -1 for none
        // Split at the first bar: "Save|Saves the current document" gives the tooltip "Save" and
        // the status tip "Saves the current document"; text without a bar is used whole for both.
        const char* Hint; // "tooltip|status bar text", "" for none
    };

    // The creation order here is also the order the actions are added to the window. It does not
    // decide where they appear in menus or tool bars. The keys of aRedo and aZoomIn are replaced
    // after the loop, so their ShortCut text here is not the whole story.
    static inline const TActionDef ActionDefs[] = {
        { &TMainForm::aNew, "aNew", "File", "&New", "Ctrl+N", 0, "New|Creates an empty document" },
        { &TMainForm::aOpen, "aOpen", "File", "&Open...", "Ctrl+O", 1,
            "Open|Opens a previously saved document" },
        { &TMainForm::aSave, "aSave", "File", "&Save", "Ctrl+S", 2, "Save|Saves the current document" },
        { &TMainForm::aSaveAs, "aSaveAs", "File", "Save &as...", "Ctrl+Shift+S", -1,
            "Save as|Saves the current document under a different file name" },
        { &TMainForm::aQuit, "aQuit", "File", "&Quit", "Ctrl+Q", 3, "Quit|Quits Curve Gleaner" },
        { &TMainForm::aUndo, "aUndo", "Edit", "&Undo", "Ctrl+Z", 26, "Undo|Takes back the last change" },
        { &TMainForm::aRedo, "aRedo", "Edit", "&Redo", "Ctrl+Shift+Z", 27,
            "Redo|Makes the change taken back again" },
        { &TMainForm::aWizard, "aWizard", "File", "&Wizard", "", 17,
            "Wizard|Starts the wizard to help you defining the coordinate system" },
        { &TMainForm::aModeDefineOrigo, "aModeDefineOrigo", "System", "Define &Origin", "F5", 6,
            "Define origin|Define origin: Click on a point whose x and y values you know, such as the axis "
            "corner, "
            "and enter its values" },
        { &TMainForm::aModeDefineXAxis, "aModeDefineXAxis", "System", "Define Point on &X axis", "F6", 7,
            "Define x axis|Define x axis: Click on a point on the x axis and enter it's real value" },
        { &TMainForm::aModeDefineYAxis, "aModeDefineYAxis", "System", "Define Point on &Y axis", "F7", 8,
            "Define y axis|Define y axis: Click on a point on the y axis and enter its real value" },
        { &TMainForm::aModeGatherData, "aModeGatherData", "System", "Gather &Data", "F8", 9,
            "Gather data|Gather data points by clicking on them" },
        { &TMainForm::aModeEditPoints, "aModeEditPoints", "System", "&Edit Points", "F9", 28,
            "Edit points|Edit points: Press on a point of the current series to select it, drag it to move "
            "it; "
            "the arrow keys move it by one pixel, Delete removes it" },
        { &TMainForm::aModeAddErrorBar, "aModeAddErrorBar", "Data", "Add Error &Bar", "", -1,
            "Add error bar|Add error bar: Press a point of the current series, then the end of its whisker; "
            "a "
            "second press sets the other end, one end alone is mirrored" },
        { &TMainForm::aFindErrorBars, "aFindErrorBars", "Data", "&Find Error Bars", "", -1,
            "Find error bars|Finds the whiskers of the picked colour above and below every point of the "
            "current "
            "series and makes them its error bars" },
        { &TMainForm::aLabelX, "aLabelX", "System", "X &Label...", "Alt+X", 10,
            "Set x label|Change the name of the x axis" },
        { &TMainForm::aLabelY, "aLabelY", "System", "Y L&abel...", "Alt+Y", 11,
            "Set y label|Change the name of the y axis" },
        { &TMainForm::aLoadPic, "aLoadPic", "System", "Load &Picture...", "Ctrl+L", 4,
            "Load picture|Load picture that contains the data figure" },
        { &TMainForm::aSavePic, "aSavePic", "System", "&Save Picture...", "", 5,
            "Save picture|Save the picture as a file" },
        { &TMainForm::aEditCSyst, "aEditCSyst", "System", "Ad&vanced...", "", 19, "" },
        { &TMainForm::aLogX, "aLogX", "System", "Lo&garithmic X axis", "", 20,
            "Logarithmic x axis|Reads the x axis on a logarithmic (base 10) scale" },
        { &TMainForm::aLogY, "aLogY", "System", "Logari&thmic Y axis", "", 21,
            "Logarithmic y axis|Reads the y axis on a logarithmic (base 10) scale" },
        { &TMainForm::aMappingTurned, "aMappingTurned", "System", "&Right-angled axes", "", -1,
            "Right-angled axes|Maps values along the x axis and a y axis at a right angle to it" },
        { &TMainForm::aMappingAffine, "aMappingAffine", "System", "S&kewed axes", "", -1,
            "Skewed axes|Maps values exactly along both axes as clicked, also when they are not at a right "
            "angle" },
        { &TMainForm::aInsertSeries, "aInsertSeries", "Series", "&Insert", "Ins", 12,
            "Insert new series|Starts a new series of data points" },
        { &TMainForm::aDeleteSeries, "aDeleteSeries", "Series", "&Delete", "", 13,
            "Delete series|Deletes the selected series from the list" },
        { &TMainForm::aRenameSerie, "aRenameSerie", "Series", "&Rename", "F2", 14,
            "Rename series|Renames the selected series" },
        { &TMainForm::aSortByX, "aSortByX", "Series", "Sort by &X", "", -1,
            "Sort by X|Puts the points of the selected series in order of x" },
        { &TMainForm::aSortAlongCurve, "aSortAlongCurve", "Series", "Sort along the &Curve", "", -1,
            "Sort along the curve|Puts the points of the selected series in order along the line they draw" },
        { &TMainForm::aCopySelection, "aCopySelection", "Data", "&Copy", "Ctrl+C", 15,
            "Copy selected data|Copies the data selected in the grid to the clipboard" },
        { &TMainForm::aDeleteSelection, "aDeleteSelection", "Data", "&Delete", "", 18,
            "Delete|Delete selected data points" },
        { &TMainForm::aSelectAll, "aSelectAll", "Data", "Select &all", "Ctrl+A", -1,
            "Select all|Selects all data points from the current series" },
        { &TMainForm::aExportAll, "aExportAll", "Data", "E&xport all...", "Ctrl+E", 16,
            "Export all data...|Exports all data points into a file" },
        { &TMainForm::aExportAtX, "aExportAtX", "Data", "Export at &X...", "", -1,
            "Export at X...|Exports every series at chosen x values, interpolated between its points" },
        { &TMainForm::aExtractCurve, "aExtractCurve", "Data", "&Extract Curve...", "", -1,
            "Extract curve|Reads a curve off the picture by its colour" },
        { &TMainForm::aExtractMarkers, "aExtractMarkers", "Data", "Extract &Markers...", "", -1,
            "Extract markers|Finds the markers of one colour on the picture" },
        { &TMainForm::aReadVectors, "aReadVectors", "Data", "Read &Vector Data...", "", -1,
            "Read vector data|Shows the curves, markers and axes of the PDF page's drawing over the picture, "
            "to take exactly as drawn" },
        { &TMainForm::aKindXY, "aKindXY", "System", "&X-Y Plot", "", -1,
            "X-Y plot|Values are read along two axes" },
        { &TMainForm::aKindBars, "aKindBars", "System", "&Bars", "", -1,
            "Bars|Upright bars: the origin and a point of the Y axis calibrate their values" },
        { &TMainForm::aKindLyingBars, "aKindLyingBars", "System", "&Lying Bars", "", -1,
            "Lying bars|Horizontal bars: the origin and a point of the X axis calibrate their values" },
        { &TMainForm::aKindPolar, "aKindPolar", "System", "&Polar", "", -1,
            "Polar|Angle and radius: the origin is the centre, the X axis point a known radius, the Y axis "
            "point "
            "the ray of angle 0" },
        { &TMainForm::aPolarClockwise, "aPolarClockwise", "System", "Angles &Clockwise", "", -1,
            "Angles clockwise|The polar plot's angles grow clockwise" },
        { &TMainForm::aPolarRadians, "aPolarRadians", "System", "Angles in &Radians", "", -1,
            "Angles in radians|The polar plot's angles in radians instead of degrees" },
        { &TMainForm::aExtractBars, "aExtractBars", "Data", "Extract &Bars...", "", -1,
            "Extract bars|Finds every bar of a colour on a bar plot and makes them a series" },
        { &TMainForm::aAutoCalibrate, "aAutoCalibrate", "System", "Calibrate &Automatically...", "", -1,
            "Calibrate automatically|Reads the calibration of every plot frame off its axes and tick "
            "labels" },
        { &TMainForm::aExtractAll, "aExtractAll", "Data", "Extract A&ll", "", -1,
            "Extract all|Finds every curve and marker set in the region, each a series named by its colour" },
        { &TMainForm::aPaste, "aPaste", "Edit", "&Paste Picture", "Ctrl+V", -1,
            "Paste picture|Makes the picture in the clipboard the document's picture" },
        { &TMainForm::aZoomIn, "aZoomIn", "View", "Zoom &In", "Ctrl++", 22, "Zoom in|Enlarges the picture" },
        { &TMainForm::aZoomOut, "aZoomOut", "View", "Zoom &Out", "Ctrl+-", 23,
            "Zoom out|Reduces the picture" },
        { &TMainForm::aFitPicture, "aFitPicture", "View", "&Fit Picture", "Ctrl+0", 24,
            "Fit picture|Shows the whole picture" },
        { &TMainForm::aActualSize, "aActualSize", "View", "&Actual Size", "Ctrl+1", 25,
            "Actual size|Shows the picture at 100 %, one screen pixel for every picture pixel" },
        { &TMainForm::aAddPlot, "aAddPlot", "Plots", "&Add Plot", "Ctrl+Shift+N", -1,
            "Add plot|Adds a plot with a coordinate system of its own to the picture and makes it current; "
            "calibrate it next" },
        { &TMainForm::aRenamePlot, "aRenamePlot", "Plots", "&Rename Plot", "Shift+F2", -1,
            "Rename plot|Edits the name of the current plot in the plot list" },
        { &TMainForm::aDeletePlot, "aDeletePlot", "Plots", "&Delete Plot", "", -1,
            "Delete plot|Deletes the current plot with its coordinate system and series" },
        { &TMainForm::aNextPlot, "aNextPlot", "Plots", "&Next Plot", "Ctrl+PgDown", -1,
            "Next plot|Makes the next plot of the list the current one" },
        { &TMainForm::aPreviousPlot, "aPreviousPlot", "Plots", "&Previous Plot", "Ctrl+PgUp", -1,
            "Previous plot|Makes the previous plot of the list the current one" },
        { &TMainForm::aHelp, "aHelp", "Help", "&Quick Start", "F1", -1,
            "Quick start|Shows the steps from a picture to numbers and where to read more" },
        { &TMainForm::aShortcuts, "aShortcuts", "Help", "&Keyboard Shortcuts", "", -1,
            "Keyboard shortcuts|Lists every command that has a key, with its key" },
        { &TMainForm::aAbout, "aAbout", "Help", "&About Curve Gleaner", "", -1,
            "About|Shows the program's name and version" },
    };

    // The menu bar, one line per menu in the order shown; nullptr in a list of
    // actions is a separator. Every place that shows a menu reads it from here.
    struct TMenuDef
    {
        // The TMainForm member that CreateMenus stores the built menu in.
        QMenu* TMainForm::*Field;
        // The menu's objectName.
        const char* Name;
        // Menu-bar caption, with & marking the mnemonic.
        const char* Caption;
        // Pointers to action members, resolved against the window only when the menu is built; a
        // null entry (Sep) becomes a separator.
        std::vector<QAction * TMainForm::*> Actions;
    };

    // A separator in a menu's list.
    static constexpr QAction* TMainForm::*Sep = nullptr;

    // The menu bar is built in this order, and ShortcutRows walks the bar in the same order. The
    // Data list starts with two modes and then two separators in a row: CreateMenus inserts the
    // Series sub-menu before the item at index 3, the second separator. Adding or removing an item
    // ahead of them moves that index.
    static inline const TMenuDef MenuDefs[] = {
        // The session, its picture, its export; the recent sessions are put in
        // before the last separator.
        { &TMainForm::hmFile, "hmFile", "&File",
            { &TMainForm::aNew, Sep, &TMainForm::aOpen, Sep, &TMainForm::aSave, &TMainForm::aSaveAs, Sep,
                &TMainForm::aLoadPic, &TMainForm::aSavePic, Sep, &TMainForm::aExportAll,
                &TMainForm::aExportAtX, Sep, &TMainForm::aQuit } },
        { &TMainForm::hmEdit, "hmEdit", "&Edit",
            { &TMainForm::aUndo, &TMainForm::aRedo, Sep, &TMainForm::aCopySelection, &TMainForm::aPaste,
                &TMainForm::aDeleteSelection, &TMainForm::aSelectAll } },
        { &TMainForm::hmView, "hmView", "&View",
            { &TMainForm::aZoomIn, &TMainForm::aZoomOut, Sep, &TMainForm::aFitPicture,
                &TMainForm::aActualSize } },
        { &TMainForm::hmSystem, "hmSystem", "&Calibrate",
            { &TMainForm::aWizard, &TMainForm::aAutoCalibrate, Sep, &TMainForm::aModeDefineOrigo,
                &TMainForm::aModeDefineXAxis, &TMainForm::aModeDefineYAxis, Sep, &TMainForm::aLogX,
                &TMainForm::aLogY, Sep, &TMainForm::aMappingTurned, &TMainForm::aMappingAffine, Sep,
                &TMainForm::aLabelX, &TMainForm::aLabelY, Sep, &TMainForm::aEditCSyst } },
        // The series sub-menu goes in after the modes.
        { &TMainForm::hmData, "hmData", "&Data",
            { &TMainForm::aModeGatherData, &TMainForm::aModeEditPoints, Sep, Sep, &TMainForm::aExtractCurve,
                &TMainForm::aExtractMarkers, &TMainForm::aExtractAll, &TMainForm::aExtractBars,
                &TMainForm::aReadVectors, Sep, &TMainForm::aModeAddErrorBar, &TMainForm::aFindErrorBars } },
        { &TMainForm::hmPlots, "hmPlots", "&Plots",
            { &TMainForm::aAddPlot, &TMainForm::aRenamePlot, &TMainForm::aDeletePlot, Sep,
                &TMainForm::aNextPlot, &TMainForm::aPreviousPlot } },
        { &TMainForm::hmHelp, "hmHelp", "&Help",
            { &TMainForm::aHelp, &TMainForm::aShortcuts, Sep, &TMainForm::aAbout } },
    };

    // The series commands: a sub-menu of Data, and the series list's pop-up.
    static inline const std::vector<QAction* TMainForm::*> SeriesActions
        = { &TMainForm::aInsertSeries, &TMainForm::aDeleteSeries, &TMainForm::aRenameSerie, Sep,
              &TMainForm::aSortByX, &TMainForm::aSortAlongCurve };
};

namespace {

using TActionDef = TMainFormTables::TActionDef;
using TMenuDef = TMainFormTables::TMenuDef;
// Short names for the friend struct's tables, used by the functions below; these are references,
// so the tables themselves are read.
const auto& ActionDefs = TMainFormTables::ActionDefs;
const auto& MenuDefs = TMainFormTables::MenuDefs;
const auto& SeriesActions = TMainFormTables::SeriesActions;

// The index is zero-padded to two digits: 4 gives ":/icons/04.png" and 26 gives ":/icons/26.png".
// Only called for indices of 0 or more.
QString IconPath(int Image)
{
    return QStringLiteral(":/icons/%1.png").arg(Image, 2, 10, QLatin1Char('0'));
}

// Separator: nullptr in a list of actions.
void AddActions(QWidget* Target, std::initializer_list<QAction*> Actions)
{
    for (QAction* A : Actions) {
        // A null entry becomes a separator only when Target is a QMenu or a QToolBar; on any other
        // kind of widget it is skipped without a trace.
        if (A)
            Target->addAction(A);
        else if (auto* Menu = qobject_cast<QMenu*>(Target))
            Menu->addSeparator();
        else if (auto* Bar = qobject_cast<QToolBar*>(Target))
            Bar->addSeparator();
    }
}

// Reads each member of F at the moment of the call, so the actions must already exist, which is
// why CreateActions runs before CreateMenus.
void AddActions(TMainForm& F, QMenu* Target, const std::vector<QAction * TMainForm::*>& Actions)
{
    for (QAction* TMainForm::*A : Actions) {
        // A null member pointer, the Sep constant, stands for a separator.
        if (A)
            Target->addAction(F.*A);
        else
            Target->addSeparator();
    }
}

} // namespace

// Turns every ActionDefs row into a QAction owned by alActions. It then widens the keys of Redo
// and Zoom In, groups the mode and mapping actions so only one of each set is checked, and sets
// their starting checks.
void TMainForm::CreateActions()
{
    // A bare QObject that owns all actions and both action groups. It is parented to the window,
    // so they are deleted along with it.
    alActions = new QObject(this);
    alActions->setObjectName(QStringLiteral("alActions"));
    for (const TActionDef& D : ActionDefs) {
        auto* A = new QAction(QString::fromUtf8(D.Caption), alActions);
        A->setObjectName(QString::fromUtf8(D.Name));
        // Dynamic properties, readable by name through property().
        A->setProperty("category", QString::fromUtf8(D.Category));
        A->setProperty("imageIndex", D.Image);
        // An empty ShortCut string has '\0' as its first character, so the action is left without
        // a key.
        if (*D.ShortCut)
            A->setShortcut(
                QKeySequence::fromString(QString::fromUtf8(D.ShortCut), QKeySequence::PortableText));
        // Rows with -1 get no icon.
        if (D.Image >= 0)
            A->setIcon(QIcon(IconPath(D.Image)));
        // The whole hint, bar included, is kept as a property as well as being split below.
        const QString Hint = QString::fromUtf8(D.Hint);
        A->setProperty("hint", Hint);
        if (!Hint.isEmpty()) {
            // indexOf gives -1 when there is no bar, and the ternaries then use the hint whole.
            const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
            A->setToolTip(Bar < 0 ? Hint : Hint.left(Bar));
            A->setStatusTip(Bar < 0 ? Hint : Hint.mid(Bar + 1));
        } else {
            // The aEditCSyst row is the one with an empty hint; it gets no status tip.
            A->setToolTip(QString());
        }
        // Stores the action in the window member the row names.
        this->*D.Field = A;
        // Short-cuts work wherever the focus is in the window.
        addAction(A);
    }

    // Redo answers both keys people know it by.
    aRedo->setShortcuts(
        { QKeySequence::fromString(QStringLiteral("Ctrl+Shift+Z"), QKeySequence::PortableText),
            QKeySequence::fromString(QStringLiteral("Ctrl+Y"), QKeySequence::PortableText) });
    // A new window has no step in its history, so neither command can do anything yet.
    aUndo->setEnabled(false);
    aRedo->setEnabled(false);

    // Exclusive, so checking one mode unchecks the one that was checked. This applies to all six
    // mode actions, including Add Error Bar, which has no tool-bar button.
    ModeGroup = new QActionGroup(alActions);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    ModeGroup->setExclusive(true);
    for (QAction* A : { aModeDefineOrigo, aModeDefineXAxis, aModeDefineYAxis, aModeGatherData,
             aModeEditPoints, aModeAddErrorBar }) {
        A->setCheckable(true);
        ModeGroup->addAction(A);
    }
    // Define Origin is the checked mode at the start.
    aModeDefineOrigo->setChecked(true);

    // The two log scales are independent toggles, outside any group, so both can be on at once.
    aLogX->setCheckable(true);
    aLogY->setCheckable(true);
    // Right-angled and skewed mapping exclude each other; right-angled is checked at the start.
    MappingGroup = new QActionGroup(alActions);
    MappingGroup->setObjectName(QStringLiteral("MappingGroup"));
    MappingGroup->setExclusive(true);
    for (QAction* A : { aMappingTurned, aMappingAffine }) {
        A->setCheckable(true);
        MappingGroup->addAction(A);
    }
    aMappingTurned->setChecked(true);
    // Ctrl+= too, so zooming in needs no Shift on keyboards with "+" above "=".
    aZoomIn->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) });
}

// Builds the menu bar from MenuDefs, then puts the Series sub-menu into Data and adds the
// plot-kind menu. Last it makes four pop-up menus with empty captions, which are only shown as
// context menus. It reads the action members, so it must follow CreateActions.
void TMainForm::CreateMenus()
{
    QMenuBar* Bar = menuBar();
    Bar->setObjectName(QStringLiteral("mmMainMenu"));
    // Each menu is parented to the window, which owns it.
    auto MakeMenu = [this](const char* Name, const char* Caption) {
        auto* M = new QMenu(QString::fromUtf8(Caption), this);
        M->setObjectName(QString::fromUtf8(Name));
        return M;
    };
    for (const TMenuDef& D : MenuDefs) {
        QMenu* M = MakeMenu(D.Name, D.Caption);
        AddActions(*this, M, D.Actions);
        this->*D.Field = M;
        Bar->addMenu(M);
    }
    // The Series sub-menu is not in MenuDefs. SeriesActions also fills pmSeries below, so the same
    // QAction objects appear in both menus, and enabling or checking one shows in both.
    hmSeries = MakeMenu("hmSeries", "S&eries");
    AddActions(*this, hmSeries, SeriesActions);
    // Between the two separators after the modes.
    const QList<QAction*> DataItems = hmData->actions();
    // The Data menu's items start with Gather Data, Edit Points, then a separator and another
    // separator. Index 3 is the second separator, and insertMenu puts the sub-menu in before it,
    // between the two.
    hmData->insertMenu(DataItems[3], hmSeries);

    CreatePlotKindMenu();

    // These lists use the action pointers themselves, through the initializer-list AddActions,
    // where nullptr marks a separator.
    pmSystem = MakeMenu("pmSystem", "");
    AddActions(pmSystem,
        { aLoadPic, aSavePic, nullptr, aModeDefineOrigo, aModeDefineXAxis, aModeDefineYAxis, aModeGatherData,
            aModeEditPoints, nullptr, aLogX, aLogY, nullptr, aLabelX, aLabelY, nullptr, aEditCSyst });
    pmSeries = MakeMenu("pmSeries", "");
    AddActions(*this, pmSeries, SeriesActions);
    pmDataMenu = MakeMenu("pmDataMenu", "");
    AddActions(pmDataMenu, { aCopySelection, aDeleteSelection, aSelectAll, nullptr, aExportAll, aExportAtX });
    pmPlots = MakeMenu("pmPlots", "");
    AddActions(pmPlots, { aAddPlot, aRenamePlot, aDeletePlot, nullptr, aNextPlot, aPreviousPlot });
}

// Lays out two fixed tool bars at the top: the main bar for file, edit, calibration and series
// commands, and a zoom bar beside it. Each button widget gets an objectName so it can be found by
// name.
void TMainForm::CreateToolBar()
{
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    // Icons are drawn at 16 x 16 pixels, with no text beside them.
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbMain->setContentsMargins(4, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, tbMain);

    struct TButton
    {
        QAction* Action;
        const char* Name;
    };
    // A null action marks a separator. A button's Name is given to the QToolButton the bar creates
    // for that action, not to the action itself.
    const TButton Buttons[] = {
        { aNew, "btnNew" },
        { nullptr, nullptr },
        { aOpen, "btnOpen" },
        { aSave, "btnSave" },
        { nullptr, nullptr },
        { aUndo, "btnUndo" },
        { aRedo, "btnRedo" },
        { nullptr, nullptr },
        { aWizard, "btnWizard" },
        { nullptr, nullptr },
        { aCopySelection, "btnCopy" },
        { nullptr, nullptr },
        { aExportAll, "btnExport" },
        { nullptr, nullptr },
        { aLoadPic, "btnLoadPic" },
        { aSavePic, "btnSavePic" },
        { nullptr, nullptr },
        { aModeDefineOrigo, "btnDefineOrigo" },
        { aModeDefineXAxis, "btnDefineXAxis" },
        { aModeDefineYAxis, "btnDefineYAxis" },
        { aModeGatherData, "btnGatherData" },
        { aModeEditPoints, "btnEditPoints" },
        { nullptr, nullptr },
        { aLogX, "btnLogX" },
        { aLogY, "btnLogY" },
        { nullptr, nullptr },
        { aLabelX, "btnXLabel" },
        { aLabelY, "btnYLabel" },
        { nullptr, nullptr },
        { aInsertSeries, "btnInsertSeries" },
        { aDeleteSeries, "btnDeleteSeries" },
        { aRenameSerie, "btnRenameSeries" },
        { nullptr, nullptr },
        { aQuit, "btnQuid" },
    };
    // The same QAction objects as in the menus, so a button and its menu item share their enabled
    // and checked state.
    for (const TButton& B : Buttons) {
        if (!B.Action) {
            tbMain->addSeparator();
            continue;
        }
        tbMain->addAction(B.Action);
        // widgetForAction returns the widget the bar made for the action; it is checked for null
        // before being named.
        if (QWidget* W = tbMain->widgetForAction(B.Action))
            W->setObjectName(QString::fromUtf8(B.Name));
    }

    // The zoom buttons on a bar of their own, beside the main one.
    tbView = new QToolBar(this);
    // Set up like the main bar, but added after it, so it comes right of the main bar in the top
    // area.
    tbView->setObjectName(QStringLiteral("tbView"));
    tbView->setMovable(false);
    tbView->setFloatable(false);
    tbView->setIconSize(QSize(16, 16));
    tbView->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, tbView);
    const TButton ViewButtons[] = {
        { aZoomIn, "btnZoomIn" },
        { aZoomOut, "btnZoomOut" },
        { aFitPicture, "btnFitPicture" },
        { aActualSize, "btnActualSize" },
    };
    // This list holds no null entries, so no separator check is needed.
    for (const TButton& B : ViewButtons) {
        tbView->addAction(B.Action);
        if (QWidget* W = tbView->widgetForAction(B.Action))
            W->setObjectName(QString::fromUtf8(B.Name));
    }
}

// Puts six framed labels into Panels: five of fixed width and a last one that takes the rest of
// the bar. A zoom label goes at the right end and a hidden axes note just before the last panel.
void TMainForm::CreateStatusBar()
{
    sbState = new QStatusBar(this);
    sbState->setObjectName(QStringLiteral("sbState"));
    setStatusBar(sbState);
    struct TPanelDef
    {
        int Width; // 0: the rest of the bar
        Qt::Alignment Align;
    };
    // Widths in pixels; only the last panel, with width 0, grows with the window.
    const TPanelDef Defs[6] = {
        { 75, Qt::AlignHCenter },
        { 100, Qt::AlignRight },
        { 100, Qt::AlignRight },
        { 150, Qt::AlignLeft },
        { 150, Qt::AlignLeft },
        { 0, Qt::AlignLeft },
    };
    // The bound 6 matches both Defs and the six-entry Panels array.
    for (size_t i = 0; i < 6; ++i) {
        auto* L = new QLabel(sbState);
        L->setObjectName(QStringLiteral("sbStatePanel%1").arg(i));
        L->setAlignment(Defs[i].Align | Qt::AlignVCenter);
        L->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        L->setIndent(2);
        // A fixed panel gets stretch 0. The last one gets stretch 1, so it takes whatever width
        // the fixed panels leave.
        if (Defs[i].Width > 0) {
            L->setFixedWidth(Defs[i].Width);
            sbState->addWidget(L, 0);
        } else {
            // With a least width of 1 the stretching panel can shrink to nothing instead of
            // forcing the window wider to fit long text.
            L->setMinimumWidth(1);
            sbState->addWidget(L, 1);
        }
        Panels[i] = L;
    }
    lblZoom = new QLabel(sbState);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblZoom->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblZoom->setIndent(2);
    lblZoom->setToolTip(QStringLiteral("Zoom of the picture"));
    // It yields its room before the window's least width grows.
    lblZoom->setMinimumWidth(1);
    // A permanent widget stays at the right end, and temporary status messages do not cover it.
    sbState->addPermanentWidget(lblZoom);
    // The starting value before any zoom has been shown.
    lblZoom->setText(QStringLiteral("100 %"));

    // Beside the hints, shown while the axes are in a state worth knowing.
    lblAxesNote = new QLabel(sbState);
    lblAxesNote->setObjectName(QStringLiteral("lblAxesNote"));
    lblAxesNote->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblAxesNote->setIndent(2);
    lblAxesNote->setMinimumWidth(1);
    // The orange-brown text sets the note apart from the ordinary hints.
    lblAxesNote->setStyleSheet(QStringLiteral("QLabel { color: #a04000; }"));
    lblAxesNote->hide();
    // Index 5 puts the note just before the sixth, stretching panel. While hidden it takes no
    // room.
    sbState->insertWidget(5, lblAxesNote, 0);
}

// Makes the horizontal splitter the central widget, with the scrolling picture area on its left.
// CreateToolBox adds the right-hand side to the same splitter, so it must run after this.
void TMainForm::CreateWorkspace()
{
    spVSplit = new QSplitter(Qt::Horizontal, this);
    spVSplit->setObjectName(QStringLiteral("spVSplit"));
    spVSplit->setHandleWidth(4);
    spVSplit->setChildrenCollapsible(false);
    setCentralWidget(spVSplit);

    // With widgetResizable off, the content keeps its own size, which OnResized sets, rather than
    // being stretched to the viewport.
    sbWorkspace = new QScrollArea(spVSplit);
    sbWorkspace->setObjectName(QStringLiteral("sbWorkspace"));
    sbWorkspace->setWidgetResizable(false);
    sbWorkspace->setBackgroundRole(QPalette::Dark);
    sbWorkspace->viewport()->setBackgroundRole(QPalette::Dark);
    sbWorkspace->viewport()->setAutoFillBackground(true);
    // However small the window, the picture area shows 200 x 150 pixels of
    // the picture beside its scroll bars.
    const int Bar = sbWorkspace->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sbWorkspace);
    const int Frame = 2 * sbWorkspace->frameWidth();
    // With a 16-pixel scroll bar and a 1-pixel frame, the least size is 200+2+16 = 218 by 150+2+16
    // = 168.
    sbWorkspace->setMinimumSize(200 + Frame + Bar, 150 + Frame + Bar);

    // The picture sits 8 pixels in from the scroll box's corner; the content
    // follows the picture's size, so the scroll bars cover exactly it.
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("sbWorkspaceContent"));
    Content->setBackgroundRole(QPalette::Dark);
    Content->setAutoFillBackground(true);
    // The picture widget lives in Content, offset by the margin below.
    pbDocument = new TPaintBoxWidget(Content);
    pbDocument->setObjectName(QStringLiteral("pbDocument"));
    pbDocument->move(TPictureView::WorkspaceMargin, TPictureView::WorkspaceMargin);
    // Content is the margin plus the picture size, with no margin on the right or bottom: with a
    // margin of 8, a 640 x 480 picture gives 648 x 488, and the scroll range ends at the picture's
    // edge.
    pbDocument->OnResized = [Content](int Width, int Height) {
        Content->resize(TPictureView::WorkspaceMargin + Width, TPictureView::WorkspaceMargin + Height);
    };
    // The picture area's starting size, set after the resize callback is in place.
    pbDocument->SetSize(640, 480);
    // A right-click emits customContextMenuRequested instead of showing a built-in menu. The same
    // policy is set on the plot list, the series list and the grid.
    pbDocument->setContextMenuPolicy(Qt::CustomContextMenu);
    sbWorkspace->setWidget(Content);
    spVSplit->addWidget(sbWorkspace);
}

// Fills the right side of the main splitter. A row of headings sits over a vertical splitter that
// holds the plot and series lists side by side, the value grid and the zoom lens. The least and
// default widths are worked out from the grid's columns.
void TMainForm::CreateToolBox()
{
    fldToolBox = new QWidget(spVSplit);
    fldToolBox->setObjectName(QStringLiteral("fldToolBox"));
    fldToolBox->setMinimumWidth(30);
    auto* Layout = new QVBoxLayout(fldToolBox);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->setSpacing(0);

    // The plots beside the series, each list under its name: picking a plot
    // changes what the series list and the grid below show. Side by side,
    // the plot list costs the window no height.
    const auto Column = [](QWidget* W) {
        // With the horizontal policy set to Ignored, widths come only from the stretch factors,
        // not from text or content. So the headings and the lists under them split the width in
        // the same 2:3 ratio and line up.
        W->setSizePolicy(QSizePolicy::Ignored, W->sizePolicy().verticalPolicy());
        return W;
    };
    // With 204 pixels to share and 4 between, the 200 left give the plots 80 and the series 120.
    constexpr int PlotsStretch = 2, SeriesStretch = 3, Between = 4;
    auto* Heads = new QHBoxLayout;
    Heads->setContentsMargins(0, 0, 0, 0);
    Heads->setSpacing(Between);
    lblPlots = new QLabel(QStringLiteral("Plots:"), fldToolBox);
    lblPlots->setObjectName(QStringLiteral("lblPlots"));
    Heads->addWidget(Column(lblPlots), PlotsStretch);
    lblDataSeries = new QLabel(QStringLiteral("Data Series:"), fldToolBox);
    lblDataSeries->setObjectName(QStringLiteral("lblDataSeries"));
    Heads->addWidget(Column(lblDataSeries), SeriesStretch);
    Layout->addLayout(Heads);
    // An empty 4-pixel strip between the headings and the lists.
    Bevel1 = new QWidget(fldToolBox);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFixedHeight(4);
    Layout->addWidget(Bevel1);

    spToolBox = new QSplitter(Qt::Vertical, fldToolBox);
    spToolBox->setObjectName(QStringLiteral("spToolBox"));
    spToolBox->setHandleWidth(4);
    spToolBox->setChildrenCollapsible(false);
    // The panes are resized only when the handle is let go, not on every move of the drag.
    spToolBox->setOpaqueResize(false);
    Layout->addWidget(spToolBox, 1);

    fldLists = new QWidget(spToolBox);
    fldLists->setObjectName(QStringLiteral("fldLists"));
    auto* Lists = new QHBoxLayout(fldLists);
    Lists->setContentsMargins(0, 0, 0, 0);
    Lists->setSpacing(Between);
    lvPlots = new QListView(fldLists);
    lvPlots->setObjectName(QStringLiteral("lvPlots"));
    lvPlots->setSelectionMode(QAbstractItemView::SingleSelection);
    // A plot name is edited in place by a double-click or the platform's edit key.
    lvPlots->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    lvPlots->setUniformItemSizes(true);
    lvPlots->setContextMenuPolicy(Qt::CustomContextMenu);
    Lists->addWidget(Column(lvPlots), PlotsStretch);

    lbSeries = new QListWidget(fldLists);
    lbSeries->setObjectName(QStringLiteral("lbSeries"));
    lbSeries->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSeries->setUniformItemSizes(true);
    // The series list keeps at least 100 pixels of height.
    lbSeries->setMinimumHeight(100);
    lbSeries->setContextMenuPolicy(Qt::CustomContextMenu);
    Lists->addWidget(Column(lbSeries), SeriesStretch);

    grCoords = new TCoordGrid(spToolBox);
    grCoords->setObjectName(QStringLiteral("grCoords"));
    // Values are never typed into the grid.
    grCoords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grCoords->setShowGrid(true);
    // Only one rectangular block of cells can be selected.
    grCoords->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grCoords->setSelectionBehavior(QAbstractItemView::SelectItems);
    grCoords->setContextMenuPolicy(Qt::CustomContextMenu);
    grCoords->setWordWrap(false);
    QHeaderView* Columns = grCoords->horizontalHeader();
    Columns->setMinimumSectionSize(8);
    // Each value column starts at the grid's own value-column width; the user can drag it wider or
    // narrower.
    Columns->setDefaultSectionSize(grCoords->ValueColumnWidth());
    Columns->setSectionResizeMode(QHeaderView::Interactive);
    Columns->setSectionsClickable(false);
    Columns->setHighlightSections(false);
    Columns->setStretchLastSection(false);
    Columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* Rows = grCoords->verticalHeader();
    Rows->hide();
    Rows->setMinimumSectionSize(8);
    // 16 pixels, or the font's height where the platform's font is taller.
    Rows->setDefaultSectionSize(std::max(16, grCoords->fontMetrics().height() + 2));
    Rows->setSectionResizeMode(QHeaderView::Fixed);
    // At the window's least size the grid still shows five rows of values,
    // and the tool box the point numbers and one whole value column.
    grCoords->setMinimumHeight(grCoords->HeightForRows(LeastValueRows));
    // The least width counts the layout's margins, the grid's frame, its scroll bar, the index
    // column and one value column. With margins of 8, a 2-pixel frame and a 16-pixel bar, that is
    // 26 plus the index column width plus one value column.
    const int GridBar = grCoords->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grCoords);
    const int GridFrame = 2 * grCoords->frameWidth();
    const QMargins Around = Layout->contentsMargins();
    const int GridAround
        = Around.left() + Around.right() + GridFrame + GridBar + TCoordGrid::IndexColumnWidth;
    fldToolBox->setMinimumWidth(GridAround + grCoords->ValueColumnWidth());
    // The default width holds two value columns and is never below 273 pixels.
    ToolBoxDefault = std::max(273, GridAround + 2 * grCoords->ValueColumnWidth());

    pbZoom = new TZoomLens(spToolBox);
    pbZoom->setObjectName(QStringLiteral("pbZoom"));
    // The zoom lens keeps at least 33 pixels of height.
    pbZoom->setMinimumHeight(33);

    spToolBox->addWidget(fldLists);
    spToolBox->addWidget(grCoords);
    spToolBox->addWidget(pbZoom);
    // When the splitter grows or shrinks, only the grid changes height; the lists and the lens
    // keep theirs.
    spToolBox->setStretchFactor(0, 0);
    spToolBox->setStretchFactor(1, 1);
    spToolBox->setStretchFactor(2, 0);
    // QSplitter never shows handle 0, the one before the first pane. Handles 1 and 2 are the
    // visible ones: between the lists and the grid, and between the grid and the lens.
    spToolBox->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    spToolBox->handle(2)->setObjectName(QStringLiteral("Splitter2"));

    spVSplit->addWidget(fldToolBox);
    // When the window is resized, the picture area takes the change and the tool box keeps its
    // width.
    spVSplit->setStretchFactor(0, 1);
    spVSplit->setStretchFactor(1, 0);
}
