// vectors FILE.pdf --page N: what the page's drawing shows (frames, ticks,
// labels, curves, marker sets, legends) as one JSON object, so that a user
// sees why something was or was not taken.

#include "cli/cli.h"

#include "document/pdfpages.h"
#include "document/vectorimport.h"
#include "document/vectorpdf/vectorparts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

// A value that is not finite goes out as null, since JSON has no number for NaN or the infinities.
QJsonValue Number(double V)
{
    return std::isfinite(V) ? QJsonValue(V) : QJsonValue();
}

// The box as one array in the order left, top, right, bottom, each side passed through Number.
QJsonArray Box(const TVecBox& B)
{
    return { Number(B.Left), Number(B.Top), Number(B.Right), Number(B.Bottom) };
}

// Only the low 24 bits are printed, as six lowercase hex digits after "#", so 0x12FF8040 gives
// "#ff8040"; the buffer of 8 holds "#", the six digits and the terminator.
QString Color(uint32_t Rgb)
{
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, "#%06x", unsigned(Rgb & 0xFFFFFF));
    return Buf;
}

// Stroke keys (color, width, dash) appear only for a stroked path and "fill" only for a filled
// one, so a path that is neither gives an empty object.
QJsonObject Style(const TVecStyle& S)
{
    QJsonObject O;
    if (S.Stroked) {
        O["color"] = Color(S.StrokeRgb);
        O["width"] = Number(S.LineWidth);
        QJsonArray Dash;
        for (double D : S.Dash)
            Dash.append(Number(D));
        O["dash"] = Dash;
    }
    if (S.Filled)
        O["fill"] = Color(S.FillRgb);
    return O;
}

// Every tick gives its position and path, and a labelled tick adds its label and read value; the
// axis then carries either its fit or the fit's problem text, never both.
QJsonObject Axis(const TVecAxis& A)
{
    QJsonArray Ticks;
    for (const TVecTick& T : A.Ticks) {
        QJsonObject O { { "position", Number(T.Position) }, { "path", qint64(T.Path) } };
        if (T.Labelled) {
            O["label"] = QString::fromStdString(T.Label);
            O["value"] = Number(T.Value);
        }
        Ticks.append(O);
    }
    QJsonObject O { { "ticks", Ticks } };
    if (A.Fit.Ok) {
        O["scale"] = A.Fit.Log ? "log10" : "linear";
        O["fit"] = QJsonObject { { "a", Number(A.Fit.A) }, { "b", Number(A.Fit.B) },
            { "max_residual", Number(A.Fit.MaxResidual) } };
    } else {
        O["problem"] = QString::fromStdString(A.Fit.Problem);
    }
    return O;
}

} // namespace

// Without --page the first page is meant; pages count from 1.
int ReadPageOption(const TCliCall& Call, const char* Command)
{
    if (!Call.IsSet("page"))
        return 1;
    const std::string T = Call.Value("page");
    int Page = 0;
    size_t Used = 0;
    try {
        // std::stoi throws on text with no leading number or one out of int range; the handler
        // sets Used to 0 so the check below rejects it.
        Page = std::stoi(T, &Used);
    } catch (const std::exception&) {
        Used = 0;
    }
    // Used must reach the end of the text, so "3x" (Used 1, size 2) fails just as "0" does.
    if (Used != T.size() || Page < 1)
        throw TCliUsageError { std::string(Command) + ": --page \"" + T
            + "\" is not a page number (1 or more)" };
    return Page;
}

int RunVectors(const TCliCall& Call)
{
    const std::string& File = Call.Args[0];
    const int Page = ReadPageOption(Call, "vectors");
    const TPdfPages Pdf = TPdfPages::FromFile(File);
    const TVectorPage Drawing
        = ReadVectorPage(std::string_view(Pdf.Bytes().constData(), size_t(Pdf.Bytes().size())), Page, File);
    const TVecFigure Figure = AnalyzeVectorPage(Drawing);

    QJsonArray Frames;
    for (size_t f = 0; f < Figure.Frames.size(); ++f) {
        const TVecFrame& F = Figure.Frames[f];
        QJsonArray Curves, Markers, Legend, Grid;
        for (size_t i = 0; i < F.Curves.size(); ++i) {
            const size_t P = F.Curves[i].Path;
            Curves.append(QJsonObject { { "name", QString::fromStdString(F.CurveName(i)) },
                { "path", qint64(P) }, { "style", Style(Drawing.StyleOf(P)) },
                { "vertices", qint64(Drawing.ShapeOf(P).Points.size()) },
                { "box", Box(Drawing.PathBox(P)) } });
        }
        for (size_t i = 0; i < F.Markers.size(); ++i) {
            const TVecMarkerSet& M = F.Markers[i];
            // The centres' bounding box starts as the first centre alone and widens to take in
            // each centre in turn.
            TVecBox B { M.Centres[0].X, M.Centres[0].Y, M.Centres[0].X, M.Centres[0].Y };
            for (const TVecPoint& C : M.Centres)
                B = { std::min(B.Left, C.X), std::min(B.Top, C.Y), std::max(B.Right, C.X),
                    std::max(B.Bottom, C.Y) };
            // The marker's size is the width and height of the box of the shape the set shares.
            const TVecBox Shape = Drawing.Shapes[M.Shape].Box;
            Markers.append(QJsonObject { { "name", QString::fromStdString(F.MarkerName(i)) },
                { "first_path", qint64(M.Paths.front()) }, { "count", qint64(M.Paths.size()) },
                { "style", Style(Drawing.Styles[M.Style]) },
                { "size", QJsonArray { Number(Shape.Width()), Number(Shape.Height()) } },
                { "centres_box", Box(B) } });
        }
        for (const TVecLegendEntry& E : F.Legend)
            Legend.append(QJsonObject { { "text", QString::fromStdString(E.Text) },
                { "sample_path", qint64(E.SamplePath) }, { "sample", E.Marker ? "marker" : "line" } });
        for (size_t P : F.GridLines)
            Grid.append(qint64(P));
        Frames.append(QJsonObject { { "name", QString::fromStdString(VectorFrameName(F, f)) },
            { "title", QString::fromStdString(VectorFrameTitle(Figure, f)) }, { "box", Box(F.Box) },
            { "x_axis", Axis(F.X) }, { "y_axis", Axis(F.Y) }, { "grid_lines", Grid }, { "curves", Curves },
            { "marker_sets", Markers }, { "legend", Legend } });
    }
    // The file name is taken as local 8-bit text.
    QJsonObject Root { { "file", QString::fromLocal8Bit(File.c_str()) }, { "page", Page },
        { "page_size", QJsonArray { Number(Drawing.Width), Number(Drawing.Height) } },
        { "paths", qint64(Drawing.Paths.size()) }, { "glyphs", qint64(Drawing.Glyphs.size()) },
        { "frames", Frames } };
    // A page without a drawing still gives the whole object, with the reason in "message".
    if (!Drawing.HasDrawing())
        Root["message"] = TextNoVectorDrawing;
    // The JSON goes to stdout in full before the warning goes to stderr.
    CliWriteOut(QJsonDocument(Root).toJson(QJsonDocument::Indented).toStdString());
    if (!Drawing.HasDrawing())
        CliPrintErr(std::string("warning: ") + File + " page " + std::to_string(Page) + ": "
            + TextNoVectorDrawing + "\n");
    // The command succeeds even when the page has no drawing; that case only produces the message
    // and the warning.
    return ExitOk;
}
