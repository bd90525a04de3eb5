#pragma once
// Writes every series of a coordinate system to a file: comma-separated
// values, tab-separated text, an HTML table, or a MatLab script that defines
// the data and plots it. The exporter works on a snapshot taken when it is
// created, so later edits of the input do not reach it, and one exporter may
// write several files.
//
// Every line of every file ends with CR LF, the last one too. Text is written
// as it is held (UTF-8); numbers as number text with 15 significant digits and
// the locale's decimal separator. The values of a date axis are ISO 8601 text
// to the second (datetext.h) in every format but MatLab's, which takes them as
// the serial day numbers of its datenum, so the script still plots them.

#include "core/calibration.h"
#include "core/datainput.h"
#include "core/types.h"

#include <QJsonValue>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TExportSeries
{
    std::string Name;
    TColor Color = 0;
    std::vector<TValuePoint> Values;
    // Where each value was taken on the picture, in the same order.
    std::vector<TPointF> Pixels;
    // The y values of each point's error bar, in the same order (NaN for a
    // point without one); empty for a series without error bars, which is
    // then written as it always was.
    std::vector<TErrorValues> Errors;
};

// The texts of the tabular formats, row by row, each row ColCount cells.
// All cells share one run of text and the end offset of each cell is kept, so a
// table of a million rows costs a few allocations rather than millions.
class TExportTable
{
public:
    // Empties the table for rows of Cols cells.
    void Clear(int Cols);
    void Reserve(size_t Cells, size_t TextBytes);
    // Appends one cell; the cells fill the rows in order.
    void AddCell(std::string_view S);
    void AddNumber(double V, std::string_view Separator);

    int Cols() const { return ColCount; }
    size_t CellCount() const { return Ends.size(); }
    size_t TextSize() const { return Text.size(); }
    // Rows lines, each of its cells separated by Separator and ended with
    // CR LF; a table of no columns gives Rows empty lines.
    std::string Joined(int Rows, char Separator) const;
    // Whether any cell holds one of Chars.
    bool AnyCellHolds(std::string_view Chars) const;
    // Does not guard its indices.
    std::string_view Cell(int Row, int Col) const
    {
        const size_t i = size_t(Row) * size_t(ColCount) + size_t(Col);
        const size_t Begin = i ? Ends[i - 1] : 0;
        return std::string_view(Text).substr(Begin, Ends[i] - Begin);
    }

private:
    int ColCount = 0;
    std::string Text;
    std::vector<size_t> Ends;
};

// The file formats, numbered as the export dialog lists them (from 1).
enum class TExportFormat
{
    None,
    Csv,
    Txt,
    Html,
    MatLab,
    Json
};

class TDataExport;

// Receives a file's bytes piece by piece, in order: a writer that streams
// never holds the whole file.
using TExportSink = std::function<void(std::string_view)>;

// One export format as every place that offers one sees it: the window's
// dialog and its settings, and the batch tool.
struct TExportFormatInfo
{
    TExportFormat Format;
    const char* Name; // "csv": what --format takes
    const char* Extension; // ".csv", dot included
    const char* Filter; // the dialog's filter entry; empty for a format it does not list
    // Puts the file's bytes to Out; Title is the file name without folder
    // and extension.
    void (*Write)(const TDataExport& Export, std::string_view Title, const TExportSink& Out);
};

// Every format, in the order of TExportFormat (None not included).
const std::vector<TExportFormatInfo>& ExportFormats();
// The entry of Format; nullptr for None.
const TExportFormatInfo* ExportFormatInfo(TExportFormat Format);
// The formats the window's export dialog lists, as one filter text
// ("Comma Separated Value File (*.csv);;..."), and how many they are.
std::string ExportDialogFilter();
int ExportDialogFormatCount();
// The names of every format for a message: "csv, txt, html, m or json".
std::string ExportFormatNames();

// ".csv", ".txt", ".html", ".m" or ".json"; empty for None.
const char* ExportExtension(TExportFormat Format);
// A format's name ("csv", "txt", "html", "m", "json"), ignoring case; None for anything else.
TExportFormat ExportFormatByName(std::string_view Name);
// By the extension of FileName's last path part, ignoring case; None for any other.
TExportFormat ExportFormatByExtension(std::string_view FileName);

// One plot of a picture as an export takes it.
struct TExportPlotSource
{
    std::string Name;
    const TDataInput* Input = nullptr;
};

class TDataExport
{
public:
    // Takes the snapshot (labels; name, colour and plot values of every
    // series) and builds Table. A series gets the colour its renderer draws
    // it in (series i: colour i mod 8), black when the input has none.
    explicit TDataExport(const TDataInput& Input);
    // Every plot of a picture, in order: the first as above, the others in
    // MorePlots. Their series take the colours of the first input linked to
    // a renderer. With one plot the files are those of the input alone.
    explicit TDataExport(const std::vector<TExportPlotSource>& Plots);
    // The same without building the tables (Build false): for a caller that
    // changes the entries first and builds them then.
    TDataExport(const std::vector<TExportPlotSource>& Plots, bool Build);
    TDataExport() = default;

    // The plot's name; only files of several plots show it.
    std::string PlotName;
    // The picture's further plots, each written as a block (a struct, an
    // object) of its own after this one's.
    std::vector<TDataExport> MorePlots;

