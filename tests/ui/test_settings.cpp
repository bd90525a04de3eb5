// The settings file: where it lives, what a missing, hand-written or hostile
// file gives, and what closing writes.

#include "core/dataexport.h"
#include "mainwindow_fixture.h"
#include "ui/view/zoomlens.h"

#include "document/picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Fixture for the settings tests: each test works on the file at Settings.Path(), writes raw bytes
// into it with WriteIni, and calls Restart to get a new TMainForm that reads it. Closing a form is
// what writes the file back, which ReadIni, SectionLines and Value then inspect.
class SettingsTest : public MainWindowTest
{
protected:
    // Keeps the application alive when a test closes its only window, so closing one form and
    // building the next in the same process works.
    static void SetUpTestSuite() { QApplication::setQuitOnLastWindowClosed(false); }

    QString IniPath() const { return QString::fromStdString(Settings.Path()); }

    // Truncate matters: a shorter text must leave nothing of the earlier file behind. A failed
    // ASSERT here only leaves this helper; the calling test goes on.
    void WriteIni(const QByteArray& Text)
    {
        QFile F(IniPath());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(F.write(Text), Text.size());
    }
    // A missing or unreadable file gives an empty array, so a before-and-after comparison of the
    // bytes still works when there is no file.
    QByteArray ReadIni() const
    {
        QFile F(IniPath());
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    // The lines of one section as the file holds them.
    std::vector<std::string> SectionLines(const char* Section) const
    {
        std::vector<std::string> Lines;
        bool In = false;
        // Splitting on '\n' and trimming also drops a '\r' from CRLF endings. Each '[' line sets
        // In to whether it is exactly this header, case included, and blank lines are skipped:
        // "[Window]\nHeight=530\n\n[View]\nA=1" with "Window" gives {"Height=530"}. Lines come out
        // in file order.
        for (const QByteArray& L : ReadIni().split('\n')) {
            const QByteArray Line = L.trimmed();
            if (Line.startsWith('['))
                In = Line == QByteArray("[") + Section + "]";
            else if (In && !Line.isEmpty())
                Lines.push_back(Line.toStdString());
        }
        return Lines;
    }
    // Reads through QSettings rather than the raw text, so a missing key gives an empty string.
    QString Value(const char* Key) const
    {
        const QSettings S(IniPath(), QSettings::IniFormat);
        return S.value(QLatin1String(Key)).toString();
    }

    // The next run: a new window that reads the file.
    void Restart()
    {
        // The old form is destroyed before the new one is built, so two windows never exist at
        // once; the new form's construction is what reads the file.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
    }
    // Three rounds of event processing let show, move, resize and layout events that post one
    // another be handled before a test reads any geometry.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The sizes a window has when no setting applies: the tool box's default, a series list of
    // 153, a zoom lens of 128, and columns of 32 followed by twice the grid's value column width.
    void ExpectDesignSizes() const
    {
        EXPECT_EQ(Form->ToolBoxSize(), Form->DefaultToolBoxSize());
        EXPECT_EQ(Form->SeriesListSize(), 153);
        EXPECT_EQ(Form->ZoomSize(), 128);
        const int Value = W<TCoordGrid>(*Form, "grCoords")->ValueColumnWidth();
        EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { 32, Value, Value }));
    }
};

// The fixture points the window at its own temporary file; an empty name makes SettingsFileName
// fall back to the program's full path with ".ini" appended, so a program at /opt/app/run would
// give /opt/app/run.ini.
TEST_F(SettingsTest, LivesBesideTheProgramWithItsBaseName)
{
    EXPECT_EQ(TMainForm::SettingsFileName(), Settings.Path());
    TMainForm::SetSettingsFileName({});
    EXPECT_EQ(
        TMainForm::SettingsFileName(), (QCoreApplication::applicationFilePath() + ".ini").toStdString());
    // Puts the fixture's path back, so the rest of the run keeps reading and writing the test's
    // own file rather than one beside the test program.
    TMainForm::SetSettingsFileName(Settings.Path());
}

TEST_F(SettingsTest, AMissingFileGivesEveryDefault)
{
    // remove() returns true only if a file was there, so this also checks that the fixture starts
    // each test with a file.
    ASSERT_TRUE(QFile::remove(IniPath()));
    Restart();
    EXPECT_TRUE(Form->isMaximized());
    ExpectDesignSizes();
    for (const TFileDialogRequest* D : { &Form->OpenDialog, &Form->SaveDialog, &Form->ExportDialog,
             &Form->OpenPictureDialog, &Form->SavePictureDialog }) {
        EXPECT_EQ(D->FileName, "");
        EXPECT_EQ(D->InitialDir, "");
    }
    EXPECT_EQ(Form->ExportDialog.FilterIndex, 1);
    EXPECT_TRUE(Script.Asked.empty());

    // Restoring the maximized window gives its design bounds.
    Form->show();
    Settle();
    // Leaving the maximized state gives the normal bounds. With no file these are the design ones,
    // 310, 177 and 1090 x 759, even though they run past the 800 x 800 offscreen screen.
    Form->setWindowState(Qt::WindowNoState);
    Settle();
    EXPECT_EQ(Form->geometry(), QRect(310, 177, 1090, 759));
}

