// Date axes: dates typed and written as ISO 8601, held as seconds since 1970
// (UTC), mapped linearly, written by every export format.

#include "core/calibration.h"
#include "core/dataexport.h"
#include "core/datainput.h"
#include "core/datetext.h"
#include "localeguard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Seconds since 1970 worked out by hand: whole days of 86400 s since
// 1970-01-01. 1970..2019 holds 50 years of which 12 are leap years
// (1972, 1976, ..., 2016): 50 * 365 + 12 = 18262 days to 2020-01-01.
constexpr double Jan2020 = 18262.0 * 86400; // 1577836800
// 2020 is a leap year: 366 days to 2021-01-01.
constexpr double Jan2021 = (18262.0 + 366) * 86400; // 1609459200

struct TParseCase
{
    const char* Text;
    double Seconds;
};

// Every case must parse and match with exact equality, which holds because each expected value is
// a whole or half number of seconds. For example, 2020-03-15 is 31 + 29 + 14 = 74 days into 2020.
TEST(DateText, ValidFormsGiveTheHandComputedSeconds)
{
    const TParseCase Cases[] = {
        { "2020", Jan2020 },
        { "2020-01", Jan2020 },
        { "2020-01-01", Jan2020 },
        { "  2020-01-01  ", Jan2020 },
        // 2020-03: January 31 + February 29 = 60 days in.
        { "2020-03", Jan2020 + 60 * 86400.0 },
        { "2020-03-15", Jan2020 + 74 * 86400.0 },
        { "2020-03-15 12:30", Jan2020 + 74 * 86400.0 + 12 * 3600 + 30 * 60 },
        { "2020-03-15T12:30", Jan2020 + 74 * 86400.0 + 12 * 3600 + 30 * 60 },
        { "2020-03-15T12:30:45", Jan2020 + 74 * 86400.0 + 12 * 3600 + 30 * 60 + 45 },
        { "2020-03-15T12:30:45Z", Jan2020 + 74 * 86400.0 + 12 * 3600 + 30 * 60 + 45 },
        { "2020-03-15T12:30:45.5", Jan2020 + 74 * 86400.0 + 12 * 3600 + 30 * 60 + 45.5 },
        { "2020-02-29", Jan2020 + 59 * 86400.0 },
        { "2021", Jan2021 },
        { "1970-01-01", 0.0 },
        { "1969-12-31 23:59", -60.0 },
        // 1900 is no leap year: 70 years back, 17 leap days (1904..1968).
        { "1900-01-01", -(70 * 365.0 + 17) * 86400 },
    };
    for (const TParseCase& C : Cases) {
        // The -1 start is not the result of any case, so a parse that reports success without
        // writing would fail the comparison.
        double S = -1;
        std::string Problem;
        EXPECT_TRUE(ParseDateText(C.Text, S, Problem)) << C.Text << ": " << Problem;
        // Times before 1970 come out negative. One minute before the 1970 midnight gives -60.
        EXPECT_EQ(S, C.Seconds) << C.Text;
    }
}

struct TBadCase
{
    const char* Text;
    // Only a fragment is checked, so the wording around it can change without breaking the test.
    const char* Says; // part of the message
};

TEST(DateText, InvalidFormsAreRefusedSayingWhy)
{
    // The day limit depends on the year and the month. 2021 is no leap year, so February allows 01
    // to 28, and the message names the year and month.
    const TBadCase Cases[] = {
        { "", "A date is missing" },
        { "20", "a year of four digits" },
        { "20200", "a year of four digits" },
        { "15.03.2020", "a year of four digits" },
        { "2020-13", "the month must be 01 to 12" },
        { "2020-00-10", "the month must be 01 to 12" },
        { "2020-3-15", "the month needs two digits" },
        { "2021-02-29", "the day must be 01 to 28 in 2021-02" },
        { "2020-04-31", "the day must be 01 to 30 in 2020-04" },
        { "2020-03-15 24:00", "the hour must be 00 to 23" },
        { "2020-03-15 12:60", "the minute must be 00 to 59" },
        { "2020-03-15 12:30:61", "the second must be 00 to 59" },
        { "2020-03-15 12", "hours and minutes" },
        { "2020-03-15T12:30+02:00", "time zone" },
        { "2020-03-15x", "\"x\" is left over" },
        { "yesterday", "a year of four digits" },
    };
    for (const TBadCase& C : Cases) {
        // The 123 start lets the test check that a refused text leaves the output untouched.
        double S = 123;
        std::string Problem;
        EXPECT_FALSE(ParseDateText(C.Text, S, Problem)) << C.Text;
        EXPECT_EQ(S, 123) << C.Text;
        // Each refusal must carry its own reason, not one message shared by every error.
        EXPECT_NE(Problem.find(C.Says), std::string::npos) << C.Text << ": " << Problem;
        // The message must also quote the text as typed. The empty text is left out of this check
        // because only its own message is expected.
        if (*C.Text)
            EXPECT_NE(Problem.find(std::string("\"") + C.Text + "\""), std::string::npos) << Problem;
    }
}

