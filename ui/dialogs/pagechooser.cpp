#include "ui/dialogs/pagechooser.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int ThumbSide = 128;
// Pages asked for and not drawn yet: a fast scroll through a long document
// asks for many that are out of view again before their turn.
constexpr size_t MaxWanted = 64;

// A blank sheet standing in for a page not drawn yet.
QPixmap Placeholder()
{
    QPixmap P(ThumbSide * 3 / 4, ThumbSide);
    P.fill(Qt::white);
    QPainter Pt(&P);
    Pt.setPen(Qt::gray);
    Pt.drawRect(P.rect().adjusted(0, 0, -1, -1));
    return P;
}

// A page's entry: its icon is asked of the chooser whenever the list paints
// it, so nothing is drawn for pages never in view.
class TPageItem final : public QListWidgetItem
{
public:
    TPageItem(TPageChooser* AChooser, int APage, const QString& Text, QListWidget* List)
        : QListWidgetItem(Text, List)
        , Chooser(AChooser)
        , Page(APage)
    { }
    QVariant data(int Role) const override
    {
        if (Role == Qt::DecorationRole)
            return Chooser->PageIcon(Page);
        return QListWidgetItem::data(Role);
    }

private:
    TPageChooser* Chooser;
    int Page;
};

} // namespace

TPageChooser::TPageChooser(const TPageRequest& ARequest, QWidget* Parent)
    : QDialog(Parent)
    , Request(ARequest)
    , Blank(Placeholder())
{
    setObjectName(QStringLiteral("PageChooser"));
    setWindowTitle(QString::fromStdString(Request.Title));
    auto* Layout = new QVBoxLayout(this);
    const QString File = QFileInfo(QString::fromStdString(Request.FileName)).fileName();
    Layout->addWidget(new QLabel(Request.PageCount > 1 ? tr("Choose the page of %1 to digitize:").arg(File)
                                                       : tr("%1 becomes the picture:").arg(File)));

    List = new QListWidget(this);
    List->setViewMode(QListView::IconMode);
    List->setIconSize(QSize(ThumbSide, ThumbSide));
    List->setResizeMode(QListView::Adjust);
    List->setMovement(QListView::Static);
    // Every item's size is the first's: the list never asks the others'
    // icons to lay them out.
    List->setUniformItemSizes(true);
    List->setSpacing(6);
    List->setMinimumSize(4 * (ThumbSide + 24), 2 * (ThumbSide + 40));
    for (int i = 1; i <= Request.PageCount; ++i)
        new TPageItem(this, i, tr("Page %1").arg(i), List);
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
    if (Request.HasVectorData) {
        VectorsBox = new QCheckBox(tr("Read &vector data"), this);
        VectorsBox->setObjectName(QStringLiteral("cbReadVectors"));
        VectorsBox->setToolTip(
            tr("Once the page is loaded, show its curves, markers and axes as the plotting program "
               "drew them, to take with exact values"));
        VectorsLabel = new QLabel(this);
        VectorsLabel->setObjectName(QStringLiteral("lblVectors"));
        Layout->addWidget(VectorsBox);
        Layout->addWidget(VectorsLabel);
        connect(VectorsBox, &QCheckBox::toggled, this, [this] {
            if (!SettingVectorsBox)
                VectorsSetByUser = true;
        });
        connect(List, &QListWidget::currentRowChanged, this, [this] { PageChosen(); });
    }

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Layout->addWidget(Buttons);

    // Drawing a page can take long: the window's thread only asks and shows.
    if (Request.Thumbnail || Request.HasVectorData)
        Drawer = std::thread([this] { DrawPages(); });
    if (Request.HasVectorData)
        PageChosen();
}

TPageChooser::~TPageChooser()
{
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Stopping = true;
        VectorsStop = true;
    }
    Asked.notify_all();
    if (Drawer.joinable())
        Drawer.join();
    // The items ask this chooser for their icons: they go first.
    List->clear();
}

QIcon TPageChooser::PageIcon(int Page)
{
    if (const QPixmap* Kept = Thumbnails.object(Page))
        return QIcon(*Kept);
    // The list asks for a few items out of view too (its last, to lay
    // itself out): only pages in view are drawn.
    const QRect Where = List->visualItemRect(List->item(Page - 1));
    if (Request.Thumbnail && Where.intersects(List->viewport()->rect())) {
        const std::lock_guard<std::mutex> Lock(Mutex);
        if (Pending.insert(Page).second) {
            Wanted.push_back(Page);
            if (Wanted.size() > MaxWanted) {
                Pending.erase(Wanted.front());
                Wanted.pop_front();
            }
            Asked.notify_one();
        }
    }
    return Blank;
}

void TPageChooser::DrawPages()
{
    for (;;) {
        int Page = 0;
        int LookAt = 0;
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            Asked.wait(Lock, [this] { return Stopping || !Wanted.empty() || VectorsWanted > 0; });
            if (Stopping)
                return;
            // The chosen page's vector data first: it sets the box the
            // user is about to look at.
            if (VectorsWanted > 0) {
                LookAt = VectorsWanted;
                VectorsWanted = 0;
                VectorsStop = false;
            } else {
                // The newest request is the page in view now.
                Page = Wanted.back();
                Wanted.pop_back();
            }
        }
        if (LookAt > 0) {
            const bool Found = Request.HasVectorData(LookAt, VectorsStop);
            if (!VectorsStop)
                QMetaObject::invokeMethod(
                    this, [this, LookAt, Found] { VectorsFound(LookAt, Found); }, Qt::QueuedConnection);
            continue;
        }
        if (!Request.Thumbnail)
            continue;
        const QImage Thumb = Request.Thumbnail(Page, ThumbSide);
        // Dropped with the chooser if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, Page, Thumb] { Keep(Page, Thumb); }, Qt::QueuedConnection);
    }
}

void TPageChooser::Keep(int Page, const QImage& Thumb)
{
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Pending.erase(Page);
    }
    if (Thumb.isNull() || Page < 1 || Page > List->count())
        return; // the blank sheet stays
    Thumbnails.insert(Page, new QPixmap(QPixmap::fromImage(Thumb)));
    List->update(List->model()->index(Page - 1, 0));
}

int TPageChooser::Page() const
{
    return List->currentRow() + 1;
}

int TPageChooser::Dpi() const
{
    return DpiBox->value();
}

bool TPageChooser::ReadVectors() const
{
    return VectorsBox && VectorsBox->isChecked();
}

void TPageChooser::PageChosen()
{
    const int Chosen = Page();
    if (Chosen >= 1 && !VectorPages.count(Chosen)) {
        const std::lock_guard<std::mutex> Lock(Mutex);
        // What another page held is no longer wanted.
        VectorsStop = true;
        VectorsWanted = Chosen;
        Asked.notify_one();
    }
    ShowVectorsState();
}

void TPageChooser::VectorsFound(int Page, bool Found)
{
    VectorPages[Page] = Found;
    ShowVectorsState();
}

void TPageChooser::ShowVectorsState()
{
    if (!VectorsBox)
        return;
    const int Chosen = Page();
    const auto Known = VectorPages.find(Chosen);
    if (Known == VectorPages.end()) {
        VectorsLabel->setText(tr("Looking for vector data on page %1...").arg(Chosen));
        return;
    }
    VectorsLabel->setText(Known->second ? tr("Page %1 holds plots drawn as vectors.").arg(Chosen)
                                        : tr("Page %1 holds no plot drawn as vectors.").arg(Chosen));
    if (!VectorsSetByUser) {
        SettingVectorsBox = true;
        VectorsBox->setChecked(Known->second);
        SettingVectorsBox = false;
    }
}
