/*
 * Finds the plots drawn on a vector page and what each holds. VectorWords first builds words from
 * glyphs and from thin filled bars read as minus signs. FrameCandidates then takes large
 * rectangles, and long axis lines that meet at a lower left corner, as plot frames; Frames keeps
 * those with ticks, labels the ticks with numeric words and fits each axis. Contents sorts the
 * remaining paths inside each frame into grid lines, legend entries, marker sets and curves.
 * TAnalysis shares two flags, Used per path and WordUsed per word, across these steps, so the
 * order constructor, Frames, Contents decides which step claims a path or word first.
 */
#include "document/vectorpdf/vectorparts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

// Sizes in page points.
constexpr double MinFrameSide = 30; // a plot frame is at least this wide and high
// Segments running across an edge that are longer than this, or shorter than 0.5, are not taken as
// ticks.
constexpr double MaxTickLength = 12;
constexpr double EdgeSlack = 0.6; // a tick touches its edge within this
// Small shapes, the candidates for markers and legend samples, fit within this side in both width
// and height.
constexpr double MaxMarkerSide = 20;
constexpr double LabelReach = 25; // a tick label starts within this of its edge
constexpr double LegendGap = 22; // a legend's text starts within this of its sample

// Encodes one code point as one to four UTF-8 bytes, chosen by range; values at or above 0x110000
// append nothing. Example: the minus bar's U+2212 takes the three-byte branch and gives 0xE2 0x88
// 0x92.
void AppendUtf8(std::string& S, char32_t C)
{
    if (C < 0x80) {
        S += char(C);
    } else if (C < 0x800) {
        S += char(0xC0 | (C >> 6));
        S += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        S += char(0xE0 | (C >> 12));
        S += char(0x80 | ((C >> 6) & 0x3F));
        S += char(0x80 | (C & 0x3F));
    } else if (C < 0x110000) {
        S += char(0xF0 | (C >> 18));
        S += char(0x80 | ((C >> 12) & 0x3F));
        S += char(0x80 | ((C >> 6) & 0x3F));
        S += char(0x80 | (C & 0x3F));
    }
}

// The smallest box holding both; boxes here have y growing downward, so Top is the lesser value.
TVecBox Union(const TVecBox& A, const TVecBox& B)
{
    return { std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
        std::max(A.Bottom, B.Bottom) };
}

// Inclusive test; Slack widens the box by that much on all four sides.
bool Contains(const TVecBox& B, double X, double Y, double Slack = 0)
{
    return X >= B.Left - Slack && X <= B.Right + Slack && Y >= B.Top - Slack && Y <= B.Bottom + Slack;
}

// True only when every one of the four edges differs by at most Slack.
bool SameBox(const TVecBox& A, const TVecBox& B, double Slack)
{
    return std::fabs(A.Left - B.Left) <= Slack && std::fabs(A.Right - B.Right) <= Slack
        && std::fabs(A.Top - B.Top) <= Slack && std::fabs(A.Bottom - B.Bottom) <= Slack;
}

// A closed axis-parallel rectangle of 4 or 5 points (the fifth repeating the first).
bool IsRectangle(const TVecShape& S)
{
    // Several subpaths are never one rectangle.
    if (S.SubpathCount() != 1)
        return false;
    size_t N = S.Points.size();
    // A fifth point that repeats the first is dropped from the count, so an explicitly closed
    // outline counts as four corners.
    if (N == 5 && std::fabs(S.Points[4].X - S.Points[0].X) < 1e-6
        && std::fabs(S.Points[4].Y - S.Points[0].Y) < 1e-6)
        N = 4;
    // Four points must carry the subpath's closed flag; five points whose last repeats the first
    // pass without it.
    if (N != 4 || (!S.Closed[0] && S.Points.size() != 5))
        return false;
    // Each side, including the one back to the first point, must be horizontal or vertical within
    // 1e-6; one diagonal side rejects the shape.
    for (size_t i = 0; i < 4; ++i) {
        const TVecPoint& P = S.Points[i];
        const TVecPoint& Q = S.Points[(i + 1) % 4];
        if (std::fabs(P.X - Q.X) > 1e-6 && std::fabs(P.Y - Q.Y) > 1e-6)
            return false;
    }
    return true;
}

