// Draws the README's pictures of the window from the real widgets:
//   first-use-window.png  the window at its default size with a series
//                         gathered on a red curve, its values in the grid;
//   file-menu.png         the same window with its File menu open;
//   dates-window.png      a time series calibrated with dates along x;
//   plots-window.png      a picture of two panels digitized as two plots;
//   vectors-window.png    a two-panel PDF figure's candidates over its page,
//                         with the Vector Data panel.
// Usage: cg_make_screenshots OUTDIR (run with QT_QPA_PLATFORM=offscreen).
// Nothing here is part of the program: it builds a session through the edit
// layer as clicks would, opens it in a main window and grabs the widgets.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/pdfpages.h"
#include "document/picture.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/vectorpanel.h"
#include "ui/view/paintboxwidget.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The chart: x 0..10 over pixels 60..540, y 0..100 over 360..20.
constexpr double Left = 60, Right = 540, Top = 20, Bottom = 360;
double PixelX(double X)
{
    return Left + X / 10 * (Right - Left);
}
double PixelY(double Y)
{
    return Bottom - Y / 100 * (Bottom - Top);
}
double Wave(double X)
{
    return 50 + 35 * std::sin(0.8 * X);
}

QImage RedCurveChart(const std::function<double(double)>& Curve = Wave, QColor Colour = QColor(220, 30, 30))
{
    QImage I(580, 400, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    QFont F = P.font();
    F.setPixelSize(12);
    P.setFont(F);
    P.setPen(QPen(Qt::black, 1));
    P.drawRect(QRectF(Left + 0.5, Top + 0.5, Right - Left, Bottom - Top));
    for (int k = 0; k <= 10; k += 2) {
        const double X = PixelX(k) + 0.5;
        P.drawLine(QPointF(X, Bottom + 0.5), QPointF(X, Bottom + 5.5));
        P.drawText(QRectF(X - 20, Bottom + 7, 40, 16), Qt::AlignCenter, QString::number(k));
    }
    for (int k = 0; k <= 100; k += 20) {
        const double Y = PixelY(k) + 0.5;
        P.drawLine(QPointF(Left - 4.5, Y), QPointF(Left + 0.5, Y));
        P.drawText(QRectF(Left - 48, Y - 8, 40, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(k));
    }
    QPainterPath Path;
    for (int i = 0; i <= 1000; ++i) {
        const double X = i / 100.0;
        const QPointF Q(PixelX(X) + 0.5, PixelY(Curve(X)) + 0.5);
        i ? Path.lineTo(Q) : Path.moveTo(Q);
    }
    P.setPen(QPen(Colour, 3));
    P.drawPath(Path);
    return I;
}

// A session of the chart, calibrated, with one series gathered along the
// curve: made through the edit layer, so the series gets the colour a
// click would give it.
void MakeSession(const std::string& Path)
{
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    RedCurveChart().save(&Buf, "PNG");
    TPicture Picture;
    Picture.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "red-curve.png");
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TEditor Editor(Doc);
    Editor.LoadPicture(Picture, "red-curve.png");
    TCalibration C;
    C.Origin = { PixelX(0), PixelY(0) };
    C.PointX = { PixelX(10), PixelY(0) };
    C.PointY = { PixelX(0), PixelY(100) };
    C.ValueX = 10;
    C.ValueY = 100;
    Editor.SetCoordinateSystem(C);
    Editor.SetXLabel("time");
    Editor.SetYLabel("signal");
    // Every half unit of x, on whole pixels along x as a click would be.
    for (int k = 0; k < 20; ++k) {
        const double X = 0.25 + k * 0.5;
        Editor.AddPoint(0, { std::round(PixelX(X)), std::round(PixelY(Wave(X))) });
    }
    Editor.RenameSeries(0, "wave");
    Doc.SaveToFile(Path);
}

// A time series: x the year 2020 in days over pixels 60..540, y 0..100.
constexpr double Jan2020 = 1577836800, Jan2021 = 1609459200; // seconds since 1970, UTC
double DayPixel(double Seconds)
{
    return Left + (Seconds - Jan2020) / (Jan2021 - Jan2020) * (Right - Left);
}
double Cases(double Day)
{
    return 10 + 70 * std::exp(-std::pow((Day - 120) / 45, 2)) + 15 * Day / 366;
}

QImage DateChart()
{
    QImage I(580, 400, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    QFont F = P.font();
    F.setPixelSize(12);
    P.setFont(F);
    P.setPen(QPen(Qt::black, 1));
    P.drawRect(QRectF(Left + 0.5, Top + 0.5, Right - Left, Bottom - Top));
    const char* Quarters[] = { "2020-01", "2020-04", "2020-07", "2020-10", "2021-01" };
    const double Starts[] = { Jan2020, 1585699200, 1593561600, 1601510400, Jan2021 };
    for (int k = 0; k < 5; ++k) {
        const double X = DayPixel(Starts[k]) + 0.5;
        P.drawLine(QPointF(X, Bottom + 0.5), QPointF(X, Bottom + 5.5));
        P.drawText(QRectF(X - 30, Bottom + 7, 60, 16), Qt::AlignCenter, QString::fromLatin1(Quarters[k]));
    }
    for (int k = 0; k <= 100; k += 20) {
        const double Y = PixelY(k) + 0.5;
        P.drawLine(QPointF(Left - 4.5, Y), QPointF(Left + 0.5, Y));
        P.drawText(QRectF(Left - 48, Y - 8, 40, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(k));
    }
    QPainterPath Path;
    for (int d = 0; d <= 366; ++d) {
        const QPointF Q(DayPixel(Jan2020 + d * 86400.0) + 0.5, PixelY(Cases(d)) + 0.5);
        d ? Path.lineTo(Q) : Path.moveTo(Q);
    }
    P.setPen(QPen(QColor(30, 90, 200), 2));
    P.drawPath(Path);
    return I;
}

void MakeDateSession(const std::string& Path)
{
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    DateChart().save(&Buf, "PNG");
    TPicture Picture;
    Picture.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "cases-2020.png");
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TEditor Editor(Doc);
    Editor.LoadPicture(Picture, "cases-2020.png");
    TCalibration C;
    C.Origin = { DayPixel(Jan2020), PixelY(0) };
    C.PointX = { DayPixel(Jan2021), PixelY(0) };
    C.PointY = { DayPixel(Jan2020), PixelY(100) };
    C.OriginValueX = Jan2020;
    C.ValueX = Jan2021;
    C.ValueY = 100;
    C.KindX = TAxisKind::Date;
    Editor.SetCoordinateSystem(C);
    Editor.SetXLabel("date");
    Editor.SetYLabel("cases per day");
    // Every 15 days, on whole pixels along x as a click would be.
    for (int d = 5; d < 366; d += 15)
        Editor.AddPoint(0, { std::round(DayPixel(Jan2020 + d * 86400.0)), std::round(PixelY(Cases(d))) });
    Editor.RenameSeries(0, "cases");
    Doc.SaveToFile(Path);
}

// Two panels side by side, each its own chart: the left panel a voltage,
// the right one a current, 580 pixels apart.
double Current(double X)
{
    return 20 + 6 * X;
}

void MakePlotsSession(const std::string& Path)
{
    QImage Both(1160, 400, QImage::Format_RGB32);
    {
        QPainter P(&Both);
        P.drawImage(0, 0, RedCurveChart());
        P.drawImage(580, 0, RedCurveChart(Current, QColor(30, 90, 200)));
    }
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    Both.save(&Buf, "PNG");
    TPicture Picture;
    Picture.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "two-panels.png");
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TEditor Editor(Doc);
    Editor.LoadPicture(Picture, "two-panels.png");
    const auto Panel = [&](double Shift, const std::function<double(double)>& Curve, const char* Name,
                           const char* YLabel) {
        TCalibration C;
        C.Origin = { Shift + PixelX(0), PixelY(0) };
        C.PointX = { Shift + PixelX(10), PixelY(0) };
        C.PointY = { Shift + PixelX(0), PixelY(100) };
        C.ValueX = 10;
        C.ValueY = 100;
        Editor.SetCoordinateSystem(C);
        Editor.SetXLabel("time");
        Editor.SetYLabel(YLabel);
        for (int k = 0; k < 20; ++k) {
            const double X = 0.25 + k * 0.5;
            Editor.AddPoint(0, { std::round(Shift + PixelX(X)), std::round(PixelY(Curve(X))) });
        }
        Editor.RenameSeries(0, Name);
    };
    Editor.RenamePlot(0, "Voltage");
    Panel(0, Wave, "voltage", "volts");
    Editor.AddPlot("Current");
    Panel(580, Current, "current", "milliamperes");
    Editor.SetCurrentPlot(0);
    Doc.SaveToFile(Path);
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void Save(const QImage& I, const QString& Path)
{
    if (!I.save(Path, "PNG"))
        throw std::runtime_error("cannot write " + Path.toStdString());
    std::printf("wrote %s (%d x %d)\n", qPrintable(Path), I.width(), I.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cg_make_screenshots OUTDIR\n");
        return 2;
    }
    const QDir Out(QString::fromLocal8Bit(argv[1]));
    try {
        QTemporaryDir Temp;
        // A settings file of its own: no recent files of the user's, and
        // the window at its default size rather than maximized.
        const QString Ini = Temp.filePath("curvegleaner.ini");
        QFile IniFile(Ini);
        if (!IniFile.open(QIODevice::WriteOnly) || IniFile.write("[Window]\nMaximized=0\n") <= 0)
            throw std::runtime_error("cannot write the settings file");
        IniFile.close();
        TMainForm::SetSettingsFileName(Ini.toStdString());
        // The File menu lists the session by its path: a short one.
        const QString Folder = QDir::temp().filePath("charts");
        if (QDir(Folder).exists() || !QDir().mkpath(Folder))
            throw std::runtime_error(Folder.toStdString() + " is there already: remove it first");
        const std::string Session = QDir(Folder).filePath("red-curve.phs").toStdString();
        MakeSession(Session);

        TMainForm Form;
        Form.SetArguments(QStringList());
        Form.show();
        Settle();
        Form.OpenSession(Session);
        Settle();
        const QImage Window = Form.grab().toImage();
        Save(Window, Out.filePath("first-use-window.png"));

        // The File menu opened from the menu bar, drawn where it opens.
        QMenuBar* Bar = Form.menuBar();
        QMenu* FileMenu = Form.findChild<QMenu*>(QStringLiteral("hmFile"));
        if (!FileMenu)
            throw std::runtime_error("the window has no File menu");
        Bar->setActiveAction(FileMenu->menuAction());
        Settle();
        if (!FileMenu->isVisible())
            FileMenu->popup(Bar->mapToGlobal(Bar->actionGeometry(FileMenu->menuAction()).bottomLeft()));
        Settle();
        QImage WithMenu = Form.grab().toImage();
        {
            QPainter P(&WithMenu);
            P.drawImage(Form.mapFromGlobal(FileMenu->pos()), FileMenu->grab().toImage());
        }
        Save(WithMenu, Out.filePath("file-menu.png"));
        FileMenu->close();
        Settle();

        const std::string Dates = QDir(Folder).filePath("cases-2020.phs").toStdString();
        MakeDateSession(Dates);
        Form.OpenSession(Dates);
        Settle();
        Save(Form.grab().toImage(), Out.filePath("dates-window.png"));

        const std::string Plots = QDir(Folder).filePath("two-panels.phs").toStdString();
        MakePlotsSession(Plots);
        Form.OpenSession(Plots);
        Settle();
        Save(Form.grab().toImage(), Out.filePath("plots-window.png"));
        QFile::remove(QString::fromStdString(Plots));

        // A figure page of a PDF loaded as the page chooser loads it, its
        // vector data read, the pointer resting on the dashed curve.
        const std::string Figure = CG_SOURCE_DIR "/tests/data/vectorpdf/mpl_two_panels.pdf";
        const int Dpi = 100;
        const std::string PageSession = QDir(Folder).filePath("figure-page.phs").toStdString();
        {
            TPicture Page;
            Page.SetGenerated(TPdfPages::RenderPage(TPdfPages::FromFile(Figure).Bytes(), 1, Dpi, Figure));
            TMemoryPaintBox Box;
            TDocument Doc(&Box);
            TEditor Editor(Doc);
            Editor.LoadPicture(Page, TPdfPages::PageFileName(Figure, 1));
            Doc.PdfFile = Figure;
            Doc.PdfPage = 1;
            Doc.PdfDpi = Dpi;
            Doc.SaveToFile(PageSession);
        }
        TMainForm Form2;
        Form2.SetArguments(QStringList());
        Form2.show();
        Settle();
        Form2.OpenSession(PageSession);
        Settle();
        Form2.findChild<QAction*>(QStringLiteral("aReadVectors"))->trigger();
        Settle();
        auto* Panel = Form2.findChild<TVectorPanel*>(QStringLiteral("VectorPanel"));
        auto* Box = Form2.findChild<TPaintBoxWidget*>(QStringLiteral("pbDocument"));
        if (!Panel || !Box || Panel->Candidates().empty())
            throw std::runtime_error("no vector data read from " + Figure);
        for (size_t i = 0; i < Panel->Candidates().size(); ++i) {
            const TVectorCandidate& C = Panel->Candidates()[i];
            if (C.Text.find("Damped cosine") == std::string::npos)
                continue;
            const TPointF P = C.Lines[C.Lines.size() / 2].front();
            const QPointF At = Box->ViewTransform().PictureToView(P);
            QMouseEvent Move(
                QEvent::MouseMove, At, Box->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(static_cast<QWidget*>(Box), &Move);
        }
        Settle();
        Save(Form2.grab().toImage(), Out.filePath("vectors-window.png"));
        QFile::remove(QString::fromStdString(PageSession));
        QFile::remove(QString::fromStdString(Dates));
        QFile::remove(QString::fromStdString(Session));
        QDir().rmdir(Folder);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "cg_make_screenshots: %s\n", E.what());
        return 1;
    }
    return 0;
}
