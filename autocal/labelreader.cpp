/*
 * Wraps one Tesseract engine that reads a single line or glyph per call. The constructor loads
 * English with dictionaries off and leaves Api null on failure, which each reading method checks
 * first. Read converts to grey and sets the page mode for each call; ReadText lifts the digit
 * whitelist around one Read.
 */
#include "autocal/labelreader.h"

#include <tesseract/baseapi.h>

#include <cstdlib>

namespace {
// What a tick label is made of.
constexpr const char* Numbers = "0123456789.,-eEx";
} // namespace

TLabelReader::TLabelReader(TText Text)
    : Kind(Text)
{
    auto A = std::make_unique<tesseract::TessBaseAPI>();
    // Settings Init must see: no dictionary (tick labels are no words).
    std::vector<std::string> Names { "load_system_dawg", "load_freq_dawg" };
    std::vector<std::string> Values { "0", "0" };
    if (A->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &Names, &Values, false) != 0) {
        const char* Prefix = std::getenv("TESSDATA_PREFIX");
        Why = std::string("the OCR data (eng.traineddata) was not found in ")
            + (Prefix ? Prefix : "Tesseract's data folder") + "; install tesseract-ocr-eng";
        return;
    }
    if (Text == TText::Numbers)
        A->SetVariable("tessedit_char_whitelist", Numbers);
    // Our cut-outs are scaled to a known size; no guessing of the resolution (and no message about it).
    A->SetVariable("user_defined_dpi", "300");
    A->SetVariable("debug_file", "/dev/null");
    Api = std::move(A);
}

TLabelReader::~TLabelReader()
{
    if (Api)
        Api->End();
}

std::string TLabelReader::Read(const QImage& CutOut, bool SingleChar)
{
    // No engine, a null image or too many pixels (700 x 120 = 84 000 > 72 000) gives an empty
    // string without calling Tesseract or counting the call.
    if (!Api || CutOut.isNull() || qint64(CutOut.width()) * CutOut.height() > MaxPixels)
        return {};
    const QImage Grey = CutOut.convertToFormat(QImage::Format_Grayscale8);
    ++CallCount;
    Api->SetPageSegMode(SingleChar ? tesseract::PSM_SINGLE_CHAR : tesseract::PSM_SINGLE_LINE);
    Api->SetImage(Grey.constBits(), Grey.width(), Grey.height(), 1, int(Grey.bytesPerLine()));
    std::unique_ptr<char[]> Text(Api->GetUTF8Text());
    // Clear drops the image and its results; the loaded engine stays for the next Read.
    Api->Clear();
    return Text ? std::string(Text.get()) : std::string();
}

std::string TLabelReader::ReadText(const QImage& CutOut)
{
    if (!Api)
        return {};
    Api->SetVariable("tessedit_char_whitelist", "");
    std::string Text = Read(CutOut, false);
    // Only a Numbers reader gets its whitelist back; a Words reader keeps reading any text.
    if (Kind == TText::Numbers)
        Api->SetVariable("tessedit_char_whitelist", Numbers);
    return Text;
}
