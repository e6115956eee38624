// Option groups and their radios. The letter bar is a group without a frame
// whose radios show icons instead of text; the group's value is the ordinal
// of the chosen radio (1 = first), and choosing one raises the group's
// accepted event. The group is an invisible widget holding its radios, so
// that screen readers hear them as radio buttons of the group.
#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QToolButton>
#include <cmath>

#include "runtime/events.h"
#include "runtime/qt/accessible_role.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/icon_store.h"

namespace quillet::runtime::qt {
namespace {

class OptionControl : public Control {
 public:
  OptionControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    auto* area = new QWidget(host.client());
    setAccessibleRole(area, QAccessible::Grouping);
    area->setFocusPolicy(Qt::NoFocus);
    place(area);
    group_ = new QButtonGroup(host.client());
    group_->setExclusive(true);
    QObject::connect(group_, &QButtonGroup::idClicked, [this](int) {
      edited_ = true;
      raise(event::Accepted);
    });
  }

  // Where the radios live: the group's own rectangle.
  QWidget* area() const { return Control::widget(); }
  // The group raises events, but the focus goes to its radios.
  QWidget* widget() const override { return nullptr; }
  std::vector<QWidget*> placedWidgets() const override { return {area()}; }

  void addRadio(QAbstractButton* radio) { group_->addButton(radio, int(group_->buttons().size()) + 1); }
  void removeRadio(QAbstractButton* radio) { group_->removeButton(radio); }

  void refresh() override {
    if (bindings_.empty()) return;
    int ordinal = int(bindings_[0].number());
    if (QAbstractButton* radio = group_->button(ordinal)) {
      radio->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
      group_->setExclusive(false);
      checked->setChecked(false);
      group_->setExclusive(true);
    }
    edited_ = false;
  }
  void store() override {
    if (!bindings_.empty()) bindings_[0].setNumber(choice());
    edited_ = false;
  }
  bool edited() const override { return edited_; }
  std::int32_t choice() const override { return std::max(0, group_->checkedId()); }
  void select(std::int32_t start, std::int32_t) override {
    QAbstractButton* radio = group_->button(start > 0 ? start : std::max(1, group_->checkedId()));
    if (radio) radio->setFocus(Qt::OtherFocusReason);
  }
  void setEnabled(bool enabled) override {
    for (QAbstractButton* b : group_->buttons()) b->setEnabled(enabled);
  }
  void setVisible(bool visible) override {
    for (QAbstractButton* b : group_->buttons()) b->setVisible(visible);
  }

 private:
  QButtonGroup* group_;
  bool edited_ = false;
};

// The chosen radio's icon looks pressed in: shaded, inside a dark frame,
// in each of the picture's drawings.
QIcon radioIcon(const std::string& file) {
  QIcon icon;
  for (const QPixmap& normal : programPixmaps(file)) {
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    const qreal density = normal.width() / 32.0;
    QPixmap chosen = normal;
    QPainter painter(&chosen);
    QColor shade = QApplication::palette().color(QPalette::Highlight);
    shade.setAlpha(110);
    painter.fillRect(chosen.rect(), shade);
    const int pen = int(std::lround(3 * density));
    painter.setPen(QPen(Qt::black, pen));
    painter.drawRect(chosen.rect().adjusted(pen / 2, pen / 2, -(pen + 1) / 2, -(pen + 1) / 2));
    painter.end();
    icon.addPixmap(chosen, QIcon::Normal, QIcon::On);
  }
  return icon;
}

class RadioControl : public Control {
 public:
  RadioControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    group_ = dynamic_cast<OptionControl*>(host.controlNamed(d.parent));
    QWidget* area = group_ ? group_->area() : nullptr;
    auto* radio = new QToolButton(area ? area : host.client());
    setAccessibleRole(radio, QAccessible::RadioButton);
    radio->setCheckable(true);
    radio->setAutoRaise(false);
    radio->setFocusPolicy(Qt::StrongFocus);
    if (!d.icon.empty()) {
      radio->setIcon(radioIcon(d.icon));
      radio->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
      radio->setText(toQt(d.text));
    }
    radio->setToolTip(toQt(d.tip));
    place(radio);
    if (area) radio->move(radio->pos() - area->pos());  // the layout's positions are the window's
    radio->setIconSize(radio->size() - QSize(2, 2));
    if (group_) group_->addRadio(radio);
    radio_ = radio;
  }
  ~RadioControl() override {
    if (group_ && radio_) group_->removeRadio(radio_);
  }

 private:
  OptionControl* group_;
  QPointer<QToolButton> radio_;
};

}  // namespace

std::unique_ptr<Control> makeOption(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<OptionControl>(d, host);
}
std::unique_ptr<Control> makeRadio(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<RadioControl>(d, host);
}

}  // namespace quillet::runtime::qt
