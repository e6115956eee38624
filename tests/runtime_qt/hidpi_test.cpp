// The main window on a screen of 1.75 device pixels per pixel: the layout
// is the same, pictures are drawn at the screen's density.
#include <QPainter>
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
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
