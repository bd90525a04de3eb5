#include "qtprompter.h"

#include "bm_plotharvest_choicedlg.h"
#include "pagechooser.h"
#include "uitext.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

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
    return QMessageBox::NoIcon;
}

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
    QMessageBox::StandardButtons Set;
    for (const TButtonPair& B : ButtonPairs)
        if (Buttons & B.Ours)
            Set |= B.Qt;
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
    if (!Ok)
        return false;
    Value = Text.toStdString();
    return true;
}

bool TQtPrompter::InputPair(const std::string& Caption, const std::string& Prompt, const std::string& LabelA,
    std::string& ValueA, const std::string& LabelB, std::string& ValueB)
{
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
    if (Dlg.exec() != QDialog::Accepted)
        return false;
    ValueA = EditA->text().toStdString();
    ValueB = EditB->text().toStdString();
    return true;
}

bool TQtPrompter::Choice(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
    const std::string& AnswerB, bool& FirstChosen)
{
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
    const QStringList Chosen = Dlg.selectedFiles();
    if (Chosen.isEmpty())
        return false;
    Request.FileName = Chosen.first().toStdString();
    const qsizetype Index = Filters.indexOf(Dlg.selectedNameFilter());
    if (Index >= 0)
        Request.FilterIndex = int(Index) + 1;
    return true;
}

bool TQtPrompter::ChoosePage(TPageRequest& Request)
{
    TPageChooser Dialog(Request, Owner());
    if (Dialog.exec() != QDialog::Accepted || Dialog.Page() < 1)
        return false;
    Request.Page = Dialog.Page();
    Request.Dpi = Dialog.Dpi();
    return true;
}

bool TQtPrompter::Review(const TReviewRequest& Request)
{
    QDialog Dlg(Owner());
    Dlg.setWindowTitle(Q(Request.Caption));
    auto* Layout = new QVBoxLayout(&Dlg);
    // The whole picture in view, however large: the proposal is judged as a whole.
    auto* Picture = new QLabel(&Dlg);
    QSize Fit(900, 560);
    if (const QScreen* S = Dlg.screen())
        Fit = Fit.boundedTo(S->availableSize() * 0.7);
    const bool Fits = Request.Picture.width() <= Fit.width() && Request.Picture.height() <= Fit.height();
    Picture->setPixmap(QPixmap::fromImage(Request.Picture.isNull() || Fits
            ? Request.Picture
            : Request.Picture.scaled(Fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Picture->setAlignment(Qt::AlignCenter);
    Layout->addWidget(Picture, 1);
    auto* Text = new QPlainTextEdit(Q(Request.Text), &Dlg);
    Text->setReadOnly(true);
    Text->setMaximumHeight(Text->fontMetrics().height() * 9);
    Layout->addWidget(Text);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &Dlg);
    Buttons->addButton(Q(Request.AcceptText), QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dlg, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dlg, &QDialog::reject);
    Layout->addWidget(Buttons);
    return Dlg.exec() == QDialog::Accepted;
}
