// The windows under a dark desktop palette: texts take the palette's
// colours and disabled icons stay legible on the dark buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include "runtime/qt/icon_store.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

// A dark theme as a desktop sets it: light text on dark grounds in every
// colour group.
QPalette darkPalette() {
  QPalette dark(QColor(53, 53, 53), QColor(45, 45, 45));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    dark.setColor(group, QPalette::Window, QColor(45, 45, 45));
    dark.setColor(group, QPalette::Base, QColor(30, 30, 30));
    dark.setColor(group, QPalette::Button, QColor(53, 53, 53));
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      dark.setColor(group, text, disabled ? QColor(127, 127, 127) : QColor(230, 230, 230));
  }
  return dark;
}

double lightness(QColor c) { return qGray(c.rgb()) / 255.0; }

// How far the opaque pixels of `picture` lie from `ground`, on average.
double meanContrast(const QImage& picture, QColor ground) {
  double sum = 0;
  int counted = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor p = picture.pixelColor(x, y);
      if (p.alpha() < 128) continue;
      sum += std::abs(lightness(p) - lightness(ground));
      ++counted;
    }
  return counted ? sum / counted : 0;
}

class DarkThemeTest : public QtWindowTest {
 protected:
  void SetUp() override {
    light_ = QApplication::palette();
    QApplication::setPalette(darkPalette());
    openMain();
  }
  void TearDown() override {
    QtWindowTest::TearDown();
    QApplication::setPalette(light_);
  }

 private:
  QPalette light_;
};

TEST_F(DarkThemeTest, DisabledIconsReadOnDarkButtons) {
  runtime.disable(control::SaveButton);
  runtime.disable(control::UndoButton);
  for (int c : {control::SaveButton, control::UndoButton}) {
    auto* button = static_cast<QAbstractButton*>(widget(c));
    ASSERT_FALSE(button->isEnabled());
    const QColor ground = button->palette().color(QPalette::Button);
    const QImage disabled = button->icon().pixmap(button->iconSize(), QIcon::Disabled).toImage();
    const QImage enabled = button->icon().pixmap(button->iconSize(), QIcon::Normal).toImage();
    // Dimmer than the enabled icon, yet far from the ground.
    EXPECT_GE(meanContrast(disabled, ground), 0.25) << c;
    EXPECT_NE(disabled, enabled) << c;
  }
  saveScreenshot(runtime.windowWidget(), "dark_theme_main_window");
}

// The desktop switches back to a light theme while the window is open.
TEST_F(DarkThemeTest, IconsFollowAPaletteChangedWhileTheWindowIsOpen) {
  QApplication::setPalette(QPalette(QColor(239, 239, 239)));
  QCoreApplication::processEvents();
  auto* save = static_cast<QAbstractButton*>(widget(control::SaveButton));
  const QColor ground = save->palette().color(QPalette::Button);
  ASSERT_GT(lightness(ground), 0.8);
  const QImage shown = save->icon().pixmap(save->iconSize(), QIcon::Disabled).toImage();
  EXPECT_GE(meanContrast(shown, ground), 0.25);
  // Drawn again for the light buttons, not kept from the dark ones.
  EXPECT_EQ(shown, programIcon("SAVE.ICO", save->palette()).pixmap(save->iconSize(), QIcon::Disabled).toImage());
}

TEST_F(DarkThemeTest, AboutTextsTakeThePalettesColours) {
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kAboutDialog, {}));
  QWidget* about = runtime.windowWidget();
  activate();
  const QColor ground = about->palette().color(QPalette::Window);
  int texts = 0;
  for (QLabel* label : about->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    ++texts;
    const QColor ink = label->palette().color(label->foregroundRole());
    EXPECT_GE(std::abs(lightness(ink) - lightness(ground)), 0.5) << label->text().toStdString();
  }
  EXPECT_GE(texts, 10);
  saveScreenshot(about, "dark_theme_about_box");
  runtime.closeWindow();
}

TEST(DisabledFormTest, InkTakesTheInkColourAndPaperStaysNearTheGround) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(0, 0, 0, 255));      // ink
  picture.setPixel(1, 0, qRgba(255, 255, 255, 0));  // transparent paper
  const QImage form = disabledForm(picture, QColor(200, 200, 200), QColor(40, 40, 40));
  EXPECT_EQ(form.pixelColor(0, 0), QColor(200, 200, 200));
  EXPECT_EQ(qAlpha(form.pixel(1, 0)), 0);
  EXPECT_EQ(qRed(form.pixel(1, 0)), 96);  // a third of the way, never the ground itself
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
