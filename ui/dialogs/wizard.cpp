/*
 * Builds a narrow window that shows one band of a tall picture per step, with navigation buttons
 * under it and action buttons placed over the picture. The constructor creates the controls, tries
 * to bind the action buttons (which does nothing until a host is set), and decodes the picture
 * into Strip with fixed band tops. Start first checks the picture. It then takes the host window
 * out of the maximized, minimized and full-screen states, works out both outer sizes from frame
 * margins, places the pair with Placement and shows step 0. ShowStep crops the band, shows that
 * step's buttons and switches the host's mode; closing re-maximizes the host if Start found it
 * maximized.
 */
#include "ui/dialogs/wizard.h"

#include "ui/dialogs/wizardhost.h"

#include <QAction>
#include <QActionEvent>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

// Starts null; nothing in this file sets it.
TWizardForm* WizardForm = nullptr;

// The picture is a resource of the ui library, a static library: its resource
// object is linked in only when someone asks for it.
static void LoadWizardResources()
{
    // Kept at global scope outside the namespace below, because Q_INIT_RESOURCE cannot be used
    // inside a namespace.
    Q_INIT_RESOURCE(resources);
}

namespace {

// Start shows this whenever Strip is null, whether decoding failed or the picture was too short
// for the last band.
const char* const CorruptText = "Could not load wizard from resources. EXE file is corrupt.";

// The client size that gives the outer 400 x 759 of a usual frame; the
// height is set again by Start.
constexpr int ClientWidth = 384;
// Only the starting height: Start resizes the form to the main window's outer height less its own
// frame.
constexpr int ClientHeight = 720;
// The form's inner border around the panel.
constexpr int BorderWidth = 8;

// A function-local static, so SetResourcePath called before a form is built changes what that
// form's FormCreate decodes; a later change affects only forms created afterwards.
QString& ResourcePathSetting()
{
    static QString Path = TWizardForm::DefaultResourcePath();
    return Path;
}

// Each side is the gap between the outer and the client rectangle. For example, an outer left of
// 100 and an inner left of 108 give a left margin of 8. All four are zero when the platform
// reports no frame, and Start tests for that with isNull.
QMargins FrameMargins(const QWidget* W)
{
    const QRect Outer = W->frameGeometry();
    const QRect Inner = W->geometry();
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
        Outer.bottom() - Inner.bottom());
}

} // namespace

// ---- TActionButton ----

void TActionButton::Bind(QAction* Action)
{
    setDefaultAction(Action);
    TakeCaption();
}

void TActionButton::actionEvent(QActionEvent* Event)
{
    // The base handler runs first and may set the text to the action's short icon text;
    // TakeCaption then overwrites it, so this order matters.
    QToolButton::actionEvent(Event);
    // The tool button shows the action's short icon text; a speed button
    // bound to an action shows its caption as it is.
    if (Event->type() == QEvent::ActionChanged && Event->action() == defaultAction())
        TakeCaption();
}

// Does nothing until Bind has given the button an action.
void TActionButton::TakeCaption()
{
    if (QAction* A = defaultAction())
        setText(A->text());
}

// ---- TWizardForm ----

QString TWizardForm::DefaultResourcePath()
{
    return QStringLiteral(":/WIZARD");
}

QString TWizardForm::ResourcePath()
{
    return ResourcePathSetting();
}

void TWizardForm::SetResourcePath(const QString& Path)
{
    ResourcePathSetting() = Path;
}

// The flags give a title bar and a close button only. Controls are created before BindActions,
// which needs the buttons, and FormCreate runs last.
TWizardForm::TWizardForm(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    LoadWizardResources();
    setObjectName(QStringLiteral("WizardForm"));
    setWindowTitle(QStringLiteral("Wizard"));
    QFont F = font();
    F.setPixelSize(11);
    setFont(F);
    resize(ClientWidth, ClientHeight);
    // The user may drag the frame to change the height only.
    setFixedWidth(ClientWidth);
    CreateControls();
    BindActions();
    FormCreate();
}

TWizardForm::~TWizardForm() = default;

