#pragma once
// The recent sessions the File menu lists: most recent first, each path once,
// at most a fixed number. Plain state, kept in the settings file and shown by
// the window.

#include <QString>
#include <QStringList>

class TRecentFiles
{
public:
    explicit TRecentFiles(int ALimit)
        : Limit(ALimit)
    { }

    // The list as the settings file gives it: empty names and repeats are
    // dropped, and only the first Limit kept.
    void Set(const QStringList& Files);
    // A session opened or saved: first in the list and there only; the
    // oldest falls off a full list.
    void Note(const QString& Path);
    // Takes entry Index off the list; false when there is no such entry.
    bool RemoveAt(int Index);

    const QStringList& Files() const { return List; }
    int Count() const { return int(List.size()); }
    // Entry Index; empty when there is none.
    QString At(int Index) const { return Index >= 0 && Index < Count() ? List[Index] : QString(); }

private:
    int Limit;
    QStringList List;
};
