#pragma once
// The page chooser: the pages of a PDF (or the one page of a metafile) as
// thumbnails, drawn as they come into view, and the resolution the chosen
// page is rendered at.

#include "prompter.h"

#include <QDialog>

class QListWidget;
class QSpinBox;
class QTimer;

class TPageChooser final : public QDialog
{
    Q_OBJECT
public:
    TPageChooser(const TPageRequest& Request, QWidget* Parent = nullptr);

    int Page() const;
    int Dpi() const;
    QListWidget* Pages() const { return List; }
    QSpinBox* Resolution() const { return DpiBox; }

private:
    // Draws the next few thumbnails still missing, then lets the window
    // breathe before the next ones.
    void DrawSomeThumbnails();

    TPageRequest Request;
    QListWidget* List = nullptr;
    QSpinBox* DpiBox = nullptr;
    QTimer* Drawing = nullptr;
    int NextThumbnail = 1;
};