TEST_F(SettingsTest, ANormalWindowComesBackExactlyAsItWasClosed)
{
    Form->show();
    Settle();
    Form->move(40, 50);
    Form->resize(740, 530);
    Form->SetToolBoxSize(300);
    Form->SetSeriesListSize(120);
    Form->SetZoomSize(60);
    Settle();
    Form->OpenDialog.FileName = "/data/plots/plot.phs";
    Form->SaveDialog.FileName = "/data/out/saved.phs";
    Form->ExportDialog.FileName = "/data/export/result.csv";
    Form->ExportDialog.FilterIndex = 3;
    Form->OpenPictureDialog.FileName = "/pictures/scan.png";
    // A bare file name with no folder: after the restart its InitialDir comes back empty, while
    // "/data/plots/plot.phs" gives "/data/plots".
    Form->SavePictureDialog.FileName = "copy.png";
    Form->SavedColWidths = { 40, 120, 130 };
    // Closing is what writes the file. Script.Asked staying empty shows the write raised no
    // message.
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());

    // A normal window writes Maximized=0 together with its four bounds; a maximized one writes
    // only Maximized=1.
    EXPECT_EQ(SectionLines("Window"),
        (std::vector<std::string> { "Height=530", "Left=40", "Maximized=0", "Top=50", "Width=740" }));
    EXPECT_EQ(Value("View/ToolBoxSize"), "300");
    EXPECT_EQ(Value("View/SeriesListSize"), "120");
    EXPECT_EQ(Value("View/ZoomSize"), "60");
    EXPECT_EQ(Value("DialogPaths/Open"), "/data/plots/plot.phs");
    EXPECT_EQ(Value("DialogPaths/ExportFilter"), "3");
    EXPECT_EQ(Value("Columns/Col0Width"), "40");
    EXPECT_EQ(Value("Columns/Col2Width"), "130");

    Restart();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->pos(), QPoint(40, 50));
    EXPECT_EQ(Form->size(), QSize(740, 530));
    EXPECT_EQ(Form->ToolBoxSize(), 300);
    EXPECT_EQ(Form->SeriesListSize(), 120);
    EXPECT_EQ(Form->ZoomSize(), 60);
    EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { 40, 120, 130 }));
    // Holds references to the dialogs of the current Form, so Paths is only valid until the next
    // Restart.
    struct TPathCase
    {
        const TFileDialogRequest& Dialog;
        const char* FileName;
        const char* Folder;
    };
    const TPathCase Paths[] = {
        { Form->OpenDialog, "/data/plots/plot.phs", "/data/plots" },
        { Form->SaveDialog, "/data/out/saved.phs", "/data/out" },
        { Form->ExportDialog, "/data/export/result.csv", "/data/export" },
        { Form->OpenPictureDialog, "/pictures/scan.png", "/pictures" },
        { Form->SavePictureDialog, "copy.png", "" },
    };
    for (const TPathCase& P : Paths) {
        EXPECT_EQ(P.Dialog.FileName, P.FileName);
        EXPECT_EQ(P.Dialog.InitialDir, P.Folder);
    }
    EXPECT_EQ(Form->ExportDialog.FilterIndex, 3);

    // Shown, the window and the panels take those sizes.
    Form->show();
    Settle();
    // Left and top place the frame; the size is the window's own.
    EXPECT_EQ(Form->pos(), QPoint(40, 50));
    EXPECT_EQ(Form->size(), QSize(740, 530));
    EXPECT_EQ(W<QWidget>(*Form, "fldToolBox")->width(), 300);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->height(), 120);
    EXPECT_EQ(W<TZoomLens>(*Form, "pbZoom")->height(), 60);
}

// Window is raw section text placed after "Maximized=0"; each of its keys must end in a newline,
// because the View header follows directly.
struct TBoundsCase
{
    const char* Label;
    const char* Window; // the Window section's keys
    QRect Expected; // on a screen whose available area is (0, 0) 800 x 800
};

class SettingsBoundsTest : public SettingsTest, public ::testing::WithParamInterface<TBoundsCase>
{
};

