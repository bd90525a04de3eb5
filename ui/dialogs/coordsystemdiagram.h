#pragma once
// The picture inside the coordinate system editor: a slightly turned pair of
// axes with the origin, the two axis points, the two distances and the angle,
// each in the colour of the editor label that shows its value. Drawn at run
// time on a transparent background, so it stays sharp and needs no resource.

#include <QImage>
#include <QPointF>

namespace CSystDiagram {

inline constexpr int Size = 480;

// Where the three dots sit, in the diagram's own pixels.
QPointF Origin();
QPointF PointX();
QPointF PointY();

// A Size x Size picture, transparent wherever nothing is drawn.
QImage Draw();

} // namespace CSystDiagram
