// The artwork built into the program: the wizard picture strip and the tool-bar
// images, read back from the resources exactly as the windows load them.

#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <vector>

// The resources live in the ui library, a static library: its resource object
// is only linked in when someone asks for it.
static void LoadResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// The tool-bar images the action table refers to: 00 to 25.
constexpr int ImageCount = 26;
constexpr int StripWidth = 354;
constexpr int StripHeight = 2051;
constexpr std::array<int, 7> StepTop = { 90, 400, 609, 918, 1280, 1655, 1897 };
constexpr int ShownRows = 345;

class ArtworkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadResources(); }
};

bool RowIsBlack(const QImage& Image, int Y)
{
    for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) != qRgb(0, 0, 0))
            return false;
    return true;
}

// The first non-white pixel in a rectangle of the strip, or "" when all is white.
QString FirstInk(const QImage& Image, const QRect& Area)
{
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Image.pixel(X, Y) != qRgb(255, 255, 255))
                return QStringLiteral("(%1, %2)").arg(X).arg(Y);
    return QString();
}

int BandEnd(int Step)
{
    return Step + 1 < int(StepTop.size()) ? StepTop[Step + 1] : StripHeight;
}

QImage LoadIcon(int Index, bool Large)
{
    return QImage(QStringLiteral(":/icons/%1%2.png")
                      .arg(Index, 2, 10, QLatin1Char('0'))
                      .arg(Large ? QStringLiteral("@2x") : QString()));
}

int DifferingPixels(const QImage& A, const QImage& B)
{
    QImage Ca = A.convertToFormat(QImage::Format_ARGB32), Cb = B.convertToFormat(QImage::Format_ARGB32);
    int Count = 0;
    for (int Y = 0; Y < Ca.height(); ++Y)
        for (int X = 0; X < Ca.width(); ++X)
            Count += Ca.pixel(X, Y) != Cb.pixel(X, Y);
    return Count;
}

TEST_F(ArtworkTest, WizardStripHasTheLayoutTheWizardCutsItBy)
{
    QImage Strip(QStringLiteral(":/WIZARD"));
    ASSERT_FALSE(Strip.isNull());
    EXPECT_EQ(Strip.size(), QSize(StripWidth, StripHeight));
    EXPECT_EQ(Strip.format(), QImage::Format_Indexed8);
    EXPECT_EQ(Strip.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Strip.pixel(StripWidth - 1, StripHeight - 1), qRgb(255, 255, 255));
    for (int Top : StepTop) {
        SCOPED_TRACE(Top);
        EXPECT_TRUE(RowIsBlack(Strip, Top));
        EXPECT_FALSE(RowIsBlack(Strip, Top - 1));
        EXPECT_FALSE(RowIsBlack(Strip, Top + 1));
    }
    // No other row is a separator: the wizard would show it as a stray line.
    int BlackRows = 0;
    for (int Y = 0; Y < StripHeight; ++Y)
        BlackRows += RowIsBlack(Strip, Y);
    EXPECT_EQ(BlackRows, int(StepTop.size()));
}

TEST_F(ArtworkTest, EveryStepBandFitsTheShownRowsAndHasContent)
{
    QImage Strip(QStringLiteral(":/WIZARD"));
    ASSERT_FALSE(Strip.isNull());
    for (int Step = 0; Step < int(StepTop.size()); ++Step) {
        SCOPED_TRACE(Step);
        const int Top = StepTop[Step], End = BandEnd(Step);
        const int LastShown = std::min(Top + ShownRows, End - 2);
        EXPECT_FALSE(FirstInk(Strip, QRect(QPoint(0, Top + 1), QPoint(StripWidth - 1, LastShown))).isEmpty());
        // Rows the wizard never shows must stay blank: the band's last row and
        // whatever lies beyond the 345 rows of its view.
        EXPECT_EQ(
            FirstInk(Strip, QRect(QPoint(0, LastShown + 1), QPoint(StripWidth - 1, End - 1))), QString());
    }
}

TEST_F(ArtworkTest, StepBandsKeepBlankRoomUnderTheWizardButtons)
{
    // Step and button place in the wizard's panel; the picture sits at (8, 8)
    // of the panel and starts one row below the band's separator line.
    struct TCase
    {
        int Step;
        QRect Button;
    };
    const TCase Cases[] = {
        { 1, QRect(240, 104, 113, 25) },
        { 2, QRect(11, 176, 153, 22) },
        { 3, QRect(11, 176, 153, 22) },
        { 3, QRect(11, 200, 153, 22) },
        { 4, QRect(11, 176, 153, 22) },
        { 4, QRect(11, 200, 153, 22) },
        { 4, QRect(11, 224, 153, 22) },
        { 5, QRect(136, 64, 105, 22) },
        { 5, QRect(11, 248, 153, 22) },
        { 6, QRect(240, 64, 113, 22) },
        { 6, QRect(240, 136, 113, 22) },
    };
    QImage Strip(QStringLiteral(":/WIZARD"));
    ASSERT_FALSE(Strip.isNull());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Step);
        QRect Area = Case.Button.translated(-8, StepTop[Case.Step] + 1 - 8);
        Area = Area.intersected(
            QRect(QPoint(0, StepTop[Case.Step] + 1), QPoint(StripWidth - 1, BandEnd(Case.Step) - 1)));
        ASSERT_FALSE(Area.isEmpty());
        EXPECT_EQ(FirstInk(Strip, Area), QString());
    }
}

TEST_F(ArtworkTest, AllToolBarImagesExistInBothSizes)
{
    for (int Index = 0; Index < ImageCount; ++Index) {
        SCOPED_TRACE(Index);
        QImage Small = LoadIcon(Index, false), Large = LoadIcon(Index, true);
        ASSERT_FALSE(Small.isNull());
        ASSERT_FALSE(Large.isNull());
        EXPECT_EQ(Small.size(), QSize(16, 16));
        EXPECT_EQ(Large.size(), QSize(32, 32));
        // Transparent background, with a visible picture on it.
        for (const QImage& Image : { Small, Large }) {
            ASSERT_TRUE(Image.hasAlphaChannel());
            QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
            int Clear = 0, Solid = 0;
            for (int Y = 0; Y < Argb.height(); ++Y)
                for (int X = 0; X < Argb.width(); ++X) {
                    int Alpha = qAlpha(Argb.pixel(X, Y));
                    Clear += Alpha < 32;
                    Solid += Alpha >= 128;
                }
            EXPECT_GT(Clear, Argb.width() * Argb.height() / 10);
            EXPECT_GT(Solid, Argb.width() * Argb.height() / 8);
        }
        // The large form is drawn at its size, not blown up from the small one.
        EXPECT_GT(
            DifferingPixels(Large, Small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)), 32);
    }
}

TEST_F(ArtworkTest, ToolBarImagesArePairwiseDistinct)
{
    for (bool Large : { false, true }) {
        std::vector<QImage> Images;
        for (int Index = 0; Index < ImageCount; ++Index)
            Images.push_back(LoadIcon(Index, Large));
        const int Side = Large ? 32 : 16;
        for (int A = 0; A < ImageCount; ++A)
            for (int B = A + 1; B < ImageCount; ++B) {
                SCOPED_TRACE(QStringLiteral("%1 / %2 at %3").arg(A).arg(B).arg(Side).toStdString());
                ASSERT_EQ(Images[A].size(), Images[B].size());
                // Tell apart at a glance: more than a few pixels differ.
                EXPECT_GT(DifferingPixels(Images[A], Images[B]), Side * Side / 16);
            }
    }
}

} // namespace