// The path as one straight segment, when it is one.
bool Segment(const TVectorPage& Page, size_t Path, TVecPoint& A, TVecPoint& B)
{
    // The returned ends are in page coordinates: the path's Dx, Dy offset is added to the shape's
    // points.
    const TVecShape& S = Page.ShapeOf(Path);
    if (S.SubpathCount() != 1)
        return false;
    const size_t N = S.Points.size();
    // Two points, or three when the middle one lies on the line between the ends.
    if (N < 2 || N > 3)
        return false;
    const TVecPath& P = Page.Paths[Path];
    A = { S.Points[0].X + P.Dx, S.Points[0].Y + P.Dy };
    B = { S.Points[N - 1].X + P.Dx, S.Points[N - 1].Y + P.Dy };
    if (N == 3) { // a middle point on the segment (matplotlib's legend lines)
        const TVecPoint M { S.Points[1].X + P.Dx, S.Points[1].Y + P.Dy };
        // The 2D cross product of AB and AM, which is zero when M is on the line. The tolerance
        // grows with length: for a 100-point segment, |Cross| may reach 1e-6 × 101 = 1.01e-4.
        const double Cross = (B.X - A.X) * (M.Y - A.Y) - (B.Y - A.Y) * (M.X - A.X);
        if (std::fabs(Cross) > 1e-6 * (1 + std::hypot(B.X - A.X, B.Y - A.Y)))
            return false;
    }
    return true;
}

// A minus sign drawn as a shape: a thin filled bar, as with fonts that have
// no such glyph in the file's text.
bool IsMinusBar(const TVectorPage& Page, size_t Path)
{
    // Only filled, unstroked paths qualify.
    const TVecStyle& St = Page.StyleOf(Path);
    if (!St.Filled || St.Stroked)
        return false;
    const TVecShape& S = Page.ShapeOf(Path);
    if (!IsRectangle(S))
        return false;
    const double W = S.Box.Width(), H = S.Box.Height();
    // The shape's own box is used, so its size alone decides. Example: 6 wide and 0.8 high passes
    // (0.8 ≤ 1.5 and ≤ 1.6); 6 wide and 2 high fails.
    return W >= 1 && W <= 12 && H > 0 && H <= 0.25 * W && H <= 1.6;
}

// Compares the untranslated shape points, so two copies of one marker drawn at different places
// are alike. Point counts and subpath starts must match exactly, and every point must lie within
// 0.01 in x and in y.
bool AlikeShapes(const TVecShape& A, const TVecShape& B)
{
    if (A.Points.size() != B.Points.size() || A.Starts != B.Starts)
        return false;
    for (size_t i = 0; i < A.Points.size(); ++i)
        if (std::fabs(A.Points[i].X - B.Points[i].X) > 0.01
            || std::fabs(A.Points[i].Y - B.Points[i].Y) > 0.01)
            return false;
    return true;
}

// One glyph or one minus bar as GroupWords sees it.
struct TItem
{
    char32_t Code;
    // In the frame the word is grouped in: page coordinates for upright text, UpFrame coordinates
    // for turned text.
    TVecBox Box;
    double Size; // 0 for a minus bar
};

} // namespace

// i counts from zero, while the default name counts from one; i must index Curves.
std::string TVecFrame::CurveName(size_t i) const
{
    return Curves[i].Name.empty() ? "Curve " + std::to_string(i + 1) : Curves[i].Name;
}

// Same numbering as CurveName, over Markers.
std::string TVecFrame::MarkerName(size_t i) const
{
    return Markers[i].Name.empty() ? "Markers " + std::to_string(i + 1) : Markers[i].Name;
}

