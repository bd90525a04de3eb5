#pragma once
// The drawing of one PDF page, as the plotting program wrote it: every
// stroked or filled path with its style, and every glyph of text with its
// position. Positions are in page points (1/72 inch) from the top left of the
// page as it is shown (crop box, page rotation applied), y growing downwards,
// so point P lands on picture position P * dpi / 72 - 0.5 of the page
// rendered at dpi.
//
// These are the program's own types: poppler's drawing interface changes
// between versions and stays inside vectorpage.cpp.
//
// A page of a million markers must fit in memory: paths of the same shape
// (markers) share one copy of their outline and cost a few bytes each.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TVecPoint
{
    double X = 0;
    double Y = 0;
    friend bool operator==(const TVecPoint&, const TVecPoint&) = default;
};

struct TVecBox
{
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    double CenterX() const { return (Left + Right) / 2; }
    double CenterY() const { return (Top + Bottom) / 2; }
    TVecBox Moved(double Dx, double Dy) const { return { Left + Dx, Top + Dy, Right + Dx, Bottom + Dy }; }
};

struct TVecStyle
{
    bool Stroked = false;
    bool Filled = false;
    uint32_t StrokeRgb = 0; // 0xRRGGBB
    uint32_t FillRgb = 0;
    double LineWidth = 0; // points
    std::vector<double> Dash; // points; empty for a solid line
    double DashPhase = 0;
    friend bool operator==(const TVecStyle&, const TVecStyle&) = default;
};

// An outline: its subpaths as polylines (Béziers flattened), relative to the
// position of the path that uses it.
struct TVecShape
{
    std::vector<TVecPoint> Points;
    std::vector<uint32_t> Starts; // index of each subpath's first point
    std::vector<bool> Closed; // per subpath
    TVecBox Box;
    size_t SubpathCount() const { return Starts.size(); }
    size_t SubpathEnd(size_t i) const { return i + 1 < Starts.size() ? Starts[i + 1] : Points.size(); }
};

struct TVecPath
{
    uint32_t Shape = 0;
    uint32_t Style = 0;
    double Dx = 0; // where the shape's (0, 0) is on the page
    double Dy = 0;
};

struct TVecGlyph
{
    char32_t Code = 0; // Unicode; 0 when the font does not say
    TVecBox Box; // from the baseline up by the font size's digit height, the advance wide
    double Size = 0; // font size in points
    bool Upright = true; // false for rotated text
    // Turned a quarter counter-clockwise, read from the bottom up (as
    // y-axis labels usually are): Box then stands on the glyph's baseline at
    // its right side.
    bool ReadsUp = false;
};

class TVectorPage
{
public:
    double Width = 0; // points
    double Height = 0;
    std::vector<TVecStyle> Styles;
    std::vector<TVecShape> Shapes;
    std::vector<TVecPath> Paths; // in drawing order
    std::vector<TVecGlyph> Glyphs; // in drawing order

    bool HasDrawing() const { return !Paths.empty(); }
    const TVecShape& ShapeOf(size_t Path) const { return Shapes[Paths[Path].Shape]; }
    const TVecStyle& StyleOf(size_t Path) const { return Styles[Paths[Path].Style]; }
    TVecBox PathBox(size_t Path) const;
    // The path's points on the page, all subpaths one after the other.
    std::vector<TVecPoint> PathPoints(size_t Path) const;
    // What the page takes in memory, roughly.
    size_t MemoryBytes() const;
};

struct TVecReadOptions
{
    // Set from another thread to stop reading; the read then throws.
    const std::atomic<bool>* Cancel = nullptr;
    // More points than this on one page: refused (a drawing of gigabytes).
    size_t MaxPoints = 20'000'000;
};

// Reads the drawing of page Page (from 1) of the PDF in Bytes; only that page
// is interpreted. Throws std::runtime_error naming FileName when the bytes are
// no PDF, a damaged or encrypted one, the page does not exist, the drawing is
// too large, or reading was cancelled.
TVectorPage ReadVectorPage(
    std::string_view Bytes, int Page, const std::string& FileName, const TVecReadOptions& Options = {});

// The message for a page whose drawing holds no path.
extern const char* const TextNoVectorDrawing;
