// The session and export commands of the main window: the command line at the
// first show, New, Open, Save, Save As, closing with its questions, Export
// all, and the actions that open the editor and the wizard.

#include "core/dataexport.h"
#include "document/storage.h"
#include "mainwindow_fixture.h"
#include "session_files.h"
#include "ui/dialogs/coordsystemeditor.h"
#include "ui/dialogs/wizard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QSettings>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

// These are the captions of a document that was never saved, unchanged and then changed. The
// asterisk after the bracketed name is what marks the change.
const std::string Untitled = "[Untitled] - Brenmoor Curve Gleaner 0.1";
const std::string UntitledChanged = "[Untitled]* - Brenmoor Curve Gleaner 0.1";

// Each test gets its own temporary folder for sessions and exports. The helpers read the window's
// caption, series list and settings file, and check the questions the scripted prompter recorded.
class SessionTest : public MainWindowTest
{
protected:
    // Without this, the first test that closes Form would end the application for every test after
    // it.
    static void SetUpTestSuite() { QApplication::setQuitOnLastWindowClosed(false); }

    // QTemporaryDir removes its folder and everything in it when the fixture is destroyed.
    QTemporaryDir Dir;

    std::string PathOf(const char* Name) const { return Dir.filePath(QLatin1String(Name)).toStdString(); }
    static bool Exists(const std::string& Path) { return QFileInfo::exists(QString::fromStdString(Path)); }
    std::string Caption() const { return Form->windowTitle().toStdString(); }

    // A session of two series in the temporary folder.
    std::string MakeSession(const char* Name = "plot.phs")
    {
        // The tests rely on the names and counts in this session: "First" has three points and
        // "Second" has one.
        const std::string Path = PathOf(Name);
        WriteSession(
            Path, { { "First", { { 40, 260 }, { 60, 240 }, { 80, 220 } } }, { "Second", { { 100, 100 } } } });
        return Path;
    }

    // The window's document with Names as series, each with one point, and
    // line Selected chosen in the list (-1: none).
    void GiveSeries(std::initializer_list<const char*> Names, int Selected)
    {
        // k shifts each press by one pixel, so the series get the distinct points (10, 20), (11,
        // 21) and so on.
        int k = 0;
        for (const char* Name : Names) {
            InsertSeries(Name);
            Press(10 + k, 20 + k);
            ++k;
        }
        // A Selected of -1 leaves no line of the list chosen.
        ChooseSeries(*Form, Selected);
    }

    std::vector<std::string> ListLines() const
    {
        std::vector<std::string> Lines;
        // The lines are read in list order, which is what the comparisons with name vectors depend
        // on.
        for (int i = 0; i < W<QListWidget>(*Form, "lbSeries")->count(); ++i)
            Lines.push_back(W<QListWidget>(*Form, "lbSeries")->item(i)->text().toStdString());
        return Lines;
    }

    // Whether the settings file was written (the fixture's holds no View).
    bool SettingsWritten() const
    {
        // The file is read as INI. The presence of this single key stands for a whole settings
        // write.
        const QSettings S(QString::fromStdString(Settings.Path()), QSettings::IniFormat);
        return S.contains(QStringLiteral("View/ToolBoxSize"));
    }

    // Caption: the window's caption when the question came.
    void ExpectQuestion(
        size_t Index, const std::string& Caption, const std::string& Text, TMsgButtons Buttons) const
    {
        // An ASSERT here returns only from this helper, but it keeps Script.Asked[Index] from
        // being read out of range.
        ASSERT_GT(Script.Asked.size(), Index);
        const auto& Q = Script.Asked[Index];
        EXPECT_EQ(Q.Caption, Caption);
        EXPECT_EQ(Q.What, TWhat::Message);
        EXPECT_EQ(Q.Text, Text);
        EXPECT_EQ(Q.Kind, TMsgKind::Confirmation);
        EXPECT_EQ(Q.Buttons, Buttons);
    }
};

// ---- The three dialogs ----

TEST_F(SessionTest, SetsUpTheSessionAndExportDialogs)
{
    // The three file dialog requests are ready before any command runs. Open also lists any file
    // through a second filter, and Save adds "phs" and asks before overwriting.
    const TFileDialogRequest& Open = Form->OpenDialog;
    EXPECT_EQ(Open.Kind, TFileDialogRequest::TKind::Open);
    EXPECT_EQ(Open.Title, "Open Data Session");
    EXPECT_EQ(Open.Filter, "Curve Gleaner Session (*.phs);;Any File (*)");
    EXPECT_EQ(Open.DefaultExt, "");
    EXPECT_TRUE(Open.FileMustExist);

    const TFileDialogRequest& Save = Form->SaveDialog;
    EXPECT_EQ(Save.Kind, TFileDialogRequest::TKind::Save);
    EXPECT_EQ(Save.Title, "Save Data Session");
    EXPECT_EQ(Save.Filter, "Curve Gleaner Session (*.phs)");
    EXPECT_EQ(Save.DefaultExt, "phs");
    EXPECT_TRUE(Save.OverwritePrompt);

    const TFileDialogRequest& Export = Form->ExportDialog;
    EXPECT_EQ(Export.Kind, TFileDialogRequest::TKind::Save);
    EXPECT_EQ(Export.Title, "");
    EXPECT_EQ(Export.Filter,
        "Comma Separated Value File (*.csv);;Tab Separated Text File (*.txt);;HTML Table (*.html);;"
        "MatLab Script (*.m);;JSON Data (*.json)");
    // The filter index counts from 1, so 1 is the CSV filter.
    EXPECT_EQ(Export.FilterIndex, 1);
    EXPECT_EQ(Export.DefaultExt, "");
    // Without an overwrite prompt, an existing export is replaced silently;
    // ReplacesAnExistingFileWithoutAsking checks this.
    EXPECT_FALSE(Export.OverwritePrompt);
}