// The offscreen platform's one screen is 800 x 800; a window of 32767 x 32767
// once crashed in the lens's paint at every start.
TEST_P(SettingsBoundsTest, BoundsFromTheFileStayOnTheScreen)
{
    // The expected rectangles hold only on this screen, so the test stops if the platform reports
    // another.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    // The cases' sizes are above the window's least size.
    ASSERT_LE(Form->minimumSizeHint().width(), 760);
    ASSERT_LE(Form->minimumSizeHint().height(), 400);
    // The three View values, int max written in decimal and in hex and 32767, must each be capped
    // to the 800 pixels of the screen.
    WriteIni(QByteArray("[Window]\nMaximized=0\n") + GetParam().Window
        + "[View]\nToolBoxSize=2147483647\nSeriesListSize=32767\nZoomSize=0x7FFFFFFF\n");
    Restart();
    // The position is moved so that at least 64 pixels of the window stay on the screen, and its
    // top stays at or below the screen's top. FarOff: -3000 becomes 64 - 760 = -696, and 5000
    // becomes 800 - 64 = 736.
    EXPECT_EQ(QRect(Form->pos(), Form->size()), GetParam().Expected);
    // No panel is larger than the screen.
    EXPECT_LE(Form->ToolBoxSize(), 800);
    EXPECT_LE(Form->SeriesListSize(), 800);
    EXPECT_LE(Form->ZoomSize(), 800);

    Form->show();
    Settle();
    // Repaints both the window and the lens with the capped sizes, so a paint at these bounds
    // really runs before the size checks.
    Form->repaint();
    W<TZoomLens>(*Form, "pbZoom")->repaint();
    Settle();
    EXPECT_LE(Form->width(), 800);
    EXPECT_LE(Form->height(), 800);
    EXPECT_GE(W<TZoomLens>(*Form, "pbZoom")->height(), W<TZoomLens>(*Form, "pbZoom")->minimumHeight());
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
}

// Huge and Largest keep their place and are cut to 800 x 800. FarRight: left 2000 becomes 736, and
// top -40 becomes 0. LargestNegative: the default width 1090 is cut to 800, so the left becomes 64
// - 800 = -736, the top 0, and the default height of 759 fits. SizeOnly keeps 310, since 310 + 760
// still leaves 64 pixels on the screen.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsBoundsTest,
    ::testing::Values(
        TBoundsCase { "Huge", "Left=0\nTop=0\nWidth=32767\nHeight=32767\n", QRect(0, 0, 800, 800) },
        TBoundsCase {
            "Largest", "Left=10\nTop=20\nWidth=2147483647\nHeight=0x7FFFFFFF\n", QRect(10, 20, 800, 800) },
        TBoundsCase { "FarOff", "Left=-3000\nTop=5000\nWidth=760\nHeight=500\n", QRect(-696, 736, 760, 500) },
        TBoundsCase { "FarRight", "Left=2000\nTop=-40\nWidth=760\nHeight=400\n", QRect(736, 0, 760, 400) },
        // Partly off the screen but reachable: as read.
        TBoundsCase {
            "PartlyOff", "Left=-200\nTop=450\nWidth=760\nHeight=400\n", QRect(-200, 450, 760, 400) },
        TBoundsCase { "Inside", "Left=40\nTop=50\nWidth=760\nHeight=500\n", QRect(40, 50, 760, 500) },
        // Only the size in the file: the design place, kept on the screen.
        TBoundsCase { "SizeOnly", "Width=760\nHeight=400\n", QRect(310, 177, 760, 400) },
        TBoundsCase { "LargestNegative", "Left=-2147483648\nTop=-2147483648\n", QRect(-736, 0, 800, 759) }),
    [](const ::testing::TestParamInfo<TBoundsCase>& I) { return std::string(I.param.Label); });

TEST_F(SettingsTest, AMaximizedWindowWritesOnlyThatAndComesBackMaximized)
{
    // Starts from stale Left and Top keys, an unknown Extra key and another section. After the
    // close the Window section holds only Maximized=1, while [Other] survives.
    WriteIni("[Window]\nMaximized=0\nLeft=5\nTop=6\nExtra=kept?\n[Other]\nKeep=1\n");
    Restart();
    Form->show();
    Form->setWindowState(Qt::WindowMaximized);
    Settle();
    ASSERT_TRUE(Form->close());

    EXPECT_EQ(SectionLines("Window"), (std::vector<std::string> { "Maximized=1" }));
    EXPECT_EQ(Value("Other/Keep"), "1");
    // The View section is still written from the form's current size while maximized.
    EXPECT_EQ(Value("View/ToolBoxSize").toInt(), Form->ToolBoxSize());

    Restart();
    EXPECT_TRUE(Form->isMaximized());
    Form->show();
    Settle();
    Form->setWindowState(Qt::WindowNoState);
    Settle();
    // The design bounds come back rather than 5, 6, because the stale Left and Top were not
    // written back.
    EXPECT_EQ(Form->geometry(), QRect(310, 177, 1090, 759));
}

