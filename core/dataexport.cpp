#include "core/dataexport.h"

#include "core/datadraw.h"
#include "core/datetext.h"
#include "core/numtext.h"
#include "core/palette.h"
#include "core/savefile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr int Digits = 15;
constexpr std::string_view EOL = "\r\n";

// JSON has no numbers for NaN and the infinities: they are null.
QJsonValue JsonNumber(double V)
{
    return std::isfinite(V) ? QJsonValue(V) : QJsonValue(QJsonValue::Null);
}

// "#rrggbb", as a script's plotting library takes a colour.
std::string ColorText(TColor C)
{
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, "#%02x%02x%02x", ColorRed(C), ColorGreen(C), ColorBlue(C));
    return Buf;
}

std::string Failure(const char* What, const std::string& FileName, int Err)
{
    // A short write can leave errno untouched; it still failed.
    return std::string(What) + " " + FileName + ": " + std::strerror(Err ? Err : EIO);
}

// The file a writer's pieces go to. A file of a million rows is written as
// fast as the disk takes it: the pieces are large, and the C library
// buffers the small ones. The pieces go to a temporary file beside the
// target, moved over it only when all of them are on the disk: a full disk,
// a failure or a kill half way leaves the previous file as it was. A device
// or a pipe (/dev/stdout) has no previous content to keep and cannot be
// replaced: it is written directly.
bool SystemStreamLink(const std::string& Name)
{
    return Name.rfind("/dev/", 0) == 0 || Name.rfind("/proc/self/fd/", 0) == 0;
}

class TExportFile
{
public:
    explicit TExportFile(const std::string& AFileName)
        : FileName(AFileName)
    {
        struct stat St;
        const std::string& Name = FileName;
        bool Seen
            = (LinkPolicy() == TLinkPolicy::Refuse ? lstat(Name.c_str(), &St) : stat(Name.c_str(), &St)) == 0;
        // /dev/stdout and /dev/fd/1 are links the system keeps where nobody
        // else can plant one: the stream they name is written, as asked.
        // Whatever the stream is (a terminal, a pipe, a redirected file), it
        // cannot be replaced by a file moved there.
        const bool Stream = Seen && S_ISLNK(St.st_mode) && SystemStreamLink(Name);
        if (Stream)
            Seen = stat(Name.c_str(), &St) == 0;
        if (Seen && S_ISDIR(St.st_mode))
            throw std::runtime_error(Failure("Cannot create", FileName, EISDIR));
        if (Seen && (Stream || S_ISCHR(St.st_mode) || S_ISFIFO(St.st_mode))) {
            errno = 0;
            Direct = std::fopen(FileName.c_str(), "wb");
            if (!Direct)
                throw std::runtime_error(Failure("Cannot create", FileName, errno));
            return;
        }
        std::string Reason;
        if (!OpenTempFile(FileName, Temp, Reason))
            throw std::runtime_error("Cannot create " + FileName + ": " + Reason);
    }
    ~TExportFile()
    {
        if (Direct)
            std::fclose(Direct);
        DiscardTempFile(Temp);
    }
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    void Write(std::string_view Bytes)
    {
        std::FILE* F = Direct ? Direct : Temp.File;
        errno = 0;
        if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size()) {
            const int Err = errno;
            if (Direct)
                std::fclose(std::exchange(Direct, nullptr));
            DiscardTempFile(Temp);
            throw std::runtime_error(Failure("Cannot write", FileName, Err));
        }
    }
    // The last buffered bytes reach the disk only here: a full disk shows up
    // as a failing close.
    void Close()
    {
        if (Direct) {
            errno = 0;
            if (std::fclose(std::exchange(Direct, nullptr)) != 0)
                throw std::runtime_error(Failure("Cannot write", FileName, errno));
            return;
        }
        std::string Reason;
        const bool Ok = CommitTempFile(Temp, Reason);
        Temp = TTempFile();
        if (!Ok)
            throw std::runtime_error("Cannot write " + FileName + ": " + Reason);
    }

private:
    std::string FileName;
    std::FILE* Direct = nullptr;
    TTempFile Temp;
};

void AppendHtmlText(std::string& Out, std::string_view S)
{
    for (char C : S) {
        switch (C) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        default:
            Out += C;
        }
    }
}

void AppendHtmlCell(std::string& Out, std::string_view Tag, std::string_view S)
{
    Out += '<';
    Out += Tag;
    Out += '>';
    if (S.empty())
        Out += "&nbsp;";
    else
        AppendHtmlText(Out, S);
    Out += "</";
    Out += Tag;
    Out += '>';
}

// Between single quotes, every quote inside doubled.
void AppendMatLabString(std::string& Out, std::string_view S)
{
    Out += '\'';
    for (char C : S) {
        Out += C;
        if (C == '\'')
            Out += '\'';
    }
    Out += '\'';
}

