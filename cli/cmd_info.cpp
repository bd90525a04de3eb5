// info SESSION: the session's picture, calibration and series as one JSON
// object on stdout.

#include "cli.h"

#include "datainput.h"
#include "document.h"
#include "paintbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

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

std::string SessionInfoJson(TDocument& Doc)
{
    TDataInput& In = *Doc.Input;
    // The checks the window would show for this calibration, once.
    QJsonArray Checks;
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

    QJsonArray Series;
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        QJsonArray Points, Values;
        for (const TPointF& P : S.Points) {
            Points.append(Point(true, P));
            const TValuePoint V = In.PixelToValue(P);
            Values.append(QJsonArray { Number(V.x), Number(V.y) });
        }
        Series.append(QJsonObject { { "name", Text(S.Name) }, { "points", Points }, { "values", Values } });
    }

    const QSize PictureSize = Doc.PictureSize();
    const bool HasPicture = !PictureSize.isEmpty();
    const QJsonObject J {
        { "pictureName", Text(Doc.PictureName) },
        { "width", Doc.Width() },
        { "height", Doc.Height() },
        { "hasPicture", HasPicture },
        { "pictureWidth", HasPicture ? QJsonValue(PictureSize.width()) : QJsonValue() },
        { "pictureHeight", HasPicture ? QJsonValue(PictureSize.height()) : QJsonValue() },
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
        { "series", Series },
    };
    std::string Out = QJsonDocument(J).toJson(QJsonDocument::Indented).toStdString();
    if (!Out.empty() && Out.back() == '\n')
        Out.pop_back();
    return Out;
}

int RunInfo(const TCliCall& Call)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // A quick look: the picture's size comes from its header, so a large
    // scan is not decoded (and damage past the header is for the commands
    // that decode it to find).
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Header);
    CliWriteOut(SessionInfoJson(Doc) + "\n");
    return ExitOk;
}
