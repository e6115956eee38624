#include "runtime/qt/icon_store.h"

#include <map>
#include <string>

#include "resources/embedded.h"

namespace quillet::runtime::qt {
namespace {

std::string embeddedName(std::string_view fileName) {
  if (!fileName.empty() && fileName.front() == '~') fileName.remove_prefix(1);
  if (size_t slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
    fileName.remove_prefix(slash + 1);
  if (size_t dot = fileName.rfind('.'); dot != std::string_view::npos)
    fileName = fileName.substr(0, dot);
  std::string stem;
  for (char c : fileName) stem += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return "icons/" + stem + ".xpm";
}

}  // namespace

QPixmap programPixmap(std::string_view fileName) {
  static std::map<std::string, QPixmap> cache;
  const std::string name = embeddedName(fileName);
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  QPixmap pixmap;
  if (auto bytes = resources::embeddedFile(name))
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), uint(bytes->size()), "XPM");
  cache.emplace(name, pixmap);
  return pixmap;
}

QIcon programIcon(std::string_view fileName) {
  QPixmap pixmap = programPixmap(fileName);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace quillet::runtime::qt
