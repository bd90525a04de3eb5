// info SESSION: the session's picture, calibration and series as one JSON
// object on stdout.

#include "cli/cli.h"

#include "core/dataexport.h"
#include "core/datainput.h"
#include "core/datetext.h"
#include "core/markstyle.h"
#include "core/palette.h"
#include "document/document.h"
#include "document/paintbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

QJsonValue Text(const std::string& S)
{
    return QString::fromStdString(S);
}

// JSON has no numbers for NaN and the infinities: they are null.
QJsonValue Number(double V)
{
    return std::isfinite(V) ? QJsonValue(V) : QJsonValue();
}

QJsonValue Optional(bool Set, double V)
{
    return Set ? Number(V) : QJsonValue();
}

// Exact positions: a whole pixel prints as an integer, others as fractions.
QJsonValue Point(bool Set, TPointF P)
{
    return Set ? QJsonValue(QJsonArray { P.x, P.y }) : QJsonValue();
}

} // namespace

namespace {

// The calibration fields of a plot, with the checks the window would show
// for it, once.
QJsonObject CalibrationJson(TDataInput& In)
{
    QJsonArray Checks;
    const bool WasQuiet = In.Quiet;
    In.Quiet = false;
    In.OnReport = [&Checks](TObject*, const std::string& Message, TMsgKind Kind, TMsgButtons, TModalResult&) {
        Checks.append(QJsonObject {
            { "kind", Kind == TMsgKind::Error ? "error" : "warning" },
            { "text", Text(Message) },
        });
    };
    In.CalcAngles();
    In.CalcFactors();
    In.OnReport = nullptr;
    In.Quiet = WasQuiet;
    QJsonObject J {
        { "xLabel", Text(In.XLabel) },
        { "yLabel", Text(In.YLabel) },
        { "origin", Point(In.OriginSet, In.Origin) },
        { "pointX", Point(In.PointXSet, In.PointX) },
        { "pointY", Point(In.PointYSet, In.PointY) },
        { "scaleX", Optional(In.ScaleXSet, In.ScaleX) },
        { "scaleY", Optional(In.ScaleYSet, In.ScaleY) },
        { "originValueX", Number(In.OriginValueX) },
        { "originValueY", Number(In.OriginValueY) },
        { "scaleKindX", AxisKindName(In.KindX) },
        { "scaleKindY", AxisKindName(In.KindY) },
        { "mapping", MappingName(In.Mapping) },
        { "complete", In.IsComplete() },
        { "alpha", Number(In.Alpha) },
        { "discrepancy", Number(In.Discrepancy) },
        { "factorX", Number(In.FactorX) },
        { "factorY", Number(In.FactorY) },
        { "axisRatio", Number(In.AxisRatio()) },
        { "checks", Checks },
        { "series", QJsonArray() },
    };
    // A date axis' values as dates too, beside the seconds since 1970 they are.
    if (In.KindX == TAxisKind::Date) {
        J.insert("originDateX", Text(DateText(In.OriginValueX)));
        J.insert("scaleDateX", Text(DateText(In.ScaleX)));
    }
    if (In.KindY == TAxisKind::Date) {
        J.insert("originDateY", Text(DateText(In.OriginValueY)));
        J.insert("scaleDateY", Text(DateText(In.ScaleY)));
    }
    // Only a bar or polar plot names its kind, so an x-y plot's object is as it was.
    const TPlotShape& Shape = In.Shape;
    if (Shape.IsBars()) {
        J.insert("plotKind", PlotKindName(Shape.Kind));
        J.insert("barDirection", Shape.Horizontal ? "horizontal" : "vertical");
        J.insert("valueAxis", Shape.Horizontal ? "X" : "Y");
        if (!In.CategoryNames.empty()) {
            QJsonArray Names;
            for (const std::string& N : In.CategoryNames)
                Names.append(QString::fromStdString(N));
            J.insert("categories", Names);
        }
    } else if (Shape.IsPolar()) {
        J.insert("plotKind", PlotKindName(Shape.Kind));
        J.insert("center", Point(In.OriginSet, In.Origin));
        J.insert("centerRadius", Number(In.OriginValueX));
        J.insert("radiusPoint", Point(In.PointXSet, In.PointX));
        J.insert("radius", Optional(In.ScaleXSet, In.ScaleX));
        J.insert("radiusScale", AxisKindName(In.KindX));
        const bool Ray = In.PointYSet && !(In.PointY == In.Origin);
        J.insert("angle0Point", Point(Ray, In.PointY));
        J.insert("angleSense", Shape.Clockwise ? "clockwise" : "counterclockwise");
        J.insert("angleUnit", Shape.Radians ? "radians" : "degrees");
    }
    return J;
}

// A value of an axis of Kind: a date axis' as its date.
QJsonValue AxisValue(TAxisKind Kind, double V)
{
    if (Kind == TAxisKind::Date && std::isfinite(V))
        return Text(DateText(V));
    return Number(V);
}

// The series of In as the elements of the array that is the value of a
// key at Depth, in QJsonDocument's layout, a piece at a time.
void WriteInfoSeries(const TExportSink& Out, const TDataInput& In, int Depth)
{
    const std::string Obj(size_t(4 * Depth + 4), ' ');
    const std::string Key(size_t(4 * Depth + 8), ' ');
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        Out((i ? ",\n" : "\n") + Obj + "{\n");
        // A series with error bars says how many points have one, and their
        // y values (null for a point without).
        if (S.HasBounds()) {
            Out(Key + "\"errorBars\": " + std::to_string(S.BoundCount()) + ",\n" + Key + "\"errors\": ");
            WriteJsonPairArray(
                Out, S.Points.size(),
                [&S, &In](size_t k) {
                    const TErrorValues V = BoundValues(In, S.GetBound(int(k)));
                    return std::pair { AxisValue(In.KindY, V.Low), AxisValue(In.KindY, V.High) };
                },
                Depth + 2);
            Out(",\n");
        }
        // Only a series someone styled says how it is marked, so the info
        // of a session without styles reads as it always did.
        if (!S.Style.IsDefault()) {
            const std::string Part = Key + "    ";
            const TColor C = S.Style.HasColor ? S.Style.Color : SeriesColor(i);
            char Hex[8];
            std::snprintf(Hex, sizeof Hex, "#%02x%02x%02x", ColorRed(C), ColorGreen(C), ColorBlue(C));
            Out(Key + "\"marker\": {\n" + Part + "\"color\": \"" + Hex + "\",\n" + Part + "\"shape\": \""
                + MarkShapeName(S.Style.Shape) + "\",\n" + Part + "\"size\": " + std::to_string(S.Style.Size)
                + ",\n" + Part + "\"width\": " + std::to_string(S.Style.Width) + "\n" + Key + "},\n");
        }
        Out(Key + "\"name\": ");
        Out(JsonStringText(S.Name));
        Out(",\n" + Key + "\"points\": ");
        WriteJsonPairArray(
            Out, S.Points.size(),
            [&S](size_t k) {
                return std::pair { QJsonValue(S.Points[k].x), QJsonValue(S.Points[k].y) };
            },
            Depth + 2);
        Out(",\n" + Key + "\"values\": ");
        const std::vector<TValuePoint> Values = In.SeriesValues(S);
        WriteJsonPairArray(
            Out, S.Points.size(),
            [&Values, &In](size_t k) {
                const TValuePoint V = Values[k];
                return std::pair { AxisValue(In.KindX, V.x), AxisValue(In.KindY, V.y) };
            },
            Depth + 2);
        Out("\n" + Obj + "}");
    }
    Out("\n" + std::string(size_t(4 * Depth), ' ') + "]");
}

} // namespace

