// Check boxes: ticked while the bound value is non-zero; ticking stores 1,
// clearing stores 0.
#include <QCheckBox>

#include "runtime/events.h"
#include "runtime/qt/control_kinds.h"

namespace quillet::runtime::qt {
namespace {

class CheckControl : public Control {
 public:
  CheckControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    box_ = new QCheckBox(toQt(d.text), host.client());
    // The text sits right of the box unless the layout says otherwise.
    box_->setLayoutDirection(d.textRight ? Qt::LeftToRight : Qt::RightToLeft);
    QObject::connect(box_, &QCheckBox::clicked, [this] {
      edited_ = true;
      raise(event::Accepted);
    });
    place(box_);
  }

  void refresh() override {
    if (!bindings_.empty()) box_->setChecked(bindings_[0].number() != 0);
    edited_ = false;
  }
  void store() override {
    if (!bindings_.empty()) bindings_[0].setNumber(box_->isChecked() ? 1 : 0);
    edited_ = false;
  }
  bool edited() const override { return edited_; }
  // A click reports itself; leaving the box adds nothing.
  void left() override {}
  std::string caption() const override { return fromQt(box_->text()); }
  void setCaption(std::string_view text) override { box_->setText(toQt(text)); }

 private:
  QCheckBox* box_;
  bool edited_ = false;
};

}  // namespace

std::unique_ptr<Control> makeCheck(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<CheckControl>(d, host);
}

}  // namespace quillet::runtime::qt
