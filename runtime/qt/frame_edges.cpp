/*
 * Draws the frames of scroll areas as four filled one-pixel strips instead of Fusion's outline.
 * useWholeFrames installs a proxy over Fusion; its drawPrimitive catches the frame element for
 * those widgets and hands it to fillFrameEdges, and passes the rest on.
 */
#include "runtime/qt/frame_edges.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace quillet::runtime::qt {
namespace {

class WholeFrameStyle : public QProxyStyle {
 public:
  WholeFrameStyle() : QProxyStyle(QStringLiteral("fusion")) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget)) {
      fillFrameEdges(*painter, option->rect, frameEdgeColour(option->palette));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

QColor frameEdgeColour(const QPalette& palette) { return palette.color(QPalette::Window).darker(140).lighter(108); }

void fillFrameEdges(QPainter& painter, const QRect& rect, const QColor& colour) {
  const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  painter.fillRect(x, y, w, 1, colour);
  // The last row is y + h - 1: with y 10 and h 5 that is row 14, still inside the rectangle.
  painter.fillRect(x, y + h - 1, w, 1, colour);
  painter.fillRect(x, y, 1, h, colour);
  painter.fillRect(x + w - 1, y, 1, h, colour);
}

// Only over the style whose outline the edges copy: another style the
// user chose (-style) stays as it is.
void useWholeFrames() {
  QStyle* style = QApplication::style();
  // The cast keeps a repeated call from installing a second proxy. QApplication takes ownership of
  // the new style.
  if (!dynamic_cast<WholeFrameStyle*>(style) && style->name() == QLatin1String("fusion"))
    QApplication::setStyle(new WholeFrameStyle);
}

}  // namespace quillet::runtime::qt
