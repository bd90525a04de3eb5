// Presses and moves on the picture, the zoom lens and the picture commands.

#include "bm_plotharvest_mainform.h"

#include "numtext.h"
#include "paintboxwidget.h"
#include "picture.h"
#include "uitext.h"
#include "zoomlens.h"

#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

// ---- Modes ----

void TMainForm::aModeDefineOrigoExecute()
{
    aModeDefineOrigo->setChecked(true);
}
void TMainForm::aModeDefineXAxisExecute()
{
    aModeDefineXAxis->setChecked(true);
}
void TMainForm::aModeDefineYAxisExecute()
{
    aModeDefineYAxis->setChecked(true);
}
void TMainForm::aModeGatherDataExecute()
{
    aModeGatherData->setChecked(true);
}

void TMainForm::GatherWhenComplete()
{
    // A press meant for a point must not move the origin of a finished
    // coordinate system.
    if (Document->Input->IsComplete())
        aModeGatherDataExecute();
}

void TMainForm::pbDocumentMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At)
{
    // The right button opens the pop-up menu and does nothing else.
    if (Button != Qt::LeftButton)
        return;
    if (PlotKindPress(At))
        return;
    const TDataInput& In = *Document->Input;
    if (aModeDefineOrigo->isChecked()) {
        if (DefineOrigin(At))
            aModeDefineXAxisExecute();
    } else if (aModeDefineXAxis->isChecked()) {
        double Value = In.ScaleX;
        if (QueryValue("Define X axis", "Value of the point you clicked:", Value, In.KindX)
            && AcceptAxisValue("X", Value)) {
            Editor->SetXAxis(At, Value);
            aModeDefineYAxisExecute();
        }
    } else if (aModeDefineYAxis->isChecked()) {
        double Value = In.ScaleY;
        if (QueryValue("Define Y axis", "Value of the point you clicked:", Value, In.KindY)
            && AcceptAxisValue("Y", Value)) {
            Editor->SetYAxis(At, Value);
            aModeGatherDataExecute();
        }
    } else if (aModeGatherData->isChecked()) {
        // Shift+press: onto the nearest line or marker of the picked colour.
        AddDataPoint(Shift & Qt::ShiftModifier ? SnapPress(At) : At);
    } else if (aModeEditPoints->isChecked()) {
        EditPointsMouseDown(At);
    } else if (aModeAddErrorBar->isChecked()) {
        ErrorBarPress(At);
    }
}

bool TMainForm::QueryValue(const std::string& Caption, const std::string& Prompt, double& Value, TAxisKind Kind)
{
    const std::string Sep = LocaleDecimalSeparator();
    std::string Text = AxisValueText(Kind, Value, 15, Sep);
    if (!Prompter().InputQuery(Caption, Prompt, Text))
        return false;
    double Parsed = 0.0;
    std::string Problem;
    const QLocale Locale;
    if (TryAxisValueText(Kind, Text, Parsed, Sep, Problem, &Locale)) {
        Value = Parsed;
        return true;
    }
    ReportMessage(Problem, TMsgKind::Error, mbOK);
    return false;
}

void TMainForm::AddDataPoint(TPointF At)
{
    const TDataInput& In = *Document->Input;
    const bool HadSeries = In.SeriesCount() > 0;
    int Line = SelectedSeriesLine();
    if (HadSeries && (Line < 0 || Line >= In.SeriesCount())) {
        Line = In.SeriesCount() - 1;
        SelectSeriesLine(Line);
    }
    // The first point of a document brings its series along, in one step.
    // The list and the grid take the new series or the one new row from
    // the step's signals.
    Line = Editor->AddPoint(Line, At);
    if (!HadSeries)
        SelectSeriesLine(Line);
    lbSeriesClick();
}

void TMainForm::pbDocumentMouseMove(Qt::KeyboardModifiers, TPointF At)
{
    // The lens shows the picture's own pixels around the pixel under the
    // cursor, whatever the zoom.
    const int X = int(std::nearbyint(At.x)), Y = int(std::nearbyint(At.y));
    const QRgb Outside = sbWorkspace->viewport()->palette().color(QPalette::Dark).rgb();
    CaptureLens(pbDocument->View(), pbDocument->Width(), pbDocument->Height(), X, Y, qRgb(255, 255, 255),
        Outside, ZoomBitmap);
    InvertCrossHair(ZoomBitmap);
    pbZoom->update();

    // The exact position: whole numbers at 100 %, parts of a pixel when zoomed in.
    const std::string Sep = LocaleDecimalSeparator();
    SetPanelText(3,
        QString::fromStdString(
            FormatText("Cursor: %dpx , %dpx", { NumberText(At.x, 15, Sep), NumberText(At.y, 15, Sep) })));
    const TValuePoint V = Document->Input->PositionToValue(At);
    SetPanelText(
        4, QString::fromStdString("Data: " + AxisValueText(Document->Input->KindX, V.x, 3, Sep) + " , "
               + AxisValueText(Document->Input->KindY, V.y, 3, Sep)));
    EditPointsMouseMove(At);
}

void TMainForm::pbZoomPaint(QPainter& P)
{
    PaintLens(P, ZoomBitmap, pbZoom->width(), pbZoom->height());
}

// ---- Picture commands ----

void TMainForm::aLoadPicExecute()
{
    if (Prompter().FileDialog(OpenPictureDialog))
        LoadPictureFile(OpenPictureDialog.FileName);
}

void TMainForm::LoadPictureFile(const std::string& FileName)
{
    if (!LoadPagedPicture(FileName)) {
        // A picture that fails to load leaves the document as it was.
        TPicture Loaded;
        Loaded.LoadFromFile(FileName);
        Editor->LoadPicture(Loaded, FileNamePart(FileName));
    }
    ForgetExtractionResult();
    StartPictureView();
    GatherWhenComplete();
}

void TMainForm::aSavePicExecute()
{
    SavePictureDialog.FileName = Document->PictureName;
    if (!Document->Picture.HasGraphic())
        return;
    if (!Prompter().FileDialog(SavePictureDialog))
        return;
    const std::string& Chosen = SavePictureDialog.FileName;
    // The picture writes its own bytes: a name of another format would get
    // a file whose contents do not match its extension.
    if (SameTextIgnoringCase(ExtensionPart(Chosen), ExtensionPart(Document->PictureName))) {
        Document->Picture.SaveToFile(Chosen);
        return;
    }
    ReportMessage(FormatText("Extension of %s differs from original image %s!",
                      { FileNamePart(Chosen), FileNamePart(Document->PictureName) }),
        TMsgKind::Error, mbOK);
}
