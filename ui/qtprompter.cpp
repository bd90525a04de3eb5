/*
 * Implements the program's prompter with Qt dialogs, each modal to the active window from Owner()
 * and returning only after it closes. Message boxes map the program's button flags to Qt's
 * standard buttons through one table, and map the pressed button back to a result. The input,
 * pair, file and page dialogs copy their answers into the caller's values only when accepted.
 * Review shows the picture scaled to fit; when the request can take edits, an event filter turns a
 * click on a drawn value or a drag of a drawn point into a single edit that closes the dialog.
 */
#include "ui/qtprompter.h"

#include "ui/dialogs/choicedialog.h"
#include "ui/dialogs/pagechooser.h"
#include "ui/uitext.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Hands the left-button presses and releases, and the moves, over a widget
// to a function.
class TReviewClicks : public QObject
{
public:
    TReviewClicks(QObject* Parent, std::function<void(QMouseEvent*, QEvent::Type)> AOn)
        : QObject(Parent)
        , On(std::move(AOn))
    { }

protected:
    // Left presses and releases are consumed, so the label itself never sees them; moves, with or
    // without a button, reach the function and still go on to the label.
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        const QEvent::Type T = E->type();
        if ((T == QEvent::MouseButtonPress || T == QEvent::MouseButtonRelease)
            && static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
            On(static_cast<QMouseEvent*>(E), T);
            return true;
        }
        if (T == QEvent::MouseMove)
            On(static_cast<QMouseEvent*>(E), T);
        return QObject::eventFilter(Watched, E);
    }

private:
    std::function<void(QMouseEvent*, QEvent::Type)> On;
};

QString Q(const std::string& S)
{
    return QString::fromStdString(S);
}

QMessageBox::Icon IconOf(TMsgKind Kind)
{
    switch (Kind) {
    case TMsgKind::Warning:
        return QMessageBox::Warning;
    case TMsgKind::Error:
        return QMessageBox::Critical;
    case TMsgKind::Information:
        return QMessageBox::Information;
    case TMsgKind::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the four kinds.
    return QMessageBox::NoIcon;
}

// Pairs one of the program's button flags with Qt's button and with the result that button gives.
struct TButtonPair
{
    TMsgButton Ours;
    QMessageBox::StandardButton Qt;
    TModalResult Result;
};

// In the order the boxes show them.
constexpr TButtonPair ButtonPairs[] = {
    { mbSave, QMessageBox::Save, TModalResult::Save },
    { mbDiscard, QMessageBox::Discard, TModalResult::Discard },
    { mbYes, QMessageBox::Yes, TModalResult::Yes },
    { mbNo, QMessageBox::No, TModalResult::No },
    { mbOK, QMessageBox::Ok, TModalResult::OK },
    { mbCancel, QMessageBox::Cancel, TModalResult::Cancel },
    { mbAbort, QMessageBox::Abort, TModalResult::Abort },
    { mbRetry, QMessageBox::Retry, TModalResult::Retry },
    { mbIgnore, QMessageBox::Ignore, TModalResult::Ignore },
};

} // namespace

QWidget* TQtPrompter::Owner()
{
    return QApplication::activeWindow();
}

TModalResult TQtPrompter::MessageBox(
    const std::string& Caption, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons)
{
    // Collects the Qt button for each flag set: mbYes | mbNo becomes Yes | No, and pressing No
    // returns TModalResult::No.
    QMessageBox::StandardButtons Set;
    for (const TButtonPair& B : ButtonPairs)
        if (Buttons & B.Ours)
            Set |= B.Qt;
    // With no known flag set, the box still offers OK.
    if (!Set)
        Set = QMessageBox::Ok;
    QMessageBox Box(IconOf(Kind), Q(Caption), Q(Text), Set, Owner());
    const int Pressed = Box.exec();
    for (const TButtonPair& B : ButtonPairs)
        if (Pressed == B.Qt)
            return B.Result;
    // Closed without a button.
    return TModalResult::Cancel;
}

