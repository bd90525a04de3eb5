#pragma once
// Long work (rendering a page at a high resolution) runs on a thread of its
// own while the window goes on painting; a busy indicator, modal to the
// window, keeps the user from starting something else meanwhile.

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// Runs Work on another thread and returns when it has finished, handling the
// window's events meanwhile. Text labels the busy indicator, shown only when
// the work takes a moment. An exception thrown by Work is rethrown here.
void RunBusy(QWidget* Owner, const QString& Text, const std::function<void()>& Work);

// How long work runs before its indicator shows (400 ms): quick work shows
// none. Tests that press the indicator's Cancel set 0, so it shows however
// fast the machine is.
void SetBusyIndicatorDelay(int Milliseconds);

// The same for work that tells how far it has got: Work is handed a
// Progress(Fraction) to call now and then, which returns false once the
// user has pressed Cancel (Work should then stop soon). The indicator shows
// the fraction and a Cancel button; its objectName is ObjectName. Returns
// false when the user cancelled.
bool RunWithProgress(QWidget* Owner, const QString& Text, const QString& ObjectName,
    const std::function<void(const std::function<bool(double)>& Progress)>& Work);
// The same with a Cancel button: pressing it sets the flag Work is given,
// which Work is to watch. Returns false when the user cancelled (whatever
// Work threw after that is dropped: it was stopped on the user's word).
bool RunBusyCancellable(
    QWidget* Owner, const QString& Text, const std::function<void(const std::atomic<bool>& Cancel)>& Work);
