#include "document/document.h"

#include "core/checkedsize.h"
#include "core/numtext.h"
#include "core/prompter.h"
#include "document/pdfpages.h"
#include "document/storage.h"
#include "document/textforms.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QString>
#include <QTemporaryFile>

#include <cmath>
#include <stdexcept>

const char* const SessionContentTag = "Brenmoor.Plotharvest.Session";
const char* const SessionVersion = "1";
#define CG_DOWNLOAD_ADDRESS "https://curvegleaner.example.org/download"
const char* const SessionDownloadAddress = CG_DOWNLOAD_ADDRESS;
// The layout of a series stream, as two lines for a human reader.
#define CG_SPECS_TEXT                                                                                        \
    "<4 Bytes> Signed Integer as count\r\n"                                                                  \
    "<4 Bytes><4 Bytes> Signed Integer as (x, y) for each point (from 0 to count-1)"
static_assert(sizeof(CG_SPECS_TEXT) - 1 == 113);
const char* const SpecsText = CG_SPECS_TEXT;
const char* const TextStreamMissing = "Stream %s missing";
const char* const TextUnknownContent = "Unknown content (%s)";
const char* const TextUnknownVersion = "Unknown version (%s). Download latest one on " CG_DOWNLOAD_ADDRESS;
const char* const TextCannotLoadPicture = "Cannot load picture";
const char* const TextContinueAnyway = "%s. Continue anyway?";
const char* const TextSeriesListDamaged = "Damaged session: \"Names\" lists more series than the file holds";
const char* const TextUnreadableValue = "Unreadable %s";
const char* const TextLogAxisAsLinear = "%s The axis is loaded as linear";

