#pragma once
// Small value types shared by every layer of the program.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

struct TPointF;

// A pixel of the picture: x grows to the right, y downwards.
struct TPoint
{
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
    // A whole pixel is an exact position too: the centre of that pixel.
    constexpr operator TPointF() const;
};

// An exact position on the picture, in pixels: a whole position is the centre
// of that pixel, so a click at 100 % lands on whole numbers and zoomed clicks
// or extracted points may fall between them.
struct TPointF
{
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
    bool IsWhole() const { return std::nearbyint(x) == x && std::nearbyint(y) == y; }
};

constexpr TPoint::operator TPointF() const
{
    return { double(x), double(y) };
}

// The nearest whole pixel, halves to the even neighbour (the rounding the
// session file and the renderer use), held inside the 32-bit range; NaN is 0.
inline int32_t RoundPixel(double V)
{
    if (std::isnan(V))
        return 0;
    if (V >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (V <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::nearbyint(V));
}

inline TPoint RoundPoint(TPointF P)
{
    return { RoundPixel(P.x), RoundPixel(P.y) };
}

// The plot values of a pixel point.
struct TValuePoint
{
    double x = 0.0;
    double y = 0.0;
};

// Right and Bottom are exclusive.
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// 24-bit colour as 0xRRGGBB.
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return (TColor(r) << 16) | (TColor(g) << 8) | TColor(b);
}
constexpr uint8_t ColorRed(TColor c)
{
    return uint8_t(c >> 16);
}
constexpr uint8_t ColorGreen(TColor c)
{
    return uint8_t(c >> 8);
}
constexpr uint8_t ColorBlue(TColor c)
{
    return uint8_t(c);
}

// Root of the objects that send events, so a handler can tell who called.
class TObject
{
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
