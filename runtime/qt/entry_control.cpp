// One-line entries: the bound value through the picture, at most as many
// characters as the picture lets a user type. What is typed stays as typed
// until it is stored.
#include <QFocusEvent>
#include <QLineEdit>

#include "runtime/events.h"
#include "runtime/qt/control.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/field_text.h"

namespace quillet::runtime::qt {
namespace {

// The focus coming in selects the whole entry, so that what is typed first
// replaces the text; a click places the caret where it lands, and coming
// back to the window leaves a half-typed entry as it was.
class SelectingLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  bool fresh = true;  // nothing typed since the program set the text

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) return;
    if (reason == Qt::ActiveWindowFocusReason && !fresh) return;
    selectAll();
  }
};

class EntryControl : public Control {
 public:
  EntryControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    edit_ = new SelectingLineEdit(host.client());
    picture_ = ui::parsePicture(d.picture).value_or(ui::Picture{});
    QObject::connect(edit_, &QLineEdit::textEdited, [this] {
      dirty_ = true;
      edit_->fresh = false;
    });
    QObject::connect(edit_, &QLineEdit::returnPressed, [this] {
      if (dirty_) raise(event::Accepted);
    });
    place(edit_);
    if (!d.width) {
      // A natural width shows the picture's characters.
      QFontMetrics metrics(controlFont());
      edit_->resize(metrics.horizontalAdvance(QString(int(picture_.length) + 1, QLatin1Char('0'))) + 8,
                    edit_->height());
    }
  }

  void bind(std::span<const Binding> bindings) override {
    Control::bind(bindings);
    if (bindings.empty()) return;
    picture_ = controlPicture(description().picture, bindings[0]);
    edit_->setValidator(new ByteLimitValidator(typingLimit(picture_, bindings[0]), edit_));
  }

  void refresh() override {
    if (bindings_.empty()) return;
    edit_->setText(toQt(shownText(bindings_[0], picture_)));
    edit_->fresh = true;
    if (auto* limit = dynamic_cast<const ByteLimitValidator*>(edit_->validator())) limit->reset();
    dirty_ = false;
  }

  // A date or time that cannot be read keeps the value it had: the window
  // refuses its default button until it is mended (see unreadable()).
  void store() override {
    if (bindings_.empty()) return;
    const std::string text = typedText();
    if (!unreadableReason(picture_, text).empty()) return;
    storeTyped(bindings_[0], picture_, text);
    dirty_ = false;
  }

  std::string unreadable() const override {
    return bindings_.empty() ? std::string() : unreadableReason(picture_, typedText());
  }

  bool edited() const override { return dirty_; }

  // Positions are bytes of the field, 1-based.
  void select(std::int32_t start, std::int32_t end) override {
    Control::select(start, end);
    if (start <= 0) return;
    const QString text = edit_->text();
    int from = textIndexAt(text, start - 1);
    if (end >= start)
      edit_->setSelection(from, std::max(textIndexAt(text, end), from + 1) - from);
    else
      edit_->setCursorPosition(from);
  }

  std::int32_t selectionStart() const override {
    int at = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    return fieldBytesBefore(edit_->text(), at) + 1;
  }
  std::int32_t selectionEnd() const override {
    int at = edit_->hasSelectedText() ? edit_->selectionEnd() : edit_->cursorPosition();
    return fieldBytesBefore(edit_->text(), at);
  }

 private:
  std::string typedText() const { return fromQt(edit_->text()); }

  SelectingLineEdit* edit_;
  ui::Picture picture_;
  bool dirty_ = false;
};

}  // namespace

std::unique_ptr<Control> makeEntry(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<EntryControl>(d, host);
}

}  // namespace quillet::runtime::qt