// The script is program text: MatLab reads NaN and Inf, not the NAN and INF
// of number text, and only a decimal point, since a comma separates elements.
void AppendMatLabNumber(std::string& Out, double V)
{
    if (std::isnan(V))
        Out += "NaN";
    else if (std::isinf(V))
        Out += V < 0 ? "-Inf" : "Inf";
    else
        AppendNumberText(Out, V, Digits, ".");
}

// The entries of a cell array of N matrices of two rows, series i's being
// Count(i) columns (At(i, j) its j-th), closing the array after the last;
// a series without columns is an empty 2 x 0 matrix.
void AppendMatLabColumns(std::string& Out, int N, const std::function<size_t(int)>& Count,
    const std::function<std::pair<double, double>(int, size_t)>& At)
{
    for (int i = 0; i < N; ++i) {
        const size_t Columns = Count(i);
        const bool LastSeries = i == N - 1;
        if (Columns == 0) {
            Out += "    zeros(2,0)";
            Out += LastSeries ? "};" : ", ...";
            Out += EOL;
            continue;
        }
        for (size_t j = 0; j < Columns; ++j) {
            const auto [Top, Bottom] = At(i, j);
            Out += j == 0 ? "    [" : "     ";
            AppendMatLabNumber(Out, Top);
            Out += ' ';
            AppendMatLabNumber(Out, Bottom);
            if (j + 1 < Columns)
                Out += "; ...";
            else
                Out += LastSeries ? "]'};" : "]', ...";
            Out += EOL;
        }
    }
}

// MatLab's datenum of a date axis' seconds since 1970: days since the year 0,
// 1970-01-01 being day 719529.
double MatLabDateNumber(double Seconds)
{
    return Seconds / 86400.0 + 719529.0;
}

// A value of an axis of Kind in JSON: a date as its text.
QJsonValue JsonValue(TAxisKind Kind, double V)
{
    if (Kind == TAxisKind::Date && std::isfinite(V))
        return QJsonValue(QString::fromStdString(DateText(V)));
    return JsonNumber(V);
}

void AppendLine(std::string& Out, std::string_view S)
{
    Out += S;
    Out += EOL;
}

const char* const MatLabPlot[] = {
    "% Plot",
    "figure;",
    "for i = 1:nSeries",
    "    Data_i = Data{i};",
    "    plot(Data_i(1,:), Data_i(2,:), 'Color', Colors{i});",
    "    hold on;",
    "end",
    "hold off;",
    "",
    "legend(Series);",
    "xlabel(XName);",
    "ylabel(YName);",
    "title(sprintf('\\\\bf{%s}', Title), 'FontSize', 12);",
    "",
    "% Sample Spline Interpolation",
    "% y = spline(Data{i}(1,:), Data{i}(2,:), x);",
    "%    i .. index of the series",
    "%    x .. single value or vector for desired values",
    "%         e.g. x = 0.3 to evaluate at this point",
    "%         or   x = 0:0.05:10 for refined data series.",
    "",
    "% Save limits of previous plot for better comparison",
    "xlim_prev = xlim;",
    "ylim_prev = ylim;",
    "",
    "figure;",
    "for i = 1:nSeries",
    "    % Sort in case the points have been gathered randomly",
    "    Data_i = (sortrows((Data{i})', 1))';",
    "    % A spline needs two points at least",
    "    if size(Data_i, 2) < 2, continue; end",
    "",
    "    % Refine x vector: 10 times as much points",
    "    n = size(Data_i, 2) * 10;",
    "    x_1 = Data_i(1,1);",
    "    x_end = Data_i(1,end);",
    "    x = x_1:(x_end-x_1)/(n-1):x_end;",
    "",
    "    % Interpolate y vector accordingly",
    "    y = spline(Data_i(1,:), Data_i(2,:), x);",
    "",
    "    % Plot series",
    "    plot(x, y, 'Color', Colors{i});",
    "    hold on;",
    "end",
    "hold off;",
    "",
    "legend(Series);",
    "xlabel(XName);",
    "ylabel(YName);",
    "title(sprintf('\\\\bf{%s (Interpolated)}', Title), 'FontSize', 12);",
    "xlim(xlim_prev);",
    "ylim(ylim_prev);",
};

} // namespace

// ---- TExportTable ----

void TExportTable::Clear(int Cols)
{
    ColCount = Cols;
    Text.clear();
    Ends.clear();
}

void TExportTable::Reserve(size_t Cells, size_t TextBytes)
{
    Ends.reserve(Cells);
    Text.reserve(TextBytes);
}

void TExportTable::AddCell(std::string_view S)
{
    Text += S;
    Ends.push_back(Text.size());
}

