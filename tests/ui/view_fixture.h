#pragma once
// A shown main window with a picture of a known size, and the real events a
// user sends to its picture area: wheel turns, presses, drags and keys.

#include "mainwindow_fixture.h"

#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>

class ViewTest : public MainWindowTest
{
protected:
    QTemporaryDir PictureDir;

    // A picture whose every pixel has its own colour, loaded into the shown
    // window.
    void ShowWithPicture(int Width, int Height)
    {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QImage Img(Width, Height, QImage::Format_RGB32);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                Img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0x7F));
        const QString Path
            = QDir(PictureDir.path()).filePath(QStringLiteral("p%1x%2.png").arg(Width).arg(Height));
        ASSERT_TRUE(Img.save(Path));
        Picture = Img;
        Script.AnswerFile(Path.toStdString());
        Act(*Form, "aLoadPic")->trigger();
        ASSERT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Width(), Width);
    }
    QImage Picture;

    QWidget* Viewport() const { return W<QScrollArea>(*Form, "sbWorkspace")->viewport(); }
    QScrollBar* HBar() const { return W<QScrollArea>(*Form, "sbWorkspace")->horizontalScrollBar(); }
    QScrollBar* VBar() const { return W<QScrollArea>(*Form, "sbWorkspace")->verticalScrollBar(); }

    // A wheel turn over the viewport point At, delivered to the widget under
    // it as the platform would: marked as coming from the system, so the
    // application passes it on to the parents while nobody takes it.
    void Wheel(QPoint At, int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QWidget* Target = Viewport()->childAt(At);
        if (!Target)
            Target = Viewport();
        const QPointF Local = Target->mapFrom(Viewport(), QPointF(At));
        QWheelEvent E(Local, Viewport()->mapToGlobal(QPointF(At)), QPoint(), QPoint(0, Delta), Qt::NoButton,
            Mods, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&E);
        // As QTest does: sendEvent would mark it as the program's own again.
        qApp->notify(Target, &E);
    }

    // A mouse event at the view pixel At of the picture area.
    void ViewMouse(QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        QMouseEvent E(
            Type, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
    // A mouse event where the screen point under the viewport point At is:
    // the picture may move under a mouse that stays.
    void ScreenMouse(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        const QPointF Global = Viewport()->mapToGlobal(QPointF(At));
        QMouseEvent E(Type, W<TPaintBoxWidget>(*Form, "pbDocument")->mapFromGlobal(Global), Global, Button,
            Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
    void ViewPress(int X, int Y)
    {
        ViewMouse(QEvent::MouseButtonPress, QPointF(X, Y), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, QPointF(X, Y), Qt::LeftButton, Qt::NoButton);
    }
    void ViewMove(int X, int Y) { ViewMouse(QEvent::MouseMove, QPointF(X, Y), Qt::NoButton, Qt::NoButton); }

    // Zoom Z, one of the zoom steps, reached from 100 % with Zoom In or Zoom
    // Out, with the picture's corner in the viewport's corner.
    void ZoomTo(double Z)
    {
        ASSERT_TRUE(ZoomByStepsTo(*Form, Z)) << Z << " is not a zoom step";
        HBar()->setValue(0);
        VBar()->setValue(0);
    }

    // The picture position under a point of the viewport.
    TPointF PictureAt(QPointF ViewportPoint) const
    {
        const TPaintBoxWidget* Box = W<TPaintBoxWidget>(*Form, "pbDocument");
        return Box->ViewTransform().ViewToPicture(
            ViewportPoint - QPointF(Box->mapTo(Viewport(), QPoint(0, 0))));
    }
};
