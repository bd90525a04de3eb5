/*
 * Tests colour handling on synthetic pictures: finding the dominant inks of a chart, weighting
 * pixels by how close they are to a chosen colour, measuring that closeness perceptually, and
 * reading colours from hex text. Each test builds its own image, so none depends on another.
 */
#include "extract/colormask.h"
#include "extract/colormatch.h"
#include "extract/dominantcolors.h"
#include "synthchart.h"

#include <gtest/gtest.h>

using namespace Synth;

namespace {

// A grey grid with a blue rising line, a red falling line and ten green squares along row 100, all
// on white paper.
QImage Chart()
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(
        I, [](double x) { return 200 + 0.2 * (x - Left); }, QColor(0, 0, 230), 3.0);
    DrawCurve(
        I, [](double x) { return 350 - 0.2 * (x - Left); }, QColor(220, 30, 30), 3.0);
    for (int k = 0; k < 10; ++k)
        DrawMarker(I, { 100.0 + 40 * k, 100.0 }, 9.0, QColor(0, 150, 0), TShape::Square);
    return I;
}

// Converts each listed colour and C to qRgb channel by channel and returns true as soon as one
// pair lies within Within by LabDistance.
bool Contains(const std::vector<TColor>& List, TColor C, double Within = 6.0)
{
    for (TColor L : List)
        if (Extract::LabDistance(qRgb(ColorRed(L), ColorGreen(L), ColorBlue(L)),
                qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)))
            <= Within)
            return true;
    return false;
}

TEST(Colors, DominantColoursAreTheInksNotThePaperNorTheirBlends)
{
    const std::vector<TColor> D = Extract::DominantColors(Chart(), 8);
    EXPECT_TRUE(Contains(D, RGBColor(0, 0, 230)));
    EXPECT_TRUE(Contains(D, RGBColor(220, 30, 30)));
    EXPECT_TRUE(Contains(D, RGBColor(0, 150, 0)));
    EXPECT_TRUE(Contains(D, RGBColor(210, 210, 210)));
    // The paper must be left out even at the looser tolerance of 10.
    EXPECT_FALSE(Contains(D, RGBColor(255, 255, 255), 10.0));
    EXPECT_LE(D.size(), 6u);
    // Most used first: the grid covers more than any curve.
    ASSERT_FALSE(D.empty());
    EXPECT_TRUE(Contains({ D.front() }, RGBColor(210, 210, 210)));
    // Asking for two colours gives exactly two.
    EXPECT_EQ(Extract::DominantColors(Chart(), 2).size(), 2u);
}

TEST(Colors, MaskWeighsEdgePixelsByTheirShareOfTheColour)
{
    QImage I(40, 20, QImage::Format_RGB32);
    I.fill(Qt::white);
    // A blue column, a quarter blend and a half blend of blue with white, grey.
    for (int y = 0; y < 20; ++y) {
        I.setPixel(10, y, qRgb(0, 0, 255));
        I.setPixel(11, y, qRgb(128, 128, 255));
        I.setPixel(12, y, qRgb(191, 191, 255));
        I.setPixel(20, y, qRgb(128, 128, 128));
        I.setPixel(25, y, qRgb(255, 0, 0));
    }
    // With tolerance 20, the pure blue column weighs 1, the 128 blend 0.5 and the 191 blend 0.25,
    // while white, grey and red weigh 0.
    const Extract::TMask M = Extract::ColorMask(I, RGBColor(0, 0, 255), 20.0);
    EXPECT_NEAR(M.At(10, 5), 1.0, 0.01);
    EXPECT_NEAR(M.At(11, 5), 0.5, 0.01);
    EXPECT_NEAR(M.At(12, 5), 0.25, 0.01);
    EXPECT_EQ(M.At(5, 5), 0.0f);
    EXPECT_EQ(M.At(20, 5), 0.0f);
    EXPECT_EQ(M.At(25, 5), 0.0f);
    // A region limits it.
    const Extract::TMask R = Extract::ColorMask(I, RGBColor(0, 0, 255), 20.0, { 11, 0, 30, 10 });
    EXPECT_EQ(R.At(10, 5), 0.0f);
    EXPECT_NEAR(R.At(11, 5), 0.5, 0.01);
    EXPECT_EQ(R.At(11, 15), 0.0f);
}

TEST(Colors, ToleranceIsAPerceptualDistance)
{
    // Two blues equally far apart in RGB, not in CIELAB: dark blues differ
    // little to the eye, light ones more.
    QImage I(10, 1, QImage::Format_RGB32);
    I.fill(Qt::white);
    I.setPixel(2, 0, qRgb(0, 0, 100));
    // Blues 100 and 110 lie within 6 of each other in CIELAB but not within 2.
    const Extract::TMask Near = Extract::ColorMask(I, RGBColor(0, 0, 110), 6.0);
    EXPECT_GT(Near.At(2, 0), 0.9f);
    const Extract::TMask Far = Extract::ColorMask(I, RGBColor(0, 0, 110), 2.0);
    EXPECT_EQ(Far.At(2, 0), 0.0f);
    // White to black spans the whole lightness range, 100.
    EXPECT_NEAR(Extract::LabDistance(qRgb(255, 255, 255), qRgb(0, 0, 0)), 100.0, 0.01);
}

TEST(Colors, ColourText)
{
    TColor C = 0;
    EXPECT_TRUE(Extract::ParseColor("#1a2B3c", C));
    EXPECT_EQ(C, RGBColor(0x1a, 0x2b, 0x3c));
    EXPECT_TRUE(Extract::ParseColor("FF0000", C));
    EXPECT_EQ(C, RGBColor(255, 0, 0));
    // Text is rejected when empty, when it has five or seven digits, when it is a name, or when it
    // holds a non-hex character or a sign.
    for (const char* Bad : { "", "#12345", "#1234567", "red", "#GG0000", "#-12345" })
        EXPECT_FALSE(Extract::ParseColor(QString::fromLatin1(Bad), C)) << Bad;
}

} // namespace
