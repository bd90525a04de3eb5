/*
 * Funnels command failures into one message box built through Prompter and captioned by the Title
 * callback. ShowError uses ShowingError to block nested boxes, logging and counting the failures
 * it turns away.
 */
#include "ui/commandrunner.h"

#include "core/prompter.h"

#include <QtGlobal>

#include <exception>

std::string ErrorBoxText(const std::string& Message)
{
    // Example: "failed" ends in 'd' (0x64, above '.' at 0x2E) and gets a dot; "stop!" ends in '!'
    // (0x21) and does not.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > static_cast<unsigned char>('.'))
        return Message + ".";
    return Message;
}

TCommandRunner::TCommandRunner(TTitleFunc ATitle)
    : Title(std::move(ATitle))
{ }

bool TCommandRunner::Run(const std::function<void()>& Command) noexcept
{
    try {
        Command();
        return true;
    } catch (const std::exception& E) {
        ShowError(E.what());
    } catch (...) {
        ShowError("Unknown failure");
    }
    return false;
}

void TCommandRunner::ShowError(const std::string& Message) noexcept
{
    // A box is modal and repaints run while it is open: a failure that
    // repeats on every repaint must not pile up boxes.
    if (ShowingError) {
        ++Suppressed;
        qWarning("%s", ErrorBoxText(Message).c_str());
        return;
    }
    ShowingError = true;
    try {
        // With no Title callback the caption is empty.
        const std::string Caption = Title ? Title() : std::string();
        Prompter().MessageBox(Caption, ErrorBoxText(Message), TMsgKind::Error, mbOK);
    } catch (const std::exception& E) {
        qWarning("%s (while reporting: %s)", ErrorBoxText(Message).c_str(), E.what());
    } catch (...) {
        qWarning("%s", ErrorBoxText(Message).c_str());
    }
    // Reached even when showing the box threw, so later failures are not all suppressed.
    ShowingError = false;
}