TEST(DateText, WrittenToTheSecondAndMidnightAsTheDate)
{
    // A value at midnight is written as the date alone, without a time part.
    EXPECT_EQ(DateText(Jan2020), "2020-01-01");
    EXPECT_EQ(DateText(0), "1970-01-01");
    // One second before the epoch is not midnight, so the full time is written.
    EXPECT_EQ(DateText(-1), "1969-12-31T23:59:59");
    // 2020-07-02 is day 183 of 2020 (0-based): 31+29+31+30+31+30 = 182 days
    // before July, plus one.
    const double July2 = Jan2020 + 183 * 86400.0;
    EXPECT_EQ(DateText(July2 + 13 * 3600 + 26 * 60 + 24), "2020-07-02T13:26:24");
    // The nearest second, never the calibration's unit.
    EXPECT_EQ(DateText(July2 + 13 * 3600 + 26 * 60 + 24.4), "2020-07-02T13:26:24");
    // 24.6 is nearer to 25 than to 24, so the written second rounds up.
    EXPECT_EQ(DateText(July2 + 13 * 3600 + 26 * 60 + 24.6), "2020-07-02T13:26:25");
    // Rounding comes before the midnight check. Half a second before July 2 rounds to 00:00:00, so
    // only the date is written.
    EXPECT_EQ(DateText(July2 - 0.4), "2020-07-02");
    // Outside the years a date is written in: the seconds.
    EXPECT_EQ(DateText(1e15), "1E15");
    EXPECT_EQ(DateText(std::nan("")), "NAN");
}

TEST(DateText, EveryWrittenDateReadsBackToTheSameSecond)
{
    // The loop runs from 1900-01-01 up to 2100-01-01 (47482 days after 1970). The step is 97 days,
    // 7 hours and 20 seconds, so dates, times of day and seconds all vary. Every value stays a
    // whole second, so the round trip can be checked exactly.
    for (double S = -2208988800.0; S < 4102444800.0; S += 86400.0 * 97 + 3601 * 7 + 13) {
        double Back = 0;
        std::string Problem;
        // ASSERT stops the loop at the first text that cannot be read back, so one failure is not
        // repeated.
        ASSERT_TRUE(ParseDateText(DateText(S), Back, Problem)) << DateText(S) << Problem;
        EXPECT_EQ(Back, S);
    }
}

TEST(DateText, TheLocalesShortDateIsTakenToo)
{
    double S = 0;
    std::string Problem;
    const QLocale German(QLocale::German, QLocale::Germany); // dd.MM.yy
    // The German short date is day.month.two-digit year, and 20 is read as 2020. This gives the
    // same 74 days as the ISO case.
    ASSERT_TRUE(ParseDateTextOrLocale("15.03.20", German, S, Problem)) << Problem;
    EXPECT_EQ(S, Jan2020 + 74 * 86400.0);
    const QLocale US(QLocale::English, QLocale::UnitedStates); // M/d/yy
    // The US short date puts the month first, so 3/15/20 must give the same second as 15.03.20.
    ASSERT_TRUE(ParseDateTextOrLocale("3/15/20", US, S, Problem)) << Problem;
    EXPECT_EQ(S, Jan2020 + 74 * 86400.0);
    // ISO text first, whatever the locale.
    ASSERT_TRUE(ParseDateTextOrLocale("2021-01-01", German, S, Problem));
    EXPECT_EQ(S, Jan2021);
    // February 31 exists in no year, so the locale form also fails. Its message quotes the text.
    EXPECT_FALSE(ParseDateTextOrLocale("31.02.20", German, S, Problem));
    EXPECT_NE(Problem.find("\"31.02.20\" is no date"), std::string::npos) << Problem;
}

