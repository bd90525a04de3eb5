// The main window's frame: start-up state, caption and status bar, actions,
// menus, tool bar, hints and the error box every command shares.

#include "mainwindow_fixture.h"
#include "ui/commandrunner.h"
#include "ui/view/zoomlens.h"

#include <QAction>
#include <QActionGroup>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Caption of a document that was never saved and has no changes: the name in brackets with no "*"
// after it. The window title and the application display name are both compared with it.
const std::string Untitled = "[Untitled] - Brenmoor Curve Gleaner 0.1";

// Lists the entries of a menu or tool bar as a menu shows them. A separator becomes "-" and any
// other entry its objectName. A sub-menu's entry has no object name here, so it comes out as "",
// which is why the expected lists below hold "" where a sub-menu sits.
QStringList ActionNames(const QWidget* W)
{
    QStringList Names;
    for (QAction* A : W->actions())
        Names << (A->isSeparator() ? QStringLiteral("-") : A->objectName());
    return Names;
}

// Everything here is read straight after the fixture builds the window, before any show or input.
TEST_F(MainWindowTest, StartsEmptyInTheOriginMode)
{
    EXPECT_EQ(Form->windowTitle().toStdString(), Untitled);
    EXPECT_EQ(Form->windowTitle().toStdString(), Untitled);
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), Untitled);
    EXPECT_EQ(PanelText(*Form, 0), "Empty");
    EXPECT_EQ(PanelText(*Form, 1), QString::fromUtf8("Angle: 0\u00B0"));
    EXPECT_EQ(PanelText(*Form, 2), "Ratio x/y: NAN");
    for (int i = 3; i <= 5; ++i)
        EXPECT_TRUE(PanelText(*Form, i).isEmpty()) << i;

    // FirstShow is still set because the window has not been shown yet.
    EXPECT_TRUE(Form->FirstShow);
    // -1 is the "no series" value of SelSeries.
    EXPECT_EQ(Doc(*Form).Draw->SelSeries, -1); // nothing highlighted
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    const int Value = W<TCoordGrid>(*Form, "grCoords")->ValueColumnWidth();
    // The index column is 32 pixels wide, and both value columns take the grid's own value width.
    EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { 32, Value, Value }));
    EXPECT_EQ(LensImage(*Form).size(), QSize(33, 33));

    // The origin mode, checked alike in the menu, the pop-up and the tool bar.
    auto* Origo = Form->findChild<QAction*>("aModeDefineOrigo");
    // ASSERT rather than EXPECT, since the lines below dereference Origo.
    ASSERT_NE(Origo, nullptr);
    EXPECT_TRUE(Origo->isChecked());
    // The same QAction object is shared by the main menu and the pop-up, so checking it once
    // checks both.
    EXPECT_TRUE(Menu(*Form, "hmSystem")->actions().contains(Origo));
    EXPECT_TRUE(Menu(*Form, "pmSystem")->actions().contains(Origo));
    auto* Button = Form->findChild<QToolButton*>("btnDefineOrigo");
    ASSERT_NE(Button, nullptr);
    EXPECT_TRUE(Button->isCheckable());
    EXPECT_TRUE(Button->isChecked());
    // Each other mode button must exist, since its result is dereferenced at once, and must be
    // unchecked.
    for (const char* Other : { "btnDefineXAxis", "btnDefineYAxis", "btnGatherData" })
        EXPECT_FALSE(Form->findChild<QToolButton*>(Other)->isChecked()) << Other;

    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 0);
    EXPECT_FALSE(GridShowsSeries(*Form));
    // With no series the grid still keeps one row and one column.
    EXPECT_EQ(GridRowCount(*Form), 1);
    EXPECT_EQ(GridColCount(*Form), 1);
}

