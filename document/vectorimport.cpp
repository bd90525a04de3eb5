#include "document/vectorimport.h"

#include "core/datainput.h"
#include "document/document.h"
#include "document/newseriesstyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

TPointF VectorToPicture(double X, double Y, double Dpi)
{
    return { X * Dpi / 72.0 - 0.5, Y * Dpi / 72.0 - 0.5 };
}

std::string VectorFrameName(const TVecFrame& Frame, size_t Index)
{
    char Buf[96];
    std::snprintf(
        Buf, sizeof Buf, "frame %zu (left %.1f pt, top %.1f pt)", Index + 1, Frame.Box.Left, Frame.Box.Top);
    return Buf;
}

bool CalibrateFromVectorFrame(TDataInput& In, const TVecFrame& Frame, double Dpi, std::string& Problem)
{
    TInputState S = In.State();
    if (!VectorFrameCalibration(Frame, Dpi, S, Problem))
        return false;
    In.SetState(S);
    return true;
}

bool VectorFrameCalibration(const TVecFrame& Frame, double Dpi, TInputState& S, std::string& Problem)
{
    for (const auto& [Name, Axis] : { std::pair { "X", &Frame.X }, std::pair { "Y", &Frame.Y } })
        if (!Axis->Fit.Ok) {
            Problem = std::string("its ") + Name + " axis cannot be read: " + Axis->Fit.Problem;
            return false;
        }
    // The smallest and largest labelled values, placed where the fit puts
    // them: the fit evens out the rounding of every tick's position.
    const auto Ends = [](const TVecAxis& A, double& Low, double& High) {
        bool Any = false;
        for (const TVecTick& T : A.Ticks)
            if (T.Labelled) {
                Low = Any ? std::min(Low, T.Value) : T.Value;
                High = Any ? std::max(High, T.Value) : T.Value;
                Any = true;
            }
    };
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    Ends(Frame.X, X0, X1);
    Ends(Frame.Y, Y0, Y1);
    const double PX0 = Frame.X.Fit.PositionOf(X0), PX1 = Frame.X.Fit.PositionOf(X1);
    const double PY0 = Frame.Y.Fit.PositionOf(Y0), PY1 = Frame.Y.Fit.PositionOf(Y1);
    // The turned mapping takes the Y axis a right angle counter-clockwise
    // from the X axis; a reversed axis is mapped exactly through the points.
    const bool Standard = PX1 > PX0 && PY1 < PY0;
    TCalibration& C = S.Calibration;
    C.Origin = VectorToPicture(PX0, PY0, Dpi);
    C.PointX = VectorToPicture(PX1, PY0, Dpi);
    C.PointY = VectorToPicture(PX0, PY1, Dpi);
    C.OriginValueX = X0;
    C.OriginValueY = Y0;
    C.ValueX = X1;
    C.ValueY = Y1;
    C.KindX = Frame.X.Fit.Log ? TAxisKind::Log10 : TAxisKind::Linear;
    C.KindY = Frame.Y.Fit.Log ? TAxisKind::Log10 : TAxisKind::Linear;
    C.Mapping = Standard ? TMapping::Turned : TMapping::Affine;
    S.OriginSet = S.PointXSet = S.PointYSet = S.ScaleXSet = S.ScaleYSet = true;
    return true;
}

namespace {

bool Inside(const TVecBox& Box, const TVecBox& B)
{
    return B.CenterX() > Box.Left && B.CenterX() < Box.Right && B.CenterY() > Box.Top
        && B.CenterY() < Box.Bottom;
}

bool Overlap(double A0, double A1, double B0, double B1)
{
    return A0 < B1 && B0 < A1;
}

} // namespace

std::string VectorFrameTitle(const TVecFigure& Figure, size_t Index)
{
    const TVecFrame& F = Figure.Frames[Index];
    // The words of the nearest line above the frame, over it: a title sits a
    // few points above its frame (matplotlib: 6 pt), farther than that is
    // the figure's heading or the text of another panel.
    const TVecWord* Lowest = nullptr;
    for (const TVecWord& W : Figure.Words) {
        if (W.Turned)
            continue; // a y-axis label, never a title
        const TVecBox& B = W.BaseBox;
        const double Gap = F.Box.Top - B.Bottom;
        if (Gap < 0 || Gap > 0.9 * W.Size + 4 || B.CenterX() < F.Box.Left || B.CenterX() > F.Box.Right)
            continue;
        bool InFrame = false;
        for (const TVecFrame& G : Figure.Frames)
            InFrame = InFrame || Inside(G.Box, B);
        if (!InFrame && (!Lowest || B.Bottom > Lowest->BaseBox.Bottom))
            Lowest = &W;
    }
    if (!Lowest)
        return {};
    // A line that runs on from the text under another frame (its tick
    // labels, then its axis label, each a few points below the last) is that
    // frame's, however close it comes to this one.
    for (const TVecFrame& G : Figure.Frames) {
        if (&G == &F || G.Box.Bottom > Lowest->BaseBox.Top
            || !Overlap(G.Box.Left, G.Box.Right, Lowest->BaseBox.Left, Lowest->BaseBox.Right))
            continue;
        double Reach = G.Box.Bottom;
        for (bool Grew = true; Grew;) {
            Grew = false;
            for (const TVecWord& W : Figure.Words)
                if (!W.Turned && W.BaseBox.Top > Reach - 0.5 && W.BaseBox.Top <= Reach + 0.6 * W.Size + 5
                    && W.BaseBox.Bottom > Reach
                    && Overlap(G.Box.Left - 20, G.Box.Right + 20, W.BaseBox.Left, W.BaseBox.Right)) {
                    Reach = W.BaseBox.Bottom;
                    Grew = true;
                }
        }
        if (Reach >= Lowest->BaseBox.Bottom)
            return {};
    }
    std::map<double, const TVecWord*> Line; // left to right
    for (const TVecWord& W : Figure.Words)
        if (!W.Turned && std::fabs(W.BaseBox.Bottom - Lowest->BaseBox.Bottom) <= 0.2 * Lowest->Size
            && Overlap(F.Box.Left - 2 * Lowest->Size, F.Box.Right + 2 * Lowest->Size, W.BaseBox.Left,
                W.BaseBox.Right))
            Line.emplace(W.BaseBox.Left, &W);
    std::string Title;
    const TVecWord* Last = nullptr;
    for (const auto& [Left, W] : Line) {
        if (Last && Left - Last->BaseBox.Right > 0.1 * W->Size)
            Title += ' ';
        Title += W->Text;
        Last = W;
    }
    return Title;
}

