// One-pixel frames drawn as filled edges. A style's outline is a line
// centred on the widget's edge; at fractional screen densities (1.75 device
// pixels a pixel) its top or left half falls outside and the edge is lost.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;

namespace quillet::runtime::qt {

// The outline colour of the desktop style's frames.
QColor frameEdgeColour(const QPalette& palette);
void fillFrameEdges(QPainter& painter, const QRect& rect, const QColor& colour);
// Makes the desktop style (Fusion) draw the frames of list and text boxes so.
void useWholeFrames();

}  // namespace quillet::runtime::qt