// ---- The command line ----

TEST_F(SessionTest, ASessionOnTheCommandLineOpensAtTheFirstShow)
{
    // The extension is in capitals, so the test also checks that a session is recognised without
    // regard to case and that the caption keeps the name as it was given.
    const std::string Path = MakeSession("Plot.PHS");
    Form->SetArguments(QStringList { QString::fromStdString(Path) });
    EXPECT_EQ(Input().SeriesCount(), 0);
    // The arguments are read during show, which also clears FirstShow.
    Form->show();
    EXPECT_FALSE(Form->FirstShow);
    EXPECT_EQ(Caption(), "[Plot.PHS] - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(Form->windowTitle().toStdString(), "[Plot.PHS] - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
    EXPECT_EQ(Doc(*Form).FileName, Path);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(SeriesNames(Input()), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(ListLines(), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(400, 300));
    EXPECT_EQ(Input().XLabel, "time");
    // Nothing at all is asked, not even about a picture.
    EXPECT_TRUE(Script.Asked.empty());
}

// A picture on the command line fills Picture and sizes the paint box to its 321 x 123 pixels. The
// document counts as changed but keeps the name Untitled.
TEST_F(SessionTest, APictureOnTheCommandLineLoadsAndModifiesTheDocument)
{
    const QString Path = Dir.filePath(QStringLiteral("scan.JPG"));
    WriteFileBytes(Path, PictureBytes(321, 123, "JPG"));
    Form->SetArguments(QStringList { Path });
    Form->show();
    EXPECT_TRUE(Doc(*Form).Picture.HasGraphic());
    EXPECT_EQ(Doc(*Form).PictureName, "scan.JPG");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(321, 123));
    EXPECT_EQ(Caption(), UntitledChanged);
    EXPECT_EQ(PanelText(*Form, 0), "UNSAVED");
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_TRUE(Script.Asked.empty());
}

// The Label becomes the instance's test name through the name generator.
struct TIgnoredCase
{
    const char* Label;
    std::vector<const char*> Args; // names in the temporary folder
};

class IgnoredArgumentTest : public SessionTest, public ::testing::WithParamInterface<TIgnoredCase>
{
};

TEST_P(IgnoredArgumentTest, DoesNothingAndSaysNothing)
{
    // The folder holds a text file, a file with no extension, a real session and a folder named
    // like a session. Each case passes some of them as arguments.
    WriteFileBytes(Dir.filePath(QStringLiteral("notes.txt")), "some notes\n");
    WriteFileBytes(Dir.filePath(QStringLiteral("README")), "no extension\n");
    MakeSession("plot.phs");
    // The folder ends in ".phs" but must still not be taken for a session.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.phs")));
    QStringList Args;
    for (const char* A : GetParam().Args)
        Args << Dir.filePath(QLatin1String(A));
    // In OnlyTheFirstCounts the text file comes first, so the valid session after it is never
    // opened.
    Form->SetArguments(Args);

    Form->show();
    EXPECT_FALSE(Form->FirstShow);
    EXPECT_EQ(Caption(), Untitled);
    EXPECT_EQ(PanelText(*Form, 0), "Empty");
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_FALSE(Modified(*Form));
    EXPECT_FALSE(Doc(*Form).Picture.HasGraphic());
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_TRUE(Script.Asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredArgumentTest,
    ::testing::Values(TIgnoredCase { "TextFile", { "notes.txt" } },
        TIgnoredCase { "NoExtension", { "README" } }, TIgnoredCase { "Folder", { "folder.phs" } },
        TIgnoredCase { "OnlyTheFirstCounts", { "notes.txt", "plot.phs" } }),
    [](const ::testing::TestParamInfo<TIgnoredCase>& I) { return std::string(I.param.Label); });

class MissingArgumentTest : public SessionTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MissingArgumentTest, IsNamedInAnErrorBoxOnceTheWindowIsUp)
{
    // The file is never created, for both the session and the picture extension.
    const QString Path = Dir.filePath(QLatin1String(GetParam()));
    Form->SetArguments(QStringList { Path });
    // The answer is queued before show, because the box comes from the event loop after show
    // returns.
    Script.AnswerMessage(TModalResult::OK);
    Form->show();
    // Nothing is asked while the window comes up.
    EXPECT_TRUE(Script.Asked.empty());
    // Running the queued events is what brings the error box.
    QApplication::processEvents();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, "Cannot open " + Path.toStdString() + ": the file does not exist.");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_FALSE(Modified(*Form));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingArgumentTest, ::testing::Values("missing.phs", "missing.png"),
    [](const ::testing::TestParamInfo<const char*>& I) { return std::string(I.param).substr(8); });

// The arguments are set only after the first show, so the later shows ignore them and the document
// stays empty.
TEST_F(SessionTest, TheCommandLineIsHandledAtTheFirstShowOnly)
{
    Form->show();
    Form->hide();
    Form->SetArguments(QStringList { QString::fromStdString(MakeSession()) });
    Form->show();
    Form->hide();
    Form->show();
    EXPECT_EQ(Caption(), Untitled);
    EXPECT_EQ(Input().SeriesCount(), 0);
}

TEST_F(SessionTest, ASessionNamedRelativeToTheStartingFolderCountsAsSaved)
{
    MakeSession("Plot.PHS");
    const QString Before = QDir::currentPath();
    // The relative name "Plot.PHS" resolves only while the temporary folder is current.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    Form->SetArguments(QStringList { QStringLiteral("Plot.PHS") });
    Form->show();
    // The folder is restored before the checks, so the full path in FileName shows that the name
    // was made absolute during show.
    QDir::setCurrent(Before);
    EXPECT_EQ(Doc(*Form).FileName, PathOf("Plot.PHS"));
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
}

