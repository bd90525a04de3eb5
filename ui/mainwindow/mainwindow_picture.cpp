// The zoom lens and the cursor's place in the status bar as the mouse moves
// over the picture, and the picture commands.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "document/picture.h"
#include "ui/uitext.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/pictureview.h"
#include "ui/view/zoomlens.h"

#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

// ---- The lens and the cursor's panels ----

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
    SetPanelText(4,
        QString::fromStdString("Data: " + AxisValueText(Document->Input->KindX, V.x, 3, Sep) + " , "
            + AxisValueText(Document->Input->KindY, V.y, 3, Sep)));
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
    View->StartPictureView();
    View->GatherWhenComplete();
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