TEST_F(MainWindowTest, LaysOutItsControlsByName)
{
    // Every name must resolve through findChild, whatever its type.
    for (const char* Name : { "tbMain", "sbState", "fldToolBox", "lblDataSeries", "Bevel1", "lbSeries",
             "grCoords", "pbZoom", "spVSplit", "sbWorkspace", "pbDocument", "Splitter1", "Splitter2",
             "mmMainMenu", "hmFile", "hmEdit", "hmSystem", "hmSeries", "hmData", "hmPlots", "hmHelp",
             "pmSystem", "pmSeries", "pmDataMenu", "pmPlots", "alActions", "lblPlots", "lvPlots" })
        EXPECT_NE(Form->findChild<QObject*>(Name), nullptr) << Name;
    EXPECT_EQ(W<QLabel>(*Form, "lblDataSeries")->text(), "Data Series:");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(640, 480));
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->pos(), QPoint(8, 8));
    // The paint box is not the scroll area's widget itself but a child of it, so its parent is
    // what is compared.
    EXPECT_EQ(W<QScrollArea>(*Form, "sbWorkspace")->widget(),
        W<TPaintBoxWidget>(*Form, "pbDocument")->parentWidget());

    // Sizes only settle once the window is shown and its events are run.
    Form->show();
    QApplication::processEvents();
    // Wide enough for the grid's three columns beside its scroll bar.
    EXPECT_EQ(Form->ToolBoxSize(), Form->DefaultToolBoxSize());
    // 273 pixels is the least that fits the index column, two value columns and the scroll bar.
    // The next check states the same thing from the grid's viewport.
    EXPECT_GE(Form->ToolBoxSize(), 273);
    EXPECT_GE(W<TCoordGrid>(*Form, "grCoords")->viewport()->width(),
        TCoordGrid::IndexColumnWidth + 2 * W<TCoordGrid>(*Form, "grCoords")->ValueColumnWidth());
    // Defaults of the series list and the zoom panel when nothing has set them.
    EXPECT_EQ(Form->SeriesListSize(), 153);
    EXPECT_EQ(Form->ZoomSize(), 128);
    EXPECT_GT(W<TCoordGrid>(*Form, "grCoords")->height(), 33);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->cursor().shape(), Qt::CrossCursor);

    // Panel widths and alignments.
    const int Widths[5] = { 75, 100, 100, 150, 150 };
    // There are six panels but only five fixed widths: panel 5 takes the space left over, which is
    // checked to be over 150.
    const Qt::Alignment Aligns[6]
        = { Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft };
    for (int i = 0; i < 6; ++i) {
        if (i < 5) {
            EXPECT_EQ(Panel(*Form, i)->width(), Widths[i]) << i;
        }
        // The mask drops any vertical flags, so only the horizontal alignment is compared.
        EXPECT_EQ(Panel(*Form, i)->alignment() & Qt::AlignHorizontal_Mask, Aligns[i]) << i;
    }
    EXPECT_GT(Panel(*Form, 5)->width(), 150);

    // The side panels keep their sizes when set, within their minimums.
    Form->SetToolBoxSize(300);
    Form->SetSeriesListSize(120);
    Form->SetZoomSize(60);
    QApplication::processEvents();
    EXPECT_EQ(Form->ToolBoxSize(), 300);
    EXPECT_EQ(Form->SeriesListSize(), 120);
    EXPECT_EQ(Form->ZoomSize(), 60);
}

// One row per table action. ShortCut is parsed as portable key text, with "" meaning no key. Image
// -1 means the action has no icon. An empty ToolTip is not checked.
struct TActionRow
{
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* ShortCut;
    int Image;
    const char* ToolTip;
    const char* StatusTip;
};

