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
    if (d.font.color == "black") {
      QPalette palette = label_->palette();
      palette.setColor(QPalette::WindowText, Qt::black);
      label_->setPalette(palette);
    }
    place(label_);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

  void windowBuilt() override {
    if (description().kind != ui::ControlKind::Prompt) return;
    QChar letter = mnemonic(description().text);
    if (!letter.isNull() && menuTakes(letter)) {
      // Alt+letter opens the menu, as menu bars do; the prompt keeps its
      // underline but gives up the key.
      QString text = toQt(description().text);
      qsizetype at = text.indexOf(QLatin1Char('&'));
      QString shown = text.left(at).toHtmlEscaped() + "<u>" + text.mid(at + 1, 1).toHtmlEscaped() + "</u>" +
                      text.mid(at + 2).toHtmlEscaped();
      label_->setTextFormat(Qt::RichText);
      label_->setText(shown);
      return;
    }
    // The buddy is the next control in layout order that takes the focus.
    const auto& controls = host_.description().controls;
    bool after = false;
    for (const ui::ControlDescription& c : controls) {
      if (&c == &description()) {
        after = true;
        continue;
      }
      if (!after || c.name.empty()) continue;
      Control* next = host_.controlNamed(c.name);
      QWidget* w = next ? next->widget() : nullptr;
      if (w && w->focusPolicy() != Qt::NoFocus) {
        label_->setBuddy(w);
        return;
      }
    }
  }

  std::string caption() const override { return caption_; }
  void setCaption(std::string_view text) override {
    caption_ = std::string(text);
    label_->setTextFormat(Qt::PlainText);
    label_->setText(toQt(text));
  }

 private:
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
