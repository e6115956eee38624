/*
 * Chooses a control's font and turns layout units into pixels, using measurements taken from a
 * font once, when a DialogUnits object is built.
 */
#include "runtime/qt/dialog_units.h"

#include <QFontMetrics>
#include <cmath>

#include "ui/window_description.h"

namespace quillet::runtime::qt {

QFont pinnedFont(const ui::FontDescription& font, const ui::FontDescription& windowFont) {
  QFont f(kPinnedFace);
  int points = font.points > 0 ? font.points : windowFont.points;
  f.setPointSize(points > 0 ? points : 8);
  // A control that gives a size or a face decides its own boldness; otherwise the window's
  // applies.
  f.setBold(font.points > 0 || !font.face.empty() ? font.bold : windowFont.bold);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  averageWidth_ = metrics.horizontalAdvance(letters) / 52.0;
  height_ = metrics.height();
}

// With an average width of 6.5, 10 units give 16.25 and so 16 pixels.
int DialogUnits::x(int units) const { return int(std::lround(units * averageWidth_ / 4.0)); }

int DialogUnits::y(int units) const { return int(std::lround(units * height_ / 8.0)); }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
  return QRect(x(left), y(top), x(width), y(height));
}

}  // namespace quillet::runtime::qt