TEST_F(SessionTest, ADamagedSessionOnTheCommandLineShowsTheErrorBoxAndTheWindowStarts)
{
    const QString Path = Dir.filePath(QStringLiteral("broken.phs"));
    // These bytes are not a storage file, so the load fails with the "No storage file!" message.
    WriteFileBytes(Path, "this is no compound file");
    Form->SetArguments(QStringList { Path });
    Script.AnswerMessage(TModalResult::OK);
    Form->show();
    // The box comes once the window is up, and names the file.
    QApplication::processEvents();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, "Cannot open " + Path.toStdString() + ": No storage file!");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbOK));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    // Nothing was read, so nothing changed: closing asks nothing.
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Caption(), Untitled);
    EXPECT_EQ(PanelText(*Form, 0), "Empty");
}

// ---- New ----

TEST_F(SessionTest, NewOnAFreshUnchangedDocumentDoesNothing)
{
    // Started records the programs launched; it stays empty because a fresh, unchanged document
    // needs no new window.
    Act(*Form, "aNew")->trigger();
    EXPECT_TRUE(Started.empty());
}

TEST_F(SessionTest, NewOnAChangedOrSavedDocumentStartsTheProgramAgainWithoutArguments)
{
    // Calibrate asks for the two axis values, which are the two questions counted at the end of
    // this test.
    Calibrate();
    Press(140, 300); // gathers one point
    ASSERT_EQ(Input().SeriesCount(), 1);
    Act(*Form, "aNew")->trigger();
    ASSERT_EQ(Started.size(), 1u);
    // The launch is this program's own executable with no arguments.
    EXPECT_EQ(Started[0], QCoreApplication::applicationFilePath());
    EXPECT_TRUE(StartedArguments[0].isEmpty());
    // This window goes on as it was.
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Input().GetSeries(0)->Count(), 1);
    EXPECT_EQ(Caption(), UntitledChanged);

    // Saved and unchanged: a further window too.
    SaveAs(PathOf("plot.phs"));
    ASSERT_FALSE(Modified(*Form));
    Act(*Form, "aNew")->trigger();
    EXPECT_EQ(Started.size(), 2u);
    // Only the two axis values were asked.
    EXPECT_EQ(Script.Asked.size(), 2u);
}

// StartDetached is called directly here, so it gives false for a path where no program exists.
TEST_F(SessionTest, TheRealLauncherReportsAProgramThatCannotStart)
{
    EXPECT_FALSE(TMainForm::StartDetached(Dir.filePath(QStringLiteral("no-such-program")), {}));
}

// ---- Open ----

TEST_F(SessionTest, OpenOnAnUnchangedDocumentLoadsWithoutAQuestion)
{
    // The document is unchanged, so the open dialog is the only thing asked.
    const std::string Path = MakeSession();
    Script.AnswerFile(Path);
    Act(*Form, "aOpen")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::File);
    EXPECT_EQ(Script.Asked[0].File.Title, "Open Data Session");
    EXPECT_EQ(SeriesNames(Input()), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(Doc(*Form).FileName, Path);
    EXPECT_EQ(Caption(), "[plot.phs] - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
}

// The origin mode is chosen first. Opening a complete session switches to gathering, so the press
// adds a point instead of moving the origin.
TEST_F(SessionTest, AnOpenedCompleteSessionGathersAtTheFirstPress)
{
    Act(*Form, "aModeDefineOrigo")->trigger();
    Form->OpenSession(MakeSession());
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
    const TPointF Origin = Input().Origin;
    const int Before = Input().GetSeries(0)->Count();
    ChooseSeries(*Form, 0);
    Press(200, 150);
    EXPECT_EQ(Input().Origin, Origin);
    ASSERT_EQ(Input().GetSeries(0)->Count(), Before + 1);
    EXPECT_EQ(Input().GetSeries(0)->GetPoint(Before), (TPointF { 200, 150 }));
    EXPECT_TRUE(Script.Asked.empty());
    // The press is one step: undone, the session is as opened.
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().GetSeries(0)->Count(), Before);
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(SessionTest, AnIncompleteSessionKeepsTheModeItWasIn)
{
    const std::string Path = PathOf("partial.phs");
    {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.Input->SetOrigin({ 5, 6 });
        Doc.SaveToFile(Path);
    }
    // The session has only an origin and no picture; Ignore answers the question about the missing
    // picture.
    Script.AnswerMessage(TModalResult::Ignore); // no picture
    Act(*Form, "aModeDefineXAxis")->trigger();
    Form->OpenSession(Path);
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
}

TEST_F(SessionTest, OpenCancelledInTheDialogAsksNothingMore)
{
    // PressOrigin changes the document, yet cancelling the dialog ends Open before any save
    // question comes.
    PressOrigin(10, 20);
    Script.AnswerFile(std::nullopt);
    Act(*Form, "aOpen")->trigger();
    EXPECT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Caption(), UntitledChanged);
}

struct TOpenAnswerCase
{
    const char* Label;
    TModalResult Answer;
};

class OpenQuestionTest : public SessionTest, public ::testing::WithParamInterface<TOpenAnswerCase>
{
};

