// info SESSION: the session's picture, calibration and series as one JSON
// object on stdout.

#include "cli.h"

#include "dataexport.h"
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

void WriteSessionInfoJson(TDocument& Doc, const TExportSink& Out)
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
        { "series", QJsonArray() },
    };
    // Everything but the series is small: QJsonDocument writes it, with the
    // series' empty array in their place. The series may hold a great many
    // points, so they are written in the same layout a piece at a time
    // (dataexport.h) instead of as one tree and one text of them all.
    const std::string Whole = QJsonDocument(J).toJson(QJsonDocument::Indented).toStdString();
    const std::string_view Empty = "\n    \"series\": [\n    ]"; // no text holds a raw line break
    const size_t At = Whole.find(Empty);
    Out(std::string_view(Whole).substr(0, At + Empty.size() - 6)); // up to the array's "["
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        Out(i ? ",\n        {\n            \"name\": " : "\n        {\n            \"name\": ");
        Out(JsonStringText(S.Name));
        Out(",\n            \"points\": ");
        WriteJsonPairArray(Out, S.Points.size(),
            [&S](size_t k) { return std::pair { QJsonValue(S.Points[k].x), QJsonValue(S.Points[k].y) }; });
        Out(",\n            \"values\": ");
        WriteJsonPairArray(Out, S.Points.size(), [&S, &In](size_t k) {
            const TValuePoint V = In.PixelToValue(S.Points[k]);
            return std::pair { Number(V.x), Number(V.y) };
        });
        Out("\n        }");
    }
    Out("\n    ]");
    // Without the document's last line end.
    std::string_view Rest = std::string_view(Whole).substr(At + Empty.size());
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
