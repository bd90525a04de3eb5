#pragma once
// Opening a session into a document that already holds one, through the
// edit layer's history. A load that fails part way keeps what it read (the
// file is read in order and nothing already taken is thrown away), so the
// document must then be brought up to date, and count as changed exactly
// when the load touched it. No window is needed: the window refreshes its
// list and grid afterwards, whichever way the open went.

#include <string>

class TDocument;
class TEditor;

class TSessionOpen
{
public:
    // Both must outlive this object.
    TSessionOpen(TDocument& ADocument, TEditor& AEditor);

    // Reads FileName into the document.
    //  - Success: the input is brought up to date without a report of its
    //    own, the document takes the file's name and a new, unmodified
    //    history.
    //  - Failure (a damaged file, or the user aborted at one of the load's
    //    questions): whatever was read stays, the input is brought up to
    //    date quietly, the name stays, and when the load changed anything
    //    the history starts anew, marked modified (its steps referred to
    //    what the load replaced). The error then goes on to the caller.
    void Open(const std::string& FileName);

    // After Open: whether the load changed the document, by a change the
    // input reported or by the picture, the size or the series it replaced
    // without one.
    bool Changed() const { return LoadChanged; }

private:
    TDocument& Doc;
    TEditor& Editor;
    bool LoadChanged = false;
};