void WriteSessionInfoJson(TDocument& Doc, const TExportSink& Out)
{
    // The top level is the first plot, as it always was. A picture of several
    // plots adds "plots", every plot with the first one included; a one-plot
    // session prints what it printed before plots existed, so its series are
    // not there twice (a reader takes a missing "plots" as the top level's
    // one plot).
    QJsonObject J = CalibrationJson(Doc.PlotInput(0));
    const bool ListPlots = Doc.PlotCount() > 1;
    QJsonArray Plots;
    for (int p = 0; ListPlots && p < Doc.PlotCount(); ++p) {
        QJsonObject P = p == 0 ? J : CalibrationJson(Doc.PlotInput(p));
        P.insert("name", Text(Doc.PlotName(p)));
        Plots.append(P);
    }
    const QSize PictureSize = Doc.PictureSize();
    const bool HasPicture = !PictureSize.isEmpty();
    J.insert("pictureName", Text(Doc.PictureName));
    J.insert("width", Doc.Width());
    J.insert("height", Doc.Height());
    J.insert("hasPicture", HasPicture);
    J.insert("pictureWidth", HasPicture ? QJsonValue(PictureSize.width()) : QJsonValue());
    J.insert("pictureHeight", HasPicture ? QJsonValue(PictureSize.height()) : QJsonValue());
    if (ListPlots)
        J.insert("plots", Plots);

    // Everything but the series is small: QJsonDocument writes it, with
    // empty arrays in the series' places. The series may hold a great many
    // points, so they are written in the same layout a piece at a time
    // (dataexport.h) instead of as one tree and one text of them all. The
    // plots' arrays come first ("plots" sorts before "series"), in order.
    const std::string Whole = QJsonDocument(J).toJson(QJsonDocument::Indented).toStdString();
    // No text holds a raw line break, so only the arrays look like these.
    const std::string InPlot = "\n            \"series\": [\n            ]";
    const std::string OnTop = "\n    \"series\": [\n    ]";
    size_t From = 0;
    const auto Splice = [&](const std::string& Empty, const TDataInput& In, int Depth) {
        const size_t At = Whole.find(Empty, From);
        const size_t Open = At + Empty.size() - (size_t(4 * Depth) + 2); // up to the array's "["
        Out(std::string_view(Whole).substr(From, Open - From));
        if (In.SeriesCount() == 0)
            Out("\n" + std::string(size_t(4 * Depth), ' ') + "]");
        else
            WriteInfoSeries(Out, In, Depth);
        From = At + Empty.size();
    };
    for (int p = 0; ListPlots && p < Doc.PlotCount(); ++p)
        Splice(InPlot, Doc.PlotInput(p), 3);
    Splice(OnTop, Doc.PlotInput(0), 1);
    // Without the document's last line end.
    std::string_view Rest = std::string_view(Whole).substr(From);
    if (Rest.ends_with('\n'))
        Rest.remove_suffix(1);
    Out(Rest);
}

int RunInfo(const TCliCall& Call)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // A quick look: the picture's size comes from its header, so a large
    // scan is not decoded (and damage past the header is for the commands
    // that decode it to find).
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Header);
    // Put out in pieces as large as the C library's buffer takes at once.
    std::string Pending;
    WriteSessionInfoJson(Doc, [&Pending](std::string_view Piece) {
        Pending += Piece;
        if (Pending.size() >= 1 << 16) {
            CliWriteOut(Pending);
            Pending.clear();
        }
    });
    CliWriteOut(Pending + "\n");
    return ExitOk;
}