void TWizardForm::CreateControls()
{
    fldStep = new QFrame(this);
    fldStep->setObjectName(QStringLiteral("fldStep"));
    fldStep->setFrameStyle(QFrame::Box | QFrame::Plain);
    fldStep->setLineWidth(1);
    QPalette Pal = fldStep->palette();
    Pal.setColor(QPalette::Window, Qt::white);
    Pal.setColor(QPalette::WindowText, Qt::black);
    fldStep->setPalette(Pal);
    fldStep->setAutoFillBackground(true);

    imgText = new QLabel(fldStep);
    imgText->setObjectName(QStringLiteral("imgText"));
    imgText->setGeometry(8, 8, 354, 345);
    imgText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // A generic lambda that returns the pointer type it was given, so it serves both plain tool
    // buttons and action buttons. NoFocus keeps a click from taking the keyboard focus.
    auto MakeButton = [](auto* Button, const char* Name, int Left, int Top, int Width, int Height) {
        Button->setObjectName(QString::fromLatin1(Name));
        Button->setGeometry(Left, Top, Width, Height);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Button->setIconSize(QSize(16, 16));
        Button->setFocusPolicy(Qt::NoFocus);
        return Button;
    };
    btnPrev = MakeButton(new QToolButton(fldStep), "btnPrev", 208, 360, 73, 22);
    btnPrev->setText(QStringLiteral("<< Previous"));
    btnNext = MakeButton(new QToolButton(fldStep), "btnNext", 288, 360, 73, 22);
    btnNext->setText(QStringLiteral("Next >>"));
    btnClose = MakeButton(new QToolButton(fldStep), "btnClose", 11, 360, 73, 22);
    btnClose->setText(QStringLiteral("Close"));
    // close() goes through closeEvent exactly as the title bar's button does.
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    connect(btnPrev, &QToolButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });

    btnLoadPic = MakeButton(new TActionButton(fldStep), "btnLoadPic", 240, 104, 113, 25);
    btnModeOrigo = MakeButton(new TActionButton(fldStep), "btnModeOrigo", 11, 176, 153, 22);
    btnModeXAxis = MakeButton(new TActionButton(fldStep), "btnModeXAxis", 11, 200, 153, 22);
    btnModeYAxis = MakeButton(new TActionButton(fldStep), "btnModeYAxis", 11, 224, 153, 22);
    btnModeData = MakeButton(new TActionButton(fldStep), "btnModeData", 11, 248, 153, 22);
    btnInserSeries = MakeButton(new TActionButton(fldStep), "btnInserSeries", 136, 64, 105, 22);
    btnSave = MakeButton(new TActionButton(fldStep), "btnSave", 240, 64, 113, 22);
    btnExport = MakeButton(new TActionButton(fldStep), "btnExport", 240, 136, 113, 22);
    // Every action button starts hidden; ShowStep shows the ones belonging to the current step.
    for (TActionButton* B : { btnLoadPic, btnModeOrigo, btnModeXAxis, btnModeYAxis, btnModeData,
             btnInserSeries, btnSave, btnExport })
        B->hide();
    // The panel fills the client area less the 8-pixel border: 384 x 720 gives a 368 x 704 panel
    // at (8, 8).
    fldStep->setGeometry(rect().marginsRemoved(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));
}

void TWizardForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The null check covers a resize that arrives before CreateControls has made the panel.
    if (fldStep)
        fldStep->setGeometry(
            rect().marginsRemoved(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));
}

void TWizardForm::SetHost(TWizardHost* AHost)
{
    Host = AHost;
    // Clearing the flag lets a new host's actions be bound. A button whose action name the new
    // host lacks keeps its earlier binding, because Bind runs only for a non-null action.
    ActionsBound = false;
    BindActions();
}

void TWizardForm::BindActions()
{
    // Binds at most once per host. Start and ShowStep call this too, so a host set after
    // construction still gets its buttons bound.
    if (ActionsBound || !Host)
        return;
    struct TBinding
    {
        TActionButton* Button;
        const char* Action;
    };
    const TBinding Bindings[] = {
        { btnLoadPic, "aLoadPic" },
        { btnModeOrigo, "aModeDefineOrigo" },
        { btnModeXAxis, "aModeDefineXAxis" },
        { btnModeYAxis, "aModeDefineYAxis" },
        { btnModeData, "aModeGatherData" },
        { btnInserSeries, "aInsertSeries" },
        { btnSave, "aSave" },
        { btnExport, "aExportAll" },
    };
    for (const TBinding& B : Bindings)
        if (QAction* A = Host->WizardAction(QLatin1String(B.Action)))
            B.Button->Bind(A);
    ActionsBound = true;
}

