// The tab sheet: one row of tabs (scroll buttons reach those beyond the
// sheet's width) over a framed pane. Tabs are controls of their own; the
// sheet's value is the ordinal of the selected tab.
#include <QPainter>
#include <QTabBar>
#include <functional>

#include "runtime/events.h"
#include "runtime/qt/accessible_role.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/frame_edges.h"
#include "runtime/qt/tab_sheet.h"

namespace quillet::runtime::qt {
namespace {

// The pane's frame, one pixel wide on every side.
class PaneFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fillFrameEdges(painter, rect(), frameEdgeColour(palette()));
  }
};

// The sheet's area holds its tab row over its framed pane. The row is only
// as wide as its tabs, so that beside them the pane's top edge shows at any
// screen density; the pane's top lies under the row's foot, where the chosen
// tab joins it.
class SheetArea : public QWidget {
 public:
  explicit SheetArea(QWidget* parent) : QWidget(parent) {
    pane = new PaneFrame(this);
    bar = new SheetBar(this);
    bar->laidOut = [this] { layOut(); };
  }

  class SheetBar : public QTabBar {
   public:
    using QTabBar::QTabBar;
    std::function<void()> laidOut;

   protected:
    void tabLayoutChange() override {
      QTabBar::tabLayoutChange();
      if (laidOut) laidOut();
    }
  };

  void layOut() {
    if (barHeight == 0) return;
    bar->setGeometry(0, 0, std::min(width(), bar->sizeHint().width()), barHeight);
    pane->setGeometry(0, barHeight - kJoin, width(), height() - barHeight + kJoin);
  }

  static constexpr int kJoin = 2;  // pixels of the pane under the tab row
  PaneFrame* pane;
  SheetBar* bar;
  int barHeight = 0;

 protected:
  void resizeEvent(QResizeEvent*) override { layOut(); }
};

class SheetControl : public Control, public TabSheet {
 public:
  SheetControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    area_ = new SheetArea(host.client());
    // Screen readers hear the tabs as the sheet's, under the sheet's name.
    setAccessibleRole(area_, QAccessible::Grouping);
    bar_ = area_->bar;
    bar_->setObjectName(toQt(d.name + "Bar"));
    bar_->setFont(controlFont());
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    bar_->setElideMode(Qt::ElideNone);
    bar_->setDrawBase(false);
    // An empty bar has no height yet: measure it with one tab.
    bar_->addTab(QStringLiteral("ALL"));
    area_->barHeight = bar_->sizeHint().height();
    bar_->removeTab(0);
    place(area_);
    area_->layOut();
    QObject::connect(bar_, &QTabBar::currentChanged, [this](int) {
      if (programmatic_) return;
      edited_ = true;
      raise(event::NewSelection);
    });
  }

  void windowBuilt() override {
    // Everything the layout puts on the sheet lies above it.
    area_->lower();
  }

  QWidget* widget() const override { return bar_; }
  std::vector<QWidget*> placedWidgets() const override { return {area_}; }

  void refresh() override {
    if (bindings_.empty()) return;
    int ordinal = int(bindings_[0].number());
    if (ordinal >= 1 && ordinal <= bar_->count()) selectIndex(ordinal - 1);
  }
  void store() override {
    if (!bindings_.empty()) bindings_[0].setNumber(choice());
    edited_ = false;
  }
  bool edited() const override { return edited_; }
  // Choosing a tab is reported by its new-selection event alone.
  void left() override {}
  std::int32_t choice() const override { return bar_->currentIndex() + 1; }
  void select(std::int32_t start, std::int32_t end) override {
    Control::select(start, end);
    if (start >= 1 && start <= bar_->count()) selectIndex(start - 1);
  }
  void setEnabled(bool enabled) override { area_->setEnabled(enabled); }
  void setVisible(bool visible) override { area_->setVisible(visible); }

  // TabSheet
  int addTab(int number, const QString& caption) override {
    numbers_.push_back(number);
    programmatic_ = true;
    int index = bar_->addTab(caption);
    programmatic_ = false;
    tabsChanged();
    return index;
  }
  void removeTab(int number) override {
    int index = indexOf(number);
    if (index < 0) return;
    numbers_.erase(numbers_.begin() + index);
    programmatic_ = true;
    bar_->removeTab(index);
    programmatic_ = false;
    keepBound();  // the removed tab may have been the selected one
    tabsChanged();
  }
  int indexOf(int number) const override {
    for (size_t i = 0; i < numbers_.size(); ++i)
      if (numbers_[i] == number) return int(i);
    return -1;
  }
  void selectIndex(int index) override {
    programmatic_ = true;
    bar_->setCurrentIndex(index);
    programmatic_ = false;
    keepBound();
  }
  QTabBar* bar() const override { return bar_; }
  void tabsChanged() override { area_->layOut(); }

 private:
  // The bound value is the selected tab's ordinal also after the program
  // changed it, or the next refresh would bring the old tab back.
  void keepBound() {
    if (!bindings_.empty()) bindings_[0].setNumber(choice());
  }

  SheetArea* area_;
  QTabBar* bar_;
  std::vector<int> numbers_;
  bool programmatic_ = false;
  bool edited_ = false;
};

class TabControl : public Control {
 public:
  TabControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    sheet_ = dynamic_cast<TabSheet*>(host.controlNamed(d.parent));
    if (sheet_) sheet_->addTab(d.number, toQt(d.text));
  }
  ~TabControl() override {
    if (sheet_) sheet_->removeTab(number());
  }

  void select(std::int32_t, std::int32_t) override {
    if (!sheet_) return;
    int index = sheet_->indexOf(number());
    if (index >= 0) sheet_->selectIndex(index);
  }
  // Captions are category names as the user typed them: an "&" is shown,
  // never taken as a mnemonic.
  std::string caption() const override {
    int index = sheet_ ? sheet_->indexOf(number()) : -1;
    return index < 0 ? std::string() : fromQt(sheet_->bar()->tabText(index).replace("&&", "&"));
  }
  void setCaption(std::string_view text) override {
    int index = sheet_ ? sheet_->indexOf(number()) : -1;
    if (index < 0) return;
    sheet_->bar()->setTabText(index, toQt(text).replace('&', "&&"));
    sheet_->tabsChanged();
  }
  void setEnabled(bool enabled) override {
    int index = sheet_ ? sheet_->indexOf(number()) : -1;
    if (index >= 0) sheet_->bar()->setTabEnabled(index, enabled);
  }
  void setVisible(bool visible) override {
    int index = sheet_ ? sheet_->indexOf(number()) : -1;
    if (index < 0) return;
    sheet_->bar()->setTabVisible(index, visible);
    sheet_->tabsChanged();
  }

 private:
  TabSheet* sheet_;
};

}  // namespace

std::unique_ptr<Control> makeSheet(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<SheetControl>(d, host);
}
std::unique_ptr<Control> makeTab(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<TabControl>(d, host);
}

}  // namespace quillet::runtime::qt
