// Multi-line text boxes: wrapped, without scroll bars, holding at most what
// the bound field holds. Lines are kept in the field separated by CR LF.
// A registered pre-alert key (Enter) raises its event first; the key's own
// work (the line break) is the event's default action.
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <optional>

#include "base/fixed_text.h"
#include "runtime/events.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/field_text.h"

namespace quillet::runtime::qt {
namespace {

// The field's bytes for the box's text: line breaks take two.
std::size_t fieldBytes(const QString& text) { return std::size_t(text.toUtf8().size() + text.count(QLatin1Char('\n'))); }

class CappedTextEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  std::size_t capacity = 0;
  std::function<bool(QKeyEvent*)> keyHook;  // true: the key was taken
  // Bytes held when a character did not fit: the box is full until its
  // text gets shorter, so it always holds the start of what was typed.
  std::optional<std::size_t> full;

  // `inserted` replaces the selection if the result still fits; false if not.
  bool insertFitting(const QString& inserted) {
    QTextCursor cursor = textCursor();
    const std::size_t now = fieldBytes(toPlainText());
    if (full && now < *full) full.reset();
    const std::size_t room = full ? std::min(*full, capacity) : capacity;
    std::size_t after = now - fieldBytes(cursor.selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
    QString fitting = inserted;
    while (!fitting.isEmpty() && after + fieldBytes(fitting) > room)
      fitting.chop(fitting.size() > 1 && fitting.back().isLowSurrogate() ? 2 : 1);
    if (fitting.size() != inserted.size()) full = after + fieldBytes(fitting);
    if (fitting.isEmpty() && !inserted.isEmpty()) return false;
    cursor.insertText(fitting);
    setTextCursor(cursor);
    return fitting.size() == inserted.size();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (keyHook && keyHook(event)) return;
    QString text = event->text();
    bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (capacity > 0 && (lineBreak || (!text.isEmpty() && text.at(0).isPrint()))) {
      insertFitting(lineBreak ? QStringLiteral("\n") : text);
      ensureCursorVisible();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (capacity > 0 && source->hasText())
      insertFitting(source->text().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    else
      QPlainTextEdit::insertFromMimeData(source);
  }
};

class TextBoxControl : public Control {
 public:
  TextBoxControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    edit_ = new CappedTextEdit(host.client());
    edit_->setLineWrapMode(d.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(d.vscroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(d.hscroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit_->setTabChangesFocus(true);
    edit_->setReadOnly(d.readOnly);
    edit_->document()->setDocumentMargin(2);
    edit_->keyHook = [this](QKeyEvent* event) { return preAlert(event); };
    QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
      if (!programmatic_) dirty_ = true;
    });
    place(edit_);
  }

  void bind(std::span<const Binding> bindings) override {
    Control::bind(bindings);
    if (!bindings.empty()) edit_->capacity = bindings[0].size();
  }

  void refresh() override {
    if (bindings_.empty()) return;
    QString text = toQt(bindings_[0].text());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    programmatic_ = true;
    QTextCursor cursor = edit_->textCursor();
    int position = cursor.position();
    edit_->setPlainText(text);
    edit_->full.reset();
    cursor = edit_->textCursor();
    cursor.setPosition(std::min(position, int(text.size())));
    edit_->setTextCursor(cursor);
    programmatic_ = false;
    dirty_ = false;
  }
  void store() override {
    if (bindings_.empty()) return;
    QString text = edit_->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    bindings_[0].store(fromQt(text));
    dirty_ = false;
  }
  bool edited() const override { return dirty_; }

  // Positions count characters of the field, a line break as two.
  void select(std::int32_t start, std::int32_t end) override {
    Control::select(start, end);
    if (start <= 0) return;
    QTextCursor cursor = edit_->textCursor();
    cursor.setPosition(boxPosition(start - 1));
    if (end >= start) cursor.setPosition(boxPosition(end), QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
  }
  std::int32_t selectionStart() const override {
    return fieldPosition(edit_->textCursor().selectionStart()) + 1;
  }
  std::int32_t selectionEnd() const override {
    QTextCursor cursor = edit_->textCursor();
    return cursor.hasSelection() ? fieldPosition(cursor.selectionEnd()) : fieldPosition(cursor.position());
  }

 private:
  bool preAlert(QKeyEvent* event) {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto& keys = description().preAlertKeys;
    if (!enter || std::find(keys.begin(), keys.end(), key::Enter) == keys.end()) return false;
    // The box may be gone by the time the default action runs.
    QPointer<CappedTextEdit> edit = edit_;
    raise(event::PreAlertKey, key::Enter, [edit] {
      if (!edit) return;
      edit->insertFitting(QStringLiteral("\n"));
      edit->ensureCursorVisible();
    });
    return true;
  }

  // A field position (0-based bytes, line breaks two) in the box, and back.
  int boxPosition(std::int32_t field) const { return textIndexAt(edit_->toPlainText(), field, 2); }
  std::int32_t fieldPosition(int box) const { return fieldBytesBefore(edit_->toPlainText(), box, 2); }

  CappedTextEdit* edit_;
  bool dirty_ = false;
  bool programmatic_ = false;
};

}  // namespace

std::unique_ptr<Control> makeTextBox(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<TextBoxControl>(d, host);
}

}  // namespace quillet::runtime::qt
