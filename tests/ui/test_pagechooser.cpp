// The page chooser: one entry per page, thumbnails drawn only for the pages
// in view, off the window's thread, and kept within a bound; the proposed
// page and resolution, and what it hands back.

#include "document/pdfpages.h"
#include "ui/dialogs/pagechooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

// What the chooser asked to be drawn, from whichever thread.
struct TDrawLog
{
    std::mutex Mutex;
    std::vector<int> Pages;
    std::atomic<int> OnWindowThread { 0 };
    std::atomic<int> AtOnce { 0 };
    std::atomic<int> MostAtOnce { 0 };

    void Note(int Page)
    {
        const int Now = ++AtOnce;
        MostAtOnce = std::max(MostAtOnce.load(), Now);
        if (QThread::currentThread() == qApp->thread())
            ++OnWindowThread;
        const std::lock_guard<std::mutex> Lock(Mutex);
        Pages.push_back(Page);
    }
    void Done() { --AtOnce; }
    std::vector<int> Drawn()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return Pages;
    }
};

// A PDF of Pages pages written out by hand (a PDF writer takes long for
// thousands of pages): every page 4 x 3 inches, white, with a black square
// from 1 to 2 inches either way, all sharing one content stream.
QByteArray ManyPagePdf(int Pages)
{
    QByteArray Pdf = "%PDF-1.4\n";
    std::vector<qsizetype> At;
    const auto Object = [&](const QByteArray& Body) {
        At.push_back(Pdf.size());
        Pdf += QByteArray::number(qsizetype(At.size())) + " 0 obj\n" + Body + "\nendobj\n";
    };
    Object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray Kids;
    for (int i = 0; i < Pages; ++i)
        Kids += QByteArray::number(4 + i) + " 0 R ";
    Object("<< /Type /Pages /Count " + QByteArray::number(Pages) + " /Kids [" + Kids + "] >>");
    const QByteArray Content = "0 0 0 rg 72 72 72 72 re f";
    Object("<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream");
    for (int i = 0; i < Pages; ++i)
        Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 216] /Contents 3 0 R >>");
    const qsizetype Xref = Pdf.size();
    Pdf += "xref\n0 " + QByteArray::number(qsizetype(At.size()) + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype Offset : At)
        Pdf += QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    Pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(At.size()) + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(Xref) + "\n%%EOF\n";
    return Pdf;
}

// Lets the event loop run until Ready, for a few seconds at most.
template <class F> void ProcessUntil(F Ready)
{
    QElapsedTimer T;
    T.start();
    while (!Ready() && T.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    QApplication::processEvents();
}

TEST(PageChooser, ShowsEveryPageAndTheResolutionRange)
{
    TDrawLog Log;
    TPageRequest R;
    R.Title = "Choose Page";
    R.FileName = "/papers/paper.pdf";
    R.PageCount = 5;
    R.Page = 3;
    R.Dpi = 150;
    R.Thumbnail = [&](int Page, int MaxSide) {
        Log.Note(Page);
        QImage I(MaxSide * 3 / 4, MaxSide, QImage::Format_RGB32);
        I.fill(Qt::red);
        Log.Done();
        return I;
    };
    TPageChooser Dialog(R);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Choose Page"));
    ASSERT_EQ(Dialog.Pages()->count(), 5);
    EXPECT_EQ(Dialog.Pages()->item(4)->text(), QStringLiteral("Page 5"));
    EXPECT_EQ(Dialog.Page(), 3);
    EXPECT_EQ(Dialog.Dpi(), 150);
    EXPECT_EQ(Dialog.Resolution()->minimum(), 72);
    EXPECT_EQ(Dialog.Resolution()->maximum(), 1200);
    // Nothing is drawn while the dialog is built; once shown, every page is
    // in view and drawn.
    QApplication::processEvents();
    EXPECT_TRUE(Log.Drawn().empty());
    Dialog.show();
    ProcessUntil([&] { return Dialog.ThumbnailsKept() == 5; });
    std::vector<int> Drawn = Log.Drawn();
    std::sort(Drawn.begin(), Drawn.end());
    EXPECT_EQ(Drawn, (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Log.OnWindowThread, 0);
    // The drawn page is what its entry shows now.
    const QImage Shown = Dialog.Pages()->item(1)->icon().pixmap(QSize(96, 128)).toImage();
    EXPECT_EQ(QColor(Shown.pixel(Shown.width() / 2, Shown.height() / 2)), QColor(Qt::red));

    Dialog.Pages()->setCurrentRow(4);
    Dialog.Resolution()->setValue(5000); // kept within the range
    EXPECT_EQ(Dialog.Page(), 5);
    EXPECT_EQ(Dialog.Dpi(), 1200);
}

// A long PDF: only the pages in view are drawn, one at a time and never on
// the window's thread, and however far the list is scrolled no more than the
// bound of thumbnails is kept.
TEST(PageChooser, ALongDocumentDrawsOnlyWhatIsInViewWithinABound)
{
    constexpr int PageCount = 3000;
    const TPdfPages Pdf(ManyPagePdf(PageCount), "long.pdf");
    ASSERT_EQ(Pdf.PageCount(), PageCount);
    TDrawLog Log;
    TPageRequest R;
    R.Title = "Choose Page";
    R.FileName = "long.pdf";
    R.PageCount = PageCount;
    R.Thumbnail = [&](int Page, int MaxSide) {
        Log.Note(Page);
        QImage I = Pdf.Thumbnail(Page, MaxSide);
        Log.Done();
        return I;
    };
    TPageChooser Dialog(R);
    Dialog.resize(640, 480);
    Dialog.show();
    QListWidget* List = Dialog.Pages();
    const auto InView = [&] {
        std::set<int> Pages;
        const QRect View = List->viewport()->rect();
        for (int i = 0; i < List->count(); ++i)
            if (List->visualItemRect(List->item(i)).intersects(View))
                Pages.insert(i + 1);
        return Pages;
    };
    std::set<int> Shown = InView();
    ASSERT_FALSE(Shown.empty());
    ASSERT_LT(Shown.size(), 100u);
    ProcessUntil([&] { return Dialog.ThumbnailsKept() >= int(Shown.size()); });
    for (int Page : Log.Drawn())
        EXPECT_TRUE(Shown.count(Page)) << "page " << Page << " is not in view";
    // The first page's thumbnail is its chart: a black square on white.
    const QImage First = List->item(0)->icon().pixmap(QSize(128, 96)).toImage();
    EXPECT_EQ(QColor(First.pixel(First.width() * 3 / 8, First.height() / 2)), QColor(Qt::black));

    // Scrolled page by page of the list to the end, and back up.
    QScrollBar* Bar = List->verticalScrollBar();
    std::set<int> EverShown = Shown;
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int Step = 0; Step <= 10; ++Step) {
            const int Where = Bar->maximum() * (Pass == 0 ? Step : 10 - Step) / 10;
            Bar->setValue(Where);
            QApplication::processEvents();
            Shown = InView();
            EverShown.insert(Shown.begin(), Shown.end());
            ProcessUntil([&] {
                return std::all_of(Shown.begin(), Shown.end(), [&](int P) {
                    const std::vector<int> D = Log.Drawn();
                    return std::find(D.begin(), D.end(), P) != D.end();
                });
            });
            EXPECT_LE(Dialog.ThumbnailsKept(), TPageChooser::MaxThumbnails);
        }
    const std::vector<int> Drawn = Log.Drawn();
    // Far fewer than the document's pages, and every one of them was in view.
    EXPECT_LT(Drawn.size(), size_t(PageCount) / 2);
    for (int Page : Drawn)
        EXPECT_TRUE(EverShown.count(Page)) << "page " << Page << " was never in view";
    EXPECT_EQ(Log.OnWindowThread, 0);
    EXPECT_EQ(Log.MostAtOnce, 1);
    EXPECT_LE(Dialog.ThumbnailsKept(), TPageChooser::MaxThumbnails);
}

} // namespace