TEST(DateAxis, LogIsRefusedNamingTheAxis)
{
    // The refusal names the axis it concerns.
    EXPECT_EQ(LogAxisProblem("Y", TAxisKind::Date),
        "The Y axis holds dates and times, which cannot be logarithmic: make it a number axis first.");
    EXPECT_EQ(LogAxisProblem("X", TAxisKind::Linear), "");
    // Negative seconds are dates before 1970, so a date axis accepts a range reaching below zero.
    EXPECT_EQ(AxisValuesProblem("X", TAxisKind::Date, -1e9, 1e9), "");
    TAxisKind K;
    // The lower-case name is accepted, while AxisKindName writes it capitalised.
    ASSERT_TRUE(AxisKindFromName("date", K));
    EXPECT_EQ(K, TAxisKind::Date);
    EXPECT_STREQ(AxisKindName(TAxisKind::Date), "Date");
}

TEST(DateAxis, TypedValuesAreDatesOnADateAxisOnly)
{
    double V = 0;
    std::string Problem;
    // The same text means year 2021 on a date axis, which is Jan2021 seconds, but the number 2021
    // on a linear axis.
    ASSERT_TRUE(TryAxisValueText(TAxisKind::Date, "2021", V, ".", Problem));
    EXPECT_EQ(V, Jan2021);
    ASSERT_TRUE(TryAxisValueText(TAxisKind::Linear, "2021", V, ".", Problem));
    EXPECT_EQ(V, 2021);
    EXPECT_FALSE(TryAxisValueText(TAxisKind::Linear, "2021-01-01", V, ".", Problem));
    EXPECT_EQ(Problem, "2021-01-01 is no valid floating point value!");
    // A date is written to the second whatever the digits argument says. The linear value keeps 3
    // significant digits: 1234.5 becomes 1.23E3.
    EXPECT_EQ(AxisValueText(TAxisKind::Date, Jan2021 + 1, 3, "."), "2021-01-01T00:00:01");
    EXPECT_EQ(AxisValueText(TAxisKind::Linear, 1234.5, 3, "."), "1.23E3");
}

// X from 2020-01-01 at pixel 120 to 2021-01-01 at pixel 620 (366 days over
// 500 pixels), Y from 0 at pixel 400 to 10 at pixel 100.
TCalibration DateCalibration(TMapping Mapping)
{
    TCalibration C;
    C.Origin = { 120, 400 };
    C.PointX = { 620, 400 };
    C.PointY = { 120, 100 };
    C.OriginValueX = Jan2020;
    C.ValueX = Jan2021;
    C.ValueY = 10;
    // Only X is a date axis; Y stays as it was.
    C.KindX = TAxisKind::Date;
    C.Mapping = Mapping;
    return C;
}

TEST(DateAxis, ExactAtTheCalibrationPointsAndWithinHalfAPixelBetween)
{
    // Both mappings must give the same values for this unturned calibration.
    for (TMapping M : { TMapping::Turned, TMapping::Affine }) {
        const TCalibrationMap Map = TCalibrationMap::Build(DateCalibration(M));
        EXPECT_EQ(DateText(Map.Map({ 120, 400 }).x), "2020-01-01");
        EXPECT_EQ(DateText(Map.Map({ 620, 400 }).x), "2021-01-01");
        // At the calibration pixels the result must be the calibration values exactly, not just
        // within a tolerance.
        EXPECT_EQ(Map.Map({ 120, 400 }).x, Jan2020);
        EXPECT_EQ(Map.Map({ 620, 400 }).x, Jan2021);
        // One pixel is 366 * 86400 / 500 = 63244.8 s. Pixel 370 is half way:
        // 183 days after 2020-01-01, 2020-07-02 at midnight.
        EXPECT_NEAR(Map.Map({ 370, 250 }).x, Jan2020 + 183 * 86400.0, 1e-3);
        EXPECT_EQ(DateText(Map.Map({ 370, 250 }).x), "2020-07-02");
        // Pixel 370.75: 0.75 * 63244.8 = 47433.6 s later, 13:10:33.6, which
        // is written as 13:10:34; the time of day is kept, not rounded to a day.
        const double V = Map.Map({ 370.75, 250 }).x;
        EXPECT_NEAR(V, Jan2020 + 183 * 86400.0 + 47433.6, 1e-3);
        EXPECT_EQ(DateText(V), "2020-07-02T13:10:34");
        // Pixel y 250 lies halfway between 400 (value 0) and 100 (value 10), so y is 5.
        EXPECT_NEAR(Map.Map({ 370.75, 250 }).y, 5.0, 1e-12);
    }
}

