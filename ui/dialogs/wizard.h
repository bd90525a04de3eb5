#pragma once
// The wizard: a narrow window beside the main window that leads a new user
// through the work in seven steps. Each step shows one band of the wizard
// picture and, over blank room in it, buttons bound to the main window's own
// actions. Not modal; closing it only hides it.

#include <QImage>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <array>

class QAction;
class QCloseEvent;
class QFrame;
class QLabel;
class QResizeEvent;
class TWizardHost;

// Where Start puts the two windows: the wizard on the left, the main window
// directly to its right, the pair centred on the screen, both at the same top
// and of the same height. All sizes are outer window sizes.
struct TWizardPlacement
{
    int WizardLeft = 0;
    int WizardTop = 0;
    int WizardHeight = 0;
    int MainLeft = 0;
    int MainTop = 0;

    bool operator==(const TWizardPlacement&) const = default;
};

// A button that carries out one of the main window's actions and follows its
// caption (as written, with its "..."), hint, enabled and checked state.
class TActionButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    void Bind(QAction* Action);

protected:
    void actionEvent(QActionEvent* Event) override;

private:
    void TakeCaption();
};

class TWizardForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWizardForm(QWidget* Parent = nullptr);
    ~TWizardForm() override;
    TWizardForm(const TWizardForm&) = delete;
    TWizardForm& operator=(const TWizardForm&) = delete;

    // The resource the picture is decoded from when a form is created.
    static QString ResourcePath();
    static void SetResourcePath(const QString& Path);
    // The default: the program's own PNG resource "WIZARD".
    static QString DefaultResourcePath();

    // The window whose actions the wizard's buttons carry out and beside which
    // it stands (the main window); it must outlive the wizard. The buttons
    // are bound to its actions at once. Without one the wizard shows its
    // steps but binds and places nothing.
    void SetHost(TWizardHost* AHost);
    TWizardHost* GetHost() const { return Host; }

    // ---- State ----
    // Whether the main window was maximized when Start last ran.
    bool WasMaximized = false;
    // The whole wizard picture; null when it could not be loaded.
    QImage Strip;
    // First row (the separator line) of each step's band in Strip.
    std::array<int, 7> StepTop {};
    int CurrentStep = 0;
    int StepCount = 7;

    // ---- Controls ----
    QFrame* fldStep = nullptr;
    QLabel* imgText = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;
    // Closes the wizard as its title bar's button does.
    QToolButton* btnClose = nullptr;
    TActionButton* btnLoadPic = nullptr;
    TActionButton* btnModeOrigo = nullptr;
    TActionButton* btnModeXAxis = nullptr;
    TActionButton* btnModeYAxis = nullptr;
    TActionButton* btnModeData = nullptr;
    TActionButton* btnInserSeries = nullptr;
    TActionButton* btnSave = nullptr;
    TActionButton* btnExport = nullptr;

    // Places the wizard and the main window side by side and shows the
    // wizard at step 0; reports a picture that could not be loaded instead.
    void Start();
    // Shows step Step, clamped to 0 .. StepCount - 1.
    void ShowStep(int Step);
    // The picture the wizard shows for the current step.
    QImage ShownPicture() const;

    // The arithmetic of Start, with the division truncating toward zero.
    static TWizardPlacement Placement(
        int ScreenWidth, int ScreenHeight, int MainWidth, int MainHeight, int WizardWidth);

    // Event handlers.
    void FormCreate();
    void btnNextClick();
    void btnPrevClick();
    // A proposed new outer size: only the height may change.
    bool FormCanResize(int& NewWidth, int& NewHeight) const;
    void FormClose();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void CreateControls();
    // Binds the action buttons to the main window's actions once it exists.
    void BindActions();
    bool ActionsBound = false;
    TWizardHost* Host = nullptr;
};

// The one instance, created by the program's main block.
extern TWizardForm* WizardForm;