namespace {

// The words of Items, all in one upright frame: glyphs first (GlyphCount of
// them), then minus bars, the bar after glyph GlyphCount + i being path BarPath[i].
std::vector<TVecWord> GroupWords(const std::vector<TItem>& Items, size_t GlyphCount,
    const std::vector<size_t>& BarPath, std::vector<bool>* PathsUsed)
{
    // Sorting by left edge lets the pairing loop below stop early for each item.
    std::vector<size_t> Order(Items.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::sort(Order.begin(), Order.end(),
        [&](size_t a, size_t b) { return Items[a].Box.Left < Items[b].Box.Left; });

    // Union-find over items; Root walks to the root and halves the path as it goes.
    std::vector<size_t> Parent(Items.size());
    std::iota(Parent.begin(), Parent.end(), 0);
    const auto Root = [&](size_t i) {
        while (Parent[i] != i)
            i = Parent[i] = Parent[Parent[i]];
        return i;
    };
    // Widest bounds every pair's Size, and so every pair's allowed gap, for the early break below.
    double Widest = 0;
    for (const TItem& I : Items)
        Widest = std::max(Widest, I.Size);
    // Two items are of one word when the second starts where the first ends
    // and they share a line: a bar by its middle lying within the glyph's height.
    const auto Joined = [&](const TItem& A, const TItem& B) {
        const double Size = std::max(A.Size, B.Size);
        const double Gap = B.Box.Left - A.Box.Right;
        // The second item may overlap the first by up to 0.5, or start at most 0.4 × Size + 0.5
        // after it; for Size 10 that is 4.5 points.
        if (Gap < -0.5 || Gap > 0.4 * Size + 0.5)
            return false;
        // A bar joins a glyph only when the bar's vertical middle lies strictly within the glyph's
        // height and the bar is narrower than 1.2 × the glyph's size; two bars never join each
        // other directly.
        if (A.Size == 0 || B.Size == 0) {
            const TItem& Bar = A.Size == 0 ? A : B;
            const TItem& Glyph = A.Size == 0 ? B : A;
            if (Glyph.Size == 0)
                return false;
            const double Y = Bar.Box.CenterY();
            return Y > Glyph.Box.Top && Y < Glyph.Box.Bottom && Bar.Box.Width() < 1.2 * Glyph.Size;
        }
        // Two glyphs share a line when they overlap vertically by at least 0.3 of the shorter
        // height. Example: heights 10 and 6 need 1.8 of overlap, so a smaller raised exponent
        // touching its base still joins.
        const double Overlap = std::min(A.Box.Bottom, B.Box.Bottom) - std::max(A.Box.Top, B.Box.Top);
        return Overlap >= 0.3 * std::min(A.Box.Height(), B.Box.Height());
    };
    for (size_t a = 0; a < Order.size(); ++a)
        for (size_t b = a + 1; b < Order.size(); ++b) {
            const TItem& A = Items[Order[a]];
            const TItem& B = Items[Order[b]];
            // Later items start even further right, so none of them can pass Joined's gap test
            // with A.
            if (B.Box.Left > A.Box.Right + 0.4 * Widest + 0.5)
                break;
            if (Joined(A, B))
                Parent[Root(Order[b])] = Root(Order[a]);
        }

    // Words come out in order of their root's index; members stay in left-edge order because Order
    // is walked.
    std::map<size_t, std::vector<size_t>> Groups;
    for (size_t i : Order)
        Groups[Root(i)].push_back(i); // each in order of its left edge
    std::vector<TVecWord> Words;
    for (auto& [R, Members] : Groups) {
        // Base is the largest glyph size in the group; zero means the group holds only bars, and
        // it is dropped.
        double Base = 0;
        for (size_t i : Members)
            Base = std::max(Base, Items[i].Size);
        if (Base == 0)
            continue; // bars alone
        // The lowest bottom (largest y) among glyphs of nearly full size (at least 0.9 × Base).
        double Baseline = -1e300;
        for (size_t i : Members)
            if (Items[i].Size >= 0.9 * Base)
                Baseline = std::max(Baseline, Items[i].Box.Bottom);
        TVecWord W;
        W.Size = Base;
        bool First = true, BaseFirst = true, InSuper = false;
        for (size_t i : Members) {
            const TItem& I = Items[i];
            // A bar is raised when its middle is more than 0.45 × Base above the baseline. A glyph
            // is raised when it is under 0.85 × Base in size and its bottom is more than 0.15 ×
            // Base above the baseline. Example: Base 10 and baseline 100, a size 7 glyph with
            // bottom 93 is raised (93 < 98.5).
            const bool Raised = I.Size == 0 ? I.Box.CenterY() < Baseline - 0.45 * Base
                                            : I.Size < 0.85 * Base && I.Box.Bottom < Baseline - 0.15 * Base;
            // One '^' opens each raised run; coming back down adds nothing, so "10" with a raised
            // "−3" reads "10^−3".
            if (Raised && !InSuper)
                W.Text += '^';
            InSuper = Raised;
            AppendUtf8(W.Text, I.Code);
            // Spaces are kept in the text but add nothing to either box and claim no path.
            if (I.Code == U' ')
                continue; // a space widens nothing
            W.Box = First ? I.Box : Union(W.Box, I.Box);
            First = false;
            if (!Raised) {
                W.BaseBox = BaseFirst ? I.Box : Union(W.BaseBox, I.Box);
                BaseFirst = false;
            }
            // Only a bar that lands in a kept word is marked used; bars of dropped groups stay
            // free for later steps.
            if (PathsUsed && i >= GlyphCount)
                (*PathsUsed)[BarPath[i - GlyphCount]] = true;
        }
        // First still being true means every member was a space.
        if (First)
            continue; // spaces only
        // Leading and trailing spaces say nothing.
        const size_t B0 = W.Text.find_first_not_of(' '), B1 = W.Text.find_last_not_of(' ');
        W.Text = W.Text.substr(B0, B1 - B0 + 1);
        Words.push_back(std::move(W));
    }
    return Words;
}

// A box of the page in the frame of text read from the bottom up, where that
// text stands upright (x along the reading, y down), and back.
TVecBox UpFrame(const TVecBox& B)
{
    // Rotates a page box so that text reading upward lies horizontal. Example: {10, 50, 20, 80}
    // becomes {-80, 10, -50, 20}, and PageFrame turns that back into {10, 50, 20, 80}.
    return { -B.Bottom, B.Left, -B.Top, B.Right };
}

TVecBox PageFrame(const TVecBox& B)
{
    return { B.Top, -B.Right, B.Bottom, -B.Left };
}

} // namespace

std::vector<TVecWord> VectorWords(const TVectorPage& Page, std::vector<bool>* PathsUsed)
{
    // Glyphs with code 0 or no size are skipped, as are glyphs that are neither upright nor
    // reading up.
    std::vector<TItem> Items, Up;
    for (const TVecGlyph& G : Page.Glyphs)
        if (G.Code != 0 && G.Size > 0) {
            if (G.Upright)
                Items.push_back({ G.Code, G.Box, G.Size });
            else if (G.ReadsUp)
                Up.push_back({ G.Code, UpFrame(G.Box), G.Size });
        }
    const size_t GlyphCount = Items.size();
    std::vector<size_t> BarPath;
    // Bars are looked for only when upright glyphs exist, and join only upright text, never turned
    // text.
    if (GlyphCount > 0)
        for (size_t p = 0; p < Page.Paths.size(); ++p)
            if (IsMinusBar(Page, p)) {
                // The bar's page box is used here, unlike IsMinusBar's size test on the shape's
                // own box.
                Items.push_back({ U'\u2212', Page.PathBox(p), 0 });
                BarPath.push_back(p);
            }
    std::vector<TVecWord> Words = GroupWords(Items, GlyphCount, BarPath, PathsUsed);
    // Turned text (y-axis labels and titles of R and others): grouped where
    // it stands upright, then put back on the page.
    for (TVecWord& W : GroupWords(Up, Up.size(), {}, nullptr)) {
        W.Box = PageFrame(W.Box);
        W.BaseBox = PageFrame(W.BaseBox);
        W.Turned = true;
        Words.push_back(std::move(W));
    }
    return Words;
}

namespace {

struct TAnalysis
{
    const TVectorPage& Page;
    std::vector<bool> Used;
    std::vector<TVecWord> Words;
    std::vector<bool> WordUsed;