namespace {

// ---------------------------------------------------------------------------
// Text streams

// Windows-1252 0x80..0x9F; the five unassigned codes keep their C1 code point.
constexpr char16_t Cp1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at S[i], or 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are not).
size_t Utf8SequenceLength(std::string_view S, size_t i)
{
    const auto B = [&](size_t k) { return static_cast<unsigned char>(S[k]); };
    const unsigned char C = B(i);
    const size_t Left = S.size() - i;
    const auto Cont = [&](size_t k) { return k < S.size() && (B(k) & 0xC0) == 0x80; };
    if (C < 0x80)
        return 1;
    if (C >= 0xC2 && C <= 0xDF)
        return Left >= 2 && Cont(i + 1) ? 2 : 0;
    if (C >= 0xE0 && C <= 0xEF) {
        if (Left < 3 || !Cont(i + 1) || !Cont(i + 2))
            return 0;
        if (C == 0xE0 && B(i + 1) < 0xA0)
            return 0;
        if (C == 0xED && B(i + 1) > 0x9F)
            return 0;
        return 3;
    }
    if (C >= 0xF0 && C <= 0xF4) {
        if (Left < 4 || !Cont(i + 1) || !Cont(i + 2) || !Cont(i + 3))
            return 0;
        if (C == 0xF0 && B(i + 1) < 0x90)
            return 0;
        if (C == 0xF4 && B(i + 1) > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

bool IsAscii(std::string_view S)
{
    for (char C : S)
        if (static_cast<unsigned char>(C) >= 0x80)
            return false;
    return true;
}

char AsciiUpper(char C)
{
    return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

// Keys compare without regard to case, as the user's locale folds letters.
QString FoldKey(std::string_view Key)
{
    return QString::fromUtf8(Key.data(), qsizetype(Key.size())).toCaseFolded();
}

bool SameKey(std::string_view A, std::string_view B)
{
    if (IsAscii(A) && IsAscii(B)) {
        if (A.size() != B.size())
            return false;
        for (size_t i = 0; i < A.size(); ++i)
            if (AsciiUpper(A[i]) != AsciiUpper(B[i]))
                return false;
        return true;
    }
    return FoldKey(A) == FoldKey(B);
}

// Cuts the next line off Rest; false when no line is left.
bool NextLine(std::string_view& Rest, std::string_view& Line)
{
    if (Rest.empty())
        return false;
    const size_t Break = Rest.find_first_of("\r\n");
    if (Break == std::string_view::npos) {
        Line = Rest;
        Rest = {};
        return true;
    }
    Line = Rest.substr(0, Break);
    size_t Next = Break + 1;
    if (Rest[Break] == '\r' && Next < Rest.size() && Rest[Next] == '\n')
        ++Next;
    Rest.remove_prefix(Next);
    return true;
}

std::string_view RawKey(std::string_view Line)
{
    const size_t Eq = Line.find('=');
    return Eq == std::string_view::npos ? std::string_view() : Line.substr(0, Eq);
}

// A text stream as read from the file: the bytes are kept as they are and
// only the keys and values used are decoded, so no copy of the stream larger
// than the stream itself is ever made.
class TTextLines
{
public:
    TTextLines() = default;
    explicit TTextLines(std::string ABytes)
        : Bytes(std::move(ABytes))
    { }

    // The decoded value of the first line whose key is Key; false when no
    // line has that key.
    bool Find(std::string_view Key, std::string& Value) const
    {
        std::string_view Rest = Bytes, Line;
        while (NextLine(Rest, Line)) {
            const size_t Eq = Line.find('=');
            if (Eq == std::string_view::npos)
                continue;
            if (SameKey(SessionText::DecodeText(Line.substr(0, Eq)), Key)) {
                Value = SessionText::DecodeText(Line.substr(Eq + 1));
                return true;
            }
        }
        return false;
    }
    std::string Value(std::string_view Key) const
    {
        std::string V;
        Find(Key, V);
        return V;
    }

    std::string Bytes;
};

// Writes text lines, each followed by CR LF, in UTF-8. A line break inside
// a value would split it into two lines on reading, losing the rest of the
// value and misreading it as a line of its own, so it is written as a blank.
class TTextWriter
{
public:
    void Line(std::string_view Key, std::string_view Value)
    {
        Text.append(Key);
        Text += '=';
        for (char C : Value)
            Text += (C == '\r' || C == '\n') ? ' ' : C;
        Text += "\r\n";
    }
    void Raw(std::string_view Line)
    {
        Text.append(Line);
        Text += "\r\n";
    }
    std::string Text;
};

// ---------------------------------------------------------------------------
// Storage helpers

uint16_t WriteMode()
{
    return StgMode(stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease);
}

uint16_t ReadMode()
{
    return StgMode(stgRead, stgShareExclusive, stgOpenExisting, stgDirect, stgOptionDeleteOnRelease);
}

void WriteStream(TStorage& Parent, const std::string& Name, std::string_view Bytes)
{
    TStgStream S(Name, Parent, WriteMode());
    S.Write(Bytes.data(), Bytes.size());
    S.Close();
}

std::string ReadWholeStream(TStgStream& S)
{
    // The storage refuses streams larger than the file, so this allocation
    // is bounded by the file's size.
    std::string Bytes(size_t(std::max<int64_t>(0, S.Remaining())), '\0');
    size_t Got = 0;
    while (Got < Bytes.size()) {
        const size_t N = S.Read(Bytes.data() + Got, Bytes.size() - Got);
        if (N == 0)
            break;
        Got += N;
    }
    Bytes.resize(Got);
    return Bytes;
}

TTextLines ReadTextStream(TStorage& Parent, const std::string& Name)
{
    TStgStream S(Name, Parent, ReadMode());
    return TTextLines(ReadWholeStream(S));
}

// The file-name part of a picture name: the text after its last backslash
// or colon, and after its last slash too, so no name read from a file can
// reach into another folder.
std::string_view PictureFilePart(std::string_view Name)
{
    const size_t Sep = Name.find_last_of("\\:/");
    return Sep == std::string_view::npos ? Name : Name.substr(Sep + 1);
}

// The temporary file's name ends in the picture's extension, which picks
// its format. Only an extension of a picture format is used: anything else
// could not be loaded anyway, and text from the file must not shape a path.
std::string PictureTempExtension(std::string_view PictureName)
{
    const std::string_view FilePart = PictureFilePart(PictureName);
    const size_t Dot = FilePart.rfind('.');
    if (Dot == std::string_view::npos)
        return {};
    const std::string_view Ext = FilePart.substr(Dot + 1);
    return FindPictureFormat(Ext) ? std::string(Ext) : std::string();
}

// Why the picture named Name cannot be used, as a whole message:
// "Cannot load picture "chart.gif": Reason".
std::string PictureProblemText(const std::string& Name, const std::string& Reason)
{
    return std::string(TextCannotLoadPicture) + " \"" + Name + "\": " + Reason;
}

// A picture loader's message about a temporary copy, about the picture of
// the session instead.
std::string AboutThePicture(std::string Message, const std::string& TempName, const std::string& Name)
{
    const std::string Quoted = "\"" + TempName + "\"";
    const size_t At = Message.find(Quoted);
    if (At != std::string::npos)
        Message.replace(At, Quoted.size(), "\"" + Name + "\"");
    return Message;
}

// Loads the picture through a temporary file; false, with the reason in
// Problem, when it does not load. The temporary file is gone when this
// returns, whatever happened.
bool LoadPictureStream(
    TPicture& Picture, TStgStream& Stream, const std::string& PictureName, std::string& Problem)
{
    const std::string Ext = PictureTempExtension(PictureName);
    if (Ext.empty()) {
        Problem = PictureProblemText(PictureName, "its name has no picture extension");
        return false;
    }
    QTemporaryFile Tmp(QDir::tempPath() + QStringLiteral("/cgpicXXXXXX.") + QString::fromStdString(Ext));
    if (!Tmp.open())
        throw std::runtime_error("Cannot create a temporary file in " + QDir::tempPath().toStdString() + ": "
            + Tmp.errorString().toStdString());
    const auto WriteFailed = [&] {
        throw std::runtime_error("Cannot write the temporary file " + Tmp.fileName().toStdString() + ": "
            + Tmp.errorString().toStdString());
    };
    constexpr size_t Chunk = size_t(1) << 20;
    std::vector<char> Buffer(size_t(std::min<int64_t>(std::max<int64_t>(Stream.Remaining(), 1), Chunk)));
    for (;;) {
        const size_t N = Stream.Read(Buffer.data(), Buffer.size());
        if (N == 0)
            break;
        if (Tmp.write(Buffer.data(), qint64(N)) != qint64(N))
            WriteFailed();
    }
    if (!Tmp.flush())
        WriteFailed();
    Tmp.close();
    try {
        Picture.LoadFromFile(Tmp.fileName().toStdString());
    } catch (const std::exception& E) {
        Picture.Clear();
        Problem = AboutThePicture(E.what(), Tmp.fileName().toStdString(), PictureName);
        return false;
    }
    return true;
}

// The size the picture's header declares, without decoding it; false, with
// the reason in Problem, when it cannot be told, as when the picture does
// not load.
bool ReadPictureHeader(QSize& Size, TStgStream& Stream, const std::string& PictureName, std::string& Problem)
{
    const std::string Ext = PictureTempExtension(PictureName);
    if (Ext.empty()) {
        Problem = PictureProblemText(PictureName, "its name has no picture extension");
        return false;
    }
    if (Stream.Remaining() > TPicture::MaxImageBytes) {
        Problem = PictureProblemText(PictureName,
            "the picture data is too large (more than " + std::to_string(TPicture::MaxImageBytes >> 20)
                + " MB)");
        return false;
    }
    const std::string Bytes = ReadWholeStream(Stream);
    try {
        Size = TPicture::DeclaredSize(
            std::span(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), Ext, PictureName);
    } catch (const std::exception& E) {
        Size = QSize();
        Problem = E.what();
    }
    return Size.isValid() && !Size.isEmpty();
}

// Whether a metafile drawn at Drawn was digitized on a drawing of W x H
// pixels instead: the paint box's size in the session has the drawing's
// shape but another size.
bool DigitizedAtOtherSize(QSize Drawn, int32_t W, int32_t H)
{
    const double Shape = double(Drawn.width()) / Drawn.height();
    const double Saved = double(W) / H;
    return QSize(W, H) != Drawn && std::abs(Shape / Saved - 1) <= 0.02;
}

// A metafile is drawn at the resolution chosen when it was loaded; the points
// were taken on that drawing. The paint box's size in the file is the
// drawing's size, so the picture is drawn at it again, unless the size cannot
// be the picture's (another shape), when the default drawing stays.
void DrawAtDigitizedSize(TPicture& Picture, int32_t W, int32_t H)
{
    if (!DigitizedAtOtherSize(Picture.Image().size(), W, H))
        return;
    try {
        Picture.RenderMetafile(QSize(W, H));
    } catch (const std::exception&) {
        // The default drawing stays; the points keep their pixels.
    }
}

// Sizes a damaged file could claim for the paint box. The renderer builds an
// image of that size, so it must stay within what a picture may be.
void SanePaintBoxSize(int32_t& W, int32_t& H)
{
    if (W < 1)
        W = 640;
    if (H < 1)
        H = 480;
    if (!ProductWithin({ W, H, 4 }, TPicture::MaxImageBytes)) {
        W = 640;
        H = 480;
    }
}

// The stream beside "Serie%d" holding its exact positions.
const char* const ExactStreamSuffix = "F";
// The stream beside "Serie%d" holding its error bars, only for a series
// that has some: older readers never look for it.
const char* const BoundsStreamSuffix = "Bounds";
// Beside the series' streams: "SerieN=<marker style>" for each styled one.
const char* const StylesStream = "Styles";

// The exact position of Key when it reads and agrees with Whole, the pixel
// its partner key gives; otherwise Whole.
TPointF ExactPosition(const TTextLines& Doc, std::string_view Key, TPoint Whole)
{
    std::string V;
    TPointF P;
    if (!Doc.Find(Key, V) || !TryExactPoint(V, P))
        return Whole;
    if (std::fabs(P.x - Whole.x) <= 0.5 && std::fabs(P.y - Whole.y) <= 0.5)
        return P;
    return Whole;
}

// The number text of the session's Document stream. Numbers were always
// written with the writer's decimal separator and never with a group
// separator, so "." and "," are both read as the decimal separator, and the
// reader's own separator too: a session reads the same in every locale.
bool TrySessionNumber(std::string_view Text, double& V)
{
    return TryNumberText(Text, V, ".") || TryNumberText(Text, V, ",")
        || TryNumberText(Text, V, LocaleDecimalSeparator());
}

// An optional number key: absent is Default; unreadable is Default after
// asking whether to go on.
double OptionalNumber(const TTextLines& Doc, std::string_view Key, double Default)
{
    std::string Text;
    if (!Doc.Find(Key, Text))
        return Default;
    double V;
    if (TrySessionNumber(Text, V) && std::isfinite(V))
        return V;
    ConfirmContinue(SessionText::FormatText(TextUnreadableValue, std::string(Key) + " (" + Text + ")"));
    return Default;
}

// A calibration number that is there (ScaleX, ScaleY): unreadable, or
// not finite, is Default after asking whether to go on.
double CalibrationNumber(std::string_view Key, const std::string& Text, double Default)
{
    double V;
    if (TrySessionNumber(Text, V) && std::isfinite(V))
        return V;
    ConfirmContinue(SessionText::FormatText(TextUnreadableValue, std::string(Key) + " (" + Text + ")"));
    return Default;
}

// A calibration position that is there (Origin, PointX, PointY), as
// CalibrationNumber.
TPoint CalibrationPoint(std::string_view Key, const std::string& Text, TPoint Default)
{
    TPoint P;
    if (TryStrToPoint(Text, P))
        return P;
    ConfirmContinue(SessionText::FormatText(TextUnreadableValue, std::string(Key) + " (" + Text + ")"));
    return Default;
}

template <class T>
T OptionalName(const TTextLines& Doc, std::string_view Key, T Default, bool (*FromName)(std::string_view, T&))
{
    std::string Text;
    if (!Doc.Find(Key, Text))
        return Default;
    T V = Default;
    if (FromName(TrimText(Text), V))
        return V;
    ConfirmContinue(SessionText::FormatText(TextUnreadableValue, std::string(Key) + " (" + Text + ")"));
    return Default;
}

} // namespace

// ---------------------------------------------------------------------------

namespace SessionText {

std::string DecodeText(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size());
    size_t i = 0;
    while (i < Bytes.size()) {
        const size_t N = Utf8SequenceLength(Bytes, i);
        if (N > 0) {
            Out.append(Bytes.substr(i, N));
            i += N;
            continue;
        }
        const unsigned char C = static_cast<unsigned char>(Bytes[i++]);
        AppendUtf8(Out, C < 0xA0 ? char32_t(Cp1252High[C - 0x80]) : char32_t(C));
    }
    return Out;
}

std::vector<std::string> SplitLines(std::string_view Text)
{
    std::vector<std::string> Lines;
    std::string_view Line;
    while (NextLine(Text, Line))
        Lines.emplace_back(Line);
    return Lines;
}

std::string FormatText(std::string_view Format, std::string_view Arg)
{
    std::string S(Format);
    const size_t P = S.find("%s");
    if (P != std::string::npos)
        S.replace(P, 2, Arg);
    return S;
}

} // namespace SessionText

using SessionText::FormatText;

void ConfirmContinue(const std::string& Msg)
{
    const TModalResult R = Prompter().MessageBox(
        "Warning", FormatText(TextContinueAnyway, Msg), TMsgKind::Warning, mbAbort | mbIgnore);
    if (R != TModalResult::Ignore)
        throw std::runtime_error(Msg);
}

// ---------------------------------------------------------------------------
// Plots

TPlot::TPlot()
    : Parked(std::make_unique<TDataInput>())
{ }

std::string DefaultPlotName(int Index)
{
    return "Plot " + std::to_string(Index + 1);
}

void TDocument::SwapCurrent()
{
    TPlot& P = *Plots[size_t(Current)];
    Input->SwapContent(*P.Parked);
    Recipes.swap(P.Recipes);
}

void TDocument::ShowOtherPlots()
{
    std::vector<TDataDraw::TOtherPlot> Others;
    for (int i = 0; i < PlotCount(); ++i)
        if (i != Current)
            Others.push_back({ i, Plots[size_t(i)]->Parked.get() });
    if (Draw)
        Draw->SetOtherPlots(std::move(Others));
}

void TDocument::SetPlotName(int Index, const std::string& Name)
{
    Plots[size_t(Index)]->Name = Name;
}

TDataInput& TDocument::PlotInput(int Index)
{
    return Index == Current ? *Input : *Plots[size_t(Index)]->Parked;
}

const TDataInput& TDocument::PlotInput(int Index) const
{
    return Index == Current ? *Input : *Plots[size_t(Index)]->Parked;
}

std::vector<TRecipe>& TDocument::PlotRecipes(int Index)
{
    return Index == Current ? Recipes : Plots[size_t(Index)]->Recipes;
}

const std::vector<TRecipe>& TDocument::PlotRecipes(int Index) const
{
    return Index == Current ? Recipes : Plots[size_t(Index)]->Recipes;
}

void TDocument::SetCurrentPlot(int Index)
{
    if (Index == Current || Index < 0 || Index >= PlotCount())
        return;
    SwapCurrent();
    Current = Index;
    SwapCurrent();
    ShowOtherPlots();
    Input->Update();
}

int TDocument::AddPlot(
    const std::string& Name, const TInputState& State, const std::string& XLabel, const std::string& YLabel)
{
    auto P = std::make_unique<TPlot>();
    P->Name = Name.empty() ? DefaultPlotName(PlotCount()) : Name;
    TDataInput& In = *P->Parked;
    In.Quiet = true;
    In.XLabel = XLabel;
    In.YLabel = YLabel;
    In.SetState(State);
    In.Quiet = false;
    Plots.push_back(std::move(P));
    ShowOtherPlots();
    if (Draw)
        Draw->Redraw();
    return PlotCount() - 1;
}

int TDocument::AddPlot(const std::string& Name, const TCalibration& Calibration)
{
    return AddPlot(Name, TInputState { Calibration, true, true, true, true, true });
}

std::unique_ptr<TPlot> TDocument::TakePlot(int Index)
{
    if (PlotCount() <= 1 || Index < 0 || Index >= PlotCount())
        return nullptr;
    if (Index == Current)
        SetCurrentPlot(Index + 1 < PlotCount() ? Index + 1 : Index - 1);
    std::unique_ptr<TPlot> P = std::move(Plots[size_t(Index)]);
    Plots.erase(Plots.begin() + Index);
    if (Index < Current)
        --Current;
    ShowOtherPlots();
    if (Draw)
        Draw->Redraw();
    return P;
}

void TDocument::InsertPlot(int Index, std::unique_ptr<TPlot> Plot)
{
    if (!Plot)
        return;
    Index = std::clamp(Index, 0, PlotCount());
    Plots.insert(Plots.begin() + Index, std::move(Plot));
    if (Index <= Current)
        ++Current;
    ShowOtherPlots();
    if (Draw)
        Draw->Redraw();
}

std::vector<TExportPlotSource> TDocument::ExportSources() const
{
    std::vector<TExportPlotSource> Sources;
    for (int i = 0; i < PlotCount(); ++i)
        Sources.push_back({ PlotName(i), &PlotInput(i) });
    return Sources;
}

void TDocument::DropOtherPlots()
{
    std::unique_ptr<TPlot> Kept = std::move(Plots[size_t(Current)]);
    Plots.clear();
    Kept->Name = DefaultPlotName(0);
    Plots.push_back(std::move(Kept));
    Current = 0;
    ShowOtherPlots();
}

// ---------------------------------------------------------------------------
// TDocument

TDocument::TDocument(TPaintBox* APaintBox)
    : PaintBox(APaintBox)
{
    Plots.push_back(std::make_unique<TPlot>());
    Plots.back()->Name = DefaultPlotName(0);
    Input = std::make_unique<TDataInput>();
    Draw = std::make_unique<TDataDraw>(Input.get(), &PaintBox->Target(), TRect { 0, 0, Width(), Height() });
    PaintBox->OnPaint = [this](TObject* Sender) { PaintBoxPaint(Sender); };
    Draw->OnDrawBackground = [this](TObject* Sender, QImage& Canvas, const TRect& Rect) {
        DrawBackground(Sender, Canvas, Rect);
    };
}

TDocument::~TDocument()
{
    PaintBox->OnPaint = nullptr;
    Draw.reset();
    Input.reset();
    Picture.Clear();
}

void TDocument::SetWidth(int32_t W)
{
    PaintBox->SetSize(W, PaintBox->Height());
}

void TDocument::SetHeight(int32_t H)
{
    PaintBox->SetSize(PaintBox->Width(), H);
}

void TDocument::UpdateBackgroundOpaque(const TRect& Bounds)
{
    // An opaque picture that covers the whole image makes the renderer's
    // white fill wasted work.
    Draw->BackgroundOpaque = Picture.HasGraphic() && !Picture.Image().hasAlphaChannel()
        && Picture.Width() >= Bounds.Width() && Picture.Height() >= Bounds.Height();
}

bool TDocument::PictureIsPdfPage() const
{
    return PdfPage > 0 && !PdfFile.empty() && PictureName == TPdfPages::PageFileName(PdfFile, PdfPage);
}

void TDocument::SetPicture(const TPicture& APicture, const std::string& Name, bool Resize)
{
    if (Resize) {
        SetPictureAndSize(APicture, Name, APicture.Width(), APicture.Height());
        return;
    }
    Picture.Assign(APicture);
    HeaderSize = QSize();
    PictureName = Name;
    UpdateBackgroundOpaque(Draw->Bounds);
    Draw->Redraw();
    Input->Update();
}

void TDocument::SetPictureAndSize(const TPicture& APicture, const std::string& Name, int32_t W, int32_t H)
{
    Picture.Assign(APicture);
    HeaderSize = QSize();
    PictureName = Name;
    PaintBox->SetSize(W, H);
    const TRect Bounds { 0, 0, Width(), Height() };
    UpdateBackgroundOpaque(Bounds);
    Draw->SetBounds(Bounds);
    // The renderer is laid out for this size now: the repaints the resize
    // brings only show its image.
    LastWidth = Bounds.Width();
    LastHeight = Bounds.Height();
    Input->Update();
}

void TDocument::PaintBoxPaint(TObject*)
{
    const int32_t W = Width(), H = Height();
    if (W == LastWidth && H == LastHeight) {
        Draw->Paint();
        return;
    }
    LastWidth = W;
    LastHeight = H;
    const TRect Bounds { 0, 0, W, H };
    UpdateBackgroundOpaque(Bounds);
    Draw->SetBounds(Bounds);
}

void TDocument::DrawBackground(TObject*, QImage& Canvas, const TRect& Rect)
{
    if (!Picture.HasGraphic())
        return;
    QPainter P(&Canvas);
    Picture.Draw(P, Rect.Left, Rect.Top);
}

// ---------------------------------------------------------------------------
// Session file

namespace {

// The storage of the plots after the first, and the key naming a plot.
const char* const PlotsStorage = "Plots";
const char* const PlotNameKey = "PlotName";
// The keys that make an axis a date axis ("Date"), apart from ScaleKindX
// and ScaleKindY, which older readers check and would refuse it in.
const char* const DateAxisKeyX = "ValueKindX";
const char* const DateAxisKeyY = "ValueKindY";
// The keys of a bar or polar plot (plotkind.h); absent, an x-y plot, bars
// upright, angles counter-clockwise in degrees.
const char* const PlotKindKey = "PlotKind";
const char* const BarDirectionKey = "BarDirection";
const char* const AngleSenseKey = "AngleSense";
const char* const AngleUnitKey = "AngleUnit";
// A bar plot's category names, separated by tabs; written only when some
// category has one.
const char* const CategoriesKey = "Categories";

// One of two names (either case) as a flag: True's name gives true.
template <const char* False, const char* True> bool FlagFromName(std::string_view Name, bool& Flag)
{
    const auto Same = [Name](std::string_view Known) {
        return Known.size() == Name.size()
            && std::equal(Known.begin(), Known.end(), Name.begin(),
                [](char A, char B) { return (A | 0x20) == (B | 0x20); });
    };
    if (Same(False) || Same(True)) {
        Flag = Same(True);
        return true;
    }
    return false;
}
constexpr char Vertical[] = "Vertical", Horizontal[] = "Horizontal";
constexpr char CounterClockwise[] = "CounterClockwise", Clockwise[] = "Clockwise";
constexpr char Degrees[] = "Degrees", Radians[] = "Radians";

// "Plot2", "Plot3", ...: the storage of plot Index (counted from 0) inside
// "Plots".
std::string PlotStorageName(int Index)
{
    return "Plot" + std::to_string(Index + 1);
}

// The keys of a plot's calibration, in the order the Document stream has
// always had them.
void WriteCalibrationKeys(TTextWriter& Doc, const TDataInput& In)
{
    const std::string Sep = LocaleDecimalSeparator();
    Doc.Line("XLabel", In.XLabel);
    Doc.Line("YLabel", In.YLabel);
    if (In.OriginSet)
        Doc.Line("Origin", PointToStr(RoundPoint(In.Origin), false));
    if (In.PointXSet)
        Doc.Line("PointX", PointToStr(RoundPoint(In.PointX), false));
    if (In.PointYSet)
        Doc.Line("PointY", PointToStr(RoundPoint(In.PointY), false));
    if (In.ScaleXSet)
        Doc.Line("ScaleX", NumberText(In.ScaleX, 15, Sep));
    if (In.ScaleYSet)
        Doc.Line("ScaleY", NumberText(In.ScaleY, 15, Sep));
    // Written only when they differ from what a file without them means, so
    // a session that does not use them stays byte for byte as it was.
    if (In.OriginValueX != 0.0)
        Doc.Line("OriginValueX", NumberText(In.OriginValueX, 15, "."));
    if (In.OriginValueY != 0.0)
        Doc.Line("OriginValueY", NumberText(In.OriginValueY, 15, "."));
    if (In.KindX == TAxisKind::Log10)
        Doc.Line("ScaleKindX", AxisKindName(In.KindX));
    if (In.KindY == TAxisKind::Log10)
        Doc.Line("ScaleKindY", AxisKindName(In.KindY));
    if (In.Mapping != TMapping::Turned)
        Doc.Line("Mapping", MappingName(In.Mapping));
    // Readers that know only whole pixels find them above; the exact
    // position follows only where it differs.
    const std::pair<const char*, const TPointF*> Exact[] = {
        { "OriginF", In.OriginSet ? &In.Origin : nullptr },
        { "PointXF", In.PointXSet ? &In.PointX : nullptr },
        { "PointYF", In.PointYSet ? &In.PointY : nullptr },
    };
    for (const auto& [Key, P] : Exact)
        if (P && !P->IsWhole())
            Doc.Line(Key, ExactPointText(*P));
    // A date axis is linear in seconds since 1970 to a reader that does not
    // know these keys: it finds its values as those numbers.
    if (In.KindX == TAxisKind::Date)
        Doc.Line(DateAxisKeyX, AxisKindName(In.KindX));
    if (In.KindY == TAxisKind::Date)
        Doc.Line(DateAxisKeyY, AxisKindName(In.KindY));
    // Bars and polar plots: an older reader finds the calibration's points
    // and values above and takes them for an x-y plot's.
    if (In.Shape.Kind != TPlotKind::XY)
        Doc.Line(PlotKindKey, PlotKindName(In.Shape.Kind));
    if (In.Shape.IsBars() && In.Shape.Horizontal)
        Doc.Line(BarDirectionKey, "Horizontal");
    if (In.Shape.IsPolar() && In.Shape.Clockwise)
        Doc.Line(AngleSenseKey, "Clockwise");
    if (In.Shape.IsPolar() && In.Shape.Radians)
        Doc.Line(AngleUnitKey, "Radians");
    if (!In.CategoryNames.empty()) {
        std::string Names;
        for (size_t k = 0; k < In.CategoryNames.size(); ++k)
            Names += (k > 0 ? "\t" : "") + In.CategoryNames[k];
        Doc.Line(CategoriesKey, Names);
    }
}

// The storage "Series" of Parent with every series of In; none when In has
// no series.
void WriteSeriesStorage(TStorage& Parent, const TDataInput& In, uint16_t Mode)
{
    if (In.SeriesCount() == 0)
        return;
    TStorage Series("Series", Mode, Parent);
    TTextWriter Names;
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const std::string Name = "Serie" + std::to_string(i);
        TStgStream S(Name, Series, Mode);
        In.GetSeries(i)->SaveToStream(S);
        S.Close();
        if (In.GetSeries(i)->HasFractionalPoints()) {
            TStgStream F(Name + ExactStreamSuffix, Series, Mode);
            In.GetSeries(i)->SaveExactToStream(F);
            F.Close();
        }
        if (In.GetSeries(i)->HasBounds()) {
            TStgStream B(Name + BoundsStreamSuffix, Series, Mode);
            In.GetSeries(i)->SaveBoundsToStream(B);
            B.Close();
        }
        Names.Line(Name, In.GetSeries(i)->Name);
    }
    WriteStream(Series, "Names", Names.Text);
    TTextWriter Specs;
    Specs.Raw(SpecsText);
    WriteStream(Series, "Specs", Specs.Text);
    // Marker styles only where a series has one, so a session nobody
    // styled keeps the streams it always had.
    TTextWriter Styles;
    for (int i = 0; i < In.SeriesCount(); ++i)
        if (!In.GetSeries(i)->Style.IsDefault())
            Styles.Line("Serie" + std::to_string(i), MarkStyleText(In.GetSeries(i)->Style));
    if (!Styles.Text.empty())
        WriteStream(Series, StylesStream, Styles.Text);
}

// The calibration keys of Doc into In, asking about what it cannot take.
void ReadCalibrationKeys(const TTextLines& Doc, TDataInput& In)
{
    In.SetXLabel(StrDefault(Doc.Value("XLabel"), "x"));
    In.SetYLabel(StrDefault(Doc.Value("YLabel"), "y"));
    std::string V;
    // An unreadable calibration value is asked about: a silent default
    // would give every value read off the plot wrongly.
    if (Doc.Find("Origin", V))
        In.SetOrigin(ExactPosition(Doc, "OriginF", CalibrationPoint("Origin", V, { 320, 240 })));
    if (Doc.Find("PointX", V))
        In.SetPointX(ExactPosition(Doc, "PointXF", CalibrationPoint("PointX", V, { 640, 240 })));
    if (Doc.Find("PointY", V))
        In.SetPointY(ExactPosition(Doc, "PointYF", CalibrationPoint("PointY", V, { 320, 0 })));
    if (Doc.Find("ScaleX", V))
        In.SetScaleX(CalibrationNumber("ScaleX", V, 1));
    if (Doc.Find("ScaleY", V))
        In.SetScaleY(CalibrationNumber("ScaleY", V, 1));
    // Absent, these mean the calibration as it was before they existed:
    // origin (0, 0), linear axes, the turned mapping.
    const double X0 = OptionalNumber(Doc, "OriginValueX", 0.0);
    const double Y0 = OptionalNumber(Doc, "OriginValueY", 0.0);
    In.SetOriginValues(X0, Y0);
    TAxisKind KindX = OptionalName(Doc, "ScaleKindX", TAxisKind::Linear, AxisKindFromName);
    TAxisKind KindY = OptionalName(Doc, "ScaleKindY", TAxisKind::Linear, AxisKindFromName);
    // A log axis needs values it can take; never a NaN from a damaged file.
    const auto CheckLog = [](std::string_view Axis, TAxisKind& Kind, double V0, double V1) {
        const std::string Problem = AxisValuesProblem(Axis, Kind, V0, V1);
        if (Problem.empty())
            return;
        Kind = TAxisKind::Linear;
        ConfirmContinue(FormatText(TextLogAxisAsLinear, Problem));
    };
    CheckLog("X", KindX, In.OriginValueX, In.ScaleX);
    CheckLog("Y", KindY, In.OriginValueY, In.ScaleY);
    // Only a date axis is named there; a log axis too is a damaged file,
    // whose axis is taken as the dates it says it holds.
    const auto ReadDate = [&Doc](const char* Key, std::string_view Axis, TAxisKind& Kind) {
        std::string Text;
        if (!Doc.Find(Key, Text))
            return;
        TAxisKind Named = TAxisKind::Linear;
        if (!AxisKindFromName(TrimText(Text), Named) || Named != TAxisKind::Date) {
            ConfirmContinue(FormatText(TextUnreadableValue, std::string(Key) + " (" + Text + ")"));
            return;
        }
        if (Kind == TAxisKind::Log10)
            ConfirmContinue("The " + std::string(Axis)
                + " axis is both logarithmic and of dates, which cannot be; "
                + "it is loaded as a linear axis of dates");
        Kind = TAxisKind::Date;
    };
    ReadDate(DateAxisKeyX, "X", KindX);
    ReadDate(DateAxisKeyY, "Y", KindY);
    In.SetAxisKinds(KindX, KindY);
    In.SetMapping(OptionalName(Doc, "Mapping", TMapping::Turned, MappingFromName));
    TPlotShape Shape;
    Shape.Kind = OptionalName(Doc, PlotKindKey, TPlotKind::XY, PlotKindFromName);
    Shape.Horizontal
        = Shape.IsBars() && OptionalName(Doc, BarDirectionKey, false, FlagFromName<Vertical, Horizontal>);
    Shape.Clockwise = Shape.IsPolar()
        && OptionalName(Doc, AngleSenseKey, false, FlagFromName<CounterClockwise, Clockwise>);
    Shape.Radians = Shape.IsPolar() && OptionalName(Doc, AngleUnitKey, false, FlagFromName<Degrees, Radians>);
    if (!(Shape == In.Shape))
        In.SetShape(Shape);
    std::vector<std::string> Names;
    if (std::string Text; Doc.Find(CategoriesKey, Text)) {
        size_t From = 0;
        for (size_t Tab = Text.find('\t');; Tab = Text.find('\t', From)) {
            Names.push_back(Text.substr(From, Tab == std::string::npos ? std::string::npos : Tab - From));
            if (Tab == std::string::npos)
                break;
            From = Tab + 1;
        }
    }
    In.SetCategoryNames(Names);
}

// What cannot run is said, never silently replaced: the recipes kept are
// the ones that run and are saved again. W x H is the picture's size.
std::vector<TRecipe> ReadRecipesStream(TStorage& Parent, uint16_t Mode, int32_t W, int32_t H)
{
    if (!Parent.StreamExists("Recipes"))
        return {};
    TStgStream S("Recipes", Parent, Mode);
    std::vector<std::string> Problems;
    std::vector<TRecipe> Recipes = ParseRecipes(ReadWholeStream(S), &Problems);
    for (TRecipe& R : Recipes)
        if (std::string Outside = FitRecipeRegion(R, W, H); !Outside.empty())
            Problems.push_back(std::move(Outside));
    for (const std::string& Problem : Problems)
        ConfirmContinue(Problem);
    return Recipes;
}

// The series of Parent's storage "Series" into In (emptied first). Loaded
// counts the bytes of series streams read so far, over every plot: together
// they cannot be more than the file.
void ReadSeriesStorage(TStorage& Parent, TDataInput& In, uint16_t Mode, int64_t& Loaded, int64_t FileSize)
{
    In.ClearSeries();
    if (!Parent.StorageExists("Series"))
        return;
    TStorage Series("Series", Mode, Parent);
    const TTextLines Names = ReadTextStream(Series, "Names");

    // The streams of "Series", by name folded to one case, enumerated
    // once: looking each line up in the storage would take time in the
    // product of lines and streams.
    QHash<QString, std::string> Streams;
    TStgElement E;
    Series.ResetEnumeration();
    while (Series.Next(E))
        if (E.Type == StgTypeStream)
            Streams.insert(FoldKey(E.Name), E.Name);
    // A series takes the value of the first line with its key.
    QHash<QString, std::string> FirstValue;
    std::string_view Rest = Names.Bytes, Line;
    while (NextLine(Rest, Line)) {
        const QString Folded = FoldKey(SessionText::DecodeText(RawKey(Line)));
        if (Streams.contains(Folded) && !FirstValue.contains(Folded))
            FirstValue.insert(Folded, SessionText::DecodeText(LineValue(Line)));
    }

    // "Names" may name one stream many times. A file of ours never does,
    // so more series than streams, or more points than the file holds,
    // is damage, and would otherwise cost time and memory without bound.
    const int MaxSeries = int(Streams.size());
    // The series by the folded name of their stream, for their styles.
    QHash<QString, TDataSet*> ByStream;
    Rest = Names.Bytes;
    while (NextLine(Rest, Line)) {
        const std::string Key = SessionText::DecodeText(RawKey(Line));
        const QString Folded = FoldKey(Key);
        const auto Found = Streams.constFind(Folded);
        if (Found == Streams.constEnd()) {
            ConfirmContinue(FormatText(TextStreamMissing, PrintableText(Key)));
            continue;
        }
        if (In.SeriesCount() >= MaxSeries)
            throw std::runtime_error(TextSeriesListDamaged);
        TDataSet* Set = In.AddSeries();
        Set->SetName(FirstValue.value(Folded));
        if (!ByStream.contains(Folded))
            ByStream.insert(Folded, Set);
        TStgStream S(*Found, Series, Mode);
        Loaded += S.Size();
        if (Loaded > FileSize)
            throw std::runtime_error(TextSeriesListDamaged);
        Set->LoadFromStream(S);
        // The exact positions count against the file's size like the
        // whole ones; a stream that does not agree with them is ignored.
        const auto Exact = Streams.constFind(FoldKey(Key + ExactStreamSuffix));
        if (Exact != Streams.constEnd()) {
            TStgStream F(*Exact, Series, Mode);
            Loaded += F.Size();
            if (Loaded > FileSize)
                throw std::runtime_error(TextSeriesListDamaged);
            Set->LoadExactFromStream(F);
        }
        // Error bars likewise; a stream that does not fit the points is
        // ignored, the points stay.
        const auto Bounds = Streams.constFind(FoldKey(Key + BoundsStreamSuffix));
        if (Bounds != Streams.constEnd()) {
            TStgStream B(*Bounds, Series, Mode);
            Loaded += B.Size();
            if (Loaded > FileSize)
                throw std::runtime_error(TextSeriesListDamaged);
            Set->LoadBoundsFromStream(B);
        }
    }

    // A style that cannot be read leaves its series marked as by default:
    // nothing of the data depends on it.
    const auto StylesFound = Streams.constFind(FoldKey(StylesStream));
    if (StylesFound == Streams.constEnd())
        return;
    TStgStream St(*StylesFound, Series, Mode);
    Loaded += St.Size();
    if (Loaded > FileSize)
        throw std::runtime_error(TextSeriesListDamaged);
    const std::string StyleBytes = ReadWholeStream(St);
    Rest = StyleBytes;
    while (NextLine(Rest, Line)) {
        TDataSet* Set = ByStream.value(FoldKey(SessionText::DecodeText(RawKey(Line))), nullptr);
        TMarkStyle Style;
        if (Set && ParseMarkStyle(SessionText::DecodeText(LineValue(Line)), Style))
            Set->SetStyle(Style);
    }
}

} // namespace

void TDocument::SaveToFile(const std::string& AFileName) const
{
    const uint16_t Mode = WriteMode();
    // The storage writes under a temporary name beside the target and moves
    // the file into place only on Commit, so a save that fails half way
    // leaves the previous session as it was.
    TStorage Root(AFileName, Mode);

    TTextWriter Content;
    Content.Line("Content", SessionContentTag);
    Content.Line("Version", SessionVersion);
    WriteStream(Root, "Content", Content.Text);

    // The first plot is where a session has always kept its one coordinate
    // system, so a reader that knows of no other plot finds it there.
    const TDataInput& In = PlotInput(0);
    TTextWriter Doc;
    Doc.Line("PictureName", PictureName);
    Doc.Line("Width", std::to_string(Width()));
    Doc.Line("Height", std::to_string(Height()));
    WriteCalibrationKeys(Doc, In);
    if (PlotName(0) != DefaultPlotName(0))
        Doc.Line(PlotNameKey, PlotName(0));
    // A path with a line break cannot be one line of the stream.
    if (PictureIsPdfPage() && PdfFile.find_first_of("\r\n") == std::string::npos) {
        Doc.Line("PdfFile", PdfFile);
        Doc.Line("PdfPage", std::to_string(PdfPage));
        Doc.Line("PdfDpi", std::to_string(PdfDpi));
    }
    WriteStream(Root, "Document", Doc.Text);
    if (!PlotRecipes(0).empty())
        WriteStream(Root, "Recipes", RecipesText(PlotRecipes(0)));

    if (Picture.HasGraphic()) {
        TStgStream S("Picture", Root, Mode);
        Picture.SaveToStream(S);
        S.Close();
    }

    WriteSeriesStorage(Root, In, Mode);

    // Every further plot in a storage of its own inside "Plots", laid out
    // as the root: "Document" (its name and calibration), "Recipes" and
    // "Series". Older readers never look there.
    if (PlotCount() > 1) {
        TStorage Plots(PlotsStorage, Mode, Root);
        for (int p = 1; p < PlotCount(); ++p) {
            TStorage Plot(PlotStorageName(p), Mode, Plots);
            TTextWriter PlotDoc;
            PlotDoc.Line(PlotNameKey, PlotName(p));
            WriteCalibrationKeys(PlotDoc, PlotInput(p));
            WriteStream(Plot, "Document", PlotDoc.Text);
            if (!PlotRecipes(p).empty())
                WriteStream(Plot, "Recipes", RecipesText(PlotRecipes(p)));
            WriteSeriesStorage(Plot, PlotInput(p), Mode);
        }
    }
    Root.Commit();
}

void TDocument::LoadFromFile(const std::string& AFileName, TPictureLoading Loading)
{
    const uint16_t Mode = ReadMode();
    TStorage Root(AFileName, Mode);
    const int64_t FileSize = QFileInfo(QString::fromStdString(AFileName)).size();

    if (Root.StreamExists("Content")) {
        const TTextLines Content = ReadTextStream(Root, "Content");
        const std::string Tag = Content.Value("Content");
        if (!SameKey(Tag, SessionContentTag))
            ConfirmContinue(FormatText(TextUnknownContent, PrintableText(Tag)));
        const std::string Version = Content.Value("Version");
        if (Version != SessionVersion)
            ConfirmContinue(FormatText(TextUnknownVersion, PrintableText(Version)));
    } else {
        ConfirmContinue(FormatText(TextStreamMissing, "Content"));
    }

    TTextLines Doc;
    if (Root.StreamExists("Document"))
        Doc = ReadTextStream(Root, "Document");
    else
        ConfirmContinue(FormatText(TextStreamMissing, "Document"));

    // The file's first plot goes into the current one; the others go.
    DropOtherPlots();
    SetPlotName(0, StrDefault(Doc.Value(PlotNameKey), DefaultPlotName(0)));
    PictureName = Doc.Value("PictureName");
    PdfFile = Doc.Value("PdfFile");
    PdfPage = StrToIntDefault(Doc.Value("PdfPage"), 0);
    PdfDpi = StrToIntDefault(Doc.Value("PdfDpi"), 0);
    // A page or resolution no PDF page can have: the source is forgotten.
    if (PdfPage < 1 || PdfDpi < TPdfPages::MinDpi || PdfDpi > TPdfPages::MaxDpi || PdfFile.empty()) {
        PdfFile.clear();
        PdfPage = 0;
        PdfDpi = 0;
    }
    int32_t W = StrToIntDefault(Doc.Value("Width"), 640);
    int32_t H = StrToIntDefault(Doc.Value("Height"), 480);
    SanePaintBoxSize(W, H);
    PaintBox->SetSize(W, H);
    ReadCalibrationKeys(Doc, *Input);

    Recipes = ReadRecipesStream(Root, Mode, W, H);

    Picture.Clear();
    HeaderSize = QSize();
    PictureProblem.clear();
    UpdateBackgroundOpaque(Draw->Bounds);
    if (PictureFilePart(PictureName).empty()) {
        PictureProblem = std::string(TextCannotLoadPicture) + ": the session names no picture";
        ConfirmContinue(TextCannotLoadPicture);
    }
    if (Loading == TPictureLoading::Header && Root.StreamExists("Picture")) {
        TStgStream S("Picture", Root, Mode);
        if (!ReadPictureHeader(HeaderSize, S, PictureName, PictureProblem))
            ConfirmContinue(TextCannotLoadPicture);
        // A metafile is drawn at the size it was digitized at (as below).
        const TPictureFormat* Format = FindPictureFormat(PictureTempExtension(PictureName));
        if (Format && Format->Metafile && !HeaderSize.isEmpty() && DigitizedAtOtherSize(HeaderSize, W, H)
            && TPicture::SizeProblem(W, H).empty())
            HeaderSize = QSize(W, H);
    }
    if (Loading == TPictureLoading::Decode && Root.StreamExists("Picture")) {
        bool Loaded;
        {
            TStgStream S("Picture", Root, Mode);
            Loaded = LoadPictureStream(Picture, S, PictureName, PictureProblem);
        }
        if (Loaded && Picture.IsMetafile())
            DrawAtDigitizedSize(Picture, W, H);
        UpdateBackgroundOpaque(Draw->Bounds);
        if (!Loaded)
            ConfirmContinue(TextCannotLoadPicture);
    }

    int64_t SeriesBytes = 0;
    ReadSeriesStorage(Root, *Input, Mode, SeriesBytes, FileSize);

    // "Plot2", "Plot3", ... up to the first one missing: a file cannot
    // name more plots than it holds.
    if (Root.StorageExists(PlotsStorage)) {
        TStorage Plots(PlotsStorage, Mode, Root);
        for (int p = 1; Plots.StorageExists(PlotStorageName(p)); ++p) {
            TStorage Plot(PlotStorageName(p), Mode, Plots);
            TTextLines PlotDoc;
            if (Plot.StreamExists("Document"))
                PlotDoc = ReadTextStream(Plot, "Document");
            else
                ConfirmContinue(FormatText(TextStreamMissing, PlotStorageName(p) + "/Document"));
            auto New = std::make_unique<TPlot>();
            New->Name = StrDefault(PlotDoc.Value(PlotNameKey), DefaultPlotName(p));
            TDataInput& In = *New->Parked;
            ReadCalibrationKeys(PlotDoc, In);
            New->Recipes = ReadRecipesStream(Plot, Mode, W, H);
            ReadSeriesStorage(Plot, In, Mode, SeriesBytes, FileSize);
            InsertPlot(PlotCount(), std::move(New));
        }
    }
}

void TDocument::AddRecipe(const TRecipe& Recipe)
{
    for (TRecipe& R : Recipes)
        if (R.Series == Recipe.Series) {
            // Points read again into a series leave its whiskers where they
            // were: apply still finds its error bars once it has its points.
            const TRecipe Before = R;
            R = Recipe;
            if (!Recipe.ErrorBars && Before.ErrorBars) {
                R.ErrorBars = true;
                R.ErrorColor = Before.ErrorColor;
                R.ErrorTolerance = Before.ErrorTolerance;
                R.ErrorLeft = Before.ErrorLeft;
                R.ErrorTop = Before.ErrorTop;
                R.ErrorRight = Before.ErrorRight;
                R.ErrorBottom = Before.ErrorBottom;
            }
            return;
        }
    Recipes.push_back(Recipe);
}