// Row order does not matter: every check looks each action up by its object name. Across the
// table, each non-empty key string names a different key, as the key-clash walk below requires.
const TActionRow ActionRows[] = {
    { "aNew", "File", "&New", "Ctrl+N", 0, "New", "Creates an empty document" },
    { "aOpen", "File", "&Open...", "Ctrl+O", 1, "Open", "Opens a previously saved document" },
    { "aSave", "File", "&Save", "Ctrl+S", 2, "Save", "Saves the current document" },
    { "aSaveAs", "File", "Save &as...", "Ctrl+Shift+S", -1, "Save as",
        "Saves the current document under a different file name" },
    { "aQuit", "File", "&Quit", "Ctrl+Q", 3, "Quit", "Quits Curve Gleaner" },
    { "aWizard", "File", "&Wizard", "", 17, "Wizard",
        "Starts the wizard to help you defining the coordinate system" },
    { "aModeDefineOrigo", "System", "Define &Origin", "F5", 6, "Define origin",
        "Define origin: Click on a point whose x and y values you know, such as the axis corner, and enter "
        "its "
        "values" },
    { "aModeDefineXAxis", "System", "Define Point on &X axis", "F6", 7, "Define x axis",
        "Define x axis: Click on a point on the x axis and enter it's real value" },
    { "aModeDefineYAxis", "System", "Define Point on &Y axis", "F7", 8, "Define y axis",
        "Define y axis: Click on a point on the y axis and enter its real value" },
    { "aModeGatherData", "System", "Gather &Data", "F8", 9, "Gather data",
        "Gather data points by clicking on them" },
    { "aModeEditPoints", "System", "&Edit Points", "F9", 28, "Edit points",
        "Edit points: Press on a point of the current series to select it, drag it to move it; the arrow "
        "keys move it by one pixel, Delete removes it" },
    { "aLabelX", "System", "X &Label...", "Alt+X", 10, "Set x label", "Change the name of the x axis" },
    { "aLabelY", "System", "Y L&abel...", "Alt+Y", 11, "Set y label", "Change the name of the y axis" },
    { "aLoadPic", "System", "Load &Picture...", "Ctrl+L", 4, "Load picture",
        "Load picture that contains the data figure" },
    { "aSavePic", "System", "&Save Picture...", "", 5, "Save picture", "Save the picture as a file" },
    { "aEditCSyst", "System", "Ad&vanced...", "", 19, "", "" },
    { "aLogX", "System", "Lo&garithmic X axis", "", 20, "Logarithmic x axis",
        "Reads the x axis on a logarithmic (base 10) scale" },
    { "aLogY", "System", "Logari&thmic Y axis", "", 21, "Logarithmic y axis",
        "Reads the y axis on a logarithmic (base 10) scale" },
    { "aMappingTurned", "System", "&Right-angled axes", "", -1, "Right-angled axes",
        "Maps values along the x axis and a y axis at a right angle to it" },
    { "aMappingAffine", "System", "S&kewed axes", "", -1, "Skewed axes",
        "Maps values exactly along both axes as clicked, also when they are not at a right angle" },
    { "aInsertSeries", "Series", "&Insert", "Ins", 12, "Insert new series",
        "Starts a new series of data points" },
    { "aDeleteSeries", "Series", "&Delete", "", 13, "Delete series",
        "Deletes the selected series from the list" },
    { "aRenameSerie", "Series", "&Rename", "F2", 14, "Rename series", "Renames the selected series" },
    { "aSortByX", "Series", "Sort by &X", "", -1, "Sort by X",
        "Puts the points of the selected series in order of x" },
    { "aSortAlongCurve", "Series", "Sort along the &Curve", "", -1, "Sort along the curve",
        "Puts the points of the selected series in order along the line they draw" },
    { "aCopySelection", "Data", "&Copy", "Ctrl+C", 15, "Copy selected data",
        "Copies the data selected in the grid to the clipboard" },
    { "aDeleteSelection", "Data", "&Delete", "", 18, "Delete", "Delete selected data points" },
    { "aSelectAll", "Data", "Select &all", "Ctrl+A", -1, "Select all",
        "Selects all data points from the current series" },
    { "aExportAll", "Data", "E&xport all...", "Ctrl+E", 16, "Export all data...",
        "Exports all data points into a file" },
    { "aExportAtX", "Data", "Export at &X...", "", -1, "Export at X...",
        "Exports every series at chosen x values, interpolated between its points" },
    { "aExtractCurve", "Data", "&Extract Curve...", "", -1, "Extract curve",
        "Reads a curve off the picture by its colour" },
    { "aExtractMarkers", "Data", "Extract &Markers...", "", -1, "Extract markers",
        "Finds the markers of one colour on the picture" },
    { "aReadVectors", "Data", "Read &Vector Data...", "", -1, "Read vector data",
        "Shows the curves, markers and axes of the PDF page's drawing over the picture, to take exactly as "
        "drawn" },
    { "aAutoCalibrate", "System", "Calibrate &Automatically...", "", -1, "Calibrate automatically",
        "Reads the calibration of every plot frame off its axes and tick labels" },
    { "aExtractAll", "Data", "Extract A&ll", "", -1, "Extract all",
        "Finds every curve and marker set in the region, each a series named by its colour" },
    { "aModeAddErrorBar", "Data", "Add Error &Bar", "", -1, "Add error bar",
        "Add error bar: Press a point of the current series, then the end of its whisker; a second press "
        "sets "
        "the other end, one end alone is mirrored" },
    { "aFindErrorBars", "Data", "&Find Error Bars", "", -1, "Find error bars",
        "Finds the whiskers of the picked colour above and below every point of the current series and makes "
        "them its error bars" },
    { "aKindXY", "System", "&X-Y Plot", "", -1, "X-Y plot", "Values are read along two axes" },
    { "aKindBars", "System", "&Bars", "", -1, "Bars",
        "Upright bars: the origin and a point of the Y axis calibrate their values" },
    { "aKindLyingBars", "System", "&Lying Bars", "", -1, "Lying bars",
        "Horizontal bars: the origin and a point of the X axis calibrate their values" },
    { "aKindPolar", "System", "&Polar", "", -1, "Polar",
        "Angle and radius: the origin is the centre, the X axis point a known radius, the Y axis point the "
        "ray of "
        "angle 0" },
    { "aPolarClockwise", "System", "Angles &Clockwise", "", -1, "Angles clockwise",
        "The polar plot's angles grow clockwise" },
    { "aPolarRadians", "System", "Angles in &Radians", "", -1, "Angles in radians",
        "The polar plot's angles in radians instead of degrees" },
    { "aExtractBars", "Data", "Extract &Bars...", "", -1, "Extract bars",
        "Finds every bar of a colour on a bar plot and makes them a series" },
    { "aPaste", "Edit", "&Paste Picture", "Ctrl+V", -1, "Paste picture",
        "Makes the picture in the clipboard the document's picture" },
    { "aZoomIn", "View", "Zoom &In", "Ctrl++", 22, "Zoom in", "Enlarges the picture" },
    { "aZoomOut", "View", "Zoom &Out", "Ctrl+-", 23, "Zoom out", "Reduces the picture" },
    { "aFitPicture", "View", "&Fit Picture", "Ctrl+0", 24, "Fit picture", "Shows the whole picture" },
    { "aActualSize", "View", "&Actual Size", "Ctrl+1", 25, "Actual size",
        "Shows the picture at 100 %, one screen pixel for every picture pixel" },
    { "aAddPlot", "Plots", "&Add Plot", "Ctrl+Shift+N", -1, "Add plot",
        "Adds a plot with a coordinate system of its own to the picture and makes it current; calibrate it "
        "next" },
    { "aRenamePlot", "Plots", "&Rename Plot", "Shift+F2", -1, "Rename plot",
        "Edits the name of the current plot in the plot list" },
    { "aDeletePlot", "Plots", "&Delete Plot", "", -1, "Delete plot",
        "Deletes the current plot with its coordinate system and series" },
    { "aNextPlot", "Plots", "&Next Plot", "Ctrl+PgDown", -1, "Next plot",
        "Makes the next plot of the list the current one" },
    { "aPreviousPlot", "Plots", "&Previous Plot", "Ctrl+PgUp", -1, "Previous plot",
        "Makes the previous plot of the list the current one" },
    { "aHelp", "Help", "&Quick Start", "F1", -1, "Quick start",
        "Shows the steps from a picture to numbers and where to read more" },
    { "aShortcuts", "Help", "&Keyboard Shortcuts", "", -1, "Keyboard shortcuts",
        "Lists every command that has a key, with its key" },
    { "aAbout", "Help", "&About Curve Gleaner", "", -1, "About", "Shows the program's name and version" },
};