namespace {

// "Read vector data" follows what the chosen page holds, asked off the
// window's thread, until the user sets it; then it stays as set. A request
// that cannot tell shows no such box.
TEST(PageChooser, OffersReadVectorDataCheckedWhilePageHoldsIt)
{
    std::atomic<int> OnWindowThread { 0 };
    std::mutex Mutex;
    std::vector<int> Asked;
    TPageRequest R;
    R.Title = "Choose Page";
    R.FileName = "/papers/paper.pdf";
    R.PageCount = 3;
    R.Page = 1;
    R.HasVectorData = [&](int Page, const std::atomic<bool>&) {
        if (QThread::currentThread() == qApp->thread())
            ++OnWindowThread;
        const std::lock_guard<std::mutex> Lock(Mutex);
        Asked.push_back(Page);
        return Page == 2;
    };
    TPageChooser Dialog(R);
    auto* Box = Dialog.findChild<QCheckBox*>(QStringLiteral("cbReadVectors"));
    auto* Note = Dialog.findChild<QLabel*>(QStringLiteral("lblVectors"));
    ASSERT_NE(Box, nullptr);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Box->text(), QStringLiteral("Read &vector data"));
    const auto Known = [&](int Page) {
        return [&, Page] { return Note->text().startsWith(QStringLiteral("Page %1 holds").arg(Page)); };
    };
    ProcessUntil(Known(1));
    EXPECT_EQ(Note->text(), QStringLiteral("Page 1 holds no plot drawn as vectors."));
    EXPECT_FALSE(Box->isChecked());
    EXPECT_FALSE(Dialog.ReadVectors());

    Dialog.Pages()->setCurrentRow(1);
    ProcessUntil(Known(2));
    EXPECT_EQ(Note->text(), QStringLiteral("Page 2 holds plots drawn as vectors."));
    EXPECT_TRUE(Box->isChecked());
    EXPECT_TRUE(Dialog.ReadVectors());
    Dialog.Pages()->setCurrentRow(2);
    ProcessUntil(Known(3));
    EXPECT_FALSE(Box->isChecked());

    // Set by the user: it stays, whatever page is chosen; a page looked at
    // once is not asked again.
    Dialog.Pages()->setCurrentRow(1);
    EXPECT_TRUE(Box->isChecked());
    Box->click();
    Dialog.Pages()->setCurrentRow(0);
    Dialog.Pages()->setCurrentRow(1);
    QApplication::processEvents();
    EXPECT_FALSE(Box->isChecked());
    EXPECT_FALSE(Dialog.ReadVectors());
    EXPECT_EQ(OnWindowThread, 0);
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        std::vector<int> Pages = Asked;
        std::sort(Pages.begin(), Pages.end());
        EXPECT_EQ(Pages, (std::vector<int> { 1, 2, 3 }));
    }

    TPageRequest Plain = R;
    Plain.HasVectorData = nullptr;
    TPageChooser Without(Plain);
    EXPECT_EQ(Without.findChild<QCheckBox*>(QStringLiteral("cbReadVectors")), nullptr);
    EXPECT_FALSE(Without.ReadVectors());
}

} // namespace
