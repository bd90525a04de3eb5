// The page chooser: one entry per page with its thumbnail drawn from the
// event loop, the proposed page and resolution, and what it hands back.

#include "pagechooser.h"

#include <QApplication>
#include <QListWidget>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PageChooser, ShowsEveryPageAndTheResolutionRange)
{
    std::vector<int> Drawn;
    TPageRequest R;
    R.Title = "Choose Page";
    R.FileName = "/papers/paper.pdf";
    R.PageCount = 5;
    R.Page = 3;
    R.Dpi = 150;
    R.Thumbnail = [&](int Page, int MaxSide) {
        Drawn.push_back(Page);
        QImage I(MaxSide * 3 / 4, MaxSide, QImage::Format_RGB32);
        I.fill(Qt::red);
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
    // Nothing is drawn while the dialog is built.
    EXPECT_TRUE(Drawn.empty());
    for (int i = 0; i < 10 && Drawn.size() < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(Drawn, (std::vector<int> { 1, 2, 3, 4, 5 }));

    Dialog.Pages()->setCurrentRow(4);
    Dialog.Resolution()->setValue(5000); // kept within the range
    EXPECT_EQ(Dialog.Page(), 5);
    EXPECT_EQ(Dialog.Dpi(), 1200);
}

} // namespace
