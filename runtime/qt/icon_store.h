// Icons and pictures kept in the program: "~Quillet.ico", "A.ICO",
// "MAKER.BMP" and the like all name an embedded 16-colour XPM.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace quillet::runtime::qt {

// The picture a file name stands for; a null pixmap when the program has
// none of that name. The leading "~", the folder, the extension and the case
// of the name do not matter: "~Quillet.ico" and "QUILLET.ICO" are one image.
QPixmap programPixmap(std::string_view fileName);

QIcon programIcon(std::string_view fileName);

}  // namespace quillet::runtime::qt
