// Static texts and prompts, and framed panels. A prompt's "&" letter moves
// the focus to the control that follows it in the layout.
#include <QFrame>
#include <QLabel>

#include "runtime/qt/control_kinds.h"

namespace quillet::runtime::qt {
namespace {

class LabelControl : public Control {
 public:
  LabelControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    label_ = new QLabel(host.client());
    // Without a buddy (static texts) every "&" shows as it stands.
    label_->setTextFormat(Qt::PlainText);
    label_->setText(toQt(d.text));
    label_->setFocusPolicy(Qt::NoFocus);
    // The text takes the desktop palette's colours, light or dark; a
    // colour of the layout would be unreadable on one of them.
    place(label_);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

  void windowBuilt() override {
    if (description().kind != ui::ControlKind::Prompt) return;
    QWidget* field = followingField();
    // The prompt names its field to screen readers.
    if (field && field->accessibleName().isEmpty()) field->setAccessibleName(spokenText(description().text));
    QChar letter = mnemonic(description().text);
    if (!letter.isNull() && menuTakes(letter)) {
      // Alt+letter opens the menu, as menu bars do: the prompt gives up the
      // key and shows no underline that would promise it.
      QString text = toQt(description().text);
      text.remove(text.indexOf(QLatin1Char('&')), 1);
      label_->setText(text);
      return;
    }
    if (field) label_->setBuddy(field);
  }

  std::string caption() const override { return caption_; }
  void setCaption(std::string_view text) override {
    caption_ = std::string(text);
    label_->setTextFormat(Qt::PlainText);
    label_->setText(toQt(text));
  }

 private:
  // The next control in layout order that takes the focus.
  QWidget* followingField() const {
    bool after = false;
    for (const ui::ControlDescription& c : host_.description().controls) {
      if (&c == &description()) {
        after = true;
        continue;
      }
      if (!after || c.name.empty()) continue;
      Control* next = host_.controlNamed(c.name);
      QWidget* w = next ? next->widget() : nullptr;
      if (w && w->focusPolicy() != Qt::NoFocus) return w;
    }
    return nullptr;
  }

  static QChar mnemonic(const std::string& text) {
    size_t at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size() ? QChar() : QChar(text[at + 1]).toUpper();
  }
  bool menuTakes(QChar letter) const {
    for (const ui::ControlDescription& c : host_.description().controls)
      if (c.kind == ui::ControlKind::Menu && c.parent.empty() && mnemonic(c.text) == letter) return true;
    return false;
  }

  QLabel* label_;
  std::string caption_ = description().text;
};

class PanelControl : public Control {
 public:
  PanelControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    auto* frame = new QFrame(host.client());
    // Positive bevels stand out of the window, negative ones are sunk in.
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(d.bevel < 0 ? QFrame::Sunken : QFrame::Raised);
    frame->setLineWidth(std::max(1, std::abs(d.bevel)));
    place(frame);
    frame->lower();
  }
};

}  // namespace

std::unique_ptr<Control> makeLabel(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<LabelControl>(d, host);
}
std::unique_ptr<Control> makePanel(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<PanelControl>(d, host);
}

}  // namespace quillet::runtime::qt
