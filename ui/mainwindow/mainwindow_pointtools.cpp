// The Series menu's point orders and the Data menu's export at chosen x
// values. Their actions come from the action table; here they are bound and
// put into the menus after the ones they belong with.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "core/resample.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <optional>

namespace {

// The text typed last, offered again.
std::string LastAtXRange = "0:1:10";

// A file of x values: one a line.
TFileDialogRequest AtXFileDialog()
{
    TFileDialogRequest R;
    R.Kind = TFileDialogRequest::TKind::Open;
    R.Title = "X values, one a line";
    R.Filter = "Text files (*.txt *.csv);;All files (*)";
    R.FileMustExist = true;
    return R;
}

} // namespace

void TMainForm::CreatePointTools()
{
    BindAction(aSortByX, [this] { aSortPointsExecute(false); });
    BindAction(aSortAlongCurve, [this] { aSortPointsExecute(true); });
    BindAction(aExportAtX, [this] { aExportAtXExecute(); });
    // Their places in the menus are in the menu table.
}

void TMainForm::aSortPointsExecute(bool AlongCurve)
{
    const int Line = SelectedSeriesLine();
    if (Line < 0 || Line >= Document->Input->SeriesCount())
        return;
    if (AlongCurve)
        Editor->SortPointsAlongCurve(Line);
    else
        Editor->SortPointsByX(Line);
}

void TMainForm::aExportAtXExecute()
{
    std::string Range = LastAtXRange;
    if (!Prompter().InputQuery("Export at X",
            "X values as START:STEP:END, such as 0:0.5:10 (dates on a date axis: 2020-01-01:1d:2020-12-31); "
            "leave empty to choose a file with one x value a line:",
            Range))
        return;
    std::optional<TAtX> At;
    if (Range.find_first_not_of(" \t") == std::string::npos) {
        TFileDialogRequest Request = AtXFileDialog();
        if (!Prompter().FileDialog(Request))
            return;
        At = TAtX::File(Request.FileName);
    } else {
        LastAtXRange = Range;
        At = TAtX::Range(Range);
    }
    // The values are checked before the file is asked for.
    TDataExport Export(Document->ExportSources(), false);
    std::vector<std::string> Warnings = ResampleAtX(Export, *At, LocaleDecimalSeparator());
    if (!Prompter().FileDialog(ExportDialog))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        SaveExportToChosenFile(Export);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!Warnings.empty()) {
        std::string Text;
        for (const std::string& W : Warnings)
            Text += (Text.empty() ? "" : "\n") + W;
        ReportMessage(Text, TMsgKind::Warning, mbOK);
    }
}
