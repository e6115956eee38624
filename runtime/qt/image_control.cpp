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

class ImageControl : public Control {
 public:
  ImageControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    label_ = new QLabel(host.client());
    label_->setAlignment(Qt::AlignCenter);
    // A picture; a click region over it may hide it from screen readers.
    setAccessibleRole(label_, QAccessible::Graphic);
    file_ = d.picture;
    QPixmap pixmap = programPixmap(file_);
    label_->setPixmap(pixmap);
    place(label_);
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

// A click region over a picture is what a screen reader meets: the logo,
// which the click starts and stops, is an animation named by the region and
// pressed through it; the picture below is not heard a second time.
class RegionControl : public Control {
 public:
  RegionControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    auto* area = new ClickArea(host.client(), [this] { raise(event::Accepted); });
    setAccessibleRole(area, QAccessible::Animation);
    place(area);
    area->setAccessibleDescription(QStringLiteral("Press to start or stop the animation"));
  }

  void windowBuilt() override {
    const ui::ControlDescription& d = description();
    for (const ui::ControlDescription& c : host_.description().controls) {
      if (c.kind != ui::ControlKind::Image || c.x != d.x || c.y != d.y || c.name.empty()) continue;
      if (Control* picture = host_.controlNamed(c.name); picture && picture->widget())
        setAccessibleHidden(picture->widget(), QAccessible::Graphic);
    }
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
