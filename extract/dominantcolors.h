#pragma once
// The few colours a chart is drawn in, offered for picking.

#include "core/types.h"

#include <QImage>

#include <vector>

namespace Extract {

// Up to MaxCount colours, most used first, without the background, the
// anti-aliased blends of a colour with it, or near-repeats of each other.
std::vector<TColor> DominantColors(const QImage& Picture, int MaxCount = 8, const TRect& Region = {});
// The same on a prepared picture whose background over Region (as
// BackgroundColor gives it) is known already.
std::vector<TColor> DominantColors(
    const QImage& Prepared, QRgb Background, int MaxCount, const TRect& Region);

} // namespace Extract
