// The main window on a screen of 1.75 device pixels per pixel: the layout
// is the same, pictures are drawn at the screen's density.
#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "runtime/qt/icon_store.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

// Set before the test's QApplication exists.
const bool scaled = qputenv("QT_SCALE_FACTOR", "1.75");

using HiDpiTest = MainWindowOpen;

TEST_F(HiDpiTest, TheWindowIsDrawnAtTheScreensDensity) {
  ASSERT_TRUE(scaled);
  EXPECT_DOUBLE_EQ(runtime.windowWidget()->devicePixelRatioF(), 1.75);
  saveScreenshot(runtime.windowWidget(), "main_window_1.75x");
  // The sheet's frame keeps its top edge right of the tabs.
  auto* bar = widgetNamed<QTabBar>("TabSheetBar");
  QWidget* pane = nullptr;
  for (QWidget* w : bar->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != bar) pane = w;
  ASSERT_NE(pane, nullptr);
  QImage sheet = bar->parentWidget()->grab().toImage();
  const QColor ground = pane->palette().color(QPalette::Window);
  const int x = int((bar->width() + 20) * 1.75), top = int(pane->y() * 1.75);
  bool edge = false;
  for (int y = top; y <= top + 1; ++y) edge = edge || sheet.pixelColor(x, y) != ground;
  EXPECT_TRUE(edge) << "no frame at device row " << top;
  // The logo is made from a drawing dense enough for the screen, not blown up.
  auto* logo = static_cast<QLabel*>(widget(control::LogoImage));
  QPixmap shown = logo->pixmap();
  EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 1.75);
  EXPECT_GE(shown.width(), int(std::min(logo->width(), logo->height()) * 1.75) - 1);
  // Buttons and letters hold every drawing; the screen takes the one it needs.
  for (int c : {control::SaveButton, control::LetterA}) {
    QIcon icon = static_cast<QAbstractButton*>(widget(c))->icon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(96, 96))) << c;
  }
}

// Each edge of a box's frame shows in the window: in the middle of the
// edge, one of the two device rows (or columns) it may fall on is neither
// the ground outside nor the white inside.
TEST_F(HiDpiTest, BoxesKeepEveryEdgeOfTheirFrame) {
  QWidget* window = runtime.windowWidget();
  const QImage shot = window->grab().toImage();
  const double dpr = 1.75;
  for (int c : {control::CardListBox, control::ContentsBox, control::PhoneBox}) {
    QWidget* box = widget(c);
    const QRect r(box->mapTo(window, QPoint(0, 0)), box->size());
    const QColor ground = box->palette().color(QPalette::Window), inside = box->palette().color(QPalette::Base);
    auto drawn = [&](int x, int y) {
      const QColor p = shot.pixelColor(x, y);
      return p != ground && p != inside;
    };
    const int midX = int((r.left() + r.width() / 2) * dpr), midY = int((r.top() + r.height() / 2) * dpr);
    const int left = int(r.left() * dpr), top = int(r.top() * dpr);
    const int right = int((r.right() + 1) * dpr) - 1, bottom = int((r.bottom() + 1) * dpr) - 1;
    EXPECT_TRUE(drawn(midX, top) || drawn(midX, top + 1)) << c << " top";
    EXPECT_TRUE(drawn(left, midY) || drawn(left + 1, midY)) << c << " left";
    EXPECT_TRUE(drawn(midX, bottom) || drawn(midX, bottom - 1)) << c << " bottom";
    EXPECT_TRUE(drawn(right, midY) || drawn(right - 1, midY)) << c << " right";
  }
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