void TExportTable::AddNumber(double V, std::string_view Separator)
{
    AppendNumberText(Text, V, Digits, Separator);
    Ends.push_back(Text.size());
}

bool TExportTable::AnyCellHolds(std::string_view Chars) const
{
    // One memchr per character: on a table of a million rows several times
    // quicker than find_first_of, which tests each byte against every one.
    for (char C : Chars)
        if (std::memchr(Text.data(), C, Text.size()))
            return true;
    return false;
}

std::string TExportTable::Joined(int Rows, char Separator) const
{
    // The cells lie in order in Text: copy them into a buffer of the exact
    // size, putting separators and line ends in between.
    const size_t Cols = size_t(ColCount);
    const size_t Lines = size_t(std::max(Rows, 0));
    const size_t Cells = std::min(Ends.size(), Lines * Cols);
    const size_t TextEnd = Cells ? Ends[Cells - 1] : 0;
    std::string Out(TextEnd + Lines * ((Cols ? Cols - 1 : 0) + EOL.size()), '\0');
    char* P = Out.data();
    size_t Begin = 0, i = 0;
    for (size_t r = 0; r < Lines; ++r) {
        for (size_t c = 0; c < Cols && i < Cells; ++c, ++i) {
            if (c > 0)
                *P++ = Separator;
            const size_t End = Ends[i];
            std::memcpy(P, Text.data() + Begin, End - Begin);
            P += End - Begin;
            Begin = End;
        }
        std::memcpy(P, EOL.data(), EOL.size());
        P += EOL.size();
    }
    Out.resize(size_t(P - Out.data()));
    return Out;
}

// ---- TDataExport ----

namespace {

// The snapshot of Input's series into E, coloured as Colors draws them.
void TakeSeries(std::vector<TExportSeries>& Entries, const TDataInput& Input, const TDrawLink* Colors)
{
    Entries.resize(size_t(Input.SeriesCount()));
    for (int i = 0; i < Input.SeriesCount(); ++i) {
        const TDataSet& S = *Input.GetSeries(i);
        TExportSeries& E = Entries[size_t(i)];
        E.Name = S.Name;
        // The colours the user sees the series in; any other renderer
        // draws in the palette.
        if (const auto* Draw = dynamic_cast<const TDataDraw*>(Colors))
            E.Color = Draw->GetColor(i % Draw->ColorCount());
        else
            E.Color = Colors ? SeriesColor(i) : 0;
        // A colour the user chose for the series is its colour everywhere.
        if (Colors && S.Style.HasColor)
            E.Color = S.Style.Color;
        E.Values = Input.SeriesValues(S);
        E.Pixels = S.Points;
        E.Errors.clear();
        if (S.HasBounds())
            for (int k = 0; k < S.Count(); ++k)
                E.Errors.push_back(BoundValues(Input, S.GetBound(k)));
    }
}

} // namespace

TDataExport::TDataExport(const TDataInput& Input)
    : XLabel(Input.XLabel)
    , YLabel(Input.YLabel)
    , KindX(Input.KindX)
    , KindY(Input.KindY)
    , CategoryNames(Input.Shape.IsBars() ? Input.CategoryNames : std::vector<std::string> {})
{
    TakeSeries(Entries, Input, Input.Draw);
    BuildTable();
}

TDataExport::TDataExport(const std::vector<TExportPlotSource>& Plots)
    : TDataExport(Plots, true)
{ }

TDataExport::TDataExport(const std::vector<TExportPlotSource>& Plots, bool Build)
{
    const TDrawLink* Colors = nullptr;
    for (const TExportPlotSource& P : Plots)
        if (!Colors && P.Input->Draw)
            Colors = P.Input->Draw;
    for (size_t p = 0; p < Plots.size(); ++p) {
        TDataExport& E = p == 0 ? *this : MorePlots.emplace_back();
        E.PlotName = Plots[p].Name;
        E.XLabel = Plots[p].Input->XLabel;
        E.YLabel = Plots[p].Input->YLabel;
        E.KindX = Plots[p].Input->KindX;
        E.KindY = Plots[p].Input->KindY;
        if (Plots[p].Input->Shape.IsBars())
            E.CategoryNames = Plots[p].Input->CategoryNames;
        TakeSeries(E.Entries, *Plots[p].Input, Colors);
        if (Build)
            E.BuildTable();
    }
}

