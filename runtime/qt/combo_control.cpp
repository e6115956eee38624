// Combo boxes: an entry with the picture's limit and a drop-down of a few
// rows listing the lines of the bound in-memory list.
#include <QComboBox>
#include <QLineEdit>
#include <QStringListModel>

#include "base/fixed_text.h"
#include "runtime/events.h"
#include "runtime/list_source.h"
#include "runtime/qt/accessible_role.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/field_text.h"

namespace quillet::runtime::qt {
namespace {

// The first binding supplies the entry's text, and a second, when there is one, the rows. Rows and
// entry are kept apart: reloading the list must not change the text, and typing never adds a row.
// Both typing and picking a row mark the control dirty until the next refresh or store.
class ComboControl : public Control {
 public:
  ComboControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    combo_ = new QComboBox(host.client());
    // Must come before lineEdit() is used below: a combo box that is not editable has none.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(d.dropRows > 0 ? d.dropRows : 6);
    rows_ = new QStringListModel(combo_);
    combo_->setModel(rows_);
    // Qt gives an editable combo box a completer, which would fill in text the user did not type.
    combo_->setCompleter(nullptr);
    QLineEdit* edit = combo_->lineEdit();
    // textEdited is silent when the program sets the text, so a refresh does not count as an edit.
    QObject::connect(edit, &QLineEdit::textEdited, [this] { dirty_ = true; });
    QObject::connect(edit, &QLineEdit::returnPressed, [this] {
      if (dirty_) raise(event::Accepted);
    });
    QObject::connect(combo_, &QComboBox::activated, [this](int) {
      dirty_ = true;
      raise(event::NewSelection);
    });
    place(combo_);
    // Heard by its prompt's name, with its text as the value.
    setAccessibleRole(combo_, QAccessible::ComboBox);
  }

  void bind(std::span<const Binding> bindings) override {
    Control::bind(bindings);
    if (bindings.empty()) return;
    picture_ = controlPicture(description().picture, bindings[0]);
    combo_->lineEdit()->setValidator(new ByteLimitValidator(typingLimit(picture_, bindings[0]), combo_));
    // With a single binding, a source given through setListSource stays in place.
    if (bindings.size() > 1) source_ = bindings[1].listSource();
  }
  void setListSource(const ListSource* source) override {
    source_ = source;
    reloadRows();
  }

  void refresh() override {
    reloadRows();
    if (!bindings_.empty()) combo_->lineEdit()->setText(toQt(shownText(bindings_[0], picture_)));
    // Without this, a limit reached in the old text could still hold back typing in the new one.
    if (auto* limit = dynamic_cast<const ByteLimitValidator*>(combo_->lineEdit()->validator())) limit->reset();
    dirty_ = false;
  }
  void store() override {
    if (!bindings_.empty()) storeTyped(bindings_[0], picture_, fromQt(combo_->lineEdit()->text()));
    dirty_ = false;
  }
  bool edited() const override { return dirty_; }
  // Its prompt has named it by now: the entry inside takes the same name.
  void windowBuilt() override { combo_->lineEdit()->setAccessibleName(combo_->accessibleName()); }

 private:
  void reloadRows() {
    QStringList lines;
    // Rows count from 1; without a source the list is simply emptied.
    if (source_)
      for (std::int32_t row = 1; row <= source_->rowCount(); ++row)
        lines << toQt(base::clip(source_->rowText(row)));
    QString text = combo_->lineEdit()->text();
    rows_->setStringList(lines);
    // Replacing the rows and clearing the selection can both overwrite the entry, so its text is
    // saved before and put back last.
    combo_->setCurrentIndex(-1);
    combo_->lineEdit()->setText(text);
  }

  QComboBox* combo_;
  QStringListModel* rows_;
  ui::Picture picture_;
  // Not owned: it must stay valid for as long as rows can be reloaded.
  const ListSource* source_ = nullptr;
  bool dirty_ = false;
};

}  // namespace

std::unique_ptr<Control> makeCombo(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<ComboControl>(d, host);
}

}  // namespace quillet::runtime::qt
