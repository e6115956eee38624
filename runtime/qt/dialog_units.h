// Dialog units: layouts give positions and sizes in quarters of the font's
// average character width and eighths of its height. Every window converts
// with the metrics of its own font, rounding to the nearest pixel.
#pragma once

#include <QFont>
#include <QRect>

namespace quillet::ui {
struct FontDescription;
}

namespace quillet::runtime::qt {

// The one face that stands in for every face a layout names, so that a
// desktop theme cannot change the layout.
inline constexpr const char* kPinnedFace = "DejaVu Sans";

// The font for `font`, falling back to `windowFont` for what it leaves open.
QFont pinnedFont(const ui::FontDescription& font, const ui::FontDescription& windowFont);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(double averageWidth, int height) : averageWidth_(averageWidth), height_(height) {}

  int x(int units) const;
  int y(int units) const;
  QRect rect(int x, int y, int width, int height) const;

  double averageWidth() const { return averageWidth_; }
  int height() const { return height_; }

 private:
  double averageWidth_;  // of "A".."Z" and "a".."z"
  int height_;
};

}  // namespace quillet::runtime::qt