void TWizardForm::FormCreate()
{
    // Anything that keeps the picture from being decoded leaves the
    // strip empty; Start reports it.
    Strip = QImage();
    // The format is forced to PNG whatever the path's name suggests.
    QImageReader Reader(ResourcePath(), "png");
    const QImage Decoded = Reader.read();
    StepTop = { 90, 400, 609, 918, 1280, 1655, 1897 };
    StepCount = 7;
    // A picture too short for the last band could not show it.
    if (!Decoded.isNull() && Decoded.height() > StepTop.back() + 1) {
        // Drawing onto white RGB32 makes any transparent pixel white.
        Strip = QImage(Decoded.size(), QImage::Format_RGB32);
        Strip.fill(Qt::white);
        QPainter P(&Strip);
        P.drawImage(0, 0, Decoded);
    }
}

// For example, a 1920 x 1080 screen with a main window of 1000 x 700 and a wizard 400 wide gives a
// height of 700, a top of 540 - 350 = 190, a wizard left of 960 - 700 = 260 and a main left of
// 660. When the pair is wider than the screen, the lefts go negative.
TWizardPlacement TWizardForm::Placement(
    int ScreenWidth, int ScreenHeight, int MainWidth, int MainHeight, int WizardWidth)
{
    // C++ integer division truncates toward zero.
    TWizardPlacement P;
    P.WizardHeight = MainHeight;
    P.WizardTop = ScreenHeight / 2 - P.WizardHeight / 2;
    P.MainTop = P.WizardTop;
    P.WizardLeft = ScreenWidth / 2 - (MainWidth + WizardWidth) / 2;
    P.MainLeft = P.WizardLeft + WizardWidth;
    return P;
}

void TWizardForm::Start()
{
    // Without a picture nothing is placed or shown; the message goes through the host when there
    // is one, else through the program's prompter.
    if (Strip.isNull()) {
        if (Host)
            Host->WizardMessage(CorruptText, TMsgKind::Error, mbOK);
        else
            Prompter().MessageBox(
                QGuiApplication::applicationDisplayName().toStdString(), CorruptText, TMsgKind::Error, mbOK);
        return;
    }
    // With no host, the picture is checked but nothing is placed or shown.
    if (!Host)
        return;
    BindActions();
    QWidget* Main = Host->WizardWindow();

    // A maximized window still reports its maximized size until the
    // platform has restored it: the size it returns to is its normal one.
    WasMaximized = Main->isMaximized();
    QSize MainClient = WasMaximized ? Main->normalGeometry().size() : Main->size();
    // A window that was never restored may have an empty normal geometry; its current size is used
    // instead.
    if (MainClient.isEmpty())
        MainClient = Main->size();
    // The state is cleared so the move below acts on a normal window; the maximized state is
    // restored again by FormClose.
    Main->setWindowState(
        Main->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));

    // The wizard's frame is known once it has been shown; until then the
    // main window's frame is the best guess.
    const QMargins MainFrame = FrameMargins(Main);
    QMargins OwnFrame = FrameMargins(this);
    if (OwnFrame.isNull())
        OwnFrame = MainFrame;
    // Outer sizes are client sizes plus frames. The wizard's width uses its own frame, or the main
    // window's frame as a guess before the wizard has one.
    const int MainWidth = MainClient.width() + MainFrame.left() + MainFrame.right();
    const int MainHeight = MainClient.height() + MainFrame.top() + MainFrame.bottom();
    const int WizardWidth = width() + OwnFrame.left() + OwnFrame.right();

    // On the screen the main window is on; the arithmetic counts
    // from that screen's top-left corner.
    const QScreen* Screen = Main->screen();
    // With no screen, the zero rectangle centres the pair on the origin, giving negative
    // positions; for example, a 700-high main window gets a top of -350.
    const QRect ScreenRect = Screen ? Screen->geometry() : QRect(0, 0, 0, 0);
    const TWizardPlacement P
        = Placement(ScreenRect.width(), ScreenRect.height(), MainWidth, MainHeight, WizardWidth);
    // The height is kept at least 1 in case the frame is taller than the target outer height.
    resize(width(), std::max(1, P.WizardHeight - OwnFrame.top() - OwnFrame.bottom()));
    move(ScreenRect.left() + P.WizardLeft, ScreenRect.top() + P.WizardTop);
    Main->move(ScreenRect.left() + P.MainLeft, ScreenRect.top() + P.MainTop);

    show();
    raise();
    // Every Start begins again at the first step.
    ShowStep(0);
}

