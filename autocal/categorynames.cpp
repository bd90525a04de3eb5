#include "autocal/categorynames.h"

#include "autocal/labelreader.h"

#include <QColor>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// A stretch of columns with ink in the text's rows: one label, its words
// joined across the gaps between them.
struct TStretch
{
    int From = 0, To = 0; // inclusive
    double Middle() const { return 0.5 * (From + To); }
};

std::string Tidy(const std::string& Read)
{
    std::string Out;
    bool Space = false;
    for (const char c : Read) {
        const bool Blank = static_cast<unsigned char>(c) < 0x20 || c == ' ';
        if (Blank) {
            Space = !Out.empty();
            continue;
        }
        if (Space)
            Out += ' ';
        Space = false;
        Out += c;
    }
    // A read with no letter or digit in it is a smudge, not a name.
    const bool Any = std::any_of(
        Out.begin(), Out.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    return Any ? Out : std::string();
}

} // namespace

std::vector<std::string> ReadCategoryNames(
    const QImage& Picture, const std::vector<TRect>& Bars, bool Horizontal)
{
    std::vector<std::string> Names(Bars.size());
    if (Bars.empty() || Picture.isNull() || Horizontal)
        return Names;
    const QImage Grey = Picture.convertToFormat(QImage::Format_Grayscale8);
    const int W = Grey.width(), H = Grey.height();
    const auto Lum = [&](int x, int y) { return int(Grey.constScanLine(y)[x]); };
    // The paper: the commonest grey of the picture's border rows.
    int Paper = 255;
    {
        std::vector<int> Seen(256, 0);
        for (int x = 0; x < W; ++x) {
            ++Seen[size_t(Lum(x, 0))];
            ++Seen[size_t(Lum(x, H - 1))];
        }
        Paper = int(std::max_element(Seen.begin(), Seen.end()) - Seen.begin());
    }
    const auto Ink = [&](int x, int y) { return std::abs(Lum(x, y) - Paper) > 80; };

    int Base = 0, Left = W, Right = 0;
    std::vector<double> Middles;
    for (const TRect& B : Bars) {
        Base = std::max(Base, B.Bottom);
        Left = std::min(Left, B.Left);
        Right = std::max(Right, B.Right);
        Middles.push_back(0.5 * (B.Left + B.Right - 1));
    }
    // How far apart the categories are: the names lie within half of it.
    double Pitch = Right - Left;
    for (size_t k = 1; k < Middles.size(); ++k)
        Pitch = std::min(Pitch, Middles[k] - Middles[k - 1]);
    const int From = std::max(0, int(Left - 0.5 * Pitch)), To = std::min(W - 1, int(Right + 0.5 * Pitch));
    const auto RowInk = [&](int y) {
        int N = 0;
        for (int x = From; x <= To; ++x)
            N += Ink(x, y) ? 1 : 0;
        return N;
    };
    // Past the axis line and the ticks hanging from it, which start at the
    // bars' feet, and the paper after them: the first line of text.
    int y = Base;
    const int Deepest = std::min(H, Base + 200);
    while (y < Deepest && y <= Base + 2 && RowInk(y) == 0)
        ++y;
    if (y <= Base + 2)
        while (y < Deepest && RowInk(y) > 0)
            ++y;
    while (y < Deepest && RowInk(y) == 0)
        ++y;
    const int Top = y;
    int Blank = 0, Bottom = y - 1;
    for (; y < Deepest && Blank < 3; ++y) {
        if (RowInk(y) > 0) {
            Bottom = y;
            Blank = 0;
        } else {
            ++Blank;
        }
    }
    if (Bottom < Top || Bottom - Top > 60)
        return Names;
    const int Tall = Bottom - Top + 1;

    // The labels along that line: stretches of inked columns, a word's gap
    // (under two thirds of the text's height) joining words of one name.
    std::vector<TStretch> Stretches;
    int Gap = 1 << 20;
    for (int x = From; x <= To; ++x) {
        bool Any = false;
        for (int r = Top; r <= Bottom && !Any; ++r)
            Any = Ink(x, r);
        if (!Any) {
            ++Gap;
            continue;
        }
        if (Stretches.empty() || Gap > std::max(3, 2 * Tall / 3))
            Stretches.push_back({ x, x });
        Stretches.back().To = x;
        Gap = 0;
    }
    TLabelReader Reader(TLabelReader::TText::Words);
    if (!Reader.Ready())
        return Names;
    std::vector<std::string> Read(Stretches.size());
    std::vector<bool> Done(Stretches.size(), false);
    for (size_t k = 0; k < Bars.size(); ++k) {
        // The stretch centred nearest the bar, within half the pitch.
        size_t Best = Stretches.size();
        double Nearest = 0.5 * Pitch;
        for (size_t s = 0; s < Stretches.size(); ++s)
            if (std::fabs(Stretches[s].Middle() - Middles[k]) <= Nearest) {
                Nearest = std::fabs(Stretches[s].Middle() - Middles[k]);
                Best = s;
            }
        if (Best == Stretches.size())
            continue;
        if (!Done[Best]) {
            Done[Best] = true;
            // Dark text on white, scaled to the height Tesseract reads best.
            const TStretch& S = Stretches[Best];
            const int X0 = std::max(0, S.From - 2), Y0 = std::max(0, Top - 2);
            const int X1 = std::min(W - 1, S.To + 2), Y1 = std::min(H - 1, Bottom + 2);
            QImage Cut(X1 - X0 + 1, Y1 - Y0 + 1, QImage::Format_Grayscale8);
            const bool Light = Paper < 128; // light text on dark paper
            for (int r = Y0; r <= Y1; ++r)
                for (int x = X0; x <= X1; ++x) {
                    const int V = Lum(x, r);
                    Cut.scanLine(r - Y0)[x - X0] = uchar(Light ? 255 - V : V);
                }
            const double Scale = std::clamp(40.0 / Tall, 1.0, 8.0);
            const QImage Big = Cut.scaled(std::max(1, int(std::lround(Cut.width() * Scale))),
                std::max(1, int(std::lround(Cut.height() * Scale))), Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation);
            QImage Padded(Big.width() + 32, Big.height() + 32, QImage::Format_Grayscale8);
            Padded.fill(255);
            for (int r = 0; r < Big.height(); ++r)
                std::copy_n(Big.constScanLine(r), Big.width(), Padded.scanLine(r + 16) + 16);
            Read[Best] = Tidy(Reader.Read(Padded));
        }
        Names[k] = Read[Best];
    }
    return Names;
}