void TDataExport::BuildTable()
{
    int M = 0;
    for (const TExportSeries& E : Entries)
        M = std::max(M, int(E.Values.size()));
    HeaderRows = 2;
    RowCount = M + HeaderRows;
    ColCount = 0;
    for (int s = 0; s < SeriesCount(); ++s)
        ColCount += ColumnsOf(s);

    const std::string Sep = LocaleDecimalSeparator();
    const size_t Cells = size_t(RowCount) * size_t(ColCount);
    Table.Clear(ColCount);
    // A number text is rarely longer than 16 bytes.
    Table.Reserve(Cells, Cells * 16);

    for (int s = 0; s < SeriesCount(); ++s) {
        Table.AddCell(Entries[size_t(s)].Name);
        for (int c = 1; c < ColumnsOf(s); ++c)
            Table.AddCell({});
    }
    for (int s = 0; s < SeriesCount(); ++s) {
        Table.AddCell(XLabel);
        Table.AddCell(YLabel);
        if (ColumnsOf(s) == 4) {
            Table.AddCell("y_low");
            Table.AddCell("y_high");
        }
    }
    const auto Add = [&](TAxisKind Kind, double V) {
        if (BlankNaN && std::isnan(V))
            Table.AddCell({});
        else if (Kind == TAxisKind::Date)
            Table.AddCell(DateText(V));
        else
            Table.AddNumber(V, Sep);
    };
    for (int k = 0; k < M; ++k) {
        for (const TExportSeries& E : Entries) {
            const bool Errors = !E.Errors.empty();
            if (size_t(k) < E.Values.size()) {
                if (const std::string Name = CategoryName(E.Values[size_t(k)].x); !Name.empty())
                    Table.AddCell(Name);
                else
                    Add(KindX, E.Values[size_t(k)].x);
                Add(KindY, E.Values[size_t(k)].y);
                // A point without an error bar has empty bounds.
                if (Errors) {
                    const TErrorValues B = size_t(k) < E.Errors.size() ? E.Errors[size_t(k)] : TErrorValues();
                    for (double V : { B.Low, B.High }) {
                        if (std::isnan(V))
                            Table.AddCell({});
                        else
                            Add(KindY, V);
                    }
                }
            } else {
                for (int c = 0; c < (Errors ? 4 : 2); ++c)
                    Table.AddCell({});
            }
        }
    }
}

int TDataExport::FirstColumn(int s) const
{
    int C = 0;
    for (int i = 0; i < s; ++i)
        C += ColumnsOf(i);
    return C;
}

std::vector<const TDataExport*> TDataExport::AllPlots() const
{
    std::vector<const TDataExport*> All { this };
    for (const TDataExport& E : MorePlots)
        All.push_back(&E);
    return All;
}

namespace {

// A CSV cell as the table's cells are written: quoted when it holds a
// comma, a quote or a line break.
void AppendCsvCell(std::string& Out, std::string_view Cell)
{
    if (Cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        Out += Cell;
        return;
    }
    Out += '"';
    for (char Ch : Cell) {
        if (Ch == '"')
            Out += '"';
        Out += Ch;
    }
    Out += '"';
}

// A table file of several plots: each plot's name on a line of its own,
// then its table as a file of that plot alone holds it; an empty line
// between two plots.
template <class FBlock, class FName>
std::string PlotBlocks(const std::vector<const TDataExport*>& Plots, FBlock&& Block, FName&& Name)
{
    std::string Out;
    for (size_t p = 0; p < Plots.size(); ++p) {
        if (p > 0)
            Out += EOL;
        Name(Out, Plots[p]->PlotName);
        Out += EOL;
        Out += Block(*Plots[p]);
    }
    return Out;
}

} // namespace

std::string TDataExport::CsvText() const
{
    if (MorePlots.empty())
        return CsvBlock();
    return PlotBlocks(
        AllPlots(), [](const TDataExport& E) { return E.CsvBlock(); }, AppendCsvCell);
}

std::string TDataExport::CsvBlock() const
{
    // A cell holding a comma (a decimal comma of the user's locale, or a name),
    // a quote or a line break would otherwise split or shift the row when read
    // back: such cells are quoted, everything else is written as it is.
    if (Table.TextSize() == 0 || !Table.AnyCellHolds(",\"\r\n"))
        return Table.Joined(RowCount, ',');
    std::string Out;
    Out.reserve(Table.TextSize() + size_t(RowCount) * (size_t(ColCount) + 2) + 64);
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < ColCount; ++c) {
            if (c > 0)
                Out += ',';
            AppendCsvCell(Out, Table.Cell(r, c));
        }
        Out += EOL;
    }
    return Out;
}

std::string TDataExport::TxtText() const
{
    if (MorePlots.empty())
        return Table.Joined(RowCount, '\t');
    return PlotBlocks(
        AllPlots(), [](const TDataExport& E) { return E.Table.Joined(E.RowCount, '\t'); },
        [](std::string& Out, std::string_view Name) {
            // A tab or line break in the name would make it more than one cell.
            for (char C : Name)
                Out += (C == '\t' || C == '\r' || C == '\n') ? ' ' : C;
        });
}

