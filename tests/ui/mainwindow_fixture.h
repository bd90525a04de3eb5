#pragma once
// A main window for one test, with its questions answered from a script.

#include "bm_plotharvest_mainform.h"
#include "localeguard.h"
#include "paintboxwidget.h"
#include "scriptedprompter.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}

class MainWindowTest : public ::testing::Test
{
protected:
    // The prompter outlives the window; the locale is fixed so numbers read
    // with a decimal point.
    TLocaleGuard Locale { PointLocale() };
    TScriptedPrompter Script;
    std::unique_ptr<TMainForm> Form = std::make_unique<TMainForm>();

    TDataInput& Input() { return *Form->Document->Input; }

    void SendMouse(QEvent::Type Type, int X, int Y, Qt::MouseButton Button)
    {
        const QPointF At(X + 0.5, Y + 0.5);
        const Qt::MouseButtons Held
            = Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Button) : Qt::NoButton;
        QMouseEvent E(Type, At, Form->pbDocument->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(Form->pbDocument), &E);
    }
    void Press(int X, int Y, Qt::MouseButton Button = Qt::LeftButton)
    {
        SendMouse(QEvent::MouseButtonPress, X, Y, Button);
        SendMouse(QEvent::MouseButtonRelease, X, Y, Button);
    }
    void Move(int X, int Y) { SendMouse(QEvent::MouseMove, X, Y, Qt::NoButton); }

    // Origin (100, 400), X axis point (500, 400) worth 10, Y axis point
    // (100, 100) worth 3: pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100).
    void Calibrate()
    {
        Press(100, 400);
        Script.AnswerInput("10");
        Press(500, 400);
        Script.AnswerInput("3");
        Press(100, 100);
    }
};
