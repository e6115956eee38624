// Icons and pictures kept in the program: "~Quillet.ico", "A.ICO",
// "MAKER.BMP" and the like all name an embedded 16-colour picture, drawn
// at 32x32 (XPM) and again at two and three times that for screens of
// higher density (PNG), by one generator (resources/make_icons.py).
#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <string_view>
#include <vector>

namespace quillet::runtime::qt {

// The picture a file name stands for, at its design size; a null pixmap
// when the program has none of that name. The leading "~", the folder, the
// extension and the case of the name do not matter: "~Quillet.ico" and
// "QUILLET.ICO" are one image.
QPixmap programPixmap(std::string_view fileName);

// Every drawing of the picture, smallest first (the design size, then the
// denser ones); empty when there is none.
std::vector<QPixmap> programPixmaps(std::string_view fileName);

// An icon holding every drawing, so that each screen density gets its own.
QIcon programIcon(std::string_view fileName);

// The same icon with a disabled form drawn for `palette`'s buttons: the
// style's own greys the picture towards the button ground, where on a dark
// theme it all but vanishes.
QIcon programIcon(std::string_view fileName, const QPalette& palette);

// A picture's disabled form: its ink (dark strokes) in `ink`, its paper
// (light areas) near `ground`, its shape kept.
QImage disabledForm(const QImage& picture, const QColor& ink, const QColor& ground);

// The picture fitted into `size` (keeping its shape) on a screen of
// `devicePixelRatio`, made from the densest drawing it needs.
QPixmap programPixmap(std::string_view fileName, QSize size, qreal devicePixelRatio);

}  // namespace quillet::runtime::qt
