/*
 * Builds and runs the coordinate system editor: a fixed-size white panel holding the diagram,
 * clickable value labels, axis-kind check boxes, a mapping choice and a read-only info table.
 * Clicking a tagged label opens one shared line edit over it. Enter parses the text by the label's
 * tag and hands the value to an Edit* method, which changes the working copy and calls
 * ApplyChanges to write it out, rebuild the table and relabel. Questions and error boxes run with
 * Asking set, so the activation loss they cause does not hide the dialog; any other window of the
 * program becoming active does. Widget handlers run inside Runner.
 */
#include "ui/dialogs/coordsystemeditor.h"

#include "core/datainput.h"
#include "core/numtext.h"
#include "core/prompter.h"
#include "document/editor.h"
#include "document/textforms.h"
#include "ui/appinfo.h"
#include "ui/dialogs/choicedialog.h"
#include "ui/dialogs/coordsystemdiagram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Stays null in this code; the constructor does not assign it.
TEditCSystDlg* EditCSystDlg = nullptr;

namespace {

// Dynamic property under which each value label and the edit box carry their tag; Tag reads it
// back.
const char* const TagProperty = "Tag";
// A widget without the property reads as 0, so the tags start at 1 and CommitEdit's switch treats
// 0 as no quantity.
constexpr int TagOrigin = 1;
constexpr int TagPointX = 2;
constexpr int TagPointY = 3;
constexpr int TagDeltaX = 4;
constexpr int TagDeltaY = 5;
constexpr int TagAlpha = 6;
constexpr int TagOriginValue = 7;

// The edit box always takes this size at the label's top-left corner, whatever the label's own
// size.
constexpr int EditWidth = 145;
constexpr int EditHeight = 25;

// UTF-8 bytes, appended to std::string texts that Q later reads as UTF-8.
const char* const DegreeSign = "\xC2\xB0";

// Sizes in pixels match the dialog's fixed pixel layout; the style hint picks a sans serif font
// when the family is not installed.
QFont PixelFont(const QString& Family, int Pixels)
{
    QFont F(Family);
    F.setStyleHint(QFont::SansSerif);
    F.setPixelSize(Pixels);
    return F;
}

QString Q(const std::string& S)
{
    return QString::fromStdString(S);
}

// Converts radians to degrees before FixedText formats them with 4 places, so about 0.5236 rad
// becomes about 30 degrees.
std::string DegreesText(double Radians)
{
    return FixedText(Radians / std::numbers::pi * 180.0, 4) + DegreeSign;
}

// Typed coordinates may sit anywhere in the 32-bit range, so sums and
// far-away results are held at its ends.
double Saturate(double V)
{
    // For example, PointX.x = 2147483000 shifted by 1000 gives 2147484000, which is held at
    // 2147483647.
    return std::clamp(
        V, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
}

// Distance D along a direction component F. An axis that has no share in the
// direction does not move, also when D ran off to infinity.
double Offset(double D, double F)
{
    // The zero test matters because infinity times 0.0 is NaN, not 0.
    return F == 0.0 ? 0.0 : D * F;
}

double Distance(TPointF A, TPointF B)
{
    // hypot avoids the overflow of squaring large coordinates.
    return std::hypot(A.x - B.x, A.y - B.y);
}

// An offset in pixels: whole ones as integers, others in their exact form.
std::string OffsetNumber(double V)
{
    // Below 9.0e15 every whole double fits an int64_t exactly, so the cast loses nothing: 12.0
    // gives "12", while 12.5 or NaN (nearbyint(NaN) == NaN is false) go to ExactNumberText.
    if (std::nearbyint(V) == V && std::fabs(V) < 9.0e15)
        return std::to_string(int64_t(V));
    return ExactNumberText(V);
}

std::string OffsetText(TPointF From, TPointF To)
{
    // For example, from (10,20) to (110,15) this gives "(100px,-5px)".
    return "(" + OffsetNumber(To.x - From.x) + "px," + OffsetNumber(To.y - From.y) + "px)";
}

// A value of an axis as the editor shows it: a date axis' as its date.
std::string ValueText(TAxisKind Kind, double V)
{
    return AxisValueText(Kind, V, 15, LocaleDecimalSeparator());
}

// What the user typed for an axis: a date on a date axis (ISO or the
// locale's short date), a number otherwise.
bool TryValue(TAxisKind Kind, std::string_view Text, double& V, std::string& Problem)
{
    // A default-constructed QLocale is the application's default locale, which supplies the short
    // date form.
    const QLocale Locale;
    return TryAxisValueText(Kind, Text, V, LocaleDecimalSeparator(), Problem, &Locale);
}

// The origin's values as the editor shows them: "x; y", the separator one no
// decimal separator (and no date) uses.
std::string ValuePairText(
    double X, double Y, TAxisKind KindX = TAxisKind::Linear, TAxisKind KindY = TAxisKind::Linear)
{
    // "; " never clashes with a decimal comma, so "1,5; 2" still splits in one place.
    return ValueText(KindX, X) + "; " + ValueText(KindY, Y);
}

bool TryValuePair(
    std::string_view Text, double& X, double& Y, TAxisKind KindX, TAxisKind KindY, std::string& Problem)
{
    // Optional parentheses are stripped first: "(1,5; 2)" becomes "1,5; 2" and splits at its only
    // ';' into "1,5" and "2". X and Y are written only after both halves parse, so a failure
    // leaves them untouched and Problem holds TryValue's reason.
    Text = TrimText(Text);
    if (Text.size() >= 2 && Text.front() == '(' && Text.back() == ')')
        Text = Text.substr(1, Text.size() - 2);
    const size_t Semi = Text.find(';');
    // No semicolon, or more than one, is refused without a Problem text.
    if (Semi == std::string_view::npos || Text.find(';', Semi + 1) != std::string_view::npos)
        return false;
    double A, B;
    if (!TryValue(KindX, TrimText(Text.substr(0, Semi)), A, Problem)
        || !TryValue(KindY, TrimText(Text.substr(Semi + 1)), B, Problem))
        return false;
    X = A;
    Y = B;
    return true;
}

// Sets the flag for its scope and clears it on exit, also when an exception leaves the scope. It
// resets to false rather than restoring the earlier value.
class TFlagGuard
{
public:
    explicit TFlagGuard(bool& AFlag)
        : Flag(AFlag)
    {
        Flag = true;
    }
    ~TFlagGuard() { Flag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& Flag;
};

// Suppresses repaints while the table is rebuilt row by row, and re-enables them even if the
// rebuild throws.
class TUpdatesGuard
{
public:
    explicit TUpdatesGuard(QWidget* AW)
        : W(AW)
    {
        W->setUpdatesEnabled(false);
    }
    ~TUpdatesGuard() { W->setUpdatesEnabled(true); }
    TUpdatesGuard(const TUpdatesGuard&) = delete;
    TUpdatesGuard& operator=(const TUpdatesGuard&) = delete;

private:
    QWidget* W;
};

} // namespace

// Lays out every widget at fixed pixel positions as children of fldCSyst, so their coordinates are
// relative to the panel. Runner is given a function that returns the application title.
TEditCSystDlg::TEditCSystDlg(QWidget* Parent)
    : QDialog(Parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , Runner([] { return std::string(AppTitle); })
{
    setObjectName(QStringLiteral("EditCSystDlg"));
    setWindowTitle(QStringLiteral("Edit Coordinate System"));
    // Not modal: Execute returns at once and the document stays usable behind the dialog.
    setModal(false);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(513, 513);

    fldCSyst = new QFrame(this);
    fldCSyst->setObjectName(QStringLiteral("fldCSyst"));
    fldCSyst->setGeometry(8, 8, 497, 497);
    fldCSyst->setFrameStyle(QFrame::Box | QFrame::Plain);
    fldCSyst->setLineWidth(1);
    fldCSyst->setAutoFillBackground(true);
    // The panel is painted white and the transparent diagram sits on it.
    QPalette White = fldCSyst->palette();
    White.setColor(QPalette::Window, Qt::white);
    fldCSyst->setPalette(White);
    fldCSyst->setFont(PixelFont(QStringLiteral("Verdana"), 16));

    imgCSyst = new QLabel(fldCSyst);
    imgCSyst->setObjectName(QStringLiteral("imgCSyst"));
    imgCSyst->setGeometry(8, 8, CSystDiagram::Size, CSystDiagram::Size);
    // The diagram is drawn once, here; nothing redraws it later.
    imgCSyst->setPixmap(QPixmap::fromImage(CSystDiagram::Draw()));

    // Each value label gets its tag, its colour, an I-beam cursor and this dialog as event filter,
    // which is how clicks reach eventFilter. Plain text keeps typed values from being read as rich
    // text.
    auto ValueLabel = [this](const char* Name, int X, int Y, int ATag, QColor Colour) {
        auto* L = new QLabel(fldCSyst);
        L->setObjectName(QLatin1String(Name));
        L->setTextFormat(Qt::PlainText);
        L->move(X, Y);
        L->setProperty(TagProperty, ATag);
        QPalette Pal = L->palette();
        Pal.setColor(QPalette::WindowText, Colour);
        L->setPalette(Pal);
        L->setCursor(Qt::IBeamCursor);
        L->installEventFilter(this);
        return L;
    };
    const QColor Blue(0, 128, 255);
    const QColor Purple(128, 0, 128);
    lblDeltaY = ValueLabel("lblDeltaY", 184, 280, TagDeltaY, Purple);
    lblDeltaX = ValueLabel("lblDeltaX", 248, 432, TagDeltaX, Blue);
    lblAlpha = ValueLabel("lblAlpha", 280, 344, TagAlpha, QColor(0, 128, 0));
    lblPointY = ValueLabel("lblPointY", 104, 192, TagPointY, Purple);
    lblPointX = ValueLabel("lblPointX", 360, 328, TagPointX, Blue);
    lblOrigin = ValueLabel("lblOrigin", 24, 400, TagOrigin, QColor(255, 0, 0));
    lblOriginValue = ValueLabel("lblOriginValue", 24, 462, TagOriginValue, QColor(192, 0, 0));
    lblOriginValue->setToolTip(QStringLiteral("Values at the origin (x; y)"));

    const QFont Small = PixelFont(QStringLiteral("Verdana"), 13);
    // Checking gives Log10 and unchecking gives Linear. The axis name is copied into a std::string
    // captured by value, so the connection keeps its own copy.
    auto KindBox = [&](const char* Name, const char* Text, int Y, const char* Axis) {
        auto* B = new QCheckBox(QString::fromUtf8(Text), fldCSyst);
        B->setObjectName(QLatin1String(Name));
        B->setFont(Small);
        B->move(272, Y);
        B->adjustSize();
        const std::string A = Axis;
        connect(B, &QCheckBox::toggled, this, [this, A](bool On) {
            Runner.Run([&] { EditAxisKind(A, On ? TAxisKind::Log10 : TAxisKind::Linear); });
        });
        return B;
    };
    // Both boxes sit at x 272; cbDateX and cbDateY share their rows at x 424.
    cbLogX = KindBox("cbLogX", "Logarithmic X axis", 184, "X");
    cbLogY = KindBox("cbLogY", "Logarithmic Y axis", 206, "Y");
    auto DateBox = [&](const char* Name, int Y, const char* Axis) {
        auto* B = new QCheckBox(QStringLiteral("Dates"), fldCSyst);
        B->setObjectName(QLatin1String(Name));
        B->setFont(Small);
        B->move(424, Y);
        B->adjustSize();
        B->setToolTip(QStringLiteral("The %1 axis holds dates and times (UTC)").arg(QLatin1String(Axis)));
        const std::string A = Axis;
        connect(B, &QCheckBox::toggled, this, [this, A](bool On) {
            Runner.Run([&] { EditAxisKind(A, On ? TAxisKind::Date : TAxisKind::Linear); });
        });
        return B;
    };
    cbDateX = DateBox("cbDateX", 184, "X");
    cbDateY = DateBox("cbDateY", 206, "Y");
    cbMapping = new QComboBox(fldCSyst);
    cbMapping->setObjectName(QStringLiteral("cbMapping"));
    cbMapping->setFont(Small);
    cbMapping->addItem(QStringLiteral("Right-angled axes"));
    cbMapping->addItem(QStringLiteral("Skewed axes"));
    cbMapping->setGeometry(272, 232, 200, 24);
    // Index 1 means Affine and any other index Turned. UpdateLabels sets the index with signals
    // blocked, so it never calls back here.
    connect(cbMapping, &QComboBox::currentIndexChanged, this, [this](int Index) {
        Runner.Run([&] { EditMapping(Index == 1 ? TMapping::Affine : TMapping::Turned); });
    });

    // Never edited by the user; FillInfo rebuilds its rows after each change.
    vleAdditional = new QTableWidget(0, 2, fldCSyst);
    vleAdditional->setObjectName(QStringLiteral("vleAdditional"));
    vleAdditional->setGeometry(208, 32, 281, 137);
    vleAdditional->setFont(PixelFont(QStringLiteral("Verdana"), 13));
    vleAdditional->setHorizontalHeaderLabels({ QStringLiteral("Parameter"), QStringLiteral("Value") });
    vleAdditional->setColumnWidth(0, 150);
    vleAdditional->setColumnWidth(1, 125);
    vleAdditional->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    vleAdditional->horizontalHeader()->setStretchLastSection(false);
    vleAdditional->verticalHeader()->hide();
    vleAdditional->verticalHeader()->setDefaultSectionSize(20);
    vleAdditional->setShowGrid(true);
    vleAdditional->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleAdditional->setSelectionMode(QAbstractItemView::SingleSelection);
    vleAdditional->setWordWrap(false);

    lblAdditional = new QLabel(QStringLiteral("Additional Information:"), fldCSyst);
    lblAdditional->setObjectName(QStringLiteral("lblAdditional"));
    lblAdditional->move(208, 8);
    lblAdditional->adjustSize();

    // The one edit box for all labels: hidden until BeginEdit, with this dialog filtering its keys
    // for Enter and Escape.
    ebEdit = new QLineEdit(fldCSyst);
    ebEdit->setObjectName(QStringLiteral("ebEdit"));
    ebEdit->setGeometry(208, 232, EditWidth, EditHeight);
    ebEdit->setFrame(false);
    ebEdit->hide();
    ebEdit->installEventFilter(this);
}

// Null, untagged or unconvertible widgets give 0, because an invalid QVariant's toInt is 0.
int TEditCSystDlg::Tag(const QWidget* W)
{
    return W ? W->property(TagProperty).toInt() : 0;
}

// Reloads the working copy from Input on every call, so a second Execute discards nothing unsaved
// (changes are written at once) but does refresh values changed elsewhere. It centres only when
// the dialog is hidden. An edit box left open gets the focus back.
void TEditCSystDlg::Execute()
{
    if (!Input)
        return;
    Origin = Input->Origin;
    PointX = Input->PointX;
    PointY = Input->PointY;
    ScaleX = Input->ScaleX;
    ScaleY = Input->ScaleY;
    OriginValueX = Input->OriginValueX;
    OriginValueY = Input->OriginValueY;
    KindX = Input->KindX;
    KindY = Input->KindY;
    Mapping = Input->Mapping;
    UpdateLabels();
    FillInfo();

    if (!isVisible())
        CentreOverMainWindow(this);
    show();
    activateWindow();
    if (IsEditing())
        ebEdit->setFocus(Qt::OtherFocusReason);
}

// An open edit is committed first. If that is refused, the old box stays open and this label is
// ignored. The box copies the label's font, colour and tag, and opens with its text selected, so
// typing replaces it.
void TEditCSystDlg::BeginEdit(QLabel* Label)
{
    if (!Label)
        return;
    if (IsEditing() && !CommitEdit())
        return;
    ebEdit->setFont(Label->font());
    QPalette Pal = ebEdit->palette();
    Pal.setColor(QPalette::Text, Label->palette().color(QPalette::WindowText));
    ebEdit->setPalette(Pal);
    ebEdit->setGeometry(Label->x(), Label->y(), EditWidth, EditHeight);
    // Near the panel's edge the box keeps its size but must not paint over
    // the panel's border line.
    ebEdit->setMask(QRegion(fldCSyst->contentsRect().translated(-ebEdit->pos()).intersected(ebEdit->rect())));
    ebEdit->setProperty(TagProperty, Tag(Label));
    ebEdit->setText(Label->text());
    ebEdit->show();
    ebEdit->raise();
    ebEdit->setFocus(Qt::OtherFocusReason);
    ebEdit->selectAll();
}

void TEditCSystDlg::CancelEdit()
{
    // Only hides: nothing is written, and the next BeginEdit overwrites the text.
    ebEdit->hide();
}

bool TEditCSystDlg::IsEditing() const
{
    // The box's own state: it stays "open" while the whole dialog is hidden.
    return !ebEdit->isHidden();
}

// Returns true when no edit is open or the entry is accepted; false keeps the box open. The box
// closes once the Edit* method returns, also when that method's question was cancelled and nothing
// changed.
bool TEditCSystDlg::CommitEdit()
{
    if (!IsEditing())
        return true;
    const std::string Text = ebEdit->text().toStdString();
    const int EditTag = Tag(ebEdit);
    // A refused entry says why; the box stays open for the user to mend it.
    const auto Refuse = [this](const std::string& Why) {
        Complain(Why);
        return false;
    };
    switch (EditTag) {
    case TagOrigin:
    case TagPointX:
    case TagPointY: {
        TPoint P;
        if (!TryStrToPoint(Text, P))
            return Refuse(Text + " is no valid pixel position, such as (12,5)!");
        if (EditTag == TagOrigin)
            EditOrigin(P);
        else if (EditTag == TagPointX)
            EditPointX(P);
        else
            EditPointY(P);
        break;
    }
    case TagDeltaX:
    case TagDeltaY: {
        double V;
        const bool IsX = EditTag == TagDeltaX;
        std::string Unread;
        // The value is parsed in the axis' own form and checked against the current origin value
        // before anything changes.
        if (!TryValue(IsX ? KindX : KindY, Text, V, Unread))
            return Refuse(Unread);
        const std::string Problem = IsX ? AxisValuesProblem("X", KindX, OriginValueX, V)
                                        : AxisValuesProblem("Y", KindY, OriginValueY, V);
        if (!Problem.empty())
            return Refuse(Problem);
        if (IsX)
            EditScaleX(V);
        else
            EditScaleY(V);
        break;
    }
    case TagAlpha: {
        double A;
        // "1e308pi" reads as an infinite angle, which turns no axis anywhere.
        if (!TryStrToAngle(Text, A, false) || !std::isfinite(A))
            return Refuse(Text + " is no valid angle!");
        EditAlpha(A);
        break;
    }
    case TagOriginValue: {
        double X, Y;
        std::string Unread;
        // The sample pair in the message is built with ValuePairText, so it appears in the axis'
        // own form.
        if (!TryValuePair(Text, X, Y, KindX, KindY, Unread))
            return Refuse(Text
                + " are no valid values: type the x and the y value with a semicolon between, "
                  "such as "
                + ValuePairText(KindX == TAxisKind::Date ? 1584230400 : 1, 0.5, KindX) + "!"
                + (Unread.empty() ? "" : " " + Unread));
        // Both new origin values are checked against the current axis values; the first problem
        // found is reported.
        for (const std::string& Problem :
            { AxisValuesProblem("X", KindX, X, ScaleX), AxisValuesProblem("Y", KindY, Y, ScaleY) })
            if (!Problem.empty())
                return Refuse(Problem);
        EditOriginValues(X, Y);
        break;
    }
    default:
        // A tag with no case just closes the box and counts as accepted.
        CancelEdit();
        return true;
    }
    ebEdit->hide();
    return true;
}

// Asking is set only while the box is open. Afterwards the dialog is reactivated and the edit box
// refocused, so the user can mend the text.
void TEditCSystDlg::Complain(const std::string& Text)
{
    {
        TFlagGuard Guard(Asking);
        Prompter().MessageBox(AppTitle, Text, TMsgKind::Error, mbOK);
    }
    if (isVisible())
        activateWindow();
    if (IsEditing())
        ebEdit->setFocus(Qt::OtherFocusReason);
}

void TEditCSystDlg::EditOriginValues(double X, double Y)
{
    OriginValueX = X;
    OriginValueY = Y;
    ApplyChanges();
}

// The new kind is checked against the axis' current values. A log/date swap in either direction
// replaces that check with its own message. On refusal UpdateLabels puts the boxes back with
// signals blocked, so no second call follows.
void TEditCSystDlg::EditAxisKind(const std::string& Axis, TAxisKind Kind)
{
    const bool IsX = Axis == "X";
    const TAxisKind Was = IsX ? KindX : KindY;
    std::string Problem = IsX ? AxisValuesProblem(Axis, Kind, OriginValueX, ScaleX)
                              : AxisValuesProblem(Axis, Kind, OriginValueY, ScaleY);
    if (Kind == TAxisKind::Log10 && Was == TAxisKind::Date)
        Problem = LogAxisProblem(Axis, Was);
    else if (Kind == TAxisKind::Date && Was == TAxisKind::Log10)
        Problem = "The " + Axis + " axis is logarithmic, which dates cannot be: make it linear first.";
    if (!Problem.empty()) {
        UpdateLabels(); // the box goes back to the axis' kind
        Complain(Problem);
        return;
    }
    (IsX ? KindX : KindY) = Kind;
    ApplyChanges();
}

void TEditCSystDlg::EditMapping(TMapping M)
{
    Mapping = M;
    ApplyChanges();
}

// Returns false when the user cancels; FirstChosen then tells which answer was taken. Callers
// change nothing on false.
bool TEditCSystDlg::Ask(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
    const std::string& AnswerB, bool& FirstChosen)
{
    bool Answered;
    {
        TFlagGuard Guard(Asking);
        Answered = Prompter().Choice(Caption, Prompt, AnswerA, AnswerB, FirstChosen);
    }
    // The question was ours: the dialog, not the window behind the question,
    // gets the keyboard back.
    if (isVisible())
        activateWindow();
    return Answered;
}

// The first answer moves only the origin. The second shifts both axis points by the same step:
// origin (10,10) to (15,20) moves PointX (100,10) to (105,20). Results are saturated to the 32-bit
// range.
void TEditCSystDlg::EditOrigin(TPointF P)
{
    bool First = true;
    if (!Ask("Set Origin", "Use the new coordinates to...", "... set the origin individually",
            "... shift the whole coordinate system", First))
        return;
    if (!First) {
        const double Dx = P.x - Origin.x;
        const double Dy = P.y - Origin.y;
        PointX = TPointF { Saturate(PointX.x + Dx), Saturate(PointX.y + Dy) };
        PointY = TPointF { Saturate(PointY.x + Dx), Saturate(PointY.y + Dy) };
    }
    Origin = P;
    ApplyChanges();
}

void TEditCSystDlg::EditPointX(TPointF P)
{
    PointX = P;
    ApplyChanges();
}

void TEditCSystDlg::EditPointY(TPointF P)
{
    PointY = P;
    ApplyChanges();
}

// The second answer makes the X axis length V times the Y axis length, at Input's current angle.
// For example, a Y axis length of 100, V = 2 and Alpha = 0 put PointX 200 px right of the origin.
// Screen y grows downward, hence the minus. ScaleX is set either way.
void TEditCSystDlg::EditScaleX(double V)
{
    bool First = true;
    if (!Ask("Set x axis scale", "Use the scaling value...", "...to set the value at the x axis",
            "...to scale the x axis according to the y axis", First))
        return;
    if (!First) {
        const double D = V * Distance(PointY, Origin);
        const double Alpha = Input ? Input->Alpha : 0.0;
        PointX = TPoint { RoundPixel(Origin.x + Offset(D, std::cos(Alpha))),
            RoundPixel(Origin.y - Offset(D, std::sin(Alpha))) };
    }
    ScaleX = V;
    ApplyChanges();
}

// The same as EditScaleX for the Y axis, which points at Alpha plus 90 degrees: with Alpha = 0,
// PointY lands D pixels straight above the origin.
void TEditCSystDlg::EditScaleY(double V)
{
    bool First = true;
    if (!Ask("Set y axis scale", "Use the scaling value...", "...to set the value at the y axis",
            "...to scale the y axis according to the x axis", First))
        return;
    if (!First) {
        const double D = V * Distance(PointX, Origin);
        const double Alpha = Input ? Input->Alpha : 0.0;
        PointY = TPoint { RoundPixel(Origin.x - Offset(D, std::sin(Alpha))),
            RoundPixel(Origin.y - Offset(D, std::cos(Alpha))) };
    }
    ScaleY = V;
    ApplyChanges();
}

// Keeps both axis lengths and turns both points about the origin, with the Y axis 90 degrees
// ahead. For example, origin (0,0), a length of 100 and A = pi/2 give PointX (0,-100). RoundPixel
// may shift the lengths by rounding.
void TEditCSystDlg::EditAlpha(double A)
{
    if (!std::isfinite(A))
        return;
    const double R1 = Distance(PointX, Origin);
    const double R2 = Distance(PointY, Origin);
    PointX = TPoint { RoundPixel(Origin.x + R1 * std::cos(A)), RoundPixel(Origin.y - R1 * std::sin(A)) };
    PointY = TPoint { RoundPixel(Origin.x - R2 * std::sin(A)), RoundPixel(Origin.y - R2 * std::cos(A)) };
    ApplyChanges();
}

// The write comes first, so FillInfo and UpdateLabels read Input's recomputed Alpha and
// Discrepancy.
void TEditCSystDlg::ApplyChanges()
{
    WriteToInput();
    FillInfo();
    UpdateLabels();
}

// Starts from Input's current calibration, so fields not set here keep their values. With an
// Editor the change goes through it, otherwise straight into Input; without Input nothing is
// written.
void TEditCSystDlg::WriteToInput()
{
    if (!Input)
        return;
    TCalibration C = Input->Calibration();
    C.Origin = Origin;
    C.PointX = PointX;
    C.PointY = PointY;
    C.ValueX = ScaleX;
    C.ValueY = ScaleY;
    C.OriginValueX = OriginValueX;
    C.OriginValueY = OriginValueY;
    C.KindX = KindX;
    C.KindY = KindY;
    C.Mapping = Mapping;
    if (Editor)
        Editor->SetCoordinateSystem(C);
    else
        WriteCoordinateSystem(*Input, C);
}

// The distances are shown with 0 places, and the discrepancy comes from Input, not from the
// working copy.
void TEditCSystDlg::FillInfo()
{
    const double Discrepancy = Input ? Input->Discrepancy : 0.0;
    const std::pair<const char*, std::string> Rows[] = {
        { "Origin --> Point X", OffsetText(Origin, PointX) },
        { "Distance x", FixedText(Distance(Origin, PointX), 0) + "px" },
        { "Origin --> Point Y", OffsetText(Origin, PointY) },
        { "Distance y", FixedText(Distance(Origin, PointY), 0) + "px" },
        { "Alpha Discrepancy", DegreesText(Discrepancy) },
    };
    TUpdatesGuard Guard(vleAdditional);
    vleAdditional->setRowCount(0);
    for (const auto& [Key, Value] : Rows) {
        const int Row = vleAdditional->rowCount();
        vleAdditional->insertRow(Row);
        for (int Col = 0; Col < 2; ++Col) {
            auto* Item = new QTableWidgetItem(Col == 0 ? QString::fromLatin1(Key) : Q(Value));
            Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            vleAdditional->setItem(Row, Col, Item);
        }
    }
}

// adjustSize fits each label to its text, which also sets the area that takes clicks. Blocking
// signals keeps the check boxes and mapping choice from calling EditAxisKind or EditMapping again;
// a Linear axis leaves both of its boxes unchecked.
void TEditCSystDlg::UpdateLabels()
{
    auto Show = [](QLabel* L, const std::string& Text) {
        L->setText(Q(Text));
        L->adjustSize();
    };
    Show(lblOrigin, PointFToStr(Origin));
    Show(lblPointX, PointFToStr(PointX));
    Show(lblPointY, PointFToStr(PointY));
    Show(lblDeltaX, ValueText(KindX, ScaleX));
    Show(lblDeltaY, ValueText(KindY, ScaleY));
    Show(lblAlpha, DegreesText(Input ? Input->Alpha : 0.0));
    Show(lblOriginValue, ValuePairText(OriginValueX, OriginValueY, KindX, KindY));
    const QSignalBlocker BlockX(cbLogX), BlockY(cbLogY), BlockMapping(cbMapping);
    const QSignalBlocker BlockDateX(cbDateX), BlockDateY(cbDateY);
    cbLogX->setChecked(KindX == TAxisKind::Log10);
    cbLogY->setChecked(KindY == TAxisKind::Log10);
    cbDateX->setChecked(KindX == TAxisKind::Date);
    cbDateY->setChecked(KindY == TAxisKind::Date);
    cbMapping->setCurrentIndex(Mapping == TMapping::Affine ? 1 : 0);
}

// Serves every tagged label, not only PointY's.
void TEditCSystDlg::lblPointYClick(QLabel* Sender)
{
    BeginEdit(Sender);
}

bool TEditCSystDlg::ebEditKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CommitEdit();
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    default:
        return false;
    }
}

// Hiding leaves an open edit box open; Execute refocuses it later.
void TEditCSystDlg::FormDeactivate()
{
    hide();
}

// Handled starts true, so if Runner catches a failure the key is still swallowed. On tagged labels
// a left press is consumed, and a left release inside the label acts as a click; a release outside
// is consumed without opening the edit box.
bool TEditCSystDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ebEdit && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        bool Handled = true;
        Runner.Run([&] { Handled = ebEditKeyDown(Key); });
        return Handled;
    }
    auto* Label = qobject_cast<QLabel*>(Watched);
    if (Label && Tag(Label) != 0) {
        if (Event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton;
        if (Event->type() == QEvent::MouseButtonRelease) {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            if (Mouse->button() != Qt::LeftButton)
                return false;
            if (Label->rect().contains(Mouse->position().toPoint()))
                Runner.Run([&] { lblPointYClick(Label); });
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Deactivation is first seen here, before the application knows the new active window.
void TEditCSystDlg::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
        // Decided once the new active window is known to the application.
        QTimer::singleShot(0, this, &TEditCSystDlg::DeactivationCheck);
}

// The dialog stays open while its own question is showing or it is already hidden. A null active
// window means another program has the focus, which also leaves it open.
void TEditCSystDlg::DeactivationCheck()
{
    if (Asking || !isVisible())
        return;
    // Another program taking the focus leaves no active window of ours.
    QWidget* Now = QApplication::activeWindow();
    if (Now && Now != this)
        FormDeactivate();
}

// QDialog's default handling of Escape would reject and hide the dialog; accepting the event stops
// that, and all other keys keep the default handling.
void TEditCSystDlg::keyPressEvent(QKeyEvent* Event)
{
    // There is no Cancel for the dialog as a whole: Escape outside the edit
    // box leaves it open.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}