void TWizardForm::ShowStep(int Step)
{
    // StepCount is clamped to 1 .. 7 so it can never index past StepTop.
    const int Count = std::clamp(StepCount, 1, int(StepTop.size()));
    CurrentStep = std::clamp(Step, 0, Count - 1);

    // The band without its separator line: the rows below it move up
    // by one and the last row stays blank.
    if (!Strip.isNull()) {
        const int Top = StepTop[size_t(CurrentStep)];
        // The band runs to the next step's separator line, or to the bottom of the picture for the
        // last step. For step 0 this gives Top 90, Bottom 400 and H 310: source rows 90 .. 399 are
        // drawn at -1 .. 308, which drops row 90 and leaves row 309 white.
        const int Bottom = CurrentStep + 1 < Count ? StepTop[size_t(CurrentStep) + 1] : Strip.height();
        const int W = Strip.width();
        const int H = Bottom - Top;
        QImage Band(W, H, QImage::Format_RGB32);
        Band.fill(Qt::white);
        {
            QPainter P(&Band);
            P.drawImage(QRect(0, -1, W, H), Strip, QRect(0, Top, W, H));
        }
        imgText->setPixmap(QPixmap::fromImage(Band));
    }

    // Buttons per step: 1 loads the picture; 2 defines the origin; 3 adds the X axis; 4 adds the Y
    // axis; 5 inserts a series and gathers data; 6 saves and exports. Step 0 shows none.
    BindActions();
    btnLoadPic->setVisible(CurrentStep == 1);
    btnModeOrigo->setVisible(CurrentStep >= 2 && CurrentStep <= 4);
    btnModeXAxis->setVisible(CurrentStep == 3 || CurrentStep == 4);
    btnModeYAxis->setVisible(CurrentStep == 4);
    btnInserSeries->setVisible(CurrentStep == 5);
    btnModeData->setVisible(CurrentStep == 5);
    btnSave->setVisible(CurrentStep == 6);
    btnExport->setVisible(CurrentStep == 6);
    // Only steps 2 to 5 switch the host's mode; steps 0, 1 and 6 leave it as it was. A button is
    // shown pressed only when its action makes it checkable.
    if (Host) {
        QToolButton* Down = nullptr;
        switch (CurrentStep) {
        case 2:
            Host->SetWizardMode(TWizardMode::DefineOrigin);
            Down = btnModeOrigo;
            break;
        case 3:
            Host->SetWizardMode(TWizardMode::DefineXAxis);
            Down = btnModeXAxis;
            break;
        case 4:
            Host->SetWizardMode(TWizardMode::DefineYAxis);
            Down = btnModeYAxis;
            break;
        case 5:
            Host->SetWizardMode(TWizardMode::GatherData);
            Down = btnModeData;
            break;
        default:
            break;
        }
        if (Down && Down->isCheckable())
            Down->setChecked(true);
    }

    // At the first and last step the matching arrow is disabled, so clicking cannot push past the
    // ends.
    btnNext->setEnabled(CurrentStep < Count - 1);
    btnPrev->setEnabled(CurrentStep > 0);
}

QImage TWizardForm::ShownPicture() const
{
    // The image is null until a band has been shown, for example when the picture failed to load.
    return imgText->pixmap().toImage();
}

void TWizardForm::btnNextClick()
{
    ShowStep(CurrentStep + 1);
}

void TWizardForm::btnPrevClick()
{
    ShowStep(CurrentStep - 1);
}

bool TWizardForm::FormCanResize(int& NewWidth, int&) const
{
    // The proposed width is replaced by the current outer width, the height is left as proposed,
    // and the resize is always allowed.
    NewWidth = frameGeometry().width();
    return true;
}

void TWizardForm::FormClose()
{
    // WasMaximized stays set until the next Start, so each close after that Start re-maximizes the
    // host window.
    if (WasMaximized && Host) {
        QWidget* Main = Host->WizardWindow();
        Main->setWindowState((Main->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}

void TWizardForm::closeEvent(QCloseEvent* Event)
{
    FormClose();
    // Hidden, not destroyed: the form keeps its state for the next start.
    Event->accept();
}