TDataInput& DatePlot(TDataInput& In)
{
    In.Quiet = true;
    In.SetState({ DateCalibration(TMapping::Affine), true, true, true, true, true });
    In.SetXLabel("day");
    In.SetYLabel("mm");
    TDataSet* S = In.AddSeries();
    S->Name = "rain";
    // The points are the origin, the pixel 370.75 traced above and the far corner. Their x values
    // are 2020-01-01, 2020-07-02T13:10:34 and 2021-01-01, and their y values are 0, 5 and 10.
    S->AddPoints({ { 120, 400 }, { 370.75, 250 }, { 620, 100 } });
    return In;
}

TEST(DateAxis, EveryExportWritesTheDates)
{
    // The exports are made under a German locale, and the expected texts below still hold ISO
    // dates and plain numbers.
    TLocaleGuard Comma(QLocale(QLocale::German, QLocale::Germany));
    TDataInput In;
    const TDataExport E(DatePlot(In));
    // The CSV holds a row for the series name, a row for the labels, then one row per point, each
    // ending in CRLF.
    EXPECT_EQ(E.CsvText(), "rain,\r\nday,mm\r\n2020-01-01,0\r\n2020-07-02T13:10:34,5\r\n2021-01-01,10\r\n");
    // Each cell as the tables hold them.
    EXPECT_EQ(E.Table.Cell(2, 0), "2020-01-01");
    EXPECT_EQ(E.Table.Cell(3, 0), "2020-07-02T13:10:34");
    EXPECT_EQ(E.Table.Cell(3, 1), "5");
    EXPECT_EQ(E.Table.Cell(4, 0), "2021-01-01");
    EXPECT_EQ(
        E.TxtText(), "rain\t\r\nday\tmm\r\n2020-01-01\t0\r\n2020-07-02T13:10:34\t5\r\n2021-01-01\t10\r\n");
    EXPECT_NE(E.HtmlText("t").find("<td>2020-07-02T13:10:34</td><td>5</td>"), std::string::npos);

    // MatLab: datenum, 1970-01-01 being day 719529; 2020-01-01 is 18262 days later.
    const std::string M = E.MatLabText("t");
    EXPECT_NE(M.find("% The x (row 1) values are dates as datenum"), std::string::npos);
    // Only the whole-day ends are checked; the middle point's fractional datenum is not.
    EXPECT_NE(M.find("    [737791 0; ..."), std::string::npos) << M;
    EXPECT_NE(M.find("     738157 10]'};"), std::string::npos) << M; // 737791 + 366

    const QJsonObject J = QJsonDocument::fromJson(QByteArray::fromStdString(E.JsonText())).object();
    // Each series holds its points as [x, y] pairs, with x as date text on a date axis and y as a
    // number.
    const QJsonArray Values = J["series"].toArray()[0].toObject()["values"].toArray();
    ASSERT_EQ(Values.size(), 3);
    EXPECT_EQ(Values[1].toArray()[0].toString(), "2020-07-02T13:10:34");
    EXPECT_DOUBLE_EQ(Values[1].toArray()[1].toDouble(), 5.0);
    EXPECT_EQ(Values[2].toArray()[0].toString(), "2021-01-01");
}

TEST(DateAxis, APlotWithoutDatesExportsAsBefore)
{
    TDataInput In;
    DatePlot(In);
    // With both axes made linear after the plot is built, x is written as raw seconds (Jan2020 is
    // 1577836800), and the MatLab text carries no datenum note.
    In.SetAxisKinds(TAxisKind::Linear, TAxisKind::Linear);
    const TDataExport E(In);
    EXPECT_EQ(E.Table.Cell(2, 0), "1577836800");
    EXPECT_EQ(E.MatLabText("t").find("datenum"), std::string::npos);
}

} // namespace