std::string TDataExport::HtmlText(std::string_view Title) const
{
    std::string Out;
    // Tags, indentation and line ends: about 15 bytes per cell and 25 per row.
    Out.reserve(Table.TextSize() + size_t(RowCount) * (size_t(ColCount) * 16 + 32) + 256);
    AppendLine(Out, "<html>");
    Out += "  <head><title>";
    AppendHtmlText(Out, Title);
    Out += "</title></head>";
    Out += EOL;
    AppendLine(Out, "  <body>");
    if (MorePlots.empty()) {
        AppendHtmlTable(Out);
    } else {
        // A heading over every plot's table.
        for (const TDataExport* E : AllPlots()) {
            Out += "    <h2>";
            AppendHtmlText(Out, E->PlotName);
            Out += "</h2>";
            Out += EOL;
            E->AppendHtmlTable(Out);
        }
    }
    AppendLine(Out, "  </body>");
    AppendLine(Out, "</html>");
    return Out;
}

void TDataExport::AppendHtmlTable(std::string& Out) const
{
    AppendLine(Out, "    <table>");
    for (int r = 0; r < RowCount; ++r) {
        const std::string_view Tag = r < HeaderRows ? "th" : "td";
        AppendLine(Out, "      <tr>");
        for (int s = 0, First = 0; s < SeriesCount(); First += ColumnsOf(s), ++s) {
            Out += "        ";
            for (int c = 0; c < ColumnsOf(s); ++c)
                AppendHtmlCell(Out, Tag, Table.Cell(r, First + c));
            Out += EOL;
        }
        AppendLine(Out, "      </tr>");
    }
    AppendLine(Out, "    </table>");
}

std::string TDataExport::MatLabText(std::string_view Title) const
{
    size_t Points = 0, N = 0;
    for (const TDataExport* P : AllPlots()) {
        N += P->Entries.size();
        for (const TExportSeries& E : P->Entries)
            Points += E.Values.size();
    }
    std::string Out;
    Out.reserve(Points * 40 + N * 80 + 2048 * (MorePlots.size() + 1));
    if (MorePlots.empty()) {
        AppendMatLabDefinitions(Out, Title);
        for (const char* Line : MatLabPlot)
            AppendLine(Out, Line);
        return Out;
    }
    // Several plots: each defines the same names as a script of one plot
    // does, gathered into a struct in Plots{p}; then every plot is drawn
    // as one plot would be, titled with its name.
    const std::vector<const TDataExport*> All = AllPlots();
    for (size_t p = 0; p < All.size(); ++p) {
        const std::string Number = std::to_string(p + 1);
        Out += "% Plot " + Number + ": ";
        Out += All[p]->PlotName;
        Out += EOL;
        All[p]->AppendMatLabDefinitions(Out, All[p]->PlotName);
        const bool Errors = std::any_of(All[p]->Entries.begin(), All[p]->Entries.end(),
            [](const TExportSeries& E) { return !E.Errors.empty(); });
        AppendLine(Out,
            "Plots{" + Number
                + "} = struct('Name', Title, 'XName', XName, 'YName', YName, 'Data', {Data}, 'Series', "
                  "{Series}, "
                  "'Colors', {Colors}"
                + (Errors ? ", 'Errors', {Errors}, 'y_low', {y_low}, 'y_high', {y_high}" : "") + ");");
        AppendLine(Out, "");
    }
    AppendLine(Out, "for p = 1:length(Plots)");
    AppendLine(Out, "Data = Plots{p}.Data;");
    AppendLine(Out, "nSeries = length(Data);");
    AppendLine(Out, "XName = Plots{p}.XName;");
    AppendLine(Out, "YName = Plots{p}.YName;");
    AppendLine(Out, "Title = Plots{p}.Name;");
    AppendLine(Out, "Series = Plots{p}.Series;");
    AppendLine(Out, "Colors = Plots{p}.Colors;");
    AppendLine(Out, "");
    for (const char* Line : MatLabPlot)
        AppendLine(Out, Line);
    AppendLine(Out, "end");
    return Out;
}