// The Save answer needs a third answer, the save dialog for a document that was never saved. None
// stands for a box closed without a button, and it ends like Cancel.
TEST_P(OpenQuestionTest, AChangedNeverSavedDocumentIsSavedOrDiscardedAndThenTheChosenSessionOpens)
{
    const std::string Path = MakeSession();
    const std::string SavedAs = PathOf("mine.phs");
    PressOrigin(10, 20); // the origin: a change
    Script.AnswerFile(Path);
    Script.AnswerMessage(GetParam().Answer);
    // The answers are queued in the order they are asked: the open dialog, the question, then the
    // save dialog if there is one.
    if (GetParam().Answer == TModalResult::Save)
        Script.AnswerFile(SavedAs); // the save dialog that Save brings
    Act(*Form, "aOpen")->trigger();

    // The dialog first, then the question, whose buttons say what they do.
    ASSERT_GE(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::File);
    EXPECT_EQ(Script.Asked[0].File.Title, "Open Data Session");
    ExpectQuestion(1, UntitledChanged, "This document is unsaved. Do you want to save it?",
        mbSave | mbDiscard | mbCancel);

    if (GetParam().Answer == TModalResult::Save || GetParam().Answer == TModalResult::Discard) {
        // Save asks three times (open dialog, question, save dialog) and Discard asks twice.
        EXPECT_EQ(Script.Asked.size(), GetParam().Answer == TModalResult::Save ? 3u : 2u);
        // The chosen session is open either way.
        EXPECT_EQ(SeriesNames(Input()), (std::vector<std::string> { "First", "Second" }));
        EXPECT_EQ(Doc(*Form).FileName, Path);
        EXPECT_FALSE(Modified(*Form));
        EXPECT_EQ(Caption(), "[plot.phs] - Brenmoor Curve Gleaner 0.1");
        // Saved first, with the change, under the name given.
        EXPECT_EQ(Exists(SavedAs), GetParam().Answer == TModalResult::Save);
        if (GetParam().Answer == TModalResult::Save) {
            // The saved file is read into a separate document, which proves the origin (10, 20)
            // was written before the other session replaced it.
            TMemoryPaintBox Box;
            TDocument Saved(&Box);
            Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
            Saved.LoadFromFile(SavedAs);
            EXPECT_EQ(Saved.Input->Origin, (TPoint { 10, 20 }));
        }
        return;
    }
    // Cancel and a closed box ask only the dialog and the question, and they leave the changed
    // document as it was.
    EXPECT_EQ(Script.Asked.size(), 2u);
    // Nothing was opened.
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_EQ(Input().Origin, (TPoint { 10, 20 }));
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Caption(), UntitledChanged);
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenQuestionTest,
    ::testing::Values(TOpenAnswerCase { "Save", TModalResult::Save },
        TOpenAnswerCase { "Discard", TModalResult::Discard },
        TOpenAnswerCase { "Cancel", TModalResult::Cancel },
        TOpenAnswerCase { "BoxClosed", TModalResult::None }),
    [](const ::testing::TestParamInfo<TOpenAnswerCase>& I) { return std::string(I.param.Label); });

// When the save dialog is cancelled after the Save answer, the whole Open is abandoned; all three
// answers are used and the document keeps its change.
TEST_F(SessionTest, ASaveDialogCancelledOnTheWayToAnOpenKeepsTheDocument)
{
    const std::string Path = MakeSession();
    PressOrigin(10, 20);
    Script.AnswerFile(Path);
    Script.AnswerMessage(TModalResult::Save);
    Script.AnswerFile(std::nullopt);
    Act(*Form, "aOpen")->trigger();
    EXPECT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_TRUE(Modified(*Form));
}

// Saved once and then changed, the document is saved under its own name without a dialog, so the
// open dialog and the question are the only two things asked.
TEST_F(SessionTest, OpenOnAChangedSavedDocumentSavesItUnderItsNameAndOpens)
{
    const std::string Other = MakeSession("other.phs");
    SaveAs(PathOf("plot.phs"));
    PressOrigin(10, 20);
    Script.AnswerFile(Other);
    Script.AnswerMessage(TModalResult::Save);
    Act(*Form, "aOpen")->trigger();
    ExpectQuestion(1, "[plot.phs]* - Brenmoor Curve Gleaner 0.1",
        "The document plot.phs has changed. Do you want to save the changes?", mbSave | mbDiscard | mbCancel);
    // Save wrote the document under its own name, without a dialog, and the
    // chosen session opened.
    EXPECT_EQ(Script.Asked.size(), 2u);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Doc(*Form).FileName, Other);
    EXPECT_EQ(Input().SeriesCount(), 2);
    TMemoryPaintBox Box;
    TDocument Saved(&Box);
    Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
    Saved.LoadFromFile(PathOf("plot.phs"));
    EXPECT_EQ(Saved.Input->Origin, (TPoint { 10, 20 }));
}

struct TSelectionCase
{
    const char* Label;
    int SelectedBefore;
    int SelectedAfter;
};

class OpenSelectionTest : public SessionTest, public ::testing::WithParamInterface<TSelectionCase>
{
};

