#pragma once
// The pages of a PDF file as pictures. One page, rendered at a resolution the
// user picks, becomes the document's picture; the session keeps it as a PNG
// named after the PDF and the page ("paper-p3.png").
//
// A TPdfPages is read once from the file's bytes and answers questions about
// them on one thread at a time (the page chooser draws its thumbnails on a
// thread of its own). RenderPage reads the bytes afresh, so it
// can run on any thread while the window goes on.

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <memory>
#include <string>

namespace Poppler {
class Document;
}

class TPdfPages
{
public:
    // Resolutions a page may be rendered at, in dots per inch.
    static constexpr int MinDpi = 72;
    static constexpr int MaxDpi = 1200;
    static constexpr int DefaultDpi = 300;

    // Reads FileName. Throws std::runtime_error naming the file when it
    // cannot be read, is no PDF or a damaged one, is encrypted, or has no
    // pages.
    static TPdfPages FromFile(const std::string& FileName);
    // The same for bytes in memory; FileName only names them in messages.
    TPdfPages(QByteArray Bytes, const std::string& FileName);
    ~TPdfPages();
    TPdfPages(TPdfPages&&) noexcept;
    TPdfPages& operator=(TPdfPages&&) noexcept;

    int PageCount() const;
    // The page's size in points (1/72 inch); Page counts from 1.
    QSizeF PageSize(int Page) const;
    // The page drawn to fit MaxSide pixels either way, for a page chooser;
    // a null image when it cannot be drawn.
    QImage Thumbnail(int Page, int MaxSide) const;
    const QByteArray& Bytes() const { return Data; }
    const std::string& FileName() const { return Name; }

    // "paper-p3.png" for page 3 of ".../paper.pdf".
    static std::string PageFileName(const std::string& PdfFileName, int Page);

    // Renders page Page (from 1) of the PDF in Bytes at Dpi, white paper,
    // anti-aliased. Throws std::runtime_error naming FileName when the bytes
    // are no readable PDF, the page does not exist, the resolution is out of
    // range, the image would be too large for a picture, or rendering fails.
    // Safe on any thread.
    static QImage RenderPage(const QByteArray& Bytes, int Page, int Dpi, const std::string& FileName);

private:
    QByteArray Data;
    std::string Name;
    std::unique_ptr<Poppler::Document> Doc;
};
