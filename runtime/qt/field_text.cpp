#include "runtime/qt/field_text.h"

#include "ui/fixed_text.h"

namespace quillet::runtime::qt {

QValidator::State ByteLimitValidator::validate(QString& input, int&) const {
  return std::size_t(input.toUtf8().size()) <= bytes_ ? Acceptable : Invalid;
}

ui::Picture controlPicture(const std::string& picture, const Binding& binding) {
  if (auto parsed = ui::parsePicture(picture)) return *parsed;
  ui::Picture text;
  text.kind = ui::PictureKind::Text;
  text.length = binding.kind() == Binding::Kind::Text ? binding.size() : 20;
  return text;
}

std::size_t typingLimit(const ui::Picture& picture, const Binding& binding) {
  std::size_t limit = picture.length;
  if (binding.kind() == Binding::Kind::Text && binding.size() < limit) limit = binding.size();
  return limit;
}

std::string shownText(const Binding& binding, const ui::Picture& picture) {
  std::string text = binding.isNumber() ? ui::FORMAT(binding.number(), picture)
                                        : ui::FORMAT(binding.text(), picture);
  // Masked pictures keep their blanks: they are digit places.
  if (picture.kind == ui::PictureKind::Date || picture.kind == ui::PictureKind::Time) return text;
  return std::string(ui::clip(text));
}

void storeTyped(const Binding& binding, const ui::Picture& picture, const std::string& text) {
  if (binding.isNumber() && picture.kind != ui::PictureKind::Text)
    binding.setNumber(ui::DEFORMAT(text, picture));
  else
    binding.store(text);
}

QString inputMask(const ui::Picture& picture) {
  if (picture.kind != ui::PictureKind::Date && picture.kind != ui::PictureKind::Time) return {};
  QString mask;
  for (const ui::PicturePosition& p : picture.positions) {
    if (p.isDigit()) {
      mask += QLatin1Char('0');
    } else {
      mask += QLatin1Char('\\');
      mask += QLatin1Char(p.character);
    }
  }
  return mask + QStringLiteral("; ");
}

}  // namespace quillet::runtime::qt
