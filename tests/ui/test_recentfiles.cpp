// The recent sessions list on its own, without a window.

#include "ui/recentfiles.h"

#include <gtest/gtest.h>

namespace {

// Builds the names "/s/From.phs" through "/s/To.phs", both ends included, so Names(1, 3) gives
// three names and a From greater than To gives an empty list.
QStringList Names(int From, int To)
{
    QStringList L;
    for (int i = From; i <= To; ++i)
        L << QStringLiteral("/s/%1.phs").arg(i);
    return L;
}

// Set drops the empty name and the second "/a.phs", keeping the first place each name had; that
// leaves nine names, "/a.phs" to "/i.phs", and only the first eight stay, so "/i.phs" is cut;
// Set({}) then empties the list.
TEST(RecentFiles, TheSettingsListLosesEmptyNamesAndRepeatsAndKeepsTheFirstEight)
{
    TRecentFiles R(8);
    R.Set({ "/a.phs", "", "/b.phs", "/a.phs", "/c.phs", "/d.phs", "/e.phs", "/f.phs", "/g.phs", "/h.phs",
        "/i.phs" });
    EXPECT_EQ(R.Files(),
        QStringList({ "/a.phs", "/b.phs", "/c.phs", "/d.phs", "/e.phs", "/f.phs", "/g.phs", "/h.phs" }));
    R.Set({});
    EXPECT_EQ(R.Count(), 0);
}

// Noting "/s/5.phs" moves it to the front without a second copy. Noting the new "/s/9.phs" on a
// full list of eight pushes the last entry, "/s/8.phs", off, leaving 9, 5, 1, 2, 3, 4, 6, 7.
TEST(RecentFiles, ANotedSessionComesFirstOnceAndTheOldestFallsOff)
{
    TRecentFiles R(8);
    R.Set(Names(1, 8));
    R.Note("/s/5.phs");
    EXPECT_EQ(R.Files(),
        QStringList({ "/s/5.phs", "/s/1.phs", "/s/2.phs", "/s/3.phs", "/s/4.phs", "/s/6.phs", "/s/7.phs",
            "/s/8.phs" }));
    R.Note("/s/9.phs");
    EXPECT_EQ(R.Count(), 8);
    EXPECT_EQ(R.At(0), "/s/9.phs");
    EXPECT_EQ(R.At(1), "/s/5.phs");
    EXPECT_EQ(R.At(7), "/s/7.phs");
    EXPECT_FALSE(R.Files().contains("/s/8.phs"));
}

// At gives an empty string for -1 and for Count (3), and RemoveAt gives false for both.
// RemoveAt(1) takes out "/s/2.phs".
TEST(RecentFiles, EntriesOutsideTheListAreEmptyAndCannotBeRemoved)
{
    TRecentFiles R(8);
    R.Set(Names(1, 3));
    EXPECT_EQ(R.At(-1), QString());
    EXPECT_EQ(R.At(3), QString());
    EXPECT_FALSE(R.RemoveAt(3));
    EXPECT_FALSE(R.RemoveAt(-1));
    EXPECT_TRUE(R.RemoveAt(1));
    EXPECT_EQ(R.Files(), QStringList({ "/s/1.phs", "/s/3.phs" }));
}

} // namespace
