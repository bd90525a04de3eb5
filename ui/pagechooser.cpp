/*
 * Shows a dialog with one icon per page and a resolution box, and reports the page and dpi picked.
 * Each page starts with a blank placeholder icon. When the request supplies a thumbnail function,
 * a zero-interval timer replaces the placeholders two pages per tick, in page order, until the
 * last page is drawn. Page numbers are one-based throughout, while list rows are zero-based.
 */
#include "pagechooser.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int ThumbSide = 128;

// A blank sheet standing in for a page not drawn yet.
QPixmap Placeholder()
{
    // 96 by 128 pixels: a portrait sheet inside the square icon size.
    QPixmap P(ThumbSide * 3 / 4, ThumbSide);
    P.fill(Qt::white);
    QPainter Pt(&P);
    Pt.setPen(Qt::gray);
    // Shrunk by one pixel so the outline's right and bottom edges fall inside the pixmap.
    Pt.drawRect(P.rect().adjusted(0, 0, -1, -1));
    return P;
}

} // namespace

TPageChooser::TPageChooser(const TPageRequest& ARequest, QWidget* Parent)
    : QDialog(Parent)
    , Request(ARequest)
{
    setObjectName(QStringLiteral("PageChooser"));
    setWindowTitle(QString::fromStdString(Request.Title));
    auto* Layout = new QVBoxLayout(this);
    const QString File = QFileInfo(QString::fromStdString(Request.FileName)).fileName();
    Layout->addWidget(new QLabel(Request.PageCount > 1
            ? tr("Choose the page of %1 to digitize:").arg(File)
            : tr("%1 becomes the picture:").arg(File)));

    List = new QListWidget(this);
    List->setViewMode(QListView::IconMode);
    List->setIconSize(QSize(ThumbSide, ThumbSide));
    List->setResizeMode(QListView::Adjust);
    List->setMovement(QListView::Static);
    List->setUniformItemSizes(true);
    List->setSpacing(6);
    // Room for about four thumbnails across and two rows: 608 by 336 pixels.
    List->setMinimumSize(4 * (ThumbSide + 24), 2 * (ThumbSide + 40));
    const QPixmap Blank = Placeholder();
    for (int i = 1; i <= Request.PageCount; ++i)
        new QListWidgetItem(QIcon(Blank), tr("Page %1").arg(i), List);
    // The requested page is clamped into range: page 0 of 5 selects row 0, and page 9 of 5 selects
    // row 4.
    List->setCurrentRow(std::clamp(Request.Page, 1, std::max(1, Request.PageCount)) - 1);
    Layout->addWidget(List, 1);

    auto* Form = new QFormLayout;
    DpiBox = new QSpinBox(this);
    DpiBox->setRange(Request.MinDpi, Request.MaxDpi);
    DpiBox->setSingleStep(50);
    DpiBox->setSuffix(tr(" dpi"));
    DpiBox->setValue(Request.Dpi);
    Form->addRow(tr("&Resolution:"), DpiBox);
    Layout->addLayout(Form);

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Layout->addWidget(Buttons);

    // Thumbnails are drawn a few at a time from the event loop, so a long
    // document opens its chooser at once and the dialog stays usable.
    Drawing = new QTimer(this);
    Drawing->setInterval(0);
    connect(Drawing, &QTimer::timeout, this, &TPageChooser::DrawSomeThumbnails);
    if (Request.Thumbnail)
        Drawing->start();
}

void TPageChooser::DrawSomeThumbnails()
{
    // Two pages per tick; a null image leaves that page's placeholder in place.
    for (int n = 0; n < 2 && NextThumbnail <= Request.PageCount; ++n, ++NextThumbnail) {
        const QImage Thumb = Request.Thumbnail(NextThumbnail, ThumbSide);
        if (!Thumb.isNull())
            List->item(NextThumbnail - 1)->setIcon(QIcon(QPixmap::fromImage(Thumb)));
    }
    if (NextThumbnail > Request.PageCount)
        Drawing->stop();
}

int TPageChooser::Page() const
{
    // With no current row this gives 0.
    return List->currentRow() + 1;
}

int TPageChooser::Dpi() const
{
    return DpiBox->value();
}
