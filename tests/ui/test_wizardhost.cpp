// The wizard reaches its window only through TWizardHost: here a small host
// of a few actions, a plain window and a record of what was asked of it,
// with no main window at all.

#include "scriptedprompter.h"
#include "ui/dialogs/wizard.h"
#include "ui/dialogs/wizardhost.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Tests drive TWizardForm against TRecordingHost, which owns a plain window and eight named
// actions, records each mode switch and message, and answers every message with OK. Each test gets
// a fresh prompter, host and wizard. SetHost must come before ShowStep or Start for the host to
// see anything, and the last test shows that without it no mode is switched and buttons get no
// action. Resources load once per suite.
static void LoadResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

class TRecordingHost final : public TWizardHost
{
public:
    TRecordingHost()
    {
        // Each action is parented to Window, so it is destroyed with the host and needs no delete
        // of its own.
        for (const char* Name : { "aLoadPic", "aModeDefineOrigo", "aModeDefineXAxis", "aModeDefineYAxis",
                 "aModeGatherData", "aInsertSeries", "aSave", "aExportAll" }) {
            auto* A = new QAction(QString::fromUtf8(Name), &Window);
            A->setObjectName(QString::fromUtf8(Name));
            Actions[Name] = A;
        }
        Window.resize(500, 400);
    }

    QAction* WizardAction(const QString& Name) const override
    {
        // find rather than operator[]: an unknown name yields nullptr and leaves the map as it
        // was.
        const auto It = Actions.find(Name.toStdString());
        return It == Actions.end() ? nullptr : It->second;
    }
    // Appends every call, so the tests see both the order and the count of switches.
    void SetWizardMode(TWizardMode Mode) override { Modes.push_back(Mode); }
    TModalResult WizardMessage(const std::string& Text, TMsgKind, TMsgButtons) override
    {
        Messages.push_back(Text);
        return TModalResult::OK;
    }
    QWidget* WizardWindow() override { return &Window; }

    QWidget Window;
    std::map<std::string, QAction*> Actions;
    std::vector<TWizardMode> Modes;
    std::vector<std::string> Messages;
};

class WizardHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadResources(); }

    TScriptedPrompter Script;
    TRecordingHost Host;
    std::unique_ptr<TWizardForm> Wizard = std::make_unique<TWizardForm>();
};

TEST_F(WizardHostTest, StepsSwitchTheHostsModesAndButtonsCarryOutItsActions)
{
    Wizard->SetHost(&Host);
    for (int Step = 0; Step < 7; ++Step)
        Wizard->ShowStep(Step);
    // Seven steps give only four switches, in step order; steps 0, 1 and 6 have no mode of their
    // own and add nothing.
    EXPECT_EQ(Host.Modes,
        (std::vector<TWizardMode> { TWizardMode::DefineOrigin, TWizardMode::DefineXAxis,
            TWizardMode::DefineYAxis, TWizardMode::GatherData }));
    // Each button is bound to the host's action of its name.
    int Triggered = 0;
    QObject::connect(Host.Actions["aInsertSeries"], &QAction::triggered, [&] { ++Triggered; });
    Wizard->btnInserSeries->click();
    EXPECT_EQ(Triggered, 1);
    EXPECT_EQ(Wizard->btnLoadPic->defaultAction(), Host.Actions["aLoadPic"]);
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(WizardHostTest, StartStandsBesideTheHostsWindow)
{
    Wizard->SetHost(&Host);
    Host.Window.show();
    Wizard->Start();
    EXPECT_TRUE(Wizard->isVisible());
    EXPECT_EQ(Wizard->CurrentStep, 0);
    // The pair is side by side: the host's window right of the wizard, same
    // top.
    EXPECT_EQ(Host.Window.frameGeometry().top(), Wizard->frameGeometry().top());
    EXPECT_EQ(Host.Window.frameGeometry().left(), Wizard->frameGeometry().right() + 1);
    Wizard->close();
}

TEST_F(WizardHostTest, AnUnreadablePictureIsReportedThroughTheHost)
{
    // The picture is read when the form is made, so the path goes back right after construction
    // and later forms find the real picture.
    TWizardForm::SetResourcePath(QStringLiteral(":/no/such/picture.png"));
    auto Broken = std::make_unique<TWizardForm>();
    TWizardForm::SetResourcePath(TWizardForm::DefaultResourcePath());
    Broken->SetHost(&Host);
    Broken->Start();
    EXPECT_FALSE(Broken->isVisible());
    EXPECT_EQ(Host.Messages,
        (std::vector<std::string> { "Could not load wizard from resources. EXE file is corrupt." }));
    // The error reaches only the host's message list, never the scripted prompter.
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(WizardHostTest, WithoutAHostTheStepsSwitchNothing)
{
    // No SetHost here, so ShowStep has no host to switch and the mode button stays without a
    // default action.
    Wizard->ShowStep(2);
    EXPECT_TRUE(Host.Modes.empty());
    EXPECT_EQ(Wizard->btnModeOrigo->defaultAction(), nullptr);
}

} // namespace