    explicit TAnalysis(const TVectorPage& APage)
        : Page(APage)
        , Used(APage.Paths.size(), false)
    {
        // Minus bars taken into words are marked used first, so no later step counts them as
        // ticks, frames or markers.
        Words = VectorWords(Page, &Used);
        WordUsed.assign(Words.size(), false);
    }

    // Candidates are built only from paths no earlier step has claimed.
    std::vector<TVecBox> FrameCandidates() const
    {
        std::vector<TVecBox> Boxes;
        std::vector<std::pair<TVecPoint, TVecPoint>> Horizontal, Vertical;
        for (size_t p = 0; p < Page.Paths.size(); ++p) {
            if (Used[p])
                continue;
            const TVecShape& S = Page.ShapeOf(p);
            const TVecBox B = Page.PathBox(p);
            // A large enough rectangle is a candidate whatever its fill or stroke.
            if (IsRectangle(S) && B.Width() >= MinFrameSide && B.Height() >= MinFrameSide)
                Boxes.push_back(B);
            TVecPoint A, Z;
            // Only stroked, exactly horizontal or vertical segments at least MinFrameSide long are
            // kept for pairing.
            if (Page.StyleOf(p).Stroked && Segment(Page, p, A, Z)) {
                if (std::fabs(A.Y - Z.Y) < 1e-6 && std::fabs(A.X - Z.X) >= MinFrameSide)
                    Horizontal.push_back({ A, Z });
                else if (std::fabs(A.X - Z.X) < 1e-6 && std::fabs(A.Y - Z.Y) >= MinFrameSide)
                    Vertical.push_back({ A, Z });
            }
        }
        // Two axis lines meeting at the lower left corner. A page of
        // thousands of long lines (hatching) is no plot's axes: only the
        // longest are paired.
        const auto Longest = [](std::vector<std::pair<TVecPoint, TVecPoint>>& L) {
            // Limits the pairing below to at most 256 × 256 pairs.
            constexpr size_t Keep = 256;
            if (L.size() <= Keep)
                return;
            const auto Length = [](const std::pair<TVecPoint, TVecPoint>& S) {
                return std::hypot(S.second.X - S.first.X, S.second.Y - S.first.Y);
            };
            std::nth_element(L.begin(), L.begin() + Keep, L.end(),
                [&](const auto& a, const auto& b) { return Length(a) > Length(b); });
            L.resize(Keep);
        };
        Longest(Horizontal);
        Longest(Vertical);
        for (const auto& [HA, HZ] : Horizontal)
            for (const auto& [VA, VZ] : Vertical) {
                const double Left = std::min(HA.X, HZ.X), Right = std::max(HA.X, HZ.X);
                const double Top = std::min(VA.Y, VZ.Y), Bottom = std::max(VA.Y, VZ.Y);
                // The vertical line's x must lie within 1 of the horizontal line's left end, and
                // the horizontal line's y within 1 of the vertical line's bottom. Example: H from
                // (50,300) to (400,300) and V from (50,40) to (50,300) give the box {50, 40, 400,
                // 300}.
                if (std::fabs(VA.X - Left) <= 1 && std::fabs(HA.Y - Bottom) <= 1)
                    Boxes.push_back({ VA.X, Top, Right, HA.Y });
            }
        std::vector<TVecBox> Unique;
        // Boxes within 1 point on every edge of one already kept are dropped, so a drawn rectangle
        // and its own axis lines give one candidate.
        for (const TVecBox& B : Boxes)
            if (std::none_of(
                    Unique.begin(), Unique.end(), [&](const TVecBox& U) { return SameBox(U, B, 1); }))
                Unique.push_back(B);
        return Unique;
    }

