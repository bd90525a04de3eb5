/*
 * Keeps its own copy of the document's plot names in Shown and the bold row's index in
 * ShownCurrent, and the view reads only that copy. PlotAdded, PlotRemoved and PlotRenamed change
 * one row inside the matching begin/end calls or a dataChanged, then call MarkCurrent to move the
 * bold mark. Sync works out which of those steps fits by comparing Shown with the names the
 * document has now, and resets the list otherwise. Detach empties both and drops the document, so
 * a later Sync finds no names.
 */
#include "ui/models/plotlistmodel.h"

#include "document/document.h"

#include <QFont>

#include <algorithm>

// Shown is filled through Names, which reads Doc; this works because Doc is declared before Shown
// and so is set first.
TPlotListModel::TPlotListModel(const TDocument* ADocument, QObject* Parent)
    : QAbstractListModel(Parent)
    , Doc(ADocument)
    , Shown(Names())
    , ShownCurrent(ADocument ? ADocument->CurrentPlot() : -1)
{ }

std::vector<std::string> TPlotListModel::Names() const
{
    std::vector<std::string> N;
    if (!Doc)
        return N;
    for (int i = 0; i < Doc->PlotCount(); ++i)
        N.push_back(Doc->PlotName(i));
    return N;
}

int TPlotListModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(Shown.size());
}

QVariant TPlotListModel::data(const QModelIndex& Index, int Role) const
{
    // Rows are checked against Shown, not the document, since the view may ask between a document
    // change and the call that tells the model of it.
    if (!Index.isValid() || Index.row() >= int(Shown.size()))
        return {};
    const int Row = Index.row();
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(Shown[size_t(Row)]);
    case Qt::FontRole:
        // Only the current plot's row returns a font; the others return nothing, so the view's own
        // font applies.
        if (Row == ShownCurrent) {
            QFont Bold;
            Bold.setBold(true);
            return Bold;
        }
        return {};
    case Qt::ToolTipRole:
        return Row == ShownCurrent
            ? QStringLiteral("The current plot: calibrating, gathering and extracting act on it")
            : QStringLiteral("Click to make this plot the current one");
    default:
        return {};
    }
}

bool TPlotListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (Role != Qt::EditRole || !Index.isValid() || Index.row() >= int(Shown.size()) || !OnRename)
        return false;
    // Surrounding spaces are trimmed, so a name of only spaces becomes empty and is refused below.
    const std::string Name = Value.toString().trimmed().toStdString();
    // A plot without a name could not be told apart in the list or the exports.
    if (Name.empty())
        return false;
    // Shown is not changed here: the new name appears only when the owner calls PlotRenamed or
    // Sync afterwards.
    OnRename(Index.row(), Name);
    return true;
}

Qt::ItemFlags TPlotListModel::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TPlotListModel::PlotAdded(int Index)
{
    // The name is read from the document, which already holds the new plot at Index; Shown must
    // change between the begin and end calls.
    beginInsertRows({}, Index, Index);
    Shown.insert(Shown.begin() + Index, Doc->PlotName(Index));
    endInsertRows();
    // ShownCurrent is not shifted on insertion, so a plot added before the current one leaves it
    // differing from the document's index, and MarkCurrent repaints both rows.
    MarkCurrent();
}

void TPlotListModel::PlotRemoved(int Index)
{
    beginRemoveRows({}, Index, Index);
    Shown.erase(Shown.begin() + Index);
    // The bold row itself is gone: -1 marks no row, so MarkCurrent repaints only the new current
    // one. Otherwise a later index shifts down to keep naming the same plot.
    if (ShownCurrent == Index)
        ShownCurrent = -1;
    else if (ShownCurrent > Index)
        --ShownCurrent;
    endRemoveRows();
    MarkCurrent();
}

void TPlotListModel::PlotRenamed(int Index)
{
    Shown[size_t(Index)] = Doc->PlotName(Index);
    const QModelIndex At = index(Index);
    emit dataChanged(At, At, { Qt::DisplayRole, Qt::EditRole });
    MarkCurrent();
}

void TPlotListModel::Sync()
{
    // Example: Shown {A, B, C} and now {A, X, B, C}: the first difference is at 1, and B, C match
    // from the new list's index 2 on, so this becomes PlotAdded(1).
    const std::vector<std::string> Now = Names();
    const size_t Old = Shown.size();
    // The first row that differs; when exactly one plot came or went there,
    // the rest matches shifted by one.
    const auto First = [&](const std::vector<std::string>& A, const std::vector<std::string>& B) {
        return size_t(std::mismatch(A.begin(), A.end(), B.begin(), B.end()).first - A.begin());
    };
    if (Now.size() == Old + 1) {
        const size_t At = First(Shown, Now);
        if (std::equal(Shown.begin() + long(At), Shown.end(), Now.begin() + long(At) + 1)) {
            PlotAdded(int(At));
            return;
        }
    } else if (Now.size() + 1 == Old && Old > 0) {
        const size_t At = First(Now, Shown);
        if (std::equal(Now.begin() + long(At), Now.end(), Shown.begin() + long(At) + 1)) {
            PlotRemoved(int(At));
            return;
        }
    } else if (Now.size() == Old) {
        // With the same count, each differing row is told as a rename, so two plots that swapped
        // places show as two renamed rows.
        for (size_t i = 0; i < Old; ++i)
            if (Now[i] != Shown[i])
                PlotRenamed(int(i));
        MarkCurrent();
        return;
    }
    // Any other change, such as two plots added at once, reloads the whole list and the view loses
    // its selection.
    beginResetModel();
    Shown = Now;
    ShownCurrent = Doc ? Doc->CurrentPlot() : -1;
    endResetModel();
}

void TPlotListModel::Detach()
{
    beginResetModel();
    Doc = nullptr;
    Shown.clear();
    ShownCurrent = -1;
    endResetModel();
}

void TPlotListModel::MarkCurrent()
{
    // -1 while detached. Only the row that was bold and the row that is now bold repaint; indices
    // outside Shown are skipped.
    const int Now = Doc ? Doc->CurrentPlot() : -1;
    if (Now == ShownCurrent)
        return;
    const int Was = ShownCurrent;
    ShownCurrent = Now;
    for (const int Row : { Was, Now })
        if (Row >= 0 && Row < int(Shown.size())) {
            const QModelIndex At = index(Row);
            emit dataChanged(At, At, { Qt::FontRole, Qt::ToolTipRole });
        }
}
