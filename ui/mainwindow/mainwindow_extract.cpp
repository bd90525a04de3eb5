// Extraction by colour: the Data menu's panel and adding what it found.

#include "ui/mainwindow/mainwindow.h"

#include "document/extraction.h"
#include "ui/busywork.h"
#include "ui/mainwindow/extractpanel.h"
#include "ui/view/paintboxwidget.h"

void TMainForm::aExtractExecute(bool Markers)
{
    if (!Extraction)
        Extraction = std::make_unique<TExtraction>(*Editor);
    if (!ExtractPanel) {
        ExtractPanel = new TExtractPanel(
            *Extraction, pbDocument,
            [this](const std::function<void()>& Command) { return RunCommand(Command); }, this);
        ExtractPanel->OnAddToSeries = [this] { AddExtractedPoints(); };
        addDockWidget(Qt::RightDockWidgetArea, ExtractPanel);
    }
    ExtractPanel->Open(Markers ? TRecipe::TMode::Markers : TRecipe::TMode::Line);
}

void TMainForm::aExtractAllExecute()
{
    if (!Extraction)
        Extraction = std::make_unique<TExtraction>(*Editor);
    // The panel's tolerance, step, gap and marker sizes and its region (the
    // calibration's by default). On a large picture that takes a while.
    TExtraction::TFoundSet Found;
    bool Cancelled = false;
    // Cancel pressed as the work ended still means nothing is added.
    if (!RunWithProgress(this, QStringLiteral("Finding every curve and marker set..."),
            QStringLiteral("ExtractAllProgress"), [&](const std::function<bool(double)>& Progress) {
                Found = Extraction->FindAll(Progress, &Cancelled);
            }))
        Cancelled = true;
    if (Cancelled) {
        DisplayHint(QStringLiteral("Extract All cancelled; nothing was changed"));
        return;
    }
    const int First = Extraction->AddFound(Found);
    if (First < 0) {
        DisplayHint(QStringLiteral("No curves or markers found in the region"));
        return;
    }
    RefreshSeriesList();
    SelectSeriesLine(First);
    lbSeriesClick();
    DisplayHint(QStringLiteral("%1 series found").arg(Document->Input->SeriesCount() - First));
}

void TMainForm::AddExtractedPoints()
{
    if (!Extraction)
        return;
    const int Index = Extraction->AddToSeries(SelectedSeriesLine());
    if (Index < 0)
        return;
    RefreshSeriesList();
    SelectSeriesLine(Index);
    lbSeriesClick();
}

void TMainForm::ForgetExtractionResult()
{
    if (ExtractPanel)
        ExtractPanel->ForgetResult();
    else if (Extraction)
        Extraction->ClearResult();
}

void TMainForm::DestroyExtraction()
{
    // The panel and the extraction refer to the editor and the picture area.
    delete ExtractPanel;
    ExtractPanel = nullptr;
    Extraction.reset();
}
