#include "document/paintbox.h"

#include <algorithm>

TMemoryPaintBox::TMemoryPaintBox(int32_t AWidth, int32_t AHeight)
    : ImageTarget(std::max(AWidth, 0), std::max(AHeight, 0))
{ }

void TMemoryPaintBox::SetSize(int32_t AWidth, int32_t AHeight)
{
    // As a widget does, a negative size is taken as none.
    ImageTarget.Width = std::max(AWidth, 0);
    ImageTarget.Height = std::max(AHeight, 0);
}

void TMemoryPaintBox::Repaint()
{
    ++PaintCount;
    if (OnPaint)
        OnPaint(this);
}