    // The ticks on one edge: short segments across it, touching it.
    // Horizontal: the edge runs along x at Y = Edge.
    std::vector<TVecTick> Ticks(const TVecBox& F, bool Horizontal, double Edge) const
    {
        std::vector<TVecTick> Out;
        for (size_t p = 0; p < Page.Paths.size(); ++p) {
            // Claimed and unstroked paths are never ticks.
            if (Used[p] || !Page.StyleOf(p).Stroked)
                continue;
            TVecPoint A, Z;
            if (!Segment(Page, p, A, Z))
                continue;
            const double Along = Horizontal ? A.X : A.Y;
            const double Across0 = Horizontal ? A.Y : A.X, Across1 = Horizontal ? Z.Y : Z.X;
            // The segment must be exactly perpendicular to the edge (Drift within 1e-6).
            const double Drift = Horizontal ? std::fabs(A.X - Z.X) : std::fabs(A.Y - Z.Y);
            const double Length = std::fabs(Across1 - Across0);
            if (Drift > 1e-6 || Length < 0.5 || Length > MaxTickLength)
                continue;
            // One end within EdgeSlack of the edge, so ticks pointing inward or outward both
            // count.
            if (std::min(std::fabs(Across0 - Edge), std::fabs(Across1 - Edge)) > EdgeSlack)
                continue;
            const double Lo = Horizontal ? F.Left : F.Top, Hi = Horizontal ? F.Right : F.Bottom;
            // The tick's position must lie within the edge's span, widened by EdgeSlack at each
            // end.
            if (Along < Lo - EdgeSlack || Along > Hi + EdgeSlack)
                continue;
            // Several paths at one position within 1e-3 give one tick, that of the first path.
            if (std::any_of(Out.begin(), Out.end(),
                    [&](const TVecTick& T) { return std::fabs(T.Position - Along) < 1e-3; }))
                continue;
            TVecTick T;
            T.Position = Along;
            T.Path = p;
            Out.push_back(T);
        }
        // Sorted by position, the order TVecAxis keeps its ticks in.
        std::sort(Out.begin(), Out.end(),
            [](const TVecTick& a, const TVecTick& b) { return a.Position < b.Position; });
        return Out;
    }

    // Gives each tick the number of the label beside it. Side: where labels
    // stand: 0 below, 1 above, 2 left, 3 right of the edge at Edge. A label
    // goes to the tick nearest its middle, so that a minor tick beside a
    // major one does not take the major one's label.
    void Label(std::vector<TVecTick>& Ticks, int Side, double Edge)
    {
        struct TPair
        {
            double Along;
            size_t Tick, Word;
        };
        std::vector<TPair> Pairs;
        // Every unclaimed word is paired with every tick that it could label.
        for (size_t t = 0; t < Ticks.size(); ++t)
            for (size_t w = 0; w < Words.size(); ++w) {
                if (WordUsed[w])
                    continue;
                const TVecWord& W = Words[w];
                double Off, Along, Reach;
                if (Side <= 1) {
                    // Off is the distance from the edge to the word's near side. Left and right
                    // labels use BaseBox, so an exponent does not shift the word's middle.
                    Off = Side == 0 ? W.Box.Top - Edge : Edge - W.Box.Bottom;
                    Along = std::fabs(W.Box.CenterX() - Ticks[t].Position);
                    Reach = 0.5 * W.Box.Width() + 1;
                } else {
                    Off = Side == 2 ? Edge - W.Box.Right : W.Box.Left - Edge;
                    Along = std::fabs(W.BaseBox.CenterY() - Ticks[t].Position);
                    Reach = 0.5 * W.BaseBox.Height() + 1;
                }
                // The word may overlap the edge by 1 and stand at most LabelReach beyond it, and
                // the tick must lie within half the word's extent plus 1.
                if (Off < -1 || Off > LabelReach || Along > Reach)
                    continue;
                if (!ParseTickLabel(W.Text))
                    continue;
                Pairs.push_back({ Along, t, w });
            }
        // Nearest pairs claim first. Example: a major tick at 100, a minor at 104 and a label
        // centred at 100.5 give pairs 0.5 and 3.5; the major takes the label and the minor's pair
        // is skipped.
        std::sort(
            Pairs.begin(), Pairs.end(), [](const TPair& a, const TPair& b) { return a.Along < b.Along; });
        for (const TPair& P : Pairs) {
            TVecTick& T = Ticks[P.Tick];
            if (T.Labelled || WordUsed[P.Word])
                continue;
            bool Power = false;
            // ParseTickLabel accepted this text in the pairing loop, so its result holds a value
            // here.
            T.Value = *ParseTickLabel(Words[P.Word].Text, &Power);
            T.Labelled = true;
            T.Label = Words[P.Word].Text;
            T.PowerOfTen = Power;
            // A claimed word can label no other tick, nor any tick of a later frame.
            WordUsed[P.Word] = true;
        }
    }

