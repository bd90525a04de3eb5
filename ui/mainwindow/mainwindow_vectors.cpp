// The vector data of a PDF page: Data > Read Vector Data... (or the page
// chooser's "Read vector data") reads the page's drawing and shows its
// candidates over the picture; a press on one takes it, a curve or marker
// set as a series of the current plot, a frame's axes as the current plot's
// calibration. Each take is one step of the history.

#include "ui/mainwindow/mainwindow.h"

#include "document/editor.h"
#include "document/pdfpages.h"
#include "ui/busywork.h"
#include "ui/mainwindow/vectorpanel.h"
#include "ui/uitext.h"
#include "ui/view/paintboxwidget.h"

#include <QFileInfo>
#include <QListWidget>

#include <algorithm>

void TMainForm::aReadVectorsExecute()
{
    // The page loaded last (or named by the session), while it is still the
    // picture.
    if (!Document->PictureIsPdfPage() || !Document->Picture.HasGraphic()) {
        ReportMessage("Read Vector Data works on a page of a PDF file: load one with Load Picture first",
            TMsgKind::Information, mbOK);
        return;
    }
    ReadPageVectors();
}

bool TMainForm::ReadPageVectors()
{
    // What was shown is of the page read before.
    if (VectorPanel)
        VectorPanel->Forget();
    TVectorReading R;
    R.PdfFile = Document->PdfFile;
    R.Page = Document->PdfPage;
    R.Dpi = Document->PdfDpi;
    if (!QFileInfo::exists(QString::fromStdString(R.PdfFile))) {
        ReportMessage(
            FormatText("Read Vector Data reads the drawing of page %s of %s, which is no longer there: "
                       "put the PDF file back or load its page again with Load Picture",
                { std::to_string(R.Page), R.PdfFile }),
            TMsgKind::Error, mbOK);
        return false;
    }
    // A page of a million markers takes a while: the user may stop it.
    const bool Read = RunBusyCancellable(
        this, QStringLiteral("Reading the page's drawing..."), [&R](const std::atomic<bool>& Cancel) {
            const TPdfPages Pdf = TPdfPages::FromFile(R.PdfFile);
            TVecReadOptions Options;
            Options.Cancel = &Cancel;
            R.Drawing = ReadVectorPage(std::string_view(Pdf.Bytes().constData(), size_t(Pdf.Bytes().size())),
                R.Page, R.PdfFile, Options);
            if (Cancel)
                return;
            R.Figure = AnalyzeVectorPage(R.Drawing);
            if (Cancel)
                return;
            R.Plans = PlanVectorPlots(R.Drawing, R.Figure, R.Page, R.Dpi, true, true);
        });
    if (!Read)
        return false;
    R.Where = FormatText("Page %s of %s", { std::to_string(R.Page), FileNamePart(R.PdfFile) });
    if (!R.Drawing.HasDrawing()) {
        ReportMessage(R.Where + ": " + TextNoVectorDrawing, TMsgKind::Information, mbOK);
        return false;
    }
    if (R.Figure.Frames.empty()) {
        ReportMessage(R.Where + ": no plot frame found in the drawing", TMsgKind::Information, mbOK);
        return false;
    }
    if (!VectorPanel) {
        VectorPanel = new TVectorPanel(
            pbDocument, [this](const std::function<void()>& Command) { return RunCommand(Command); }, this);
        VectorPanel->OnTake = [this](size_t Index) { TakeVectorCandidate(Index); };
        VectorPanel->OnTakeAll = [this] {
            if (VectorCandidatesCurrent())
                TakeAllVectors(VectorPanel->Read());
        };
        addDockWidget(Qt::RightDockWidgetArea, VectorPanel);
        // Room for its list, the rest for the picture the candidates are on.
        resizeDocks({ VectorPanel }, { 300 }, Qt::Horizontal);
    }
    VectorPanel->Open(std::move(R), Document->Picture.Image().cacheKey());
    return true;
}

bool TMainForm::VectorCandidatesCurrent()
{
    if (!VectorPanel || !VectorPanel->HasCandidates())
        return false;
    const TVectorReading& R = VectorPanel->Read();
    if (Document->Picture.HasGraphic() && Document->Picture.Image().cacheKey() == VectorPanel->PictureKey()
        && Document->PictureIsPdfPage() && Document->PdfFile == R.PdfFile && Document->PdfPage == R.Page
        && Document->PdfDpi == R.Dpi)
        return true;
    const std::string Where = R.Where;
    VectorPanel->Forget();
    ReportMessage(Where + " is no longer the picture: read its vector data again after loading it",
        TMsgKind::Information, mbOK);
    return false;
}

void TMainForm::TakeVectorCandidate(size_t Index)
{
    if (!VectorCandidatesCurrent() || Index >= VectorPanel->Candidates().size())
        return;
    const TVectorCandidate& C = VectorPanel->Candidates()[Index];
    const TVectorReading& R = VectorPanel->Read();
    if (C.IsAxes()) {
        if (TakeVectorCalibration(R, C.Plan))
            VectorPanel->MarkTaken(Index);
        return;
    }
    // A new series of the current plot, named from the legend; a name the
    // plot has already is told apart by a number, as each name has one
    // recipe.
    const TVectorPlotPlan::TSeries& S = R.Plans[C.Plan].Series[size_t(C.Series)];
    const TDataInput& In = *Document->Input;
    const auto Used = [&In](const std::string& Name) {
        for (int i = 0; i < In.SeriesCount(); ++i)
            if (In.GetSeries(i)->Name == Name)
                return true;
        return false;
    };
    std::string Name = S.Name;
    for (int n = 2; Used(Name); ++n)
        Name = S.Name + " " + std::to_string(n);
    TRecipe Recipe = S.Recipe;
    Recipe.Series = Name;
    Editor->Stack().beginMacro(QString::fromUtf8(EditText::ReadVectorData));
    const int Line = Editor->AddSeries(Name, S.Points, Recipe);
    Editor->Stack().endMacro();
    VectorPanel->MarkTaken(Index);
    SelectSeriesLine(Line);
    lbSeriesClick();
}
