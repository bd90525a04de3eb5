// Pictures that are pages of a document: a PDF page chosen in the page
// chooser and rendered at the resolution picked there.

#include "bm_plotharvest_mainform.h"

#include "busywork.h"
#include "pdfpages.h"
#include "picture.h"
#include "uitext.h"

bool TMainForm::LoadPagedPicture(const std::string& FileName)
{
    const TPictureFormat* Format = FindPictureFormat(PictureFileExtension(FileName));
    if (!Format || !Format->Paged)
        return false;

    const TPdfPages Pdf = TPdfPages::FromFile(FileName);
    TPageRequest Request;
    Request.Title = "Choose Page";
    Request.FileName = FileName;
    Request.PageCount = Pdf.PageCount();
    Request.Thumbnail = [&Pdf](int Page, int MaxSide) { return Pdf.Thumbnail(Page, MaxSide); };
    Request.Page = 1;
    Request.Dpi = PageDpi;
    Request.MinDpi = TPdfPages::MinDpi;
    Request.MaxDpi = TPdfPages::MaxDpi;
    if (!Prompter().ChoosePage(Request))
        return true;

    // Only the bytes go to the other thread; it opens them on its own.
    const QByteArray Bytes = Pdf.Bytes();
    const int Page = Request.Page;
    const int Dpi = Request.Dpi;
    QImage Rendered;
    RunBusy(this,
        QString::fromStdString(FormatText("Rendering page %s at %s dpi...", { std::to_string(Page), std::to_string(Dpi) })),
        [&] { Rendered = TPdfPages::RenderPage(Bytes, Page, Dpi, FileName); });

    TPicture Picture;
    Picture.SetGenerated(std::move(Rendered));
    Document->SetPicture(Picture, TPdfPages::PageFileName(FileName, Page), true);
    PageDpi = Dpi;
    return true;
}