void TDataExport::AppendMatLabDefinitions(std::string& Out, std::string_view Title) const
{
    // A decimal point whatever the locale (see AppendMatLabNumber).
    const std::string Sep = ".";
    const int N = SeriesCount();

    AppendLine(Out, "% Define Data");
    for (const auto& [Kind, Row] : { std::pair { KindX, "x (row 1)" }, std::pair { KindY, "y (row 2)" } })
        if (Kind == TAxisKind::Date)
            AppendLine(Out,
                std::string("% The ") + Row
                    + " values are dates as datenum (UTC); datetime(v, 'ConvertFrom', 'datenum') turns them "
                      "back.");
    // A script without series still has to define all three cell arrays,
    // empty, for the rest of it to run.
    AppendLine(Out, N ? "Data = {..." : "Data = {};");
    // Every series keeps its place in Data, so that Data{i}, Series{i}
    // and Colors{i} belong together.
    AppendMatLabColumns(
        Out, N, [this](int i) { return Entries[size_t(i)].Values.size(); },
        [this](int i, size_t j) {
            const TValuePoint& V = Entries[size_t(i)].Values[j];
            return std::pair { KindX == TAxisKind::Date ? MatLabDateNumber(V.x) : V.x,
                KindY == TAxisKind::Date ? MatLabDateNumber(V.y) : V.y };
        });
    AppendLine(Out, "nSeries = length(Data);");
    AppendLine(Out, "");
    if (AppendMatLabErrors(Out))
        AppendLine(Out, "");

    AppendLine(Out, "% Define Labels");
    Out += "XName = ";
    AppendMatLabString(Out, XLabel);
    AppendLine(Out, ";");
    Out += "YName = ";
    AppendMatLabString(Out, YLabel);
    AppendLine(Out, ";");
    Out += "Title = ";
    AppendMatLabString(Out, Title);
    AppendLine(Out, ";");
    if (N == 0)
        AppendLine(Out, "Series = {};");
    for (int i = 0; i < N; ++i) {
        Out += i == 0 ? "Series = {" : "          ";
        AppendMatLabString(Out, Entries[size_t(i)].Name);
        AppendLine(Out, i == N - 1 ? "};" : ", ...");
    }
    AppendLine(Out, "");

    AppendLine(Out, "% Define Colors");
    if (N == 0)
        AppendLine(Out, "Colors = {};");
    for (int i = 0; i < N; ++i) {
        const TColor C = Entries[size_t(i)].Color;
        Out += i == 0 ? "Colors = {" : "          ";
        Out += '[';
        Out += FixedText(ColorRed(C) / 255.0, 4, Sep);
        Out += ' ';
        Out += FixedText(ColorGreen(C) / 255.0, 4, Sep);
        Out += ' ';
        Out += FixedText(ColorBlue(C) / 255.0, 4, Sep);
        Out += ']';
        AppendLine(Out, i == N - 1 ? "};" : ", ...");
    }
    AppendLine(Out, "");
}

bool TDataExport::AppendMatLabErrors(std::string& Out) const
{
    if (std::all_of(Entries.begin(), Entries.end(), [](const TExportSeries& E) { return E.Errors.empty(); }))
        return false;
    AppendLine(Out, "% Define Error Bars: y_low (row 1) and y_high (row 2) of every point of Data{i},");
    AppendLine(Out, "% NaN where a point has none; an empty 2 x 0 matrix for a series without error bars.");
    const int N = SeriesCount();
    AppendLine(Out, "Errors = {...");
    AppendMatLabColumns(
        Out, N, [this](int i) { return Entries[size_t(i)].Errors.size(); },
        [this](int i, size_t j) {
            const TErrorValues& V = Entries[size_t(i)].Errors[j];
            return std::pair { KindY == TAxisKind::Date ? MatLabDateNumber(V.Low) : V.Low,
                KindY == TAxisKind::Date ? MatLabDateNumber(V.High) : V.High };
        });
    AppendLine(Out, "y_low = cellfun(@(E) E(1,:), Errors, 'UniformOutput', false);");
    AppendLine(Out, "y_high = cellfun(@(E) E(2,:), Errors, 'UniformOutput', false);");
    return true;
}

void TDataExport::SaveToCsv(const std::string& FileName) const
{
    SaveAs(TExportFormat::Csv, FileName);
}

void TDataExport::SaveToTxt(const std::string& FileName) const
{
    SaveAs(TExportFormat::Txt, FileName);
}

void TDataExport::SaveToHtml(const std::string& FileName) const
{
    SaveAs(TExportFormat::Html, FileName);
}

void TDataExport::SaveToMatLab(const std::string& FileName) const
{
    SaveAs(TExportFormat::MatLab, FileName);
}

void TDataExport::SaveAs(TExportFormat Format, const std::string& FileName) const
{
    const TExportFormatInfo* Info = ExportFormatInfo(Format);
    if (!Info)
        return;
    TExportFile File(FileName);
    Info->Write(*this, ExportTitle(FileName), [&File](std::string_view Bytes) { File.Write(Bytes); });
    File.Close();
}

std::string TDataExport::Text(TExportFormat Format, std::string_view Title) const
{
    const TExportFormatInfo* Info = ExportFormatInfo(Format);
    std::string Out;
    if (Info)
        Info->Write(*this, Title, [&Out](std::string_view Bytes) { Out += Bytes; });
    return Out;
}

