#pragma once
// Long work (rendering a page at a high resolution) runs on a thread of its
// own while the window goes on painting; a busy indicator, modal to the
// window, keeps the user from starting something else meanwhile.

#include <QString>

#include <functional>

class QWidget;

// Runs Work on another thread and returns when it has finished, handling the
// window's events meanwhile. Text labels the busy indicator, shown only when
// the work takes a moment. An exception thrown by Work is rethrown here.
void RunBusy(QWidget* Owner, const QString& Text, const std::function<void()>& Work);
