/*
 * Opens PDF bytes with Poppler and turns their pages into images, throwing std::runtime_error
 * naming the file for each refusal. TPdfPages keeps the bytes, the name and one opened document.
 * Data is declared before Doc, so the bytes are already set when OpenPdf runs in the constructor.
 * PageSize and Thumbnail fetch a fresh page on each call through PageOf. RenderPage is static and
 * opens its own document from the bytes it is given, so it shares no Poppler state with any
 * TPdfPages.
 */
#include "document/pdfpages.h"

#include "document/picture.h"

#include <QFile>
#include <QFileInfo>

#include <poppler-qt6.h>

#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& FileName, const std::string& Reason)
{
    throw std::runtime_error("Cannot load the PDF \"" + FileName + "\": " + Reason);
}

// Poppler reports every oddity of a damaged file on the terminal; what
// matters reaches the user as the load's one message.
void Quiet(const QString&, const QVariant&)
{ }

// Opens Bytes, refusing what cannot give a page.
std::unique_ptr<Poppler::Document> OpenPdf(const QByteArray& Bytes, const std::string& FileName)
{
    // The function-local static makes the handler install once, on the first open, even across
    // threads. The comma expression yields true only to give the static a value.
    static const bool Silenced = (Poppler::setDebugErrorFunction(&Quiet, QVariant()), true);
    (void)Silenced;
    if (Bytes.isEmpty())
        Fail(FileName, "the file is empty");
    // Poppler reads damaged files as far as it can; a file that does not
    // even start like a PDF is refused here, with a plain reason.
    if (!Bytes.left(1024).contains("%PDF-"))
        Fail(FileName, "it is not a PDF file");
    std::unique_ptr<Poppler::Document> Doc = Poppler::Document::loadFromData(Bytes);
    if (!Doc)
        Fail(FileName, "the file is damaged");
    if (Doc->isLocked())
        Fail(FileName, "the file is encrypted with a password");
    if (Doc->numPages() < 1)
        Fail(FileName, "the file has no pages");
    // Every document opened here gets these settings, so thumbnails and rendered pages look alike.
    Doc->setRenderBackend(Poppler::Document::SplashBackend);
    Doc->setRenderHint(Poppler::Document::Antialiasing, true);
    Doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    Doc->setPaperColor(Qt::white);
    return Doc;
}

std::unique_ptr<Poppler::Page> PageOf(const Poppler::Document& Doc, int Page, const std::string& FileName)
{
    // Pages count from 1 here and from 0 in Poppler, hence Page - 1 below.
    if (Page < 1 || Page > Doc.numPages())
        Fail(FileName,
            "there is no page " + std::to_string(Page) + " (the file has " + std::to_string(Doc.numPages())
                + ")");
    std::unique_ptr<Poppler::Page> P = Doc.page(Page - 1);
    if (!P)
        Fail(FileName, "page " + std::to_string(Page) + " is damaged");
    return P;
}

} // namespace

TPdfPages TPdfPages::FromFile(const std::string& FileName)
{
    QFile File(QString::fromStdString(FileName));
    if (!File.open(QIODevice::ReadOnly))
        Fail(FileName, File.errorString().toStdString());
    // Checked before readAll, so an oversized file is never read into memory. A byte count below
    // File.size() afterwards means the read stopped early.
    if (File.size() > TPicture::MaxImageBytes)
        Fail(FileName, "the file is too large");
    QByteArray Bytes = File.readAll();
    if (Bytes.size() != File.size())
        Fail(FileName, "the file cannot be read: " + File.errorString().toStdString());
    return TPdfPages(std::move(Bytes), FileName);
}

TPdfPages::TPdfPages(QByteArray Bytes, const std::string& FileName)
    : Data(std::move(Bytes))
    , Name(FileName)
    , Doc(OpenPdf(Data, Name))
{ }

// Defined here, where Poppler::Document is a complete type, because the unique_ptr's deleter needs
// it.
TPdfPages::~TPdfPages() = default;
TPdfPages::TPdfPages(TPdfPages&&) noexcept = default;
TPdfPages& TPdfPages::operator=(TPdfPages&&) noexcept = default;

int TPdfPages::PageCount() const
{
    return Doc->numPages();
}

QSizeF TPdfPages::PageSize(int Page) const
{
    return PageOf(*Doc, Page, Name)->pageSizeF();
}

QImage TPdfPages::Thumbnail(int Page, int MaxSide) const
{
    // Every failure, PageOf's exceptions included, becomes a null image, so the chooser can simply
    // skip that page.
    try {
        const std::unique_ptr<Poppler::Page> P = PageOf(*Doc, Page, Name);
        const QSizeF Size = P->pageSizeF();
        const double Longest = std::max(Size.width(), Size.height());
        if (!(Longest > 0) || MaxSide < 1)
            return {};
        // Points are 1/72 inch, so this makes the longest side MaxSide pixels. For example, a 612
        // x 792 pt page with MaxSide 200 gives 72*200/792 ≈ 18.2 dpi, about 155 x 200 pixels.
        const double Dpi = 72.0 * MaxSide / Longest;
        return P->renderToImage(Dpi, Dpi);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TPdfPages::PageFileName(const std::string& PdfFileName, int Page)
{
    // completeBaseName drops only the last suffix, so "a.b.pdf" gives "a.b-p3.png".
    const QString Base = QFileInfo(QString::fromStdString(PdfFileName)).completeBaseName();
    return Base.toStdString() + "-p" + std::to_string(Page) + ".png";
}

QImage TPdfPages::RenderPage(const QByteArray& Bytes, int Page, int Dpi, const std::string& FileName)
{
    // Checked before the bytes are parsed at all.
    if (Dpi < MinDpi || Dpi > MaxDpi)
        Fail(FileName,
            "the resolution " + std::to_string(Dpi) + " dpi is outside " + std::to_string(MinDpi) + " to "
                + std::to_string(MaxDpi) + " dpi");
    const std::unique_ptr<Poppler::Document> Doc = OpenPdf(Bytes, FileName);
    const std::unique_ptr<Poppler::Page> P = PageOf(*Doc, Page, FileName);
    // Checked before rendering: a poster-sized page at a high resolution
    // would take gigabytes.
    const QSizeF Size = P->pageSizeF();
    // Rounded up so a partial pixel counts. A zero or NaN size fails the check below, which is
    // written so that NaN fails too.
    const double W = std::ceil(Size.width() * Dpi / 72.0);
    const double H = std::ceil(Size.height() * Dpi / 72.0);
    if (!(W >= 1 && H >= 1))
        Fail(FileName, "page " + std::to_string(Page) + " has no size");
    // Computed in double so the product cannot overflow, at 4 bytes per pixel. For example, a 612
    // x 792 pt page at 1200 dpi is 10200 x 13200 pixels, about 538 million bytes.
    if (W * H * 4 > double(TPicture::MaxImageBytes))
        Fail(FileName,
            "page " + std::to_string(Page) + " at " + std::to_string(Dpi) + " dpi would be "
                + std::to_string(int64_t(W)) + " x " + std::to_string(int64_t(H))
                + " pixels, too large for a picture; choose a lower resolution");
    QImage Image = P->renderToImage(Dpi, Dpi);
    if (Image.isNull())
        Fail(FileName, "page " + std::to_string(Page) + " cannot be rendered");
    return Image;
}