// The loaded session has two series; the window had three. Whatever line
// was selected before, the first series is selected and fills the grid.
TEST_P(OpenSelectionTest, SelectsTheFirstLoadedSeries)
{
    // The window starts with three series, "a", "b" and "c", each holding one point, and the
    // chosen line selected.
    GiveSeries({ "a", "b", "c" }, GetParam().SelectedBefore);
    Form->OpenSession(MakeSession());
    EXPECT_EQ(ListLines(), (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(SelectedSeriesLine(*Form), GetParam().SelectedAfter);
    if (GetParam().SelectedAfter < 0) {
        EXPECT_FALSE(GridShowsSeries(*Form));
    } else {
        ASSERT_TRUE(GridShowsSeries(*Form));
        const int Points = Input().GetSeries(GetParam().SelectedAfter)->Count();
        // The grid has one row more than the selected series has points.
        EXPECT_EQ(GridRowCount(*Form), 1 + Points);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenSelectionTest,
    ::testing::Values(TSelectionCase { "None", -1, 0 }, TSelectionCase { "First", 0, 0 },
        TSelectionCase { "Second", 1, 0 }, TSelectionCase { "BeyondTheLoaded", 2, 0 }),
    [](const ::testing::TestParamInfo<TSelectionCase>& I) { return std::string(I.param.Label); });

// A session whose list of series names one stream three times: the load
// fails after two series have been read.
void WriteSessionFailingPartWay(const std::string& Path)
{
    // The same mode is used for the root, the sub-storage and every stream.
    const uint16_t Mode
        = StgMode(stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease);
    TStorage Root(Path, Mode);
    const auto Put = [Mode](TStorage& Parent, const std::string& Name, const std::string& Bytes) {
        TStgStream S(Name, Parent, Mode);
        S.Write(Bytes.data(), Bytes.size());
        S.Close();
    };
    // The Content stream carries the real tag and version, so the load gets past its first check.
    Put(Root, "Content",
        std::string("Content=") + SessionContentTag + "\r\nVersion=" + SessionVersion + "\r\n");
    Put(Root, "Document", "PictureName=plot.png\r\nWidth=400\r\nHeight=300\r\n");
    {
        // The Series storage holds one data stream of two points and a Names stream that lists
        // that stream three times.
        TStorage Series("Series", Mode, Root);
        TDataInput In;
        TDataSet* Set = In.AddSeries();
        Set->AddPoint(1, 2);
        Set->AddPoint(3, 4);
        TMemoryStream Bytes;
        Set->SaveToStream(Bytes);
        Put(Series, "Serie0", std::string(Bytes.Bytes().begin(), Bytes.Bytes().end()));
        Put(Series, "Names", "Serie0=Ghost\r\nSerie0=Ghost\r\nSerie0=Ghost\r\n");
    }
    Root.Commit();
}

TEST_F(SessionTest, AFailedOpenShowsWhatTheDocumentReallyHolds)
{
    GiveSeries({ "a", "b", "c", "d" }, 3);
    const std::string Path = PathOf("damaged.phs");
    WriteSessionFailingPartWay(Path);
    Script.AnswerFile(Path);
    // Discard answers the unsaved question; OK answers the error box that follows.
    Script.AnswerMessage(TModalResult::Discard);
    Script.AnswerMessage(TModalResult::OK); // the error box
    ASSERT_TRUE(Modified(*Form));
    Act(*Form, "aOpen")->trigger();

    ASSERT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Script.Asked[2].Kind, TMsgKind::Error);
    // The error text is the damaged-series-list message followed by a full stop.
    EXPECT_EQ(Script.Asked[2].Text, std::string(TextSeriesListDamaged) + ".");
    // The document holds the two series read before the failure: the list
    // and the grid show them, never the four that are gone.
    ASSERT_EQ(Input().SeriesCount(), 2);
    EXPECT_EQ(ListLines(), (std::vector<std::string> { "Ghost", "Ghost" }));
    EXPECT_EQ(SelectedSeriesLine(*Form), 1);
    ASSERT_TRUE(GridShowsSeries(*Form));
    EXPECT_EQ(GridRowCount(*Form), 3);
    // The old name stays and the document counts as changed.
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Caption(), UntitledChanged);
    // Gathering goes on into a series that exists.
    Trigger(*Form, "aModeGatherData");
    Press(50, 60);
    // Series 1 had two points, so the press makes a third.
    EXPECT_EQ(Input().GetSeries(1)->Count(), 3);
}

// A session file of only its two text streams.
void WriteTextSession(const std::string& Path, const std::string& Content, const std::string& Doc)
{
    const uint16_t Mode
        = StgMode(stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease);
    // No Series storage is written, so a load that gets past these two streams has no series to
    // read.
    TStorage Root(Path, Mode);
    for (const auto& [Name, Bytes] : { std::pair { "Content", Content }, std::pair { "Document", Doc } }) {
        TStgStream S(Name, Root, Mode);
        S.Write(Bytes.data(), Bytes.size());
        S.Close();
    }
    Root.Commit();
}

struct TAbortedOpenCase
{
    const char* Label;
    const char* Document; // the "Document" stream; the user aborts at its question
    bool Content; // whether the "Content" stream is right
    bool Touched; // whether the load changed the window's document before the question
};

class AbortedOpenTest : public SessionTest, public ::testing::WithParamInterface<TAbortedOpenCase>
{
};

// A saved, unchanged session is open; another open is aborted at one of the
// load's questions. Only a load that changed something leaves it changed.
TEST_P(AbortedOpenTest, LeavesTheDocumentChangedOnlyWhenTheLoadTouchedIt)
{
    // Each case stops the second open at a warning question with Abort, and an error box follows.
    const TAbortedOpenCase& C = GetParam();
    const std::string Saved = MakeSession();
    Form->OpenSession(Saved);
    ASSERT_EQ(PanelText(*Form, 0), "Saved");
    const std::string Other = PathOf("other.phs");
    // With Content false a different tag is written, so the load stops at its first question
    // before it touches anything.
    WriteTextSession(Other,
        std::string("Content=") + (C.Content ? SessionContentTag : "Other.Program")
            + "\r\nVersion=" + SessionVersion + "\r\n",
        C.Document);
    Script.AnswerFile(Other);
    Script.AnswerMessage(TModalResult::Abort);
    Script.AnswerMessage(TModalResult::OK); // the error box
    Act(*Form, "aOpen")->trigger();

    ASSERT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Warning);
    EXPECT_EQ(Script.Asked[2].Kind, TMsgKind::Error);
    EXPECT_EQ(Doc(*Form).FileName, Saved);
    EXPECT_EQ(ListLines(), (std::vector<std::string> { "First", "Second" }));
    // The picture went before the question when the load got that far.
    EXPECT_EQ(Doc(*Form).Picture.HasGraphic(), !C.Touched);
    EXPECT_EQ(Modified(*Form), C.Touched);
    EXPECT_EQ(PanelText(*Form, 0), C.Touched ? "MODIFIED" : "Saved");
    EXPECT_EQ(Caption(),
        C.Touched ? "[plot.phs]* - Brenmoor Curve Gleaner 0.1" : "[plot.phs] - Brenmoor Curve Gleaner 0.1");
}

