#pragma once
// The renderer during a step of the history: the model asks it to rebuild
// its whole image after every change, and it waits instead until the step
// says what changed. Points added at the end of a series, taken from its
// end or moved are then drawn again only where their marks were and are;
// anything else gets the rebuild it asked for, before anyone else hears of
// the step, so the window finds the picture as it always did.

#include "core/datadraw.h"

#include <QObject>

class TDocument;
class TSessionSignals;

class TStepRepaint : public QObject
{
public:
    // Hears Signals before anyone else: made before others connect.
    TStepRepaint(TDocument& ADoc, TSessionSignals& Signals);

    // A step begins: the renderer's rebuilds wait.
    void Begin();
    // The step's signals come next. SamePlot: the step leaves current the
    // plot it began on, so only what its signals name has changed.
    void Announcing(bool SamePlot);
    // The step has said all: a rebuild still owed is made now.
    void End();

private:
    void Points(int Plot, int Series, int First, int Last, TDataDraw::TPointChange Change);
    void Flush();

    TDocument& Doc;
    bool MayPatch = false;
};
