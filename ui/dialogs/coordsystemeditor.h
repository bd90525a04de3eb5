#pragma once
// The coordinate system editor: shows the origin, the two axis points, their
// values and the axis angle on a diagram, and changes any of them by typing
// over its label. Every accepted change goes straight into the document's
// TDataInput. Not modal; it hides itself when another window of the program
// becomes active.

#include "core/calibration.h"
#include "core/types.h"
#include "ui/commandrunner.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableWidget;
class TDataInput;
class TEditor;

class TEditCSystDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditCSystDlg(QWidget* Parent = nullptr);

    // The coordinate system the dialog edits (not owned; the document's
    // TDataInput, which lives as long as the document). Until it is set,
    // Execute does nothing.
    void SetInput(TDataInput* AInput) { Input = AInput; }
    TDataInput* GetInput() const { return Input; }
    // The edit layer the accepted changes go through (not owned). Without
    // one they go straight into the input.
    void SetEditor(TEditor* AEditor) { Editor = AEditor; }

    QFrame* fldCSyst = nullptr;
    QLabel* imgCSyst = nullptr;
    QLabel* lblDeltaY = nullptr;
    QLabel* lblDeltaX = nullptr;
    QLabel* lblAlpha = nullptr;
    QLabel* lblPointY = nullptr;
    QLabel* lblPointX = nullptr;
    QLabel* lblOrigin = nullptr;
    QLabel* lblOriginValue = nullptr; // the plot values at the origin, "x; y"
    QCheckBox* cbLogX = nullptr;
    QCheckBox* cbLogY = nullptr;
    QCheckBox* cbDateX = nullptr; // the axis holds dates and times
    QCheckBox* cbDateY = nullptr;
    QComboBox* cbMapping = nullptr; // right-angled (turned) or skewed (affine)
    QTableWidget* vleAdditional = nullptr;
    QLabel* lblAdditional = nullptr;
    QLineEdit* ebEdit = nullptr;

    // The working copy of the defining values.
    TPointF Origin;
    TPointF PointX;
    TPointF PointY;
    double ScaleX = 0.0;
    double ScaleY = 0.0;
    double OriginValueX = 0.0;
    double OriginValueY = 0.0;
    TAxisKind KindX = TAxisKind::Linear;
    TAxisKind KindY = TAxisKind::Linear;
    TMapping Mapping = TMapping::Turned;

    // Loads the working copy, refreshes the texts and shows the dialog
    // without blocking, centred over the main window.
    void Execute();
    void BeginEdit(QLabel* Label);
    void CancelEdit();
    bool IsEditing() const;
    // False when the text does not parse for the label's kind, or gives a
    // value the axis cannot take: a message says why and the edit box stays
    // open with the text as typed.
    bool CommitEdit();

    void EditOrigin(TPointF P);
    void EditPointX(TPointF P);
    void EditPointY(TPointF P);
    void EditScaleX(double V);
    void EditScaleY(double V);
    void EditAlpha(double A);
    void EditOriginValues(double X, double Y);
    // A kind the axis' values do not allow is refused with a message, so is
    // a log axis of dates (either way round).
    void EditAxisKind(const std::string& Axis, TAxisKind Kind);
    void EditMapping(TMapping M);

    void ApplyChanges();
    // Writes all values, kinds and the mapping; the input is quiet meanwhile and again
    // talkative afterwards, also when a setter throws.
    void WriteToInput();
    void FillInfo();
    void UpdateLabels();

    // Event handlers.
    void lblPointYClick(QLabel* Sender);
    // True when the key was one of the edit box's own (Enter, Escape).
    bool ebEditKeyDown(int Key);
    void FormDeactivate();

    // The Tag of a label or of the edit box: which quantity it edits (1 to 6).
    static int Tag(const QWidget* W);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TDataInput* Input = nullptr;
    TEditor* Editor = nullptr;
    // Failures of the handlers end in the program's error box, never in
    // Qt's event loop.
    TCommandRunner Runner;
    // While the dialog's own question is open, losing the activation to it
    // must not hide the dialog.
    bool Asking = false;

    // An error box for a refused entry, asked as the dialog's own question.
    void Complain(const std::string& Text);
    bool Ask(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
        const std::string& AnswerB, bool& FirstChosen);
    void DeactivationCheck();
};

// The one instance, created by the program's main block.
extern TEditCSystDlg* EditCSystDlg;
