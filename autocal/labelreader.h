#pragma once
// Tesseract reading one cut-out tick label at a time, never a whole page: the
// digits, signs, points, commas and exponent letters only, or (for the names
// of a bar chart's categories) any text.

#include <QImage>

#include <memory>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

class TLabelReader
{
public:
    enum class TText
    {
        Numbers,
        Words
    };
    // Loads the English data from Tesseract's own data folder (TESSDATA_PREFIX
    // when set). Ready() is false, and Problem() says why, when that fails.
    explicit TLabelReader(TText Text = TText::Numbers);
    ~TLabelReader();
    TLabelReader(const TLabelReader&) = delete;
    TLabelReader& operator=(const TLabelReader&) = delete;

    bool Ready() const { return Api != nullptr; }
    const std::string& Problem() const { return Why; }

    // The text on a cut-out (8-bit grey, dark text on white), one line of it;
    // SingleChar for a label of one glyph. Cut-outs larger than MaxPixels are
    // not read.
    std::string Read(const QImage& CutOut, bool SingleChar = false);
    // Any text on a cut-out of one line (a panel's title): letters too.
    std::string ReadText(const QImage& CutOut);
    int Calls() const { return CallCount; }

    static constexpr int MaxPixels = 600 * 120;

private:
    TText Kind = TText::Numbers;
    std::unique_ptr<tesseract::TessBaseAPI> Api;
    std::string Why;
    int CallCount = 0;
};