TEST_F(SettingsTest, ReadsHexadecimalAndKeysSpelledInAnyCase)
{
    // Prefixes 0x, 0X and $, a leading '+' and surrounding spaces, in sections and keys written in
    // any case: $20 = 32, 0X30 = 48, 0x2BC = 700, $1f4 = 500, 0x12C = 300, $A0 = 160, +0x40 = 64,
    // 0x28 = 40, $64 = 100. Maximized=0x0 is zero, so the window is not maximized.
    WriteIni("[Window]\nMaximized=0x0\nLeft=$20\nTop=0X30\nWidth=0x2BC\nHeight=$1f4\n"
             "[View]\nToolBoxSize=0x12C\nSeriesListSize=$A0\nZoomSize=+0x40\n"
             "[DialogPaths]\nExportFilter=$2\n"
             "[columns]\ncol0width=0x28\nCOL1WIDTH=$64\nCol2Width=  77  \n");
    Restart();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->pos(), QPoint(32, 48));
    EXPECT_EQ(Form->size(), QSize(700, 500));
    EXPECT_EQ(Form->ToolBoxSize(), 300);
    EXPECT_EQ(Form->SeriesListSize(), 160);
    EXPECT_EQ(Form->ZoomSize(), 64);
    EXPECT_EQ(Form->ExportDialog.FilterIndex, 2);
    EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { 40, 100, 77 }));
}

// The largest picture loaded is a setting: read at start, used by every
// picture loaded, written back at close; a value below 1 or none gives the
// default of 400 megapixels.
TEST_F(SettingsTest, TheLargestPictureIsASetting)
{
    // The limit is static state on TPicture that later tests share; the destructor puts the
    // default back even when an ASSERT ends the test early.
    struct TRestore
    {
        ~TRestore() { TPicture::SetMaxMegapixels(TPicture::DefaultMaxMegapixels); }
    } Restore;
    // Section and key are written in lower case; the write at close uses "Pictures/MaxMegapixels".
    WriteIni("[pictures]\nmaxmegapixels=2\n");
    Restart();
    EXPECT_EQ(TPicture::MaxMegapixels(), 2);
    // 2000 x 1500 is 3,000,000 pixels, or 3 megapixels, which is over the limit of 2.
    QImage Big(2000, 1500, QImage::Format_RGB32);
    Big.fill(Qt::white);
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Big.save(&Buf, "png"));
    TPicture P;
    // Loading must throw std::runtime_error naming the limit; ADD_FAILURE is reached only if
    // nothing is thrown.
    try {
        P.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "big.png");
        ADD_FAILURE() << "a 3 megapixel picture loaded under a limit of 2";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("more than the largest picture allowed, 2 megapixels"),
            std::string::npos)
            << E.what();
    }
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(Value("Pictures/MaxMegapixels"), "2");

    // A zero, a value that is no integer, and a file with no Pictures section each give the
    // default limit.
    for (const char* Text : { "[Pictures]\nMaxMegapixels=0\n", "[Pictures]\nMaxMegapixels=many\n", "" }) {
        SCOPED_TRACE(Text);
        WriteIni(Text);
        Restart();
        EXPECT_EQ(TPicture::MaxMegapixels(), 400);
    }
    // The last window of the loop writes the default 400 back at close.
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(Value("Pictures/MaxMegapixels"), "400");
}

TEST_F(SettingsTest, ValuesThatAreNoIntegersGiveTheDefaults)
{
    // Each value is rejected and its default used. Maximized=yes leaves the window maximized, as
    // with no file. The rejected forms are a decimal point, an empty value, trailing letters, a
    // prefix with no digits, an exponent, and a sign after the prefix.
    WriteIni("[Window]\nMaximized=yes\nLeft=1.5\n"
             "[View]\nToolBoxSize=\nSeriesListSize=12px\nZoomSize=0x\n"
             "[DialogPaths]\nExportFilter=two\n"
             "[Columns]\nCol0Width=$\nCol1Width=1e2\nCol2Width=0x-5\n");
    Restart();
    EXPECT_TRUE(Form->isMaximized());
    ExpectDesignSizes();
    EXPECT_EQ(Form->ExportDialog.FilterIndex, 1);
}