// With one plot there is no other to delete or go to; on an x-y plot no
// angles to set and no bars to find.
bool OffWithOnePlot(const char* Name)
{
    // A plain comparison of strings against the list; any name not in it answers false.
    for (const char* Off :
        { "aDeletePlot", "aNextPlot", "aPreviousPlot", "aPolarClockwise", "aPolarRadians", "aExtractBars" })
        if (std::string(Name) == Off)
            return true;
    return false;
}

// Each table row is checked against its action's properties, text, keys, icon, tips and enabled
// state.
TEST_F(MainWindowTest, OffersEveryActionAsTheTableGivesIt)
{
    // The table's actions, and Undo and Redo (checked on their own below).
    EXPECT_EQ(W<QObject>(*Form, "alActions")->findChildren<QAction*>().size(),
        qsizetype(std::size(ActionRows)) + 2);
    // SCOPED_TRACE tags every failure inside this loop with the row's action name.
    for (const TActionRow& R : ActionRows) {
        SCOPED_TRACE(R.Name);
        auto* A = Form->findChild<QAction*>(R.Name);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->property("category").toString(), R.Category);
        EXPECT_EQ(A->text(), R.Caption);
        // An empty ShortCut string parses to an empty key sequence, which matches an action with
        // no key.
        EXPECT_EQ(A->shortcut(), QKeySequence::fromString(R.ShortCut, QKeySequence::PortableText));
        EXPECT_EQ(A->property("imageIndex").toInt(), R.Image);
        // An icon is present exactly when the table gives an image index of 0 or more.
        EXPECT_EQ(A->icon().isNull(), R.Image < 0);
        // Only rows with a non-empty tool tip are compared; aEditCSyst's "" is skipped.
        if (*R.ToolTip) {
            EXPECT_EQ(A->toolTip(), R.ToolTip);
        }
        EXPECT_EQ(A->statusTip(), R.StatusTip);
        // All actions start enabled except those OffWithOnePlot names: the single starting plot is
        // an x-y plot.
        EXPECT_EQ(A->isEnabled(), !OffWithOnePlot(R.Name));
    }
    // Two more exact checks, built from key codes rather than from text, for keys whose portable
    // text form might be read more than one way.
    EXPECT_EQ(Act(*Form, "aInsertSeries")->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(Act(*Form, "aSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The tool-bar images are real 16 x 16 pictures.
    EXPECT_FALSE(Act(*Form, "aSave")->icon().pixmap(16, 16).isNull());

    // The six modes are one exclusive group.
    EXPECT_TRUE(W<QActionGroup>(*Form, "ModeGroup")->isExclusive());
    // Checking one mode unchecks whichever was checked before, because the group is exclusive.
    EXPECT_EQ(W<QActionGroup>(*Form, "ModeGroup")->actions().size(), 6);
    // The mode is changed once through QAction::trigger and once through the fixture's Trigger.
    // Both must move the check mark and the matching tool button.
    Act(*Form, "aModeGatherData")->trigger();
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
    EXPECT_FALSE(Act(*Form, "aModeDefineOrigo")->isChecked());
    EXPECT_TRUE(Form->findChild<QToolButton*>("btnGatherData")->isChecked());
    Trigger(*Form, "aModeDefineYAxis");
    EXPECT_TRUE(Act(*Form, "aModeDefineYAxis")->isChecked());
    EXPECT_EQ(W<QActionGroup>(*Form, "ModeGroup")->checkedAction(), Act(*Form, "aModeDefineYAxis"));
}

TEST_F(MainWindowTest, BuildsMenusAndToolBarInOrder)
{
    // File: the session with Open Recent under Open, its picture, its
    // export, Quit.
    EXPECT_EQ(ActionNames(Menu(*Form, "hmFile")),
        QStringList({ "aNew", "-", "aOpen", "", "-", "aSave", "aSaveAs", "-", "aLoadPic", "aSavePic", "-",
            "aExportAll", "aExportAtX", "-", "aQuit" }));
    // The recent-files sub-menu is the "" entry at index 3 of File.
    auto* Recent = Form->findChild<QMenu*>("hmRecent");
    ASSERT_NE(Recent, nullptr);
    EXPECT_EQ(Menu(*Form, "hmFile")->actions()[3]->menu(), Recent);
    EXPECT_EQ(Recent->title(), "Open &Recent");
    EXPECT_EQ(ActionNames(Recent),
        QStringList({ "aRecent1", "aRecent2", "aRecent3", "aRecent4", "aRecent5", "aRecent6", "aRecent7",
            "aRecent8", "-", "aClearRecent" }));
    // Greyed while there are no recent sessions.
    EXPECT_FALSE(Recent->menuAction()->isEnabled());
    EXPECT_EQ(ActionNames(Menu(*Form, "hmSystem")),
        QStringList({ "aWizard", "aAutoCalibrate", "-", "", "-", "aModeDefineOrigo", "aModeDefineXAxis",
            "aModeDefineYAxis", "-", "aLogX", "aLogY", "-", "aMappingTurned", "aMappingAffine", "-",
            "aLabelX", "aLabelY", "-", "aEditCSyst" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "pmSystem")),
        QStringList({ "aLoadPic", "aSavePic", "-", "aModeDefineOrigo", "aModeDefineXAxis", "aModeDefineYAxis",
            "aModeGatherData", "aModeEditPoints", "-", "aLogX", "aLogY", "-", "aLabelX", "aLabelY", "-",
            "aEditCSyst" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "hmSeries")),
        QStringList({ "aInsertSeries", "aDeleteSeries", "aRenameSerie", "-", "aSortByX", "aSortAlongCurve",
            "-", "aMarkerMenu" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "pmSeries")),
        QStringList({ "aInsertSeries", "aDeleteSeries", "aRenameSerie", "-", "aSortByX", "aSortAlongCurve",
            "-", "aMarkerMenu" }));
    // The series commands are a sub-menu of Data, after the two modes that
    // gather and edit points.
    EXPECT_EQ(ActionNames(Menu(*Form, "hmData")),
        QStringList({ "aModeGatherData", "aModeEditPoints", "-", "", "-", "aExtractCurve", "aExtractMarkers",
            "aExtractAll", "aExtractBars", "aReadVectors", "-", "aModeAddErrorBar", "aFindErrorBars" }));
    // The "" at index 3 of Data is the series sub-menu; the same menu object is also the one named
    // hmSeries.
    EXPECT_EQ(Menu(*Form, "hmData")->actions()[3]->menu(), Menu(*Form, "hmSeries"));
    EXPECT_EQ(Menu(*Form, "hmSeries")->title(), "S&eries");
    EXPECT_EQ(ActionNames(Menu(*Form, "hmPlots")),
        QStringList({ "aAddPlot", "aRenamePlot", "aDeletePlot", "-", "aNextPlot", "aPreviousPlot" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "pmPlots")),
        QStringList({ "aAddPlot", "aRenamePlot", "aDeletePlot", "-", "aNextPlot", "aPreviousPlot" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "hmHelp")), QStringList({ "aHelp", "aShortcuts", "-", "aAbout" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "pmDataMenu")),
        QStringList({ "aCopySelection", "aDeleteSelection", "aSelectAll", "-", "aExportAll", "aExportAtX" }));

    // Menu bar titles in bar order, with their mnemonic ampersands.
    QStringList Titles;
    for (QAction* A : Form->menuBar()->actions())
        Titles << A->text();
    EXPECT_EQ(Titles, QStringList({ "&File", "&Edit", "&View", "&Calibrate", "&Data", "&Plots", "&Help" }));
    EXPECT_EQ(ActionNames(Menu(*Form, "hmEdit")),
        QStringList({ "aUndo", "aRedo", "-", "aCopySelection", "aPaste", "aDeleteSelection", "aSelectAll" }));

    // Every action of the table is in a menu of the bar, once.
    QStringList InMenus;
    // The walk is a std::function so the lambda can call itself by capturing Walk by reference.
    // Sub-menus are descended into rather than listed, so the actions of hmRecent and hmSeries
    // count too.
    std::function<void(const QMenu*)> Walk = [&](const QMenu* M) {
        for (QAction* A : M->actions())
            if (A->menu())
                Walk(A->menu());
            else if (!A->isSeparator())
                InMenus << A->objectName();
    };
    for (QAction* A : Form->menuBar()->actions())
        Walk(A->menu());
    // Each table action must turn up exactly once in the whole bar. A second copy in some other
    // bar menu would fail this, while the pop-up menus are not walked at all.
    for (const TActionRow& R : ActionRows)
        EXPECT_EQ(InMenus.count(R.Name), 1) << R.Name;
    EXPECT_EQ(InMenus.count("aUndo"), 1);

    // No two actions answer the same key.
    std::map<QString, QString> KeyOwner;
    // Every shortcut of every action is checked, including Redo's second key, not just the first
    // one each action has.
    for (QAction* A : W<QObject>(*Form, "alActions")->findChildren<QAction*>())
        for (const QKeySequence& K : A->shortcuts()) {
            const QString Key = K.toString(QKeySequence::PortableText);
            // emplace fails when another action already owns the key. On failure the key is
            // already in the map, so KeyOwner[Key] reads the earlier owner without adding
            // anything.
            EXPECT_TRUE(KeyOwner.emplace(Key, A->objectName()).second)
                << Key.toStdString() << ": " << KeyOwner[Key].toStdString() << " and "
                << A->objectName().toStdString();
        }

    QStringList Buttons;
    // widgetForAction gives the tool button made for each action; separators show as "|".
    for (QAction* A : W<QToolBar>(*Form, "tbMain")->actions())
        Buttons << (A->isSeparator() ? QStringLiteral("|")
                                     : W<QToolBar>(*Form, "tbMain")->widgetForAction(A)->objectName());
    EXPECT_EQ(Buttons,
        QStringList({ "btnNew", "|", "btnOpen", "btnSave", "|", "btnUndo", "btnRedo", "|", "btnWizard", "|",
            "btnCopy", "|", "btnExport", "|", "btnLoadPic", "btnSavePic", "|", "btnDefineOrigo",
            "btnDefineXAxis", "btnDefineYAxis", "btnGatherData", "btnEditPoints", "|", "btnLogX", "btnLogY",
            "|", "btnXLabel", "btnYLabel", "|", "btnInsertSeries", "btnDeleteSeries", "btnRenameSeries", "|",
            "btnQuid" }));
    // With defaultAction set, the button takes its text, icon, state and trigger from aSave.
    EXPECT_EQ(Form->findChild<QToolButton*>("btnSave")->defaultAction(), Act(*Form, "aSave"));
    EXPECT_EQ(W<QToolBar>(*Form, "tbMain")->iconSize(), QSize(16, 16));
}

TEST_F(MainWindowTest, UndoAndRedoNameTheirStepAndAreOffWithNothingToDo)
{
    QAction* U = Act(*Form, "aUndo");
    QAction* R = Act(*Form, "aRedo");
    EXPECT_EQ(U->property("category").toString(), "Edit");
    EXPECT_EQ(U->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers two keys; shortcut() would return only the first.
    EXPECT_EQ(R->shortcuts(),
        (QList<QKeySequence> {
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) }));
    EXPECT_EQ(U->property("imageIndex").toInt(), 26);
    EXPECT_EQ(R->property("imageIndex").toInt(), 27);
    EXPECT_FALSE(U->icon().pixmap(16, 16).isNull());
    EXPECT_FALSE(R->icon().pixmap(16, 16).isNull());
    EXPECT_EQ(U->text(), "&Undo");
    EXPECT_FALSE(U->isEnabled());
    EXPECT_FALSE(R->isEnabled());
    EXPECT_EQ(Form->findChild<QToolButton*>("btnUndo")->defaultAction(), U);

    // A press in gather mode with no series yet creates a series holding the point. That is why
    // undoing it below leaves zero series, not one empty series.
    Act(*Form, "aModeGatherData")->trigger();
    Press(30, 40);
    EXPECT_TRUE(U->isEnabled());
    // The menu text carries the step's name after the ampersand caption; the tool tip has the same
    // words without the ampersand.
    EXPECT_EQ(U->text(), "&Undo Add point");
    EXPECT_EQ(U->toolTip(), "Undo Add point");
    EXPECT_FALSE(R->isEnabled());
    ASSERT_EQ(Input().SeriesCount(), 1);

    U->trigger();
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_FALSE(U->isEnabled());
    EXPECT_EQ(R->text(), "&Redo Add point");
    // Undoing back to the start also clears the modified flag and returns panel 0 to "Empty".
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(PanelText(*Form, 0), "Empty");
    R->trigger();
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Points, (std::vector<TPointF> { { 30, 40 } }));
    // Two rows: the single row the empty grid already had, plus one for the point.
    EXPECT_EQ(GridRowCount(*Form), 2);
    EXPECT_TRUE(Modified(*Form));
    U->trigger();
    // An undo and a redo in a row leave one series, and restore the Undo caption to the step's
    // name.
    R->trigger();
    EXPECT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(U->text(), "&Undo Add point");
}

// Panel 0 has four states: "Empty" (never saved, unchanged), "UNSAVED" (never saved, changed),
// "Saved", and "MODIFIED" (saved, then changed). The caption adds "*" after the bracketed name in
// both changed states.
TEST_F(MainWindowTest, CaptionAndPanelZeroFollowSavedAndModified)
{
    // Never saved, unchanged: set up by the fixture.
    EXPECT_EQ(PanelText(*Form, 0), "Empty");

    PressOrigin(10, 20); // sets the origin: a change
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Form->windowTitle().toStdString(), "[Untitled]* - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "UNSAVED");

    // After a save under a path.
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath(QStringLiteral("plot.phs")).toStdString();
    SaveAs(Path);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Form->windowTitle().toStdString(), "[plot.phs] - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "Saved");

    const auto LabelX = [&](const char* Text) {
        // The question count is taken before the command, so ForgetQuestionsSince drops just the
        // questions this call asked.
        const size_t Before = Script.Asked.size();
        // The answer is queued before the action fires, since the scripted prompter replies from
        // its queue while the command runs.
        Script.AnswerInput(std::string(Text));
        Trigger(*Form, "aLabelX");
        ForgetQuestionsSince(Before);
    };
    LabelX("time");
    EXPECT_EQ(Form->windowTitle().toStdString(), "[plot.phs]* - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "MODIFIED");
    // A label set to its own text changes nothing, so nothing is marked.
    SaveAs(Path);
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
    LabelX("time");
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
}

// Panel 1 shows the X axis tilt and panel 2 the ratio of the two scales, both to three significant
// digits.
TEST_F(MainWindowTest, ShowsTheAngleAndRatioWithThreeDigits)
{
    // The X axis point 100 pixels right of and 1 above the origin.
    PressOrigin(100, 400);
    PressAxis("aModeDefineXAxis", 200, 399, "10");
    PressAxis("aModeDefineYAxis", 100, 300, "5");
    // atan(1/100) is 0.5729 degrees, which rounds to 0.573 at three significant digits.
    EXPECT_EQ(PanelText(*Form, 1), QString::fromUtf8("Angle: 0.573\u00B0"));
    // (10 / 100.005) / (5 / 100) = 1.9999
    EXPECT_EQ(PanelText(*Form, 2), "Ratio x/y: 2");
}

// Panel 2 gets wider when its text does not fit, and never narrows again afterwards.
TEST_F(MainWindowTest, APanelTooNarrowForItsTextWidensAndKeepsItsWidth)
{
    // Ratio (0.0123 / 100) / (100 / 100) = 0.000123: longer than panel 2's
    // 100 pixels in the fonts at hand.
    PressOrigin(100, 400);
    // The X point lies level with the origin, so the x scale is 0.0123 / 100 = 0.000123 per pixel,
    // and the y scale is 100 / 100 = 1.
    PressAxis("aModeDefineXAxis", 200, 400, "0.0123");
    PressAxis("aModeDefineYAxis", 100, 300, "100");
    ASSERT_EQ(PanelText(*Form, 2), "Ratio x/y: 0.000123");
    QLabel* Ratio = Panel(*Form, 2);
    // This guards the premise: with a font narrow enough to fit the text, there would be no
    // widening to test.
    ASSERT_GT(Ratio->sizeHint().width(), 100);
    EXPECT_GE(Ratio->maximumWidth(), Ratio->sizeHint().width());
    // Equal minimum and maximum widths fix the panel at its new width.
    EXPECT_EQ(Ratio->minimumWidth(), Ratio->maximumWidth());
    const int Widened = Ratio->maximumWidth();

    // A shorter text later keeps the width, so the panels do not jump about.
    PressAxis("aModeDefineXAxis", 200, 400, "1");
    EXPECT_EQ(PanelText(*Form, 2), "Ratio x/y: 0.01");
    EXPECT_EQ(Ratio->maximumWidth(), Widened);
    // The others keep theirs.
    EXPECT_EQ(Panel(*Form, 1)->maximumWidth(), 100);
    EXPECT_EQ(Panel(*Form, 3)->maximumWidth(), 150);
}

// Panel 5 shows an action's status tip while the mouse rests on its button or menu item.
TEST_F(MainWindowTest, ShowsTheLongHintOfWhatTheMouseRestsOn)
{
    auto* Save = Form->findChild<QToolButton*>("btnSave");
    ASSERT_NE(Save, nullptr);
    EXPECT_EQ(Save->toolTip(), "Save");
    // QEnterEvent takes the local, scene and global positions; the global one is mapped from the
    // button.
    QEnterEvent Enter(QPointF(2, 2), QPointF(2, 2), Save->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(Save, &Enter);
    EXPECT_EQ(PanelText(*Form, 5), "Saves the current document");
    // Leaving clears it.
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Save, &Leave);
    EXPECT_EQ(PanelText(*Form, 5), "");

    // A highlighted menu item.
    Act(*Form, "aLoadPic")->hover();
    EXPECT_EQ(PanelText(*Form, 5), "Load picture that contains the data figure");
    // The rule itself: the text after the first "|", or all of it.
    QStatusTipEvent Tip(QStringLiteral("a|b|c"));
    QApplication::sendEvent(Form.get(), &Tip);
    EXPECT_EQ(PanelText(*Form, 5), "b|c");
    QStatusTipEvent Plain(QStringLiteral("plain"));
    QApplication::sendEvent(Form.get(), &Plain);
    EXPECT_EQ(PanelText(*Form, 5), "plain");
}

// Both a command's own messages and the core's reports use the window caption at that moment as
// their title.
TEST_F(MainWindowTest, ReportsMessagesTitledWithTheCaption)
{
    // A command's message: nothing to calibrate without a picture.
    Script.AnswerMessage(TModalResult::OK);
    // No picture is loaded, so the command only reports and asks nothing else.
    Trigger(*Form, "aAutoCalibrate");
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Caption, Untitled);
    EXPECT_EQ(Script.Asked[0].Text, "Calibrate Automatically reads the picture's axes: load a picture first");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Information);
    EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbOK));

    // The core's reports reach the same box: an X axis point straight above
    // the origin.
    PressOrigin(100, 400);
    // The X point has the same x as the origin, so the x distance between them is zero.
    PressAxis("aModeDefineXAxis", 100, 300, "1");
    // Earlier questions are cleared so the indexes below count from this step only.
    Script.Asked.clear();
    Trigger(*Form, "aModeDefineYAxis");
    Script.AnswerInput("1");
    Script.AnswerMessage(TModalResult::OK);
    // The Y value question comes first, at index 0, and the core's report second, at index 1.
    Press(50, 400);
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Text, TextDeltaXZero);
    // The caption now carries "*", since the origin and X point already changed the document.
    EXPECT_EQ(Script.Asked[1].Caption, "[Untitled]* - Brenmoor Curve Gleaner 0.1");
}