    static size_t LabelCount(const std::vector<TVecTick>& Ticks)
    {
        return size_t(
            std::count_if(Ticks.begin(), Ticks.end(), [](const TVecTick& T) { return T.Labelled; }));
    }

    TVecAxis Axis(const TVecBox& F, bool Horizontal)
    {
        // The labelled side first; the other edge's ticks mirror it.
        const double E0 = Horizontal ? F.Bottom : F.Left, E1 = Horizontal ? F.Top : F.Right;
        TVecAxis A;
        A.Ticks = Ticks(F, Horizontal, E0);
        // The bottom edge for x, or the left edge for y, is tried first.
        Label(A.Ticks, Horizontal ? 0 : 2, E0);
        // The opposite edge is tried only when fewer than two labels were found, and it replaces
        // the first result only when it holds more labels.
        if (LabelCount(A.Ticks) < 2) {
            std::vector<TVecTick> Other = Ticks(F, Horizontal, E1);
            Label(Other, Horizontal ? 1 : 3, E1);
            if (LabelCount(Other) > LabelCount(A.Ticks))
                A.Ticks = std::move(Other);
        }
        // Only labelled ticks feed the fit.
        std::vector<TTickValue> Values;
        for (const TVecTick& T : A.Ticks)
            if (T.Labelled)
                Values.push_back({ T.Position, T.Value, T.PowerOfTen });
        A.Fit = FitAxis(Values);
        return A;
    }

    // Claims the ticks of all four edges, so Contents does not read them as curves or markers.
    void MarkTicks(const TVecBox& F)
    {
        const std::pair<bool, double> Edges[]
            = { { true, F.Bottom }, { true, F.Top }, { false, F.Left }, { false, F.Right } };
        for (const auto& [H, E] : Edges)
            for (const TVecTick& T : Ticks(F, H, E))
                Used[T.Path] = true;
    }

    std::vector<TVecFrame> Frames()
    {
        std::vector<TVecFrame> Out;
        for (const TVecBox& B : FrameCandidates()) {
            // A candidate needs at least two ticks across its two horizontal edges, or across its
            // two vertical edges.
            const size_t X = Ticks(B, true, B.Bottom).size() + Ticks(B, true, B.Top).size();
            const size_t Y = Ticks(B, false, B.Left).size() + Ticks(B, false, B.Right).size();
            if (X < 2 && Y < 2)
                continue;
            TVecFrame F;
            F.Box = B;
            Out.push_back(std::move(F));
        }
        // Reading order: rows from the top (frames whose heights overlap share
        // a row), each row left to right.
        std::sort(Out.begin(), Out.end(),
            [](const TVecFrame& a, const TVecFrame& b) { return a.Box.Top < b.Box.Top; });
        std::vector<std::vector<TVecFrame>> Rows;
        for (TVecFrame& F : Out) {
            // A frame starts a new row when its top is at or below the bottom of the row's first
            // frame. Example: tops 10 (bottom 200), 15 and 220 give two rows, the first holding
            // the first two frames.
            if (Rows.empty() || F.Box.Top >= Rows.back().front().Box.Bottom)
                Rows.emplace_back();
            Rows.back().push_back(std::move(F));
        }
        Out.clear();
        for (auto& Row : Rows) {
            std::sort(Row.begin(), Row.end(),
                [](const TVecFrame& a, const TVecFrame& b) { return a.Box.Left < b.Box.Left; });
            for (TVecFrame& F : Row)
                Out.push_back(std::move(F));
        }
        // Axes are built in reading order, so earlier frames claim the label words first.
        for (TVecFrame& F : Out) {
            F.X = Axis(F.Box, true);
            F.Y = Axis(F.Box, false);
        }
        // Ticks are claimed only after every axis is built, so each frame's Ticks calls see the
        // same tick paths whatever frame came before.
        for (const TVecFrame& F : Out)
            MarkTicks(F.Box);
        return Out;
    }

    // The frame whose box holds the path's middle, or its first point.
    int FrameOf(const std::vector<TVecFrame>& Frames, size_t Path) const
    {
        const TVecBox B = Page.PathBox(Path);
        const TVecPath& P = Page.Paths[Path];
        for (size_t f = 0; f < Frames.size(); ++f)
            if (Contains(Frames[f].Box, B.CenterX(), B.CenterY(), 0.5))
                return int(f);
        const TVecPoint First = Page.ShapeOf(Path).Points[0];
        for (size_t f = 0; f < Frames.size(); ++f)
            if (Contains(Frames[f].Box, First.X + P.Dx, First.Y + P.Dy, 0.5))
                return int(f);
        return -1;
    }

