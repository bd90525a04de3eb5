// The coordinate system editor's date axes: the Dates box per axis, values
// typed and shown as dates, log refused on a date axis.

#include "core/datainput.h"
#include "localeguard.h"
#include "scriptedprompter.h"
#include "ui/dialogs/coordsystemeditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 2020-01-01 and 2021-01-01 in seconds since 1970: 18262 and 18628 days.
constexpr double Jan2020 = 1577836800;
constexpr double Jan2021 = 1609459200;

std::string S(const QString& Q)
{
    return Q.toStdString();
}

void SendClick(QWidget* W)
{
    const QPointF At(W->width() / 2.0, W->height() / 2.0);
    const QPointF Global = W->mapToGlobal(At);
    QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

void SendKey(QWidget* W, int Key)
{
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

class EditCSystDates : public ::testing::Test
{
protected:
    TLocaleGuard Locale { CommaLocale() };
    TScriptedPrompter Script;
    TDataInput Input;
    TEditCSystDlg Dlg;

    void SetUp() override
    {
        Input.Quiet = true;
        Input.SetOrigin(TPoint { 100, 400 });
        Input.SetPointX(TPoint { 500, 400 });
        Input.SetPointY(TPoint { 100, 100 });
        Input.SetScaleX(10);
        Input.SetScaleY(3);
        Input.Quiet = false;
        Dlg.SetInput(&Input);
        Dlg.Execute();
    }

    void Type(QLabel* Label, const std::string& Text)
    {
        SendClick(Label);
        ASSERT_TRUE(Dlg.IsEditing());
        Dlg.ebEdit->setText(QString::fromStdString(Text));
        SendKey(Dlg.ebEdit, Qt::Key_Return);
    }
};

TEST_F(EditCSystDates, TheDatesBoxesSitBesideTheLogBoxesInsideThePanel)
{
    for (auto [Log, Date] :
        { std::pair { Dlg.cbLogX, Dlg.cbDateX }, std::pair { Dlg.cbLogY, Dlg.cbDateY } }) {
        EXPECT_FALSE(Log->geometry().intersects(Date->geometry()))
            << Log->geometry().right() << " " << Date->geometry().left();
        EXPECT_EQ(Log->y(), Date->y());
        EXPECT_TRUE(Dlg.fldCSyst->contentsRect().contains(Date->geometry())) << Date->geometry().right();
    }
}

TEST_F(EditCSystDates, TheDatesBoxMakesADateAxisWhoseValuesAreDates)
{
    EXPECT_FALSE(Dlg.cbDateX->isChecked());
    Dlg.cbDateX->click();
    EXPECT_EQ(Input.KindX, TAxisKind::Date);
    EXPECT_EQ(Input.KindY, TAxisKind::Linear);
    // 10 seconds after 1970 began.
    EXPECT_EQ(S(Dlg.lblDeltaX->text()), "1970-01-01T00:00:10");
    EXPECT_EQ(S(Dlg.lblDeltaY->text()), "3");

    Type(Dlg.lblOriginValue, "2020-01-01; 0,5");
    EXPECT_FALSE(Dlg.IsEditing());
    EXPECT_EQ(Input.OriginValueX, Jan2020);
    EXPECT_EQ(Input.OriginValueY, 0.5);
    EXPECT_EQ(S(Dlg.lblOriginValue->text()), "2020-01-01; 0,5");

    // The locale's short date (German: dd.MM.yy) is taken as well as ISO.
    Script.AnswerChoice(true);
    Type(Dlg.lblDeltaX, "01.01.21");
    EXPECT_FALSE(Dlg.IsEditing());
    EXPECT_EQ(Input.ScaleX, Jan2021);
    EXPECT_EQ(S(Dlg.lblDeltaX->text()), "2021-01-01");
    // Half way between the pixels 100 and 500: 183 days after 2020-01-01.
    EXPECT_EQ(Input.PixelToValue(TPoint { 300, 400 }).x, Jan2020 + 183 * 86400.0);

    // A date that is none is refused, saying why; the box stays open.
    Script.AnswerMessage(TModalResult::OK);
    Type(Dlg.lblDeltaX, "2020-02-30");
    EXPECT_TRUE(Dlg.IsEditing());
    EXPECT_EQ(Script.Messages().back(), "\"2020-02-30\" is no date: the day must be 01 to 29 in 2020-02.");
    EXPECT_EQ(Input.ScaleX, Jan2021);
    SendKey(Dlg.ebEdit, Qt::Key_Escape);

    // Log is refused on the date axis, naming it; the boxes show the axis as it is.
    Script.AnswerMessage(TModalResult::OK);
    Dlg.cbLogX->click();
    EXPECT_EQ(Input.KindX, TAxisKind::Date);
    EXPECT_FALSE(Dlg.cbLogX->isChecked());
    EXPECT_TRUE(Dlg.cbDateX->isChecked());
    EXPECT_EQ(Script.Messages().back(),
        "The X axis holds dates and times, which cannot be logarithmic: make it a number axis first.");

    // And a log axis cannot take dates.
    Dlg.cbLogY->click();
    ASSERT_EQ(Input.KindY, TAxisKind::Log10);
    Script.AnswerMessage(TModalResult::OK);
    Dlg.cbDateY->click();
    EXPECT_EQ(Input.KindY, TAxisKind::Log10);
    EXPECT_FALSE(Dlg.cbDateY->isChecked());
    EXPECT_EQ(
        Script.Messages().back(), "The Y axis is logarithmic, which dates cannot be: make it linear first.");

    // Unticked, the axis is a number axis of the same seconds.
    Dlg.cbDateX->click();
    EXPECT_EQ(Input.KindX, TAxisKind::Linear);
    EXPECT_EQ(S(Dlg.lblDeltaX->text()), "1609459200");
    EXPECT_TRUE(Script.AllAnswersUsed());
}

} // namespace
