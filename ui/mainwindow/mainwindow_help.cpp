// The Help menu: the user guide (the README, built into the program so it is
// there without a network), the list of keys and the About box. The two
// windows stay open beside the main window while the user works.

#include "ui/mainwindow/mainwindow.h"

#include "ui/appinfo.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window of the main window's that stays beside it, with a Close button.
QDialog* MakeHelpWindow(QWidget* Owner, const char* Name, const QString& Title, QWidget* Content)
{
    auto* W = new QDialog(Owner);
    W->setObjectName(QString::fromUtf8(Name));
    W->setWindowTitle(Title);
    W->setModal(false);
    auto* Layout = new QVBoxLayout(W);
    Layout->addWidget(Content, 1);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, W);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, W, &QDialog::hide);
    Layout->addWidget(Buttons);
    return W;
}

// Menu captions as shown, without the mnemonic marks and trailing dots.
QString Plain(QString Caption)
{
    Caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (Caption.endsWith(QStringLiteral("...")))
        Caption.chop(3);
    return Caption;
}

// Keys that belong to a place in the window rather than to a command.
struct TPlaceKey
{
    const char* Place;
    const char* What;
    const char* Key;
};
const TPlaceKey PlaceKeys[] = {
    { "Plot list", "Rename the plot in place", "F2 or double-click" },
    { "Plot list", "Delete the plot", "Del" },
    { "Series list", "Delete the series", "Del" },
    { "Value grid", "Delete the selected points", "Del" },
    { "Picture", "Snap the press to the picked colour", "Shift+press" },
    { "Picture", "Zoom about the cursor", "Ctrl+wheel" },
    { "Picture", "Scroll the picture", "Arrow keys, wheel, middle-button drag" },
    { "Picture, Edit Points", "Move the point by one pixel", "Arrow keys" },
    { "Picture, Edit Points", "Delete the point", "Del" },
};

} // namespace

void TMainForm::aHelpExecute()
{
    if (!HelpWindow) {
        auto* Text = new QTextBrowser;
        Text->setObjectName(QStringLiteral("tbHelpText"));
        Text->setOpenExternalLinks(true);
        // The guide names its pictures relative to itself (docs/x.png).
        Text->setSearchPaths({ QStringLiteral(":/help") });
        QFile Guide(QStringLiteral(":/help/README.md"));
        if (Guide.open(QIODevice::ReadOnly))
            Text->setMarkdown(QString::fromUtf8(Guide.readAll()));
        HelpWindow = MakeHelpWindow(this, "HelpWindow", QStringLiteral("Curve Gleaner Help"), Text);
        HelpWindow->resize(760, 600);
    }
    HelpWindow->show();
    HelpWindow->raise();
}

QList<QStringList> TMainForm::ShortcutRows() const
{
    QList<QStringList> Rows;
    // The menus in the order of the menu bar, sub-menus in their place.
    std::function<void(const QMenu*, const QString&)> Walk = [&](const QMenu* Menu, const QString& Title) {
        for (const QAction* A : Menu->actions()) {
            if (A->menu()) {
                Walk(A->menu(), Title + QStringLiteral(" > ") + Plain(A->text()));
                continue;
            }
            if (A->isSeparator() || A->shortcuts().isEmpty())
                continue;
            QStringList Keys;
            for (const QKeySequence& K : A->shortcuts())
                Keys << K.toString(QKeySequence::NativeText);
            // Undo and Redo carry the step they take in their captions.
            const QString Name = A == aUndo ? QStringLiteral("Undo")
                : A == aRedo                ? QStringLiteral("Redo")
                                            : Plain(A->text());
            Rows.push_back({ Title, Name, Keys.join(QStringLiteral(", ")) });
        }
    };
    for (const QAction* M : menuBar()->actions())
        if (M->menu())
            Walk(M->menu(), Plain(M->text()));
    for (const TPlaceKey& K : PlaceKeys)
        Rows.push_back({ QString::fromUtf8(K.Place), QString::fromUtf8(K.What), QString::fromUtf8(K.Key) });
    return Rows;
}

void TMainForm::aShortcutsExecute()
{
    if (!ShortcutsWindow) {
        auto* Table = new QTableWidget;
        Table->setObjectName(QStringLiteral("grShortcuts"));
        Table->setColumnCount(3);
        Table->setHorizontalHeaderLabels(
            { QStringLiteral("Menu or place"), QStringLiteral("Command"), QStringLiteral("Key") });
        Table->verticalHeader()->hide();
        Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Table->horizontalHeader()->setStretchLastSection(true);
        ShortcutsWindow
            = MakeHelpWindow(this, "ShortcutsWindow", QStringLiteral("Keyboard Shortcuts"), Table);
        ShortcutsWindow->resize(560, 560);
    }
    // Filled at every show: the keys are the actions' own.
    auto* Table = ShortcutsWindow->findChild<QTableWidget*>(QStringLiteral("grShortcuts"));
    const QList<QStringList> Rows = ShortcutRows();
    Table->setRowCount(int(Rows.size()));
    for (int r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            Table->setItem(r, c, new QTableWidgetItem(Rows[r][c]));
    Table->resizeColumnsToContents();
    ShortcutsWindow->show();
    ShortcutsWindow->raise();
}

void TMainForm::aAboutExecute()
{
    ReportMessage(std::string(AppTitle)
            + "\n\nReads the numbers off pictures of plots: calibrate the axes, click the points or let "
              "the program follow a curve by its colour, and export the values.\n\nBuilt with Qt "
            + qVersion() + ".",
        TMsgKind::Information, mbOK);
}