bool TQtPrompter::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value)
{
    bool Ok = false;
    const QString Text
        = QInputDialog::getText(Owner(), Q(Caption), Q(Prompt), QLineEdit::Normal, Q(Value), &Ok);
    // On cancel, Value keeps what the caller passed in.
    if (!Ok)
        return false;
    Value = Text.toStdString();
    return true;
}

bool TQtPrompter::InputPair(const std::string& Caption, const std::string& Prompt, const std::string& LabelA,
    std::string& ValueA, const std::string& LabelB, std::string& ValueB)
{
    // Built on the stack: the layout, fields and buttons are children of Dlg and go with it when
    // the function returns.
    QDialog Dlg(Owner());
    Dlg.setObjectName(QStringLiteral("InputPairDialog"));
    Dlg.setWindowTitle(Q(Caption));
    auto* Layout = new QFormLayout(&Dlg);
    auto* Text = new QLabel(Q(Prompt), &Dlg);
    Layout->addRow(Text);
    auto* EditA = new QLineEdit(Q(ValueA), &Dlg);
    EditA->setObjectName(QStringLiteral("ebValueA"));
    auto* EditB = new QLineEdit(Q(ValueB), &Dlg);
    EditB->setObjectName(QStringLiteral("ebValueB"));
    Layout->addRow(Q(LabelA), EditA);
    Layout->addRow(Q(LabelB), EditB);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dlg);
    // Enter in either field accepts, as in the one-value question.
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dlg, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dlg, &QDialog::reject);
    Layout->addRow(Buttons);
    EditA->selectAll();
    EditA->setFocus();
    // Both values stay untouched unless the dialog is accepted.
    if (Dlg.exec() != QDialog::Accepted)
        return false;
    ValueA = EditA->text().toStdString();
    ValueB = EditB->text().toStdString();
    return true;
}

bool TQtPrompter::Choice(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
    const std::string& AnswerB, bool& FirstChosen)
{
    // A choice dialog already held in ChoiceDlg is reused; otherwise one is made for this call
    // only.
    if (ChoiceDlg)
        return ShowChoice(ChoiceDlg, Caption, Prompt, AnswerA, AnswerB, FirstChosen);
    TChoiceDlg Dlg(Owner());
    return ShowChoice(&Dlg, Caption, Prompt, AnswerA, AnswerB, FirstChosen);
}

bool TQtPrompter::FileDialog(TFileDialogRequest& Request)
{
    QFileDialog Dlg(Owner(), Q(Request.Title));
    Dlg.setOption(QFileDialog::DontUseNativeDialog);
    const bool Save = Request.Kind == TFileDialogRequest::TKind::Save;
    Dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    Dlg.setFileMode(!Save && Request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (Save && !Request.OverwritePrompt)
        Dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!Request.DefaultExt.empty())
        Dlg.setDefaultSuffix(Q(Request.DefaultExt));

    // Filter holds names separated by ";;", and FilterIndex is one-based, so "Images (*.png);;All
    // (*)" with index 2 preselects "All (*)". An index out of range leaves the dialog's default
    // filter.
    const QStringList Filters = Q(Request.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!Filters.isEmpty()) {
        Dlg.setNameFilters(Filters);
        if (Request.FilterIndex >= 1 && Request.FilterIndex <= Filters.size())
            Dlg.selectNameFilter(Filters[Request.FilterIndex - 1]);
    }

    // A proposed name with a folder opens that folder; otherwise the initial one.
    const std::string Folder = FolderPart(Request.FileName);
    if (!Folder.empty())
        Dlg.setDirectory(Q(Folder));
    else if (!Request.InitialDir.empty())
        Dlg.setDirectory(Q(Request.InitialDir));
    if (!Request.FileName.empty())
        Dlg.selectFile(Q(FileNamePart(Request.FileName)));

    if (Dlg.exec() != QDialog::Accepted)
        return false;
    // Only the first selected file is returned.
    const QStringList Chosen = Dlg.selectedFiles();
    if (Chosen.isEmpty())
        return false;
    Request.FileName = Chosen.first().toStdString();
    // Written back one-based; a filter not in the list leaves FilterIndex as it was.
    const qsizetype Index = Filters.indexOf(Dlg.selectedNameFilter());
    if (Index >= 0)
        Request.FilterIndex = int(Index) + 1;
    return true;
}