// Value is std::nullopt where IniInteger is expected to reject the text.
struct TIntegerCase
{
    const char* Text;
    std::optional<int> Value;
};

class IniIntegerTest : public ::testing::TestWithParam<TIntegerCase>
{
};

TEST_P(IniIntegerTest, ReadsDecimalAndHexadecimalWithin32Bits)
{
    EXPECT_EQ(TMainForm::IniInteger(QString::fromUtf8(GetParam().Text)), GetParam().Value) << GetParam().Text;
}

// A single sign may come before the prefix, as in "-$10" = -16, and surrounding spaces are
// allowed. The range is exactly 32 bits: 0x80000000 and one past either end are rejected rather
// than wrapped. The minimum is written -2147483647 - 1 because the literal 2147483648 is not an
// int. Non-ASCII inputs give no value.
INSTANTIATE_TEST_SUITE_P(Cases, IniIntegerTest,
    ::testing::Values(TIntegerCase { "16", 16 }, TIntegerCase { "0", 0 }, TIntegerCase { "-5", -5 },
        TIntegerCase { "+7", 7 }, TIntegerCase { " 12 ", 12 }, TIntegerCase { "0x10", 16 },
        TIntegerCase { "0X1f", 31 }, TIntegerCase { "$FF", 255 }, TIntegerCase { "-$10", -16 },
        TIntegerCase { "2147483647", 2147483647 }, TIntegerCase { "-2147483648", -2147483647 - 1 },
        TIntegerCase { "0x7FFFFFFF", 2147483647 }, TIntegerCase { "2147483648", std::nullopt },
        TIntegerCase { "-2147483649", std::nullopt }, TIntegerCase { "0x80000000", std::nullopt },
        TIntegerCase { "99999999999999999999999", std::nullopt }, TIntegerCase { "", std::nullopt },
        TIntegerCase { "-", std::nullopt }, TIntegerCase { "0x", std::nullopt },
        TIntegerCase { "$", std::nullopt }, TIntegerCase { "12abc", std::nullopt },
        TIntegerCase { "1.5", std::nullopt }, TIntegerCase { "1 2", std::nullopt },
        TIntegerCase { "0xG", std::nullopt }, TIntegerCase { "$-5", std::nullopt },
        TIntegerCase { "--5", std::nullopt }, TIntegerCase { "\xD9\xA3", std::nullopt },
        TIntegerCase { "\xEF\xBC\x91", std::nullopt }));

