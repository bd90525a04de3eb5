#pragma once
// How the points of one series are marked on the picture: shape, size, line
// width and, when chosen, a colour of its own (otherwise the palette colour
// of the series' place in the list). The default is the 7-pixel plus the
// program always drew, so a series nobody styled looks and saves as before.

#include "core/types.h"

#include <string>
#include <string_view>
#include <vector>

enum class TMarkShape
{
    Plus,
    Cross,
    Circle,
    Square,
    Diamond
};

struct TMarkStyle
{
    static constexpr int DefaultSize = 7;
    static constexpr int MinSize = 3;
    // Marks larger than this would hide the curve they sit on.
    static constexpr int MaxSize = 21;
    static constexpr int MaxWidth = 4;

    TMarkShape Shape = TMarkShape::Plus;
    int Size = DefaultSize; // pixels across, odd
    int Width = 1; // line width in pixels
    bool HasColor = false;
    TColor Color = 0;

    bool IsDefault() const { return *this == TMarkStyle(); }
    // Pixels the mark reaches from its centre in any direction.
    int Reach() const { return Size / 2 + Width / 2; }
    bool operator==(const TMarkStyle&) const = default;
};

// The shapes in menu order, with the names the session file and the batch
// tool use.
struct TMarkShapeName
{
    TMarkShape Shape;
    const char* Name;
};
inline constexpr TMarkShapeName MarkShapeNames[] = {
    { TMarkShape::Plus, "plus" },
    { TMarkShape::Cross, "cross" },
    { TMarkShape::Circle, "circle" },
    { TMarkShape::Square, "square" },
    { TMarkShape::Diamond, "diamond" },
};
const char* MarkShapeName(TMarkShape S);

// "shape=circle size=9 width=2 color=#0080ff" (colour only when chosen).
std::string MarkStyleText(const TMarkStyle& S);
// The style a text of MarkStyleText gives; sizes are made odd and held
// within their limits. False, with Problem naming the part, for a text it
// cannot read (Style is then unchanged).
bool ParseMarkStyle(std::string_view Text, TMarkStyle& Style, std::string* Problem = nullptr);

// The style of a new series at place Index on a picture drawn in
// PictureColors: the default, unless its palette colour is close to one of
// them (a red mark on a red curve cannot be seen); then the first palette
// colour after it that is close to none, as a colour of its own.
TMarkStyle StyleAvoiding(const std::vector<TColor>& PictureColors, int Index);
