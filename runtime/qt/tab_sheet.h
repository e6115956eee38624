// What a tab control needs from the sheet it belongs to.
#pragma once

#include <QString>

class QTabBar;

namespace quillet::runtime::qt {

class TabSheet {
 public:
  virtual ~TabSheet() = default;
  // Adds a tab for control `number` at the end; returns its index.
  virtual int addTab(int number, const QString& caption) = 0;
  virtual void removeTab(int number) = 0;
  virtual int indexOf(int number) const = 0;  // -1: no such tab
  virtual void selectIndex(int index) = 0;    // raises no event
  virtual QTabBar* bar() const = 0;
  // A tab's caption or visibility changed: the row takes its new width.
  virtual void tabsChanged() = 0;
};

}  // namespace quillet::runtime::qt