TEST_F(SettingsTest, AHostileFileNeitherCrashesNorHidesAPanel)
{
    // The file still parses for QSettings, so, unlike the unusable files, it is read key by key
    // and each bad value must be clamped or replaced.
    const QByteArray Junk
        = "[Window]\nMaximized=0\nLeft=-99999999\nTop=99999999999999999999\nWidth=2147483648\n"
          "Height=-50\n"
          "[View]\nToolBoxSize=-1\nSeriesListSize=2147483647\nZoomSize=0\n"
          "[DialogPaths]\nOpen=\x01\x02\x7f\nExportFilter=9\n"
          "Save=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10QWidget*\\0\\xff\\xff)\nExport=a,b,c\n"
          "LoadPicture=@ByteArray(\\xff\\xfe)\n"
          "[Columns]\nCol0Width=0\nCol1Width=2147483648\nCol2Width=-2147483648\n";
    WriteIni(Junk);
    {
        const QSettings S(IniPath(), QSettings::IniFormat);
        (void)S.allKeys();
        ASSERT_EQ(S.status(), QSettings::NoError) << "the file must parse for this test";
    }
    Restart();

    // On the offscreen platform's 800 x 800 screen: the left edge out of
    // reach is brought back so 64 pixels of the window show.
    EXPECT_FALSE(Form->isMaximized());
    // Left -99999999 fits 32 bits but leaves no window on the screen. Width 2147483648 does not
    // fit, so the default 1090 is used and cut to 800, and the left becomes 64 - 800 = -736.
    EXPECT_EQ(Form->x(), -736);
    EXPECT_EQ(Form->y(), 177); // out of 32 bits: the default
    EXPECT_EQ(Form->width(), 800);
    EXPECT_GE(Form->height(), Form->minimumSizeHint().height());
    EXPECT_GT(Form->height(), 0);
    // ToolBoxSize=-1 becomes the tool box's minimum width, and ZoomSize=0 the lens's minimum
    // height; SeriesListSize at int max is capped to 800.
    EXPECT_EQ(Form->ToolBoxSize(), W<QWidget>(*Form, "fldToolBox")->minimumWidth());
    EXPECT_EQ(Form->SeriesListSize(), 800);
    EXPECT_EQ(Form->ZoomSize(), W<TZoomLens>(*Form, "pbZoom")->minimumHeight());
    // ExportFilter=9 is outside the dialog's formats, so it falls back to 1.
    EXPECT_EQ(Form->ExportDialog.FilterIndex, 1);
    const int Least = W<TCoordGrid>(*Form, "grCoords")->horizontalHeader()->minimumSectionSize();
    const int Value = W<TCoordGrid>(*Form, "grCoords")->ValueColumnWidth();
    // Col0Width=0 and Col2Width=-2147483648 become the header's least section size, and
    // Col1Width=2147483648, which is out of range, becomes the value column's default.
    EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { Least, Value, Least }));
    EXPECT_EQ(Form->ExportDialog.FileName, "a,b,c");
    // Export=a,b,c is taken as one name, commas included, and the @Variant value of Save gives no
    // name.
    EXPECT_EQ(Form->SaveDialog.FileName, "");

    // Shown, every panel keeps at least its minimum size.
    Form->move(0, 0);
    Form->show();
    Settle();
    EXPECT_GE(W<QWidget>(*Form, "fldToolBox")->width(), W<QWidget>(*Form, "fldToolBox")->minimumWidth());
    EXPECT_GE(W<QScrollArea>(*Form, "sbWorkspace")->width(), 1);
    for (QWidget* W : { static_cast<QWidget*>(W<QListWidget>(*Form, "lbSeries")),
             static_cast<QWidget*>(W<TCoordGrid>(*Form, "grCoords")),
             static_cast<QWidget*>(W<TZoomLens>(*Form, "pbZoom")) }) {
        EXPECT_TRUE(W->isVisible()) << W->objectName().toStdString();
        EXPECT_GE(W->height(), W->minimumHeight()) << W->objectName().toStdString();
    }

    // Closing writes a sound file again, without a warning.
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
    {
        // The rewritten file parses, with the corrected filter and column width rather than the
        // hostile values.
        const QSettings S(IniPath(), QSettings::IniFormat);
        EXPECT_EQ(S.status(), QSettings::NoError);
        EXPECT_EQ(S.value("DialogPaths/ExportFilter").toString(), "1");
        EXPECT_EQ(S.value("Columns/Col1Width").toInt(), Value);
    }
    Restart();
    // The comma name survives a second write and read unchanged.
    EXPECT_EQ(Form->ExportDialog.FileName, "a,b,c");
    EXPECT_EQ(Form->SavedColWidths[1], Value);
}