bool PageHasVectorData(
    std::string_view Bytes, int Page, const std::string& FileName, const std::atomic<bool>& Stop)
{
    TVecReadOptions Options;
    Options.Cancel = &Stop;
    try {
        const TVectorPage Drawing = ReadVectorPage(Bytes, Page, FileName, Options);
        return !Stop && Drawing.HasDrawing() && !AnalyzeVectorPage(Drawing).Frames.empty();
    } catch (const std::exception&) {
        // A page that cannot be read has nothing to offer; loading it says why.
        return false;
    }
}

std::vector<TVectorPlotPlan> PlanVectorPlots(
    const TVectorPage& Drawing, const TVecFigure& Figure, int Page, double Dpi, bool Series, bool Calibrate)
{
    std::vector<TVectorPlotPlan> Plans;
    for (size_t f = 0; f < Figure.Frames.size(); ++f) {
        const TVecFrame& Frame = Figure.Frames[f];
        TVectorPlotPlan P;
        P.Name = VectorFrameTitle(Figure, f);
        P.Titled = !P.Name.empty();
        if (!P.Titled)
            P.Name = DefaultPlotName(int(f));
        P.Frame = VectorFrameName(Frame, f);
        if (Calibrate)
            P.Calibrated = VectorFrameCalibration(Frame, Dpi, P.State, P.Problem);
        const auto Add = [&](const std::string& Name, const std::vector<TVecPoint>& Points, size_t Path,
                             uint32_t Rgb, bool Markers) {
            TVectorPlotPlan::TSeries S;
            // A line drawn with markers has one legend entry for both: the
            // second series of a name is told apart by a number, as each
            // name has one recipe.
            S.Name = Name;
            for (int n = 2; std::any_of(
                     P.Series.begin(), P.Series.end(), [&](const auto& T) { return T.Name == S.Name; });
                 ++n)
                S.Name = Name + " " + std::to_string(n);
            S.Markers = Markers;
            S.Points.reserve(Points.size());
            for (const TVecPoint& Q : Points)
                S.Points.push_back(VectorToPicture(Q.X, Q.Y, Dpi));
            TRecipe& R = S.Recipe;
            R.Series = S.Name;
            R.Mode = TRecipe::TMode::Vector;
            R.Color = TColor(((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
            R.Page = Page;
            R.Path = int64_t(Path);
            P.Series.push_back(std::move(S));
        };
        if (Series) {
            for (size_t i = 0; i < Frame.Curves.size(); ++i)
                Add(Frame.CurveName(i), Drawing.PathPoints(Frame.Curves[i].Path), Frame.Curves[i].Path,
                    Drawing.StyleOf(Frame.Curves[i].Path).StrokeRgb, false);
            for (size_t i = 0; i < Frame.Markers.size(); ++i) {
                const TVecMarkerSet& M = Frame.Markers[i];
                const TVecStyle& St = Drawing.Styles[M.Style];
                Add(Frame.MarkerName(i), M.Centres, M.Paths.front(), St.Filled ? St.FillRgb : St.StrokeRgb,
                    true);
            }
        }
        Plans.push_back(std::move(P));
    }
    return Plans;
}

std::vector<int> AddVectorPlots(TDocument& Doc, const std::vector<TVectorPlotPlan>& Plans)
{
    std::vector<int> Index;
    const std::vector<TColor> PictureColors = MarkBackgroundColors(Doc.Picture.Image());
    for (size_t p = 0; p < Plans.size(); ++p) {
        const TVectorPlotPlan& P = Plans[p];
        const TDataInput& Cur = *Doc.Input;
        // A calibration given by hand is kept for the first frame's series
        // unless the frame's own is read.
        const bool Uncalibrated = !Cur.OriginSet && !Cur.PointXSet && !Cur.PointYSet;
        int At;
        if (p == 0 && Doc.PlotCount() == 1 && Cur.SeriesCount() == 0 && (Uncalibrated || !P.Calibrated)) {
            At = Doc.CurrentPlot();
            Doc.SetPlotName(At, P.Name);
            if (P.Calibrated)
                Doc.Input->SetState(P.State);
        } else {
            // An uncalibrated plot maps as the session's first one will
            // when it is calibrated by hand.
            TInputState S = P.State;
            if (!P.Calibrated) {
                S = TInputState {};
                S.Calibration.Mapping = Cur.Mapping;
            }
            At = Doc.AddPlot(P.Name, S, Cur.XLabel, Cur.YLabel);
        }
        TDataInput& In = Doc.PlotInput(At);
        for (const TVectorPlotPlan::TSeries& S : P.Series) {
            TDataSet* D = In.AddSeries();
            D->Name = S.Name;
            D->Style = NewSeriesStyle(PictureColors, In, In.SeriesCount() - 1, S.Recipe.Color);
            D->AddPoints(S.Points);
            Doc.PlotRecipes(At).push_back(S.Recipe);
        }
        Index.push_back(At);
    }
    return Index;
}