    // Only the line a segment lies on is checked, within 1 point, not how far along the edge it
    // reaches.
    bool OnEdge(const TVecBox& F, size_t Path) const
    {
        TVecPoint A, Z;
        if (!Segment(Page, Path, A, Z))
            return false;
        const auto Near = [](double a, double b) { return std::fabs(a - b) <= 1; };
        if (Near(A.Y, Z.Y) && (Near(A.Y, F.Top) || Near(A.Y, F.Bottom)))
            return true;
        return Near(A.X, Z.X) && (Near(A.X, F.Left) || Near(A.X, F.Right));
    }

    // A grid line is exactly horizontal or vertical and spans at least 90% of the frame's width or
    // height, wherever it lies inside the frame.
    bool IsGrid(const TVecBox& F, size_t Path) const
    {
        TVecPoint A, Z;
        if (!Segment(Page, Path, A, Z))
            return false;
        if (std::fabs(A.Y - Z.Y) < 1e-6)
            return std::fabs(A.X - Z.X) >= 0.9 * F.Width();
        if (std::fabs(A.X - Z.X) < 1e-6)
            return std::fabs(A.Y - Z.Y) >= 0.9 * F.Height();
        return false;
    }

    // The box must fit within MaxMarkerSide both ways, with width plus height above 0.5, and the
    // path must not be a straight segment.
    bool IsSmallShape(size_t Path) const
    {
        const TVecShape& S = Page.ShapeOf(Path);
        TVecPoint A, Z;
        return S.Box.Width() <= MaxMarkerSide && S.Box.Height() <= MaxMarkerSide
            && S.Box.Width() + S.Box.Height() > 0.5 && !Segment(Page, Path, A, Z);
    }

    // The word that starts just right of Sample on its line.
    int LegendText(const TVecBox& Sample) const
    {
        int Found = -1;
        double Best = 1e300;
        for (size_t w = 0; w < Words.size(); ++w) {
            if (WordUsed[w])
                continue;
            const TVecWord& W = Words[w];
            if (W.Turned)
                continue;
            const double Gap = W.Box.Left - Sample.Right;
            if (Gap < 0.5 || Gap > LegendGap)
                continue;
            if (std::fabs(W.BaseBox.CenterY() - Sample.CenterY()) > 0.6 * W.BaseBox.Height())
                continue;
            if (Gap < Best) {
                Best = Gap;
                Found = int(w);
            }
        }
        return Found;
    }

    // The rectangle drawn around a frame's legend (R's legend(), for one):
    // it holds the legend's samples.
    bool LegendBox(const TVecFrame& F, size_t Path) const
    {
        if (!IsRectangle(Page.ShapeOf(Path)))
            return false;
        const TVecBox B = Page.PathBox(Path);
        return std::any_of(F.Legend.begin(), F.Legend.end(), [&](const TVecLegendEntry& E) {
            const TVecBox S = Page.PathBox(E.SamplePath);
            return Contains(B, S.Left, S.Top) && Contains(B, S.Right, S.Bottom);
        });
    }

