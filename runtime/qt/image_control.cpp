// Images showing a program picture, and the invisible click regions that
// lie over them.
#include <QLabel>
#include <QMouseEvent>

#include "runtime/events.h"
#include "runtime/qt/accessible_role.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/icon_store.h"

namespace quillet::runtime::qt {
namespace {

// Shows one picture in a label that belongs to the host's client widget. file_ keeps the name as
// given, so image() returns exactly what was set.
class ImageControl : public Control {
 public:
  ImageControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    label_ = new QLabel(host.client());
    label_->setAlignment(Qt::AlignCenter);
    file_ = d.picture;
    QPixmap pixmap = programPixmap(file_);
    label_->setPixmap(pixmap);
    place(label_);
    // A missing width or height lets the first picture decide the label's size.
    if (!d.width || !d.height) label_->resize(pixmap.size());
    show();
  }

  std::string image() const override { return file_; }
  void setImage(std::string_view file) override {
    file_ = std::string(file);
    show();
  }

 private:
  void show() {
    // Pictures that have a size in the layout are fitted into it, drawn
    // from the drawing the screen's density needs.
    QSize size = programPixmap(file_).size();
    // Both measures must be given for fitting; otherwise the picture keeps its design size.
    if (description().width && description().height) size = label_->size();
    label_->setPixmap(programPixmap(file_, size, label_->devicePixelRatioF()));
  }

  QLabel* label_;
  std::string file_;
};

// Paints nothing and has no background of its own, so what lies beneath stays visible while clicks
// land here.
class ClickArea : public QWidget {
 public:
  ClickArea(QWidget* parent, std::function<void()> clicked) : QWidget(parent), clicked_(std::move(clicked)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Reacts to the press, not the release, and only to the left button.
    if (event->button() == Qt::LeftButton) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

class RegionControl : public Control {
 public:
  RegionControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    // The callback captures this control, so the control must outlive any click on the area.
    auto* area = new ClickArea(host.client(), [this] { raise(event::Accepted); });
    // The area has no text or look of its own; the role presents it to screen readers as a button.
    setAccessibleRole(area, QAccessible::Button);
    place(area);
  }
};

}  // namespace

std::unique_ptr<Control> makeImage(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<ImageControl>(d, host);
}
std::unique_ptr<Control> makeRegion(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<RegionControl>(d, host);
}

}  // namespace quillet::runtime::qt