// A message handed to ErrorBoxText and the text the box must show for it.
struct TErrorTextCase
{
    const char* Message;
    const char* Shown;
};

// Carries the parameter type only; the cases need no fixture.
class ErrorBoxTextTest : public ::testing::TestWithParam<TErrorTextCase>
{
};

TEST_P(ErrorBoxTextTest, AppendsAPeriodAfterCodesAboveIt)
{
    // ErrorBoxText is called directly, with no window involved.
    EXPECT_EQ(ErrorBoxText(GetParam().Message), GetParam().Shown);
}

// The cases fit one rule: a period is added when the last character's code is above that of ".".
// "?" and "/" are above it and get one; ".", "!", ")" and "-" are at or below it and do not. An
// empty message stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTextTest,
    ::testing::Values(TErrorTextCase { "Cannot open file", "Cannot open file." },
        TErrorTextCase { "Error 42", "Error 42." }, TErrorTextCase { "Why?", "Why?." },
        TErrorTextCase { "Done.", "Done." }, TErrorTextCase { "Stop!", "Stop!" },
        TErrorTextCase { "(x)", "(x)" }, TErrorTextCase { "a-", "a-" },
        TErrorTextCase { "C:/dir/", "C:/dir/." },
        TErrorTextCase { "Gr\xC3\xB6\xC3\x9F"
                         "e",
            "Gr\xC3\xB6\xC3\x9F"
            "e." },
        TErrorTextCase { "", "" }));