// A second screen to the right of the first, and one above it: the bounds are
// kept on the area given, whatever its origin.
TEST(PlaceOnScreenTest, KeepsBoundsOnAnAreaAnywhere)
{
    // Size lies between Least and the area's size, and Least wins when the area is smaller. The
    // position leaves at least 64 pixels on the area and never puts the top above it. For (0, 0,
    // 800, 600) on an area starting at x 1920, the left becomes 1920 - 800 + 64 = 1184. An empty
    // area returns the wanted bounds as given.
    struct TCase
    {
        QRect Wanted;
        QRect Area;
        QRect Expected;
    };
    const QSize Least(200, 100);
    const TCase Cases[] = {
        { QRect(2000, 100, 800, 600), QRect(1920, 0, 1280, 1024), QRect(2000, 100, 800, 600) },
        { QRect(0, 0, 800, 600), QRect(1920, 0, 1280, 1024), QRect(1920 - 800 + 64, 0, 800, 600) },
        { QRect(5000, 2000, 3000, 3000), QRect(1920, 0, 1280, 1024),
            QRect(1920 + 1280 - 64, 1024 - 64, 1280, 1024) },
        { QRect(100, -900, 400, 300), QRect(0, -1080, 1920, 1050), QRect(100, -900, 400, 300) },
        { QRect(100, -2000, 400, 300), QRect(0, -1080, 1920, 1050), QRect(100, -1080, 400, 300) },
        // Smaller than the least size: the least size, even on a tiny area.
        { QRect(10, 10, 50, 50), QRect(0, 0, 150, 80), QRect(10, 10, 200, 100) },
        { QRect(500, 500, 50, 50), QRect(0, 0, 150, 80), QRect(150 - 64, 80 - 64, 200, 100) },
        // No screen: as wanted.
        { QRect(-5000, -5000, 30000, 30000), QRect(), QRect(-5000, -5000, 30000, 30000) },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(TMainForm::PlaceOnScreen(C.Wanted, Least, C.Area), C.Expected)
            << C.Wanted.x() << "," << C.Wanted.y() << " " << C.Wanted.width() << "x" << C.Wanted.height();
}

// The text written is a readable header followed by Filler appended Repeat times.
struct TUnusableCase
{
    const char* Label;
    // The file: a readable Window section that asks for a window that is not
    // maximized, then Filler (repeated Repeat times).
    QByteArray Filler;
    int Repeat;
};

class UnusableSettingsTest : public SettingsTest, public ::testing::WithParamInterface<TUnusableCase>
{
};

// A file the reader cannot parse, or one too large to be ours, is not used at
// all: the window starts as without a file and writes a sound one at close.
TEST_P(UnusableSettingsTest, CountsAsMissingAndIsWrittenAnew)
{
    // Were this header read, the window would start normal at 500 x 400 with a tool box of 300;
    // the checks below show none of it is used.
    QByteArray Text = "[Window]\nMaximized=0\nLeft=20\nTop=30\nWidth=500\nHeight=400\n"
                      "[View]\nToolBoxSize=300\n[DialogPaths]\nOpen=/data/a.phs\n";
    // Reserves once, so building the 10 MiB text does not reallocate on each append.
    Text.reserve(Text.size() + GetParam().Filler.size() * GetParam().Repeat);
    for (int i = 0; i < GetParam().Repeat; ++i)
        Text += GetParam().Filler;
    WriteIni(Text);
    Restart();
    EXPECT_TRUE(Form->isMaximized());
    ExpectDesignSizes();
    EXPECT_EQ(Form->OpenDialog.FileName, "");

    Form->show();
    Settle();
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
    // Under 4096 bytes shows the file was written anew, without the filler carried over.
    EXPECT_LT(QFileInfo(IniPath()).size(), 4096);
    const QSettings S(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(S.status(), QSettings::NoError);
    EXPECT_EQ(S.value("Window/Maximized").toString(), "1");
    EXPECT_EQ(S.value("View/ToolBoxSize").toString(), QString::number(Form->DefaultToolBoxSize()));
}

// Each filler line is 1023 semicolons and a newline, 1024 bytes: 10240 lines make 10 MiB, and 1024
// lines make 1 MiB, which together with the header is just over the limit. The explicit length of
// the Unparsable filler keeps its NUL bytes, where the one-argument constructor would stop at the
// first one.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableSettingsTest,
    ::testing::Values(
        // 10 MiB of comment lines: every key above would read.
        TUnusableCase { "TenMegabytes", QByteArray(1023, ';') + '\n', 10 * 1024 },
        // Just above the limit.
        TUnusableCase { "OneMegabyteAndABit", QByteArray(1023, ';') + '\n', 1024 },
        TUnusableCase {
            "Unparsable", "[View\n=\n[]\n==\n\\\n" + QByteArray("\x00\x01\x02garbage\xff\xfe\n", 14), 1 }),
    [](const ::testing::TestParamInfo<TUnusableCase>& I) { return std::string(I.param.Label); });

TEST_F(SettingsTest, RandomBytesGiveAUsableWindow)
{
    // A fixed seed, so every run tries the same bytes.
    std::mt19937 Random(20240601);
    for (int Round = 0; Round < 4; ++Round) {
        SCOPED_TRACE(Round);
        QByteArray Junk;
        for (int i = 0; i < 20000; ++i) {
            // Mostly the characters the format gives a meaning to.
            const char Meaningful[] = "[]=\n\\\",;@%$0x1-";
            const unsigned R = Random();
            // The low bit picks the source: half the bytes come from Meaningful, without its
            // terminating NUL, and half are any byte taken from bits 8 to 15.
            Junk += (R & 1) ? Meaningful[(R >> 1) % (sizeof(Meaningful) - 1)] : char(R >> 8);
        }
        WriteIni(Junk);
        Restart();
        EXPECT_GE(Form->ToolBoxSize(), W<QWidget>(*Form, "fldToolBox")->minimumWidth());
        EXPECT_GE(Form->SeriesListSize(), W<QListWidget>(*Form, "lbSeries")->minimumHeight());
        EXPECT_GE(Form->ZoomSize(), W<TZoomLens>(*Form, "pbZoom")->minimumHeight());
        // Whatever the bytes, the filter stays between 1 and the number of export formats.
        EXPECT_GE(Form->ExportDialog.FilterIndex, 1);
        EXPECT_LE(Form->ExportDialog.FilterIndex, ExportDialogFormatCount());
        Form->show();
        Settle();
        EXPECT_GT(Form->width(), 0);
        EXPECT_GT(Form->height(), 0);
        ASSERT_TRUE(Form->close());
        EXPECT_TRUE(Script.Asked.empty());
    }
}

TEST_F(SettingsTest, ADamagedFileIsWrittenAnewKeepingItsReadableKeys)
{
    // The "[View" line without its ']' makes QSettings report a FormatError. The keys it could
    // still read, Other/Keep, are kept in the new file.
    WriteIni("[Other]\nKeep=1\n[View\nToolBoxSize=300\n");
    {
        const QSettings S(IniPath(), QSettings::IniFormat);
        ASSERT_EQ(S.status(), QSettings::FormatError);
    }
    Restart();
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
    const QSettings S(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(S.status(), QSettings::NoError);
    EXPECT_EQ(S.value("Other/Keep").toString(), "1");
    EXPECT_TRUE(S.contains("Window/Maximized"));
}

// Setup picks the way the path cannot be written.
struct TUnwritableCase
{
    const char* Label;
    // "file": the folder is a regular file; "dir": the file is a folder;
    // "locked": the folder may not be written to
    const char* Setup;
};

class UnwritableSettingsTest : public SettingsTest, public ::testing::WithParamInterface<TUnwritableCase>
{
};

// Each setup makes the path unwritable in its own way. The script answers the one expected warning
// with OK, and the close must still succeed and hide the window.
TEST_P(UnwritableSettingsTest, WarnsWithTheFullPathAndStillCloses)
{
    std::string Path;
    if (std::string(GetParam().Setup) == "file") {
        QFile F(Settings.Folder() + "/plain-file");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.close();
        Path = (Settings.Folder() + "/plain-file/curvegleaner.ini").toStdString();
    } else if (std::string(GetParam().Setup) == "dir") {
        ASSERT_TRUE(QDir(Settings.Folder()).mkdir("settings.ini"));
        Path = (Settings.Folder() + "/settings.ini").toStdString();
    } else {
        const QString Locked = Settings.Folder() + "/locked";
        ASSERT_TRUE(QDir(Settings.Folder()).mkdir("locked"));
        // Only read and search for the owner, so no new file can be made in the folder.
        ASSERT_TRUE(QFile::setPermissions(Locked, QFile::ReadOwner | QFile::ExeOwner));
        // A privileged user writes into any folder.
        if (QFileInfo(Locked).isWritable())
            GTEST_SKIP() << "the folder stays writable for this user";
        Path = (Locked + "/curvegleaner.ini").toStdString();
    }
    TMainForm::SetSettingsFileName(Path);
    Script.AnswerMessage(TModalResult::OK);
    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    ASSERT_EQ(Script.Asked.size(), 1u);
    // The message carries the full path as it was set, so the user can find the place.
    EXPECT_EQ(Script.Asked[0].Text, "Could not write settings to " + Path + ". No settings will be saved.");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbOK));
    EXPECT_EQ(Script.Asked[0].Caption, "[Untitled] - Brenmoor Curve Gleaner 0.1");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableSettingsTest,
    ::testing::Values(TUnwritableCase { "FolderIsAFile", "file" }, TUnwritableCase { "FileIsAFolder", "dir" },
        TUnwritableCase { "ReadOnlyFolder", "locked" }),
    [](const ::testing::TestParamInfo<TUnwritableCase>& I) { return std::string(I.param.Label); });