bool TQtPrompter::ChoosePage(TPageRequest& Request)
{
    TPageChooser Dialog(Request, Owner());
    // A dialog with no pages has no current row, so Page() is 0 and the request is left unchanged.
    if (Dialog.exec() != QDialog::Accepted || Dialog.Page() < 1)
        return false;
    Request.Page = Dialog.Page();
    Request.Dpi = Dialog.Dpi();
    Request.ReadVectors = Dialog.ReadVectors();
    return true;
}

bool TQtPrompter::Review(const TReviewRequest& Request)
{
    QDialog Dlg(Owner());
    Dlg.setWindowTitle(Q(Request.Caption));
    auto* Layout = new QVBoxLayout(&Dlg);
    // The whole picture in view, however large: the proposal is judged as a whole.
    auto* Picture = new QLabel(&Dlg);
    // The picture is shown whole within 900 by 560 pixels, or within 70% of the screen if that is
    // smaller; for example, 1800 by 1000 becomes 900 by 500, with Scale 0.5 below.
    QSize Fit(900, 560);
    if (const QScreen* S = Dlg.screen())
        Fit = Fit.boundedTo(S->availableSize() * 0.7);
    const bool Fits = Request.Picture.width() <= Fit.width() && Request.Picture.height() <= Fit.height();
    const QPixmap Shown = QPixmap::fromImage(Request.Picture.isNull() || Fits
            ? Request.Picture
            : Request.Picture.scaled(Fit, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Picture->setPixmap(Shown);
    Picture->setAlignment(Qt::AlignCenter);
    Layout->addWidget(Picture, 1);
    // Dragging and PressedAt are captured by reference by the filter's function, which runs only
    // inside Dlg.exec(), while they still exist.
    int Dragging = -1; // the point being dragged
    QPoint PressedAt;
    if (Request.Edit && (!Request.Values.empty() || !Request.Points.empty())) {
        // A value is changed by clicking it where it is drawn, a point moved by dragging it.
        Picture->setMouseTracking(true);
        // Scale is the shown width over the picture's width; a null picture keeps 1, so nothing
        // divides by zero.
        const double Scale = Request.Picture.isNull() ? 1.0 : double(Shown.width()) / Request.Picture.width();
        // The label centres the pixmap, so half the leftover space is taken off before undoing the
        // scale: at Scale 0.5, a point 100 label pixels right of the pixmap's left edge is picture
        // pixel 200.
        const auto ToPicture = [Picture, Shown, Scale](QPoint At) {
            const QPointF Offset(
                (Picture->width() - Shown.width()) / 2.0, (Picture->height() - Shown.height()) / 2.0);
            return (QPointF(At) - Offset) / Scale;
        };
        const auto ValueAt = [Scale, &Request](QPointF P) -> int {
            // Three screen pixels of slack around each value's box, which is 6 picture pixels at
            // Scale 0.5; the first matching box wins.
            const double Slack = 3 / Scale;
            for (size_t i = 0; i < Request.Values.size(); ++i) {
                const TReviewValue& V = Request.Values[i];
                if (P.x() >= V.Left - Slack && P.x() <= V.Right + Slack && P.y() >= V.Top - Slack
                    && P.y() <= V.Bottom + Slack)
                    return int(i);
            }
            return -1;
        };
        // The nearest point within a few pixels of the screen.
        const auto PointAt = [Scale, &Request](QPointF P) -> int {
            int Best = -1;
            // Eight screen pixels around the cursor; each closer point narrows the search, and of
            // equally near points the later one wins.
            double BestD = 8 / Scale;
            for (size_t i = 0; i < Request.Points.size(); ++i) {
                const double D = std::hypot(P.x() - Request.Points[i].X, P.y() - Request.Points[i].Y);
                if (D <= BestD)
                    BestD = D, Best = int(i);
            }
            return Best;
        };
        auto* Clicks = new TReviewClicks(
            Picture, [&, ValueAt, PointAt, ToPicture, Scale](QMouseEvent* E, QEvent::Type Type) {
                const QPoint Screen = E->position().toPoint();
                const QPointF P = ToPicture(Screen);
                // While a drag is on, presses are ignored and only moves and the release count.
                if (Dragging >= 0) {
                    if (Type == QEvent::MouseMove) {
                        // Where the point would go, over the proposal.
                        QPixmap Moving = Shown;
                        QPainter Paint(&Moving);
                        Paint.setRenderHint(QPainter::Antialiasing, true);
                        Paint.setPen(QPen(QColor(0xd0, 0x10, 0x10), 1.5));
                        // The mark is drawn on a copy of the shown pixmap, so picture pixels are
                        // scaled back to pixmap pixels.
                        const QPointF S = P * Scale;
                        Paint.drawEllipse(S, 6, 6);
                        Paint.drawLine(S - QPointF(10, 0), S + QPointF(10, 0));
                        Paint.drawLine(S - QPointF(0, 10), S + QPointF(0, 10));
                        Paint.end();
                        Picture->setPixmap(Moving);
                    } else if (Type == QEvent::MouseButtonRelease) {
                        // Dragging is reset first, so later events start from no drag.
                        const int Which = std::exchange(Dragging, -1);
                        // A release less than two pixels from the press counts as a click and
                        // leaves the point where it was.
                        if ((Screen - PressedAt).manhattanLength() < 2) {
                            Picture->setPixmap(Shown); // a click, no drag
                            return;
                        }
                        TReviewEdit Moved;
                        Moved.Point = size_t(Which);
                        Moved.X = P.x();
                        Moved.Y = P.y();
                        *Request.Edit = Moved;
                        // Rejecting ends the review with false; the caller finds the change in the
                        // edit written just before.
                        Dlg.reject();
                    }
                    return;
                }
                const int Point = PointAt(P);
                // A point under the cursor takes precedence over a value box there.
                const int i = Point >= 0 ? -1 : ValueAt(P);
                Picture->setCursor(Point >= 0 ? Qt::SizeAllCursor
                        : i >= 0              ? Qt::PointingHandCursor
                                              : Qt::ArrowCursor);
                if (Type != QEvent::MouseButtonPress)
                    return;
                if (Point >= 0) {
                    Dragging = Point;
                    PressedAt = Screen;
                    return;
                }
                if (i < 0)
                    return;
                const TReviewValue& V = Request.Values[size_t(i)];
                bool Ok = false;
                const QString Text = QInputDialog::getText(&Dlg, Q(Request.Caption),
                    Q("The value of " + V.Name + ":"), QLineEdit::Normal, Q(V.Text), &Ok);
                // Cancelling, or answering the same text after trimming spaces, makes no edit and
                // keeps the dialog open.
                if (!Ok || Text.trimmed() == Q(V.Text))
                    return;
                *Request.Edit = TReviewEdit { size_t(i), Text.trimmed().toStdString() };
                Dlg.reject();
            });
        Picture->installEventFilter(Clicks);
    }
    auto* Text = new QPlainTextEdit(Q(Request.Text), &Dlg);
    Text->setReadOnly(true);
    Text->setMaximumHeight(Text->fontMetrics().height() * 9);
    // Every line in view up to that height, not a scroll bar on a few.
    const int Lines = int(std::count(Request.Text.begin(), Request.Text.end(), '\n')) + 2;
    Text->setMinimumHeight(Text->fontMetrics().lineSpacing() * std::min(Lines, 9));
    Layout->addWidget(Text);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &Dlg);
    // The caller's accept text labels the default button; Review returns true only through it.
    Buttons->addButton(Q(Request.AcceptText), QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dlg, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dlg, &QDialog::reject);
    Layout->addWidget(Buttons);
    return Dlg.exec() == QDialog::Accepted;
}