TEST_F(MainWindowTest, AFailedCommandShowsOneErrorBoxAndTheWindowGoesOn)
{
    // A command failing, reached through its action: a picture that does
    // not exist. One error box, titled with the caption, with OK only.
    Script.AnswerFile("/nonexistent/folder/scan.png");
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aLoadPic")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].What, TScriptedPrompter::TAsked::TWhat::Message);
    EXPECT_EQ(Script.Asked[1].Caption, Untitled);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Asked[1].Buttons, TMsgButtons(mbOK));
    // The error text names the file that failed.
    EXPECT_NE(Script.Asked[1].Text.find("scan.png"), std::string::npos) << Script.Asked[1].Text;
    // The message ends in a full stop, however the failure was worded.
    EXPECT_EQ(Script.Asked[1].Text.back(), '.');
    // A failed load leaves the document unchanged and with no picture.
    EXPECT_FALSE(Modified(*Form));
    EXPECT_FALSE(Doc(*Form).Picture.HasGraphic());

    // The window goes on: the next command works.
    PressOrigin(5, 6);
    // After the failure the origin mode still takes the press. Setting the origin then moves the
    // mode on to the X axis.
    EXPECT_EQ(Input().Origin, (TPoint { 5, 6 }));
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
    // Asked still holds only the two entries from the failed load.
    EXPECT_EQ(Script.Asked.size(), 2u);
}

} // namespace