// In AtTheContent the Document stream is never reached, because the wrong Content stops the load
// first. In AtThePicture the Document stream has no PictureName, so the question comes from the
// picture.
INSTANTIATE_TEST_SUITE_P(Cases, AbortedOpenTest,
    ::testing::Values(TAbortedOpenCase { "AtTheContent",
                          "PictureName=plot.png\r\nXLabel=time\r\nYLabel=flow\r\n", false, false },
        // The same labels: only the picture changes, without a report.
        TAbortedOpenCase {
            "AtThePicture", "Width=400\r\nHeight=300\r\nXLabel=time\r\nYLabel=flow\r\n", true, true }),
    [](const ::testing::TestParamInfo<TAbortedOpenCase>& I) { return std::string(I.param.Label); });

// ---- Save ----

TEST_F(SessionTest, SaveOnANeverSavedDocumentAsksForANameAndAddsTheExtension)
{
    PressOrigin(10, 20);
    // The name has no extension, and the window adds ".phs" itself; only that file exists
    // afterwards.
    Script.AnswerFile(PathOf("mydata"));
    Act(*Form, "aSave")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].File.Title, "Save Data Session");
    EXPECT_EQ(Script.Asked[0].File.DefaultExt, "phs");
    EXPECT_TRUE(Script.Asked[0].File.OverwritePrompt);
    EXPECT_TRUE(Exists(PathOf("mydata.phs")));
    EXPECT_FALSE(Exists(PathOf("mydata")));
    EXPECT_EQ(Doc(*Form).FileName, PathOf("mydata.phs"));
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Caption(), "[mydata.phs] - Brenmoor Curve Gleaner 0.1");
    EXPECT_EQ(PanelText(*Form, 0), "Saved");
    // The dialog keeps the name for next time.
    EXPECT_EQ(Form->SaveDialog.FileName, PathOf("mydata.phs"));

    // Saved once, Save writes the same file without asking.
    AnswerAction("aLabelX", "time");
    EXPECT_EQ(PanelText(*Form, 0), "MODIFIED");
    Act(*Form, "aSave")->trigger();
    EXPECT_EQ(Script.Asked.size(), 1u);
    EXPECT_FALSE(Modified(*Form));
    TMemoryPaintBox Box;
    TDocument Saved(&Box);
    Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
    Saved.LoadFromFile(PathOf("mydata.phs"));
    EXPECT_EQ(Saved.Input->XLabel, "time");
}

// The dialog returns "plot" and the window adds ".phs". That name exists, so the window asks
// Yes/No itself: No leaves the file's bytes as they were and Yes replaces them.
TEST_F(SessionTest, SaveAsAsksBeforeReplacingTheFileTheExtensionLeadsTo)
{
    const std::string Existing = MakeSession("plot.phs");
    const QByteArray Before = ReadFileBytes(QString::fromStdString(Existing));
    PressOrigin(10, 20);
    Script.AnswerFile(PathOf("plot"));
    Script.AnswerMessage(TModalResult::No);
    Act(*Form, "aSaveAs")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    ExpectQuestion(
        1, UntitledChanged, Existing + " already exists.\nDo you want to replace it?", mbYes | mbNo);
    EXPECT_EQ(ReadFileBytes(QString::fromStdString(Existing)), Before);
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");

    Script.AnswerFile(PathOf("plot"));
    Script.AnswerMessage(TModalResult::Yes);
    Act(*Form, "aSaveAs")->trigger();
    EXPECT_NE(ReadFileBytes(QString::fromStdString(Existing)), Before);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Doc(*Form).FileName, Existing);

    // A name with its extension is the dialog's to ask about.
    Script.AnswerFile(Existing);
    // Given the full name, the window asks nothing, so the count goes from 4 (file and question)
    // to 5 (the file only).
    Act(*Form, "aSaveAs")->trigger();
    EXPECT_EQ(Script.Asked.size(), 5u);
}

TEST_F(SessionTest, AFailedSaveKeepsTheDocumentChanged)
{
    PressOrigin(10, 20);
    const std::string Target = PathOf("no-such-folder/plot.phs");
    Script.AnswerFile(Target);
    Script.AnswerMessage(TModalResult::OK);
    // The folder does not exist, so writing fails after the file dialog and the error box is the
    // second thing asked.
    Act(*Form, "aSaveAs")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Asked[1].Caption, UntitledChanged);
    EXPECT_FALSE(Exists(Target));
    EXPECT_TRUE(Modified(*Form));
    // The name was given before writing; the caption was not refreshed.
    EXPECT_EQ(Doc(*Form).FileName, Target);
    EXPECT_EQ(Caption(), UntitledChanged);
}

// ---- Closing ----

struct TCloseCase
{
    const char* Label;
    bool Saved; // under plot.phs before the change
    TModalResult Answer;
    // A std::nullopt queues no dialog answer, a held nullptr queues a cancelled dialog, and a name
    // queues PathOf of that name, to which ".phs" is added.
    std::optional<const char*> SaveAs; // the save dialog's answer, if it comes
    bool Closes;
    bool WritesTheSession;
};

class CloseTest : public SessionTest, public ::testing::WithParamInterface<TCloseCase>
{
};

TEST_P(CloseTest, AsksAboutChangesAndWritesTheSettingsOnlyWhenItCloses)
{
    const TCloseCase& C = GetParam();
    // Only the saved cases write plot.phs before the change. In the other cases only a close that
    // saves makes the file.
    if (C.Saved)
        SaveAs(PathOf("plot.phs"));
    const QByteArray Before = ReadFileBytes(Dir.filePath(QStringLiteral("plot.phs")));
    Form->show();
    PressOrigin(10, 20);
    Script.AnswerMessage(C.Answer);
    if (C.SaveAs)
        Script.AnswerFile(*C.SaveAs ? std::optional<std::string>(PathOf(*C.SaveAs)) : std::nullopt);

    // QWidget::close gives true only when the window really closed.
    EXPECT_EQ(Form->close(), C.Closes);
    EXPECT_EQ(Form->isVisible(), !C.Closes);
    ExpectQuestion(0, C.Saved ? "[plot.phs]* - Brenmoor Curve Gleaner 0.1" : UntitledChanged,
        C.Saved ? "The document plot.phs has changed. Do you want to save the changes?"
                : "This document is unsaved. Do you want to save it?",
        mbSave | mbDiscard | mbCancel);
    EXPECT_EQ(Script.Asked.size(), C.SaveAs ? 2u : 1u);
    // The settings are written exactly when the window closes.
    EXPECT_EQ(SettingsWritten(), C.Closes);
    const QByteArray After = ReadFileBytes(Dir.filePath(QStringLiteral("plot.phs")));
    EXPECT_EQ(After != Before, C.WritesTheSession);
    // The document counts as unchanged exactly when the close wrote the session.
    EXPECT_EQ(Modified(*Form), !C.WritesTheSession);
}

