/*
 * Finds embedded drawings by file name and prepares them as pixmaps, icons and disabled icons. The
 * lookups go through programPixmaps, which reduces the name to a stem, loads the drawings once and
 * caches them. Its result runs from the design size to the densest drawing, and the other
 * functions rely on that order when they take the first, the last or the first large enough. Calls
 * belong on the GUI thread, as QPixmap requires.
 */
#include "runtime/qt/icon_store.h"

#include <map>
#include <string>

#include "base/ascii.h"
#include "resources/embedded.h"

namespace quillet::runtime::qt {
namespace {

// The denser drawings: "a@2x.png", "a@3x.png" beside "a.xpm".
constexpr int kDensities[] = {2, 3};

// "~Art/Quillet.ICO" becomes "icons/quillet". The folder goes before the extension, so that a dot
// in a folder name, as in "v1.2/logo", is not taken for the start of an extension.
std::string embeddedStem(std::string_view fileName) {
  if (!fileName.empty() && fileName.front() == '~') fileName.remove_prefix(1);
  if (size_t slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
    fileName.remove_prefix(slash + 1);
  if (size_t dot = fileName.rfind('.'); dot != std::string_view::npos)
    fileName = fileName.substr(0, dot);
  return "icons/" + base::lowerAscii(fileName);
}

// `share` of the way from `from` to `to`.
QColor blend(const QColor& from, const QColor& to, double share) {
  // Adding 0.5 before the cut to int rounds to nearest, which holds because channels are not
  // negative for shares from 0 to 1.
  auto mix = [share](int a, int b) { return int(a + (b - a) * share + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

QPixmap loadEmbedded(const std::string& name, const char* format) {
  QPixmap pixmap;
  if (auto bytes = resources::embeddedFile(name))
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), uint(bytes->size()), format);
  return pixmap;
}

}  // namespace

std::vector<QPixmap> programPixmaps(std::string_view fileName) {
  static std::map<std::string, std::vector<QPixmap>> cache;
  const std::string stem = embeddedStem(fileName);
  auto found = cache.find(stem);
  // An empty result is cached as well, so an unknown name is looked up among the embedded files
  // just once.
  if (found != cache.end()) return found->second;
  std::vector<QPixmap> drawings;
  QPixmap design = loadEmbedded(stem + ".xpm", "XPM");
  // Denser drawings count only beside a design-size one, so the first entry is the design whenever
  // there is an entry.
  if (!design.isNull()) {
    drawings.push_back(design);
    for (int density : kDensities) {
      QPixmap dense = loadEmbedded(stem + "@" + std::to_string(density) + "x.png", "PNG");
      if (!dense.isNull()) drawings.push_back(dense);
    }
  }
  cache.emplace(stem, drawings);
  return drawings;
}

QPixmap programPixmap(std::string_view fileName) {
  std::vector<QPixmap> drawings = programPixmaps(fileName);
  return drawings.empty() ? QPixmap() : drawings.front();
}

QIcon programIcon(std::string_view fileName) {
  QIcon icon;
  for (const QPixmap& drawing : programPixmaps(fileName)) icon.addPixmap(drawing);
  return icon;
}

QImage disabledForm(const QImage& picture, const QColor& ink, const QColor& ground) {
  // Even the palest stroke keeps a third of the ink's contrast, so the
  // shape reads on any ground.
  constexpr double kPaperInk = 0.35;
  // Gives plain 32-bit pixels that can be written as QRgb; the caller's picture stays unchanged.
  QImage form = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < form.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(form.scanLine(y));
    for (int x = 0; x < form.width(); ++x) {
      const QRgb pixel = line[x];
      // Black takes the full ink and white 0.35 of it: with ground 200 and ink 100, black becomes
      // 100 and white 165. Alpha is carried over below, so transparent parts stay transparent.
      const QColor shade = blend(ground, ink, kPaperInk + (1 - kPaperInk) * (1 - qGray(pixel) / 255.0));
      line[x] = qRgba(shade.red(), shade.green(), shade.blue(), qAlpha(pixel));
    }
  }
  return form;
}

QIcon programIcon(std::string_view fileName, const QPalette& palette) {
  // The disabled ink lies five eighths of the way from the button's ground
  // to its text: dimmer than an enabled icon, as legible as disabled text.
  constexpr double kInkShare = 0.625;
  // Both colours come from the active group, since the dimming is worked out here: ground 240 and
  // text 0 give ink 90.
  const QColor ground = palette.color(QPalette::Active, QPalette::Button);
  const QColor ink = blend(ground, palette.color(QPalette::Active, QPalette::ButtonText), kInkShare);
  QIcon icon = programIcon(fileName);
  for (const QPixmap& drawing : programPixmaps(fileName))
    icon.addPixmap(QPixmap::fromImage(disabledForm(drawing.toImage(), ink, ground)), QIcon::Disabled);
  return icon;
}

QPixmap programPixmap(std::string_view fileName, QSize size, qreal devicePixelRatio) {
  std::vector<QPixmap> drawings = programPixmaps(fileName);
  if (drawings.empty() || size.isEmpty()) return QPixmap();
  // From here sizes are in device pixels: 32x32 at a ratio of 1.75 wants 56x56, so the 64-pixel
  // drawing is taken and scaled down. When none is large enough, the densest is scaled up.
  const QSize wanted = size * devicePixelRatio;
  const QPixmap* source = &drawings.back();
  for (const QPixmap& drawing : drawings) {
    if (drawing.width() >= wanted.width() && drawing.height() >= wanted.height()) {
      source = &drawing;
      break;
    }
  }
  QPixmap fitted = source->scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Marks the pixels as dense, so the result is painted at the logical size asked for and not
  // enlarged by the ratio.
  fitted.setDevicePixelRatio(devicePixelRatio);
  return fitted;
}

}  // namespace quillet::runtime::qt