// Quoted, escaped, invalid UTF-8 replaced as QString reads it.
std::string JsonStringText(const std::string& S)
{
    const QByteArray A
        = QJsonDocument(QJsonArray { QString::fromStdString(S) }).toJson(QJsonDocument::Compact);
    return A.mid(1, A.size() - 2).toStdString(); // without the array's brackets
}

// The numbers are QJsonDocument's own, taken from its compact text of a
// chunk of pairs at a time, so only a chunk is ever held as a tree.
void WriteJsonPairArray(const TExportSink& Out, size_t Count,
    const std::function<std::pair<QJsonValue, QJsonValue>(size_t)>& Pair)
{
    WriteJsonPairArray(Out, Count, Pair, 3);
}

void WriteJsonPairArray(const TExportSink& Out, size_t Count,
    const std::function<std::pair<QJsonValue, QJsonValue>(size_t)>& Pair, int Depth)
{
    const std::string Close = std::string(size_t(4 * Depth), ' ') + "]";
    const std::string PairOpen
        = std::string(size_t(4 * Depth + 4), ' ') + "[\n" + std::string(size_t(4 * Depth + 8), ' ');
    const std::string PairSep = ",\n" + std::string(size_t(4 * Depth + 8), ' ');
    const std::string PairClose = "\n" + std::string(size_t(4 * Depth + 4), ' ') + "]";
    if (Count == 0) {
        Out("[\n");
        Out(Close);
        return;
    }
    Out("[\n");
    constexpr size_t Chunk = 4096;
    std::string Text;
    for (size_t From = 0; From < Count; From += Chunk) {
        const size_t To = std::min(Count, From + Chunk);
        QJsonArray Pairs;
        for (size_t i = From; i < To; ++i) {
            const auto [A, B] = Pair(i);
            Pairs.append(QJsonArray { A, B });
        }
        const QByteArray Compact = QJsonDocument(Pairs).toJson(QJsonDocument::Compact);
        // "[[a,b],[a,b],...]": no number or null holds a bracket or a comma.
        const std::string_view C(Compact.constData(), size_t(Compact.size()));
        Text.clear();
        size_t At = 1;
        for (size_t i = From; i < To; ++i) {
            const size_t A = At + 1; // after the pair's '['
            const size_t Comma = C.find(',', A);
            const size_t End = C.find(']', Comma);
            if (i)
                Text += ",\n";
            Text += PairOpen;
            Text += C.substr(A, Comma - A);
            Text += PairSep;
            Text += C.substr(Comma + 1, End - Comma - 1);
            Text += PairClose;
            At = End + 2; // past "]," or "]]"
        }
        Out(Text);
    }
    Out("\n");
    Out(Close);
}

std::string TDataExport::JsonText() const
{
    return Text(TExportFormat::Json, {});
}

void TDataExport::WriteJson(const TExportSink& Out) const
{
    // QJsonDocument's layout of {"plots": [...], "series": [...], "xLabel":
    // ..., "yLabel": ...} with its keys in order; every text and number is
    // QJsonDocument's own. "series" and the labels are the first plot's;
    // "plots", only there for several plots, holds every plot.
    Out("{\n");
    if (!MorePlots.empty()) {
        Out("    \"plots\": [\n");
        const std::vector<const TDataExport*> All = AllPlots();
        for (size_t p = 0; p < All.size(); ++p) {
            const TDataExport& E = *All[p];
            Out(p ? ",\n        {\n" : "        {\n");
            Out("            \"name\": " + JsonStringText(E.PlotName) + ",\n");
            Out("            \"series\": [\n");
            E.WriteJsonSeries(Out, 3);
            Out("            \"xLabel\": " + JsonStringText(E.XLabel) + ",\n");
            Out("            \"yLabel\": " + JsonStringText(E.YLabel) + "\n        }");
        }
        Out("\n    ],\n");
    }
    Out("    \"series\": [\n");
    WriteJsonSeries(Out, 1);
    Out("    \"xLabel\": " + JsonStringText(XLabel) + ",\n");
    Out("    \"yLabel\": " + JsonStringText(YLabel) + "\n}\n");
}