    void Contents(std::vector<TVecFrame>& Frames)
    {
        // Each unclaimed path goes to at most one frame, the first that FrameOf finds.
        std::vector<std::vector<size_t>> Inside(Frames.size());
        for (size_t p = 0; p < Page.Paths.size(); ++p) {
            if (Used[p])
                continue;
            const int f = FrameOf(Frames, p);
            if (f >= 0)
                Inside[size_t(f)].push_back(p);
        }
        for (size_t f = 0; f < Frames.size(); ++f) {
            TVecFrame& F = Frames[f];
            std::vector<size_t> Rest;
            for (size_t p : Inside[f]) {
                const TVecStyle& St = Page.StyleOf(p);
                const TVecBox B = Page.PathBox(p);
                // The order matters: edge lines, then grid lines, then the background rectangle
                // are set aside before anything can become a sample, marker or curve.
                if (St.Stroked && OnEdge(F.Box, p))
                    continue; // the frame's own lines
                if (St.Stroked && IsGrid(F.Box, p)) {
                    F.GridLines.push_back(p);
                    continue;
                }
                // A rectangle matching the frame within 1 point is not data.
                if (IsRectangle(Page.ShapeOf(p)) && SameBox(B, F.Box, 1))
                    continue; // the plot's background or border
                Rest.push_back(p);
            }
            // Legend samples: a short level line or a small shape with text after it.
            std::vector<bool> Sample(Page.Paths.size(), false);
            for (size_t p : Rest) {
                const TVecBox B = Page.PathBox(p);
                TVecPoint A, Z;
                // A line sample is a stroked, exactly horizontal segment 5 to 50 wide.
                const bool Line = Page.StyleOf(p).Stroked && Segment(Page, p, A, Z)
                    && std::fabs(A.Y - Z.Y) < 1e-6 && B.Width() >= 5 && B.Width() <= 50;
                if (!Line && !IsSmallShape(p))
                    continue;
                const int w = LegendText(B);
                if (w < 0)
                    continue;
                // The word is claimed so that no second sample takes it; entries follow the order
                // of Rest.
                WordUsed[size_t(w)] = true;
                Sample[p] = true;
                F.Legend.push_back({ Words[size_t(w)].Text, p, !Line });
            }
            // A line drawn with markers has its sample line with a marker on
            // it: that marker is the entry's too, not a point of the data.
            std::vector<TVecLegendEntry> OnLines;
            // Only small shapes not yet samples are checked, and only against line entries. A
            // match gives a marker entry with the line's text.
            for (size_t p : Rest) {
                if (Sample[p] || !IsSmallShape(p))
                    continue;
                const TVecBox B = Page.PathBox(p);
                for (const TVecLegendEntry& E : F.Legend) {
                    const TVecBox L = Page.PathBox(E.SamplePath);
                    if (!E.Marker && B.CenterX() >= L.Left && B.CenterX() <= L.Right
                        && std::fabs(B.CenterY() - L.CenterY()) < 0.5) {
                        Sample[p] = true;
                        OnLines.push_back({ E.Text, p, true });
                        break;
                    }
                }
            }
            // The new entries are added only after the loop over F.Legend has finished.
            F.Legend.insert(F.Legend.end(), OnLines.begin(), OnLines.end());
            // Returns the text of the first legend entry of the same kind with the same style
            // index; markers must also have alike shapes. Returns an empty string when none
            // matches.
            const auto NameOf = [&](size_t p, bool Marker) {
                for (const TVecLegendEntry& E : F.Legend)
                    if (E.Marker == Marker && Page.Paths[E.SamplePath].Style == Page.Paths[p].Style
                        && (!Marker || AlikeShapes(Page.ShapeOf(E.SamplePath), Page.ShapeOf(p))))
                        return E.Text;
                return std::string();
            };
            // Shapes alike within the reader's rounding are one marker's.
            std::map<uint32_t, uint32_t> Canonical;
            std::vector<uint32_t> Kinds;
            const auto KindOf = [&](uint32_t Shape) {
                if (auto It = Canonical.find(Shape); It != Canonical.end())
                    return It->second;
                uint32_t Kind = Shape;
                for (uint32_t K : Kinds)
                    if (AlikeShapes(Page.Shapes[K], Page.Shapes[Shape])) {
                        Kind = K;
                        break;
                    }
                if (Kind == Shape)
                    Kinds.push_back(Shape);
                Canonical[Shape] = Kind;
                return Kind;
            };
            // Maps (shape kind, style) to the index of its set in F.Markers; a set's name comes
            // from its first path.
            std::map<std::pair<uint32_t, uint32_t>, size_t> SetOf;
            for (size_t p : Rest) {
                if (Sample[p])
                    continue;
                const TVecStyle& St = Page.StyleOf(p);
                if (IsSmallShape(p)) {
                    const std::pair<uint32_t, uint32_t> Key { KindOf(Page.Paths[p].Shape),
                        Page.Paths[p].Style };
                    auto It = SetOf.find(Key);
                    if (It == SetOf.end()) {
                        It = SetOf.emplace(Key, F.Markers.size()).first;
                        TVecMarkerSet M;
                        M.Shape = Key.first;
                        M.Style = Key.second;
                        M.Name = NameOf(p, true);
                        F.Markers.push_back(std::move(M));
                    }
                    TVecMarkerSet& M = F.Markers[It->second];
                    const TVecBox B = Page.PathBox(p);
                    M.Paths.push_back(p);
                    M.Centres.push_back({ B.CenterX(), B.CenterY() });
                    continue;
                }
                // A curve is stroked, unfilled, has at least two points and is not the box around
                // the legend; filled areas fall through and are left out.
                if (St.Stroked && !St.Filled && Page.ShapeOf(p).Points.size() >= 2 && !LegendBox(F, p))
                    F.Curves.push_back({ p, NameOf(p, false) });
            }
            // One small shape alone is a decoration, not a set of markers.
            std::erase_if(F.Markers, [](const TVecMarkerSet& M) { return M.Paths.size() < 2; });
        }
    }
};

} // namespace

// Frames must run before Contents, which needs the claimed ticks and words. Words is moved out
// last and holds every word, claimed or not.
TVecFigure AnalyzeVectorPage(const TVectorPage& Page)
{
    TAnalysis A(Page);
    TVecFigure Figure;
    Figure.Frames = A.Frames();
    A.Contents(Figure.Frames);
    Figure.Words = std::move(A.Words);
    return Figure;
}
