#pragma once
// What the wizard needs of the window it leads the user through: the actions
// its buttons carry out, the interaction modes its steps switch to, the
// window's message box and the window itself to stand beside. The main window
// implements it; the wizard knows nothing else about it.

#include "core/prompter.h"

#include <string>

class QAction;
class QString;
class QWidget;

// The modes of the picture area the wizard's steps switch to.
enum class TWizardMode
{
    DefineOrigin,
    DefineXAxis,
    DefineYAxis,
    GatherData,
};

class TWizardHost
{
public:
    virtual ~TWizardHost() = default;

    // The window's action with that object name ("aLoadPic"); null when it
    // has none.
    virtual QAction* WizardAction(const QString& Name) const = 0;
    // Switches the picture area to Mode, as its mode action does.
    virtual void SetWizardMode(TWizardMode Mode) = 0;
    // A message box titled as the window's own.
    virtual TModalResult WizardMessage(const std::string& Text, TMsgKind Kind, TMsgButtons Buttons) = 0;
    // The window the wizard places itself beside.
    virtual QWidget* WizardWindow() = 0;

protected:
    TWizardHost() = default;
    TWizardHost(const TWizardHost&) = default;
    TWizardHost& operator=(const TWizardHost&) = default;
};
