#pragma once
// Session and picture files for the main window's tests, written without a
// window: a document on a memory paint box, saved as the program saves it.

#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TSeriesDef
{
    std::string Name;
    std::vector<TPoint> Points;
};

// A picture of Width x Height with a few lines on it, encoded in Format
// ("PNG", "JPG", ...).
inline QByteArray PictureBytes(int Width, int Height, const char* Format = "PNG")
{
    QImage Img(Width, Height, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setPen(Qt::black);
    P.drawLine(10, Height - 10, Width - 10, Height - 10);
    P.drawLine(10, 10, 10, Height - 10);
    P.setPen(Qt::blue);
    P.drawLine(10, Height - 10, Width - 10, 10);
    P.end();
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Img.save(&Buffer, Format));
    return Bytes;
}

inline void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    ASSERT_EQ(F.write(Bytes), Bytes.size());
}

inline QByteArray ReadFileBytes(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return QByteArray();
    return F.readAll();
}

// A complete session: a 400 x 300 picture "plot.png", origin (20, 280), X
// axis point (380, 280) worth 36, Y axis point (20, 20) worth 0.14, the
// labels "time" and "flow", and Series.
inline void WriteSession(const std::string& Path, const std::vector<TSeriesDef>& Series)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    const QByteArray Png = PictureBytes(400, 300);
    TPicture Pic;
    Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "plot.png");
    Doc.SetPicture(Pic, "plot.png", true);
    TDataInput& In = *Doc.Input;
    In.SetOrigin({ 20, 280 });
    In.SetScaleX(36);
    In.SetPointX({ 380, 280 });
    In.SetScaleY(0.14);
    In.SetPointY({ 20, 20 });
    In.SetXLabel("time");
    In.SetYLabel("flow");
    for (const TSeriesDef& S : Series) {
        TDataSet* Set = In.AddSeries();
        Set->SetName(S.Name);
        for (const TPoint& P : S.Points)
            Set->AddPoint(P.x, P.y);
    }
    Doc.SaveToFile(Path);
}

// The names of Series.
inline std::vector<std::string> SeriesNames(const TDataInput& In)
{
    std::vector<std::string> Names;
    for (int i = 0; i < In.SeriesCount(); ++i)
        Names.push_back(In.GetSeries(i)->Name);
    return Names;
}
