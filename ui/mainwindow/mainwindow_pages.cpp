// Pictures drawn at a resolution the user picks: a PDF page chosen in the
// page chooser, and Windows metafiles, which the chooser shows as one page.

#include "ui/mainwindow/mainwindow.h"

#include "document/metafile.h"
#include "document/pdfpages.h"
#include "document/picture.h"
#include "document/vectorimport.h"
#include "ui/busywork.h"
#include "ui/uitext.h"

#include <filesystem>
#include <stdexcept>

bool TMainForm::LoadPagedPicture(const std::string& FileName)
{
    const TPictureFormat* Format = FindPictureFormat(PictureFileExtension(FileName));
    if (!Format || (!Format->Paged && !Format->Metafile))
        return false;
    if (Format->Metafile) {
        LoadMetafilePicture(FileName);
        return true;
    }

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
    Request.HasVectorData = [&Pdf, &FileName](int Page, const std::atomic<bool>& Stop) {
        return PageHasVectorData(
            std::string_view(Pdf.Bytes().constData(), size_t(Pdf.Bytes().size())), Page, FileName, Stop);
    };
    if (!Prompter().ChoosePage(Request))
        return true;

    // Only the bytes go to the other thread; it opens them on its own.
    const QByteArray Bytes = Pdf.Bytes();
    const int Page = Request.Page;
    const int Dpi = Request.Dpi;
    QImage Rendered;
    RunBusy(this,
        QString::fromStdString(
            FormatText("Rendering page %s at %s dpi...", { std::to_string(Page), std::to_string(Dpi) })),
        [&] { Rendered = TPdfPages::RenderPage(Bytes, Page, Dpi, FileName); });

    TPicture Picture;
    Picture.SetGenerated(std::move(Rendered));
    Editor->LoadPicture(Picture, TPdfPages::PageFileName(FileName, Page));
    PageDpi = Dpi;
    // Read Vector Data reads this page's drawing, also after the session is
    // reopened from another folder.
    Document->PdfFile = std::filesystem::absolute(FileName).string();
    Document->PdfPage = Page;
    Document->PdfDpi = Dpi;
    if (Request.ReadVectors)
        ReadPageVectors();
    return true;
}

void TMainForm::LoadMetafilePicture(const std::string& FileName)
{
    // Read, checked and drawn once at the default resolution: a damaged
    // file is refused before any question.
    TPicture Loaded;
    Loaded.LoadFromFile(FileName);
    const TMetafile Metafile(Loaded.Bytes().data(), Loaded.Bytes().size(), Loaded.Extension());

    TPageRequest Request;
    Request.Title = "Choose Resolution";
    Request.FileName = FileName;
    Request.PageCount = 1;
    Request.Thumbnail = [&Metafile](int, int MaxSide) { return Metafile.Thumbnail(MaxSide); };
    Request.Dpi = PageDpi;
    if (!Prompter().ChoosePage(Request))
        return;

    const int Dpi = Request.Dpi;
    if (Dpi < Request.MinDpi || Dpi > Request.MaxDpi)
        throw std::runtime_error(FormatText("The resolution %s dpi is outside %s to %s dpi",
            { std::to_string(Dpi), std::to_string(Request.MinDpi), std::to_string(Request.MaxDpi) }));
    RunBusy(this,
        QString::fromStdString(FormatText("Drawing the picture at %s dpi...", { std::to_string(Dpi) })),
        [&] { Loaded.RenderMetafile(Metafile.PixelsAt(Dpi)); });
    Editor->LoadPicture(Loaded, FileNamePart(FileName));
    PageDpi = Dpi;
}