// The folder refuses new entries but the file itself is writable, so the settings must be written
// into the existing file; the key from [Other] must survive.
TEST_F(SettingsTest, AWritableFileInALockedFolderIsWrittenInPlace)
{
    const QString Locked = Settings.Folder() + "/locked";
    ASSERT_TRUE(QDir(Settings.Folder()).mkdir("locked"));
    const QString Path = Locked + "/curvegleaner.ini";
    {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        ASSERT_GT(F.write("[Window]\nMaximized=0\n[Other]\nKeep=1\n"), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(Locked, QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(Locked).isWritable()) {
        // Write permission is given back before skipping, so the folder is left as the other tests
        // find it.
        QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    TMainForm::SetSettingsFileName(Path.toStdString());
    Form->SaveDialog.FileName = "/data/out/saved.phs";
    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Script.Asked.empty());
    // Reading needs no write permission; this only leaves the folder writable again.
    QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QSettings S(Path, QSettings::IniFormat);
    EXPECT_EQ(S.value("DialogPaths/Save").toString(), "/data/out/saved.phs");
    EXPECT_EQ(S.value("Other/Keep").toString(), "1");
}

// Moving the window, resizing a panel and changing the filter must leave the file's bytes as they
// were until close.
TEST_F(SettingsTest, NothingIsWrittenWhileTheWindowIsOpen)
{
    const QByteArray Before = ReadIni();
    Form->show();
    Form->move(20, 30);
    Form->SetToolBoxSize(200);
    Form->ExportDialog.FilterIndex = 4;
    Settle();
    EXPECT_EQ(ReadIni(), Before);
}

} // namespace
