#pragma once
// The page chooser: the pages of a PDF (or the one page of a metafile) as
// thumbnails, and the resolution the chosen page is rendered at.
//
// A document may have tens of thousands of pages, so the chooser holds no
// thumbnail per page: only pages in view are drawn, on a thread of their
// own (one page at a time, so the request's Thumbnail is never called twice
// at once), and only the most recently shown MaxThumbnails are kept; a page
// scrolled back into view is drawn again.
//
// When the request can tell, the chooser offers "Read vector data", checked
// while the chosen page holds plots drawn as vectors (looked for on the same
// thread, before any thumbnail) until the user sets it.

#include "core/prompter.h"

#include <QCache>
#include <QDialog>
#include <QPixmap>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

class QCheckBox;
class QLabel;
class QListWidget;
class QSpinBox;

class TPageChooser final : public QDialog
{
    Q_OBJECT
public:
    // Thumbnails kept at once (about 50 KB each).
    static constexpr int MaxThumbnails = 256;

    TPageChooser(const TPageRequest& Request, QWidget* Parent = nullptr);
    ~TPageChooser() override;

    int Page() const;
    int Dpi() const;
    // Whether the chosen page's vector data is to be read.
    bool ReadVectors() const;
    QListWidget* Pages() const { return List; }
    QSpinBox* Resolution() const { return DpiBox; }
    // Null when the request cannot tell a page's vector data.
    QCheckBox* ReadVectorsBox() const { return VectorsBox; }
    QLabel* VectorsNote() const { return VectorsLabel; }
    // How many thumbnails are kept now.
    int ThumbnailsKept() const { return int(Thumbnails.size()); }

    // The icon of page Page (from 1): its thumbnail when kept, else a blank
    // sheet, and the page is asked to be drawn. For the list's items, which
    // ask only while they are painted, that is while they are in view.
    QIcon PageIcon(int Page);

private:
    // On the drawing thread: draws the pages asked for, newest first.
    void DrawPages();
    // On the window's thread: keeps a drawn page and shows it.
    void Keep(int Page, const QImage& Thumb);
    // The chosen page changed: its vector data is looked for (or known).
    void PageChosen();
    // On the window's thread: what was found on Page.
    void VectorsFound(int Page, bool Found);
    void ShowVectorsState();

    TPageRequest Request;
    QListWidget* List = nullptr;
    QSpinBox* DpiBox = nullptr;
    QCheckBox* VectorsBox = nullptr;
    QLabel* VectorsLabel = nullptr;
    // Set by the user: the box no longer follows what the pages hold.
    bool VectorsSetByUser = false;
    bool SettingVectorsBox = false;
    std::map<int, bool> VectorPages; // page: holds vector data
    QIcon Blank;
    QCache<int, QPixmap> Thumbnails { MaxThumbnails };

    // Shared with the drawing thread.
    std::mutex Mutex;
    std::condition_variable Asked;
    std::deque<int> Wanted; // newest last
    std::set<int> Pending; // wanted or being drawn
    int VectorsWanted = 0; // the page to look at for vector data; 0 for none
    std::atomic<bool> VectorsStop { false }; // the page looked at is no longer chosen
    bool Stopping = false;
    std::thread Drawer;
};
