/*
 * Keeps the recent-file list within Limit entries, with no repeats and the newest first.
 */
#include "ui/recentfiles.h"

void TRecentFiles::Set(const QStringList& Files)
{
    List.clear();
    for (const QString& F : Files)
        if (!F.isEmpty() && !List.contains(F) && List.size() < Limit)
            List << F;
}

void TRecentFiles::Note(const QString& Path)
{
    // Removing the path first keeps it listed once when it is noted again.
    List.removeAll(Path);
    List.prepend(Path);
    while (List.size() > Limit)
        List.removeLast();
}

bool TRecentFiles::RemoveAt(int Index)
{
    if (Index < 0 || Index >= Count())
        return false;
    List.removeAt(Index);
    return true;
}