// NeverSavedSaveThenCancelled answers Save and then cancels the save dialog, which keeps the
// window open. SavedBoxClosed closes the box with no button, which acts like Cancel.
INSTANTIATE_TEST_SUITE_P(Cases, CloseTest,
    ::testing::Values(TCloseCase { "NeverSavedSave", false, TModalResult::Save, "plot", true, true },
        TCloseCase { "NeverSavedSaveThenCancelled", false, TModalResult::Save, nullptr, false, false },
        TCloseCase { "NeverSavedDiscard", false, TModalResult::Discard, std::nullopt, true, false },
        TCloseCase { "NeverSavedCancel", false, TModalResult::Cancel, std::nullopt, false, false },
        TCloseCase { "SavedSave", true, TModalResult::Save, std::nullopt, true, true },
        TCloseCase { "SavedDiscard", true, TModalResult::Discard, std::nullopt, true, false },
        TCloseCase { "SavedCancel", true, TModalResult::Cancel, std::nullopt, false, false },
        TCloseCase { "SavedBoxClosed", true, TModalResult::None, std::nullopt, false, false }),
    [](const ::testing::TestParamInfo<TCloseCase>& I) { return std::string(I.param.Label); });

TEST_F(SessionTest, ClosingAnUnchangedDocumentAsksNothingAndWritesTheSettings)
{
    // With no change, close neither asks nor blocks, and the settings are still written.
    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_TRUE(SettingsWritten());
}

TEST_F(SessionTest, ASaveThatFailsWhileClosingKeepsTheWindowOpen)
{
    // Saved into a folder that is gone by the time the window closes.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("gone")));
    // The session is saved inside a folder, and that folder is then deleted, so the save on
    // closing cannot write.
    SaveAs(PathOf("gone/plot.phs"));
    ASSERT_TRUE(QDir(QString::fromStdString(PathOf("gone"))).removeRecursively());
    Form->show();
    PressOrigin(10, 20);
    Script.AnswerMessage(TModalResult::Save);
    Script.AnswerMessage(TModalResult::OK); // the error box
    // The failed save keeps the window open, so the settings are not written and the change stays.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_FALSE(SettingsWritten());
    EXPECT_TRUE(Modified(*Form));
}

TEST_F(SessionTest, QuitClosesThroughTheSameQuestion)
{
    Form->show();
    PressOrigin(10, 20);
    Script.AnswerMessage(TModalResult::Cancel);
    // Quit asks the same question as closing. Cancel keeps the window; Discard later lets it close
    // and write the settings.
    Act(*Form, "aQuit")->trigger();
    EXPECT_TRUE(Form->isVisible());
    ExpectQuestion(0, UntitledChanged, "This document is unsaved. Do you want to save it?",
        mbSave | mbDiscard | mbCancel);

    Script.AnswerMessage(TModalResult::Discard);
    Act(*Form, "aQuit")->trigger();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(SettingsWritten());
}

// ---- Export ----

class ExportTest : public SessionTest
{
protected:
    void SetUp() override
    {
        // Each export starts from the opened two-series session, unchanged and named plot.phs.
        Form->OpenSession(MakeSession());
        ASSERT_EQ(Input().SeriesCount(), 2);
    }
    // Filter is the one-based export index. HTML and MatLab take a title from the file name, and
    // every index other than 1 to 4 is JSON, built from the parts that WriteJson streams.
    std::string Expected(int Filter, const std::string& FileName) const
    {
        const TDataExport E(In(*Form));
        switch (Filter) {
        case 1:
            return E.CsvText();
        case 2:
            return E.TxtText();
        case 3:
            return E.HtmlText(ExportTitle(FileName));
        case 4:
            return E.MatLabText(ExportTitle(FileName));
        default: {
            std::string Json;
            E.WriteJson([&Json](std::string_view Part) { Json += Part; });
            return Json;
        }
        }
    }
    std::string Written(const std::string& Path) const
    {
        return ReadFileBytes(QString::fromStdString(Path)).toStdString();
    }
};

TEST_F(ExportTest, ANameWithoutExtensionTakesTheFiltersOne)
{
    const char* Extensions[] = { ".csv", ".txt", ".html", ".m", ".json" };
    // Each pass answers "result" with another filter. The window adds that filter's extension and
    // remembers the filter in ExportDialog.
    for (int Filter = 1; Filter <= 5; ++Filter) {
        SCOPED_TRACE(Filter);
        const std::string Name = PathOf("result");
        Script.AnswerFile(Name, Filter);
        Act(*Form, "aExportAll")->trigger();
        const std::string Path = Name + Extensions[Filter - 1];
        ASSERT_TRUE(Exists(Path));
        EXPECT_EQ(Written(Path), Expected(Filter, Path));
        EXPECT_FALSE(Exists(Name));
        EXPECT_EQ(Form->ExportDialog.FilterIndex, Filter);
    }
    // Tab-separated for the second filter.
    EXPECT_NE(Written(PathOf("result.txt")).find('\t'), std::string::npos);
    // No override cursor is left set once every export has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The document is as it was.
    EXPECT_FALSE(Modified(*Form));
    EXPECT_EQ(Caption(), "[plot.phs] - Brenmoor Curve Gleaner 0.1");
}