    std::vector<TExportSeries> Entries;
    std::string XLabel;
    std::string YLabel;
    // A value that is no number as an empty cell (a table of values
    // resampled at chosen x, see resample.h) rather than as its text.
    bool BlankNaN = false;
    // How the values of each axis are written: a date axis' as dates.
    TAxisKind KindX = TAxisKind::Linear;
    TAxisKind KindY = TAxisKind::Linear;
    // A bar plot's category names (TDataInput::CategoryNames): an x value
    // that is a named category's number is written as its name.
    std::vector<std::string> CategoryNames;
    int ColCount = 0; // 2 per series: x and y; 4 for one with error bars: x, y, y_low and y_high
    int RowCount = 0; // HeaderRows + the largest point count
    int HeaderRows = 2; // the names, then the axis labels
    // Row 0: name of series s in its first column, its others empty. Row 1:
    // XLabel and YLabel for every series, then "y_low" and "y_high" for one
    // with error bars. Row 2 + k: x and y (and the bounds, an empty cell
    // for a point without) of point k of every series that has one, empty
    // cells for the shorter series.
    TExportTable Table;
    // The first column of series s in Table, and how many it has (2 or 4).
    int FirstColumn(int s) const;
    int ColumnsOf(int s) const { return Entries[size_t(s)].Errors.empty() ? 2 : 4; }

    // The accessors do not guard their indices.
    int SeriesCount() const { return int(Entries.size()); }
    const std::string& GetName(int i) const { return Entries[size_t(i)].Name; }
    TColor GetColor(int i) const { return Entries[size_t(i)].Color; }
    int PointCount(int i) const { return int(Entries[size_t(i)].Values.size()); }
    double GetX(int i, int j) const { return Entries[size_t(i)].Values[size_t(j)].x; }
    double GetY(int i, int j) const { return Entries[size_t(i)].Values[size_t(j)].y; }

    // Fills ColCount, RowCount, HeaderRows and Table from the entries, with
    // the decimal separator of the locale in force now.
    void BuildTable();

    // Each writer creates the file, or replaces an existing one whole: the
    // bytes go to a temporary file beside it that replaces it only once
    // complete (savefile.h, which also says what a symbolic link there
    // does). A file that cannot be created or written throws
    // std::runtime_error naming the file and the system's reason; the
    // previous file then stays as it was and no partial file is left.
    void SaveToCsv(const std::string& FileName) const;
    void SaveToTxt(const std::string& FileName) const;
    // Titled with the file name without folder and extension.
    void SaveToHtml(const std::string& FileName) const;
    // A script that defines Data, Series and Colors (one entry per series, a
    // series without points being an empty 2 x 0 matrix), plots the series as
    // gathered and again as spline interpolations.
    void SaveToMatLab(const std::string& FileName) const;
    // The writer of Format; None writes nothing.
    void SaveAs(TExportFormat Format, const std::string& FileName) const;

    // The bytes the writers put into a file; Title is what SaveToHtml and
    // SaveToMatLab take from the file name.
    std::string CsvText() const;
    std::string TxtText() const;
    std::string HtmlText(std::string_view Title) const;
    std::string MatLabText(std::string_view Title) const;
    // One JSON object for scripts: the axis labels and every series with its
    // name, colour, pixel positions and values (numbers in full precision,
    // null for what is not a number), ended by a line end. The layout is
    // QJsonDocument's indented one, keys in order; WriteJson puts it out a
    // piece at a time, so a large export never holds a tree of every point
    // nor the whole text.
    std::string JsonText() const;
    void WriteJson(const TExportSink& Out) const;
    // The bytes of Format; empty for None.
    std::string Text(TExportFormat Format, std::string_view Title) const;

private:
    // The name of the category whose number is X, or empty.
    std::string CategoryName(double X) const
    {
        if (!(X >= 1.0) || X != std::floor(X) || X > double(CategoryNames.size()))
            return {};
        return CategoryNames[size_t(X) - 1];
    }
    // This plot alone, as a file of one plot holds it.
    std::string CsvBlock() const;
    void AppendHtmlTable(std::string& Out) const;
    // "% Define Data" to the colours: Data, nSeries, XName, YName, Title,
    // Series and Colors.
    void AppendMatLabDefinitions(std::string& Out, std::string_view Title) const;
    // "Errors = {...}" when a series has error bars; nothing otherwise.
    bool AppendMatLabErrors(std::string& Out) const;
    void WriteJsonSeries(const TExportSink& Out, int Depth) const;
    // Every plot in order, this one first.
    std::vector<const TDataExport*> AllPlots() const;
};

// The pieces of QJsonDocument's indented text that the streamed JSON writers
// (the export's, the batch tool's info) put out themselves. A text as
// QJsonDocument writes it, quotes included:
std::string JsonStringText(const std::string& S);
// An array of Count pairs [a, b] (Pair(i) gives them) as the value of a key
// at depth 3, without a line end after its closing bracket; written a chunk
// of pairs at a time.
void WriteJsonPairArray(const TExportSink& Out, size_t Count,
    const std::function<std::pair<QJsonValue, QJsonValue>(size_t)>& Pair);
// The same as the value of a key at any Depth.
void WriteJsonPairArray(const TExportSink& Out, size_t Count,
    const std::function<std::pair<QJsonValue, QJsonValue>(size_t)>& Pair, int Depth);

// The file name without its folder and its extension.
std::string ExportTitle(const std::string& FileName);