void TDataExport::WriteJsonSeries(const TExportSink& Out, int Depth) const
{
    // The elements of an array that is the value of a key at Depth, and its
    // closing bracket with the comma after it.
    const std::string Key(size_t(4 * Depth), ' ');
    const std::string Obj(size_t(4 * Depth + 4), ' ');
    const std::string In(size_t(4 * Depth + 8), ' ');
    for (size_t s = 0; s < Entries.size(); ++s) {
        const TExportSeries& E = Entries[s];
        Out(s ? ",\n" + Obj + "{\n" : Obj + "{\n");
        Out(In + "\"color\": " + JsonStringText(ColorText(E.Color)) + ",\n");
        if (!E.Errors.empty()) {
            // Keys in QJsonDocument's order: "errors" comes after "color".
            Out(In + "\"errors\": ");
            WriteJsonPairArray(
                Out, E.Errors.size(),
                [&E, this](size_t i) {
                    return std::pair { JsonValue(KindY, E.Errors[i].Low),
                        JsonValue(KindY, E.Errors[i].High) };
                },
                Depth + 2);
            Out(",\n");
        }
        Out(In + "\"name\": " + JsonStringText(E.Name) + ",\n");
        Out(In + "\"pixels\": ");
        WriteJsonPairArray(
            Out, E.Pixels.size(),
            [&E](size_t i) {
                return std::pair { JsonNumber(E.Pixels[i].x), JsonNumber(E.Pixels[i].y) };
            },
            Depth + 2);
        Out(",\n" + In + "\"values\": ");
        WriteJsonPairArray(
            Out, E.Values.size(),
            [&E, this](size_t i) {
                const std::string Name = CategoryName(E.Values[i].x);
                return std::pair { Name.empty() ? JsonValue(KindX, E.Values[i].x)
                                                : QJsonValue(QString::fromStdString(Name)),
                    JsonValue(KindY, E.Values[i].y) };
            },
            Depth + 2);
        Out("\n" + Obj + "}");
    }
    Out(Entries.empty() ? Key + "],\n" : "\n" + Key + "],\n");
}

const std::vector<TExportFormatInfo>& ExportFormats()
{
    static const std::vector<TExportFormatInfo> Formats {
        { TExportFormat::Csv, "csv", ".csv", "Comma Separated Value File (*.csv)",
            [](const TDataExport& E, std::string_view, const TExportSink& Out) { Out(E.CsvText()); } },
        { TExportFormat::Txt, "txt", ".txt", "Tab Separated Text File (*.txt)",
            [](const TDataExport& E, std::string_view, const TExportSink& Out) { Out(E.TxtText()); } },
        { TExportFormat::Html, "html", ".html", "HTML Table (*.html)",
            [](const TDataExport& E, std::string_view Title, const TExportSink& Out) {
                Out(E.HtmlText(Title));
            } },
        { TExportFormat::MatLab, "m", ".m", "MatLab Script (*.m)",
            [](const TDataExport& E, std::string_view Title, const TExportSink& Out) {
                Out(E.MatLabText(Title));
            } },
        { TExportFormat::Json, "json", ".json", "JSON Data (*.json)",
            [](const TDataExport& E, std::string_view, const TExportSink& Out) { E.WriteJson(Out); } },
    };
    return Formats;
}

const TExportFormatInfo* ExportFormatInfo(TExportFormat Format)
{
    for (const TExportFormatInfo& F : ExportFormats())
        if (F.Format == Format)
            return &F;
    return nullptr;
}

std::string ExportDialogFilter()
{
    std::string Filter;
    for (const TExportFormatInfo& F : ExportFormats()) {
        if (!*F.Filter)
            continue;
        if (!Filter.empty())
            Filter += ";;";
        Filter += F.Filter;
    }
    return Filter;
}

int ExportDialogFormatCount()
{
    return int(std::count_if(ExportFormats().begin(), ExportFormats().end(),
        [](const TExportFormatInfo& F) { return *F.Filter != 0; }));
}

std::string ExportFormatNames()
{
    std::string Names;
    const auto& Formats = ExportFormats();
    for (size_t i = 0; i < Formats.size(); ++i) {
        if (i)
            Names += i + 1 == Formats.size() ? " or " : ", ";
        Names += Formats[i].Name;
    }
    return Names;
}

const char* ExportExtension(TExportFormat Format)
{
    const TExportFormatInfo* Info = ExportFormatInfo(Format);
    return Info ? Info->Extension : "";
}

TExportFormat ExportFormatByName(std::string_view Name)
{
    for (const TExportFormatInfo& F : ExportFormats()) {
        const std::string_view N = F.Name;
        if (N.size() == Name.size() && std::equal(N.begin(), N.end(), Name.begin(), [](char A, char B) {
                return A == (B >= 'A' && B <= 'Z' ? char(B - 'A' + 'a') : B);
            }))
            return F.Format;
    }
    return TExportFormat::None;
}

TExportFormat ExportFormatByExtension(std::string_view FileName)
{
    const size_t Slash = FileName.find_last_of('/');
    if (Slash != std::string_view::npos)
        FileName.remove_prefix(Slash + 1);
    const size_t Dot = FileName.rfind('.');
    return Dot == std::string_view::npos ? TExportFormat::None : ExportFormatByName(FileName.substr(Dot + 1));
}

std::string ExportTitle(const std::string& FileName)
{
    return std::filesystem::path(FileName).stem().string();
}
