#pragma once
// A main window for one test, with its questions answered from a script.

#include "localeguard.h"
#include "scriptedprompter.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/view/paintboxwidget.h"
#include "windowprobe.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}

// Points the main window's settings file into a temporary folder for one
// test, so no test reads or writes a file beside the test program. Made
// before the window, which reads the file while it is created. The file
// starts out asking for a window that is not maximized, so the window comes
// up at its design bounds (without a file it would open maximized).
class TSettingsFileGuard
{
public:
    TSettingsFileGuard()
    {
        EXPECT_TRUE(Dir.isValid());
        TMainForm::SetSettingsFileName(Path());
        QFile File(QString::fromStdString(Path()));
        EXPECT_TRUE(File.open(QIODevice::WriteOnly) && File.write("[Window]\nMaximized=0\n") > 0);
    }
    ~TSettingsFileGuard() { TMainForm::SetSettingsFileName({}); }
    TSettingsFileGuard(const TSettingsFileGuard&) = delete;
    TSettingsFileGuard& operator=(const TSettingsFileGuard&) = delete;

    std::string Path() const { return Dir.filePath(QStringLiteral("curvegleaner.ini")).toStdString(); }
    QString Folder() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
};

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest() { Watch(*Form); }

    // No command-line argument, and a new instance is recorded instead of
    // started.
    void Watch(TMainForm& F)
    {
        F.SetArguments(QStringList());
        F.SetStartProcess([this](const QString& Program, const QStringList& Args) {
            Started.push_back(Program);
            StartedArguments.push_back(Args);
            return true;
        });
    }

    // The settings file lives in a temporary folder; the prompter outlives
    // the window; the locale is fixed so numbers read with a decimal point.
    TSettingsFileGuard Settings;
    TLocaleGuard Locale { PointLocale() };
    TScriptedPrompter Script;
    std::vector<QString> Started;
    std::vector<QStringList> StartedArguments;
    std::unique_ptr<TMainForm> Form = std::make_unique<TMainForm>();

    const TDataInput& Input() const { return In(*Form); }

    void SendMouse(QEvent::Type Type, int X, int Y, Qt::MouseButton Button)
    {
        const QPointF At(X + 0.5, Y + 0.5);
        const Qt::MouseButtons Held
            = Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Button) : Qt::NoButton;
        QMouseEvent E(
            Type, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
    void Press(int X, int Y, Qt::MouseButton Button = Qt::LeftButton)
    {
        SendMouse(QEvent::MouseButtonPress, X, Y, Button);
        SendMouse(QEvent::MouseButtonRelease, X, Y, Button);
    }
    void Move(int X, int Y) { SendMouse(QEvent::MouseMove, X, Y, Qt::NoButton); }

    // A press in the define-origin mode, answering the question for the
    // origin's values with (0, 0). The question is taken off the record, so
    // tests about other questions see only theirs.
    void PressOrigin(int X, int Y)
    {
        Script.AnswerPair(std::pair<std::string, std::string> { "0", "0" });
        const size_t Before = Script.Asked.size();
        Press(X, Y);
        ASSERT_EQ(Script.Asked.size(), Before + 1);
        EXPECT_EQ(Script.Asked.back().Caption, "Define origin");
        Script.Asked.pop_back();
    }

    // The questions a command asked, taken off the record so tests about
    // other questions see only theirs.
    void ForgetQuestionsSince(size_t Before)
    {
        if (Script.Asked.size() > Before)
            Script.Asked.erase(Script.Asked.begin() + std::ptrdiff_t(Before), Script.Asked.end());
    }

    // File > Save As, answered with Path (with its extension).
    void SaveAs(const std::string& Path)
    {
        const size_t Before = Script.Asked.size();
        Script.AnswerFile(Path);
        Trigger(*Form, "aSaveAs");
        ASSERT_EQ(Doc(*Form).FileName, Path);
        ForgetQuestionsSince(Before);
    }

    // Series > Insert Series, answered with Name: a new series, current.
    void InsertSeries(const std::string& Name)
    {
        const size_t Before = Script.Asked.size();
        Script.AnswerInput(Name);
        Trigger(*Form, "aInsertSeries");
        ForgetQuestionsSince(Before);
    }

    // A command that asks for one text (Action: aLabelX, aLabelY, ...),
    // answered with Text.
    void AnswerAction(const char* Action, const std::string& Text)
    {
        const size_t Before = Script.Asked.size();
        Script.AnswerInput(Text);
        Trigger(*Form, Action);
        ForgetQuestionsSince(Before);
    }

    // A press in the mode of Action (aModeDefineXAxis, aModeDefineYAxis)
    // answering the axis point's value with Value.
    void PressAxis(const char* Action, int X, int Y, const std::string& Value)
    {
        Trigger(*Form, Action);
        const size_t Before = Script.Asked.size();
        Script.AnswerInput(Value);
        Press(X, Y);
        ForgetQuestionsSince(Before);
    }

    // A calibration made by presses at 100 %, whatever the zoom before
    // (which comes back as Fit Picture when it was not 100 %): origin values
    // (0, 0), X axis point worth ValueX, Y axis point worth ValueY. The
    // points are whole pixels.
    void CalibrateAt(
        TPointF Origin, TPointF PointX, const std::string& ValueX, TPointF PointY, const std::string& ValueY)
    {
        const bool Fitted = Zoom(*Form) != 1.0;
        Trigger(*Form, "aActualSize");
        Trigger(*Form, "aModeDefineOrigo");
        PressOrigin(int(Origin.x), int(Origin.y));
        PressAxis("aModeDefineXAxis", int(PointX.x), int(PointX.y), ValueX);
        PressAxis("aModeDefineYAxis", int(PointY.x), int(PointY.y), ValueY);
        if (Fitted)
            Trigger(*Form, "aFitPicture");
    }

    // Origin (100, 400), X axis point (500, 400) worth 10, Y axis point
    // (100, 100) worth 3: pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100).
    void Calibrate()
    {
        PressOrigin(100, 400);
        Script.AnswerInput("10");
        Press(500, 400);
        Script.AnswerInput("3");
        Press(100, 100);
    }
};
