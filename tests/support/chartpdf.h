#pragma once
// A PDF drawn by the test itself: pages of 4 x 3 inches, each a small chart
// whose shapes sit at whole inches, so the pixel any resolution puts them at
// is known beforehand.
//
// On every page: white paper, a black square from (1 in, 1 in) to
// (2 in, 2 in), axes along x = 0.5 in and y = 2.75 in. On page k a blue bar
// covers x 2.5 to 3.5 in, y 0.25 to 0.25 + 0.5 k in.

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

inline QByteArray MakeChartPdf(int Pages)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        Writer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch, QString(), QPageSize::ExactMatch));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        Writer.setResolution(72); // painter units are points
        QPainter P(&Writer);
        for (int k = 1; k <= Pages; ++k) {
            if (k > 1)
                Writer.newPage();
            P.fillRect(QRectF(0, 0, 288, 216), Qt::white);
            P.setPen(QPen(Qt::black, 1.5));
            P.drawLine(QPointF(36, 18), QPointF(36, 198));
            P.drawLine(QPointF(36, 198), QPointF(270, 198));
            P.fillRect(QRectF(72, 72, 72, 72), Qt::black);
            P.fillRect(QRectF(180, 18, 72, 36.0 * k), QColor(0, 0, 255));
        }
    }
    return Bytes;
}