TEST_F(ExportTest, ANameWithAnExtensionIsUsedAsItIs)
{
    const std::string Path = PathOf("result.dat");
    // The ".dat" name keeps its extension, and CSV (filter 1) decides the content.
    Script.AnswerFile(Path, 1);
    Act(*Form, "aExportAll")->trigger();
    EXPECT_EQ(Written(Path), Expected(1, Path));
    EXPECT_NE(Written(Path).find("First,"), std::string::npos);
    EXPECT_FALSE(Exists(Path + ".csv"));
}

TEST_F(ExportTest, EveryFormatIsOfferedAndANameEndingInOneOfTheirExtensionsTakesItsFormat)
{
    // The dialog lists every format of the table, JSON too.
    const std::string Filter = Form->ExportDialog.Filter;
    for (const TExportFormatInfo& F : ExportFormats())
        EXPECT_NE(Filter.find(std::string("*") + F.Extension + ")"), std::string::npos)
            << F.Name << ": " << Filter;
    // The extension decides over the filter, as in the batch tool: a
    // ".json" name under the CSV filter is JSON, a ".csv" one under HTML CSV.
    const struct
    {
        const char* Name;
        int Filter;
        int Format;
    } Cases[] = { { "data.json", 1, 5 }, { "table.csv", 3, 1 }, { "DATA.TXT", 1, 2 }, { "plot.m", 5, 4 } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = PathOf(C.Name);
        Script.AnswerFile(Path, C.Filter);
        Act(*Form, "aExportAll")->trigger();
        EXPECT_EQ(Written(Path), Expected(C.Format, Path));
    }
    const QJsonDocument Json
        = QJsonDocument::fromJson(QByteArray::fromStdString(Written(PathOf("data.json"))));
    ASSERT_TRUE(Json.isObject());
    // The JSON holds one entry in "series" for each of the two series in the session.
    EXPECT_EQ(Json.object()["series"].toArray().size(), 2);
}

TEST_F(ExportTest, ReplacesAnExistingFileWithoutAsking)
{
    const std::string Path = PathOf("result.csv");
    // The 5000 bytes of the old file must all be replaced, and the export dialog is the only thing
    // asked.
    WriteFileBytes(QString::fromStdString(Path), QByteArray(5000, 'x'));
    Script.AnswerFile(Path, 1);
    Act(*Form, "aExportAll")->trigger();
    EXPECT_EQ(Written(Path), Expected(1, Path));
    EXPECT_EQ(Script.Asked.size(), 1u);
}

TEST_F(ExportTest, CancelledWritesNothing)
{
    Script.AnswerFile(std::nullopt);
    Act(*Form, "aExportAll")->trigger();
    // Cancelling leaves no CSV file in the folder and no override cursor.
    EXPECT_TRUE(QDir(Dir.path()).entryList({ QStringLiteral("*.csv") }, QDir::Files).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, AFailedExportShowsTheErrorAndRestoresTheCursor)
{
    const std::string Path = PathOf("no-such-folder/result");
    // Filter 4 adds ".m" before the write fails, so the error names "result.m".
    Script.AnswerFile(Path, 4);
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aExportAll")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_NE(Script.Asked[1].Text.find("result.m"), std::string::npos) << Script.Asked[1].Text;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(ExportTest, AFilterIndexOfNoFormatExportsTheFirst)
{
    // Index 7 matches none of the five formats. The answer gives no filter, so the window falls
    // back to CSV and adds ".csv".
    Form->ExportDialog.FilterIndex = 7;
    const std::string Name = PathOf("result");
    Script.AnswerFile(Name);
    Act(*Form, "aExportAll")->trigger();
    EXPECT_EQ(Written(Name + ".csv"), Expected(1, Name + ".csv"));
}

// ---- The editor and the wizard ----

TEST_F(SessionTest, TheEditorAndTheWizardActionsOpenTheirForms)
{
    // The actions reach their forms through these shared pointers. Each one is set here and
    // cleared at the end, so the next test finds them null.
    MainForm = Form.get();
    auto Wizard = std::make_unique<TWizardForm>();
    Wizard->SetHost(Form.get());
    WizardForm = Wizard.get();
    auto Editor = std::make_unique<TEditCSystDlg>();
    EditCSystDlg = Editor.get();
    Form->show();

    EXPECT_FALSE(Editor->isVisible());
    Act(*Form, "aEditCSyst")->trigger();
    EXPECT_TRUE(Editor->isVisible());
    EXPECT_EQ(Editor->GetInput(), &In(*Form));

    // The wizard is left on step 3, and the action must start it again at step 0.
    Wizard->ShowStep(3);
    EXPECT_FALSE(Wizard->isVisible());
    Act(*Form, "aWizard")->trigger();
    EXPECT_TRUE(Wizard->isVisible());
    EXPECT_EQ(Wizard->CurrentStep, 0);
    EXPECT_TRUE(Script.Asked.empty());

    // The forms are hidden and their pointers cleared before each form is destroyed, so no shared
    // pointer is left referring to a deleted form.
    Editor->hide();
    Wizard->hide();
    EditCSystDlg = nullptr;
    Editor.reset();
    WizardForm = nullptr;
    Wizard.reset();
    MainForm = nullptr;
}

TEST_F(SessionTest, WithoutTheFormsTheActionsDoNothing)
{
    // With no forms set, both actions return without showing or asking anything.
    ASSERT_EQ(WizardForm, nullptr);
    ASSERT_EQ(EditCSystDlg, nullptr);
    Act(*Form, "aWizard")->trigger();
    Act(*Form, "aEditCSyst")->trigger();
    EXPECT_TRUE(Script.Asked.empty());
}

} // namespace
