#pragma once
// The plots of the picture as the window's plot list shows them: one row per
// plot, its name, the current plot in bold. The model reads the document; it
// never changes it. A name edited in the list is handed to OnRename, which
// makes the change through the edit layer.
//
// The document changes first and the model is told afterwards, so it keeps
// the names it last showed: every change reaches the view as the rows that
// came, went or were renamed, and the selection and an open editor of the
// other rows stay as they were.

#include <QAbstractListModel>

#include <functional>
#include <string>
#include <vector>

class TDocument;

class TPlotListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TPlotListModel(const TDocument* ADocument, QObject* Parent = nullptr);

    // After a plot was added at Index, removed from Index, or renamed.
    void PlotAdded(int Index);
    void PlotRemoved(int Index);
    void PlotRenamed(int Index);
    // After any change the caller does not know exactly (an undo or redo, a
    // session opened): the rows are compared with the document's plots, and
    // the one plot that came or went, or the names that changed, are told as
    // such; anything else reloads the list.
    void Sync();
    // The document is about to go: the list shows nothing until Sync.
    void Detach();

    // The user's new name for plot Index; an empty name is refused here.
    std::function<void(int Index, const std::string& Name)> OnRename;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    // The document's plot names now.
    std::vector<std::string> Names() const;
    // Tells the view the current plot's mark moved.
    void MarkCurrent();

    const TDocument* Doc;
    std::vector<std::string> Shown;
    int ShownCurrent = -1;
};
