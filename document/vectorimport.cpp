#include "vectorimport.h"

#include "datainput.h"
#include "document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TPointF VectorToPicture(double X, double Y, double Dpi)
{
    return { X * Dpi / 72.0 - 0.5, Y * Dpi / 72.0 - 0.5 };
}

std::string VectorFrameName(const TVecFrame& Frame, size_t Index)
{
    char Buf[96];
    std::snprintf(Buf, sizeof Buf, "frame %zu (left %.1f pt, top %.1f pt)", Index + 1, Frame.Box.Left, Frame.Box.Top);
    return Buf;
}

int AddVectorSeries(TDocument& Doc, const TVectorPage& Drawing, const TVecFrame& Frame, int Page, double Dpi)
{
    TDataInput& In = *Doc.Input;
    int Added = 0;
    const auto Add = [&](const std::string& Name, const std::vector<TVecPoint>& Points, size_t Path, uint32_t Rgb) {
        std::vector<TPointF> P;
        P.reserve(Points.size());
        for (const TVecPoint& Q : Points)
            P.push_back(VectorToPicture(Q.X, Q.Y, Dpi));
        TDataSet* S = In.AddSeries();
        S->Name = Name;
        S->AddPoints(P);
        TRecipe R;
        R.Series = Name;
        R.Mode = TRecipe::TMode::Vector;
        R.Color = TColor(((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
        R.Page = Page;
        R.Path = int64_t(Path);
        Doc.AddRecipe(R);
        ++Added;
    };
    for (size_t i = 0; i < Frame.Curves.size(); ++i)
        Add(Frame.CurveName(i), Drawing.PathPoints(Frame.Curves[i].Path), Frame.Curves[i].Path,
            Drawing.StyleOf(Frame.Curves[i].Path).StrokeRgb);
    for (size_t i = 0; i < Frame.Markers.size(); ++i) {
        const TVecMarkerSet& M = Frame.Markers[i];
        const TVecStyle& St = Drawing.Styles[M.Style];
        Add(Frame.MarkerName(i), M.Centres, M.Paths.front(), St.Filled ? St.FillRgb : St.StrokeRgb);
    }
    return Added;
}

bool CalibrateFromVectorFrame(TDataInput& In, const TVecFrame& Frame, double Dpi, std::string& Problem)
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
    TInputState S = In.State();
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
    In.SetState(S);
    return true;
}
