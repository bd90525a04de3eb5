#pragma once
// Every command and event handler of the window runs through one TCommandRunner,
// so a failure never crosses Qt's event loop: it ends in one modal error box
// titled with the application title, and the program goes on.

#include <functional>
#include <string>

// The error box's text: Message with "." appended when its last character has
// a code above that of "." (so "failed" and "why?" get one, "done." , "stop!"
// and "(x)" do not; an empty message stays empty).
std::string ErrorBoxText(const std::string& Message);

class TCommandRunner
{
public:
    using TTitleFunc = std::function<std::string()>;

    explicit TCommandRunner(TTitleFunc ATitle);

    // Runs Command; returns false when it failed (after the box was shown).
    // Never throws.
    bool Run(const std::function<void()>& Command) noexcept;

    // Shows the error box for Message as a failed command does. Never throws.
    void ShowError(const std::string& Message) noexcept;

    // Failures that arrived while an error box was already open: they are
    // logged instead of stacking a box per repaint.
    int SuppressedErrors() const { return Suppressed; }

private:
    TTitleFunc Title;
    bool ShowingError = false;
    int Suppressed = 0;
};
