// The main window grows: the card list and the text boxes take the room,
// the form's entries widen, the letter bar and buttons keep their size; the
// layout size is the smallest, and the size is remembered in the profile.
#include <QFile>
#include <QListView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "runtime/profile_file.h"
#include "runtime/qt/dialog_units.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

class ResizeTest : public QtWindowTest {
 protected:
  QWidget* client() const { return widget(control::LastNameEntry)->parentWidget(); }
  QRect at(int control) const {
    QWidget* w = widget(control);
    return QRect(w->mapTo(client(), QPoint()), w->size());
  }
  void growBy(int dw, int dh) {
    QWidget* window = runtime.windowWidget();
    window->resize(window->size() + QSize(dw, dh));
    QTest::qWait(0);
  }
};

TEST_F(ResizeTest, ControlsFollowTheWindowAndTheLayoutSizeIsTheSmallest) {
  openMain();
  const int controls[] = {control::CardListBox, control::ContentsBox,   control::PhoneBox,
                          control::LastNameEntry, control::FirstNameEntry, control::CategoryCombo,
                          control::LetterA,     control::LetterZ,       control::ShowAllButton,
                          control::ExportButton, control::LogoImage};
  std::map<int, QRect> before;
  for (int c : controls) before[c] = at(c);
  const QSize layout = client()->size();

  growBy(300, 200);
  ASSERT_EQ(client()->size(), layout + QSize(300, 200));
  const QRect list = at(control::CardListBox), contents = at(control::ContentsBox), phones = at(control::PhoneBox);
  EXPECT_EQ(list.topLeft(), before[control::CardListBox].topLeft());
  EXPECT_EQ(list.size(), before[control::CardListBox].size() + QSize(100, 200));
  EXPECT_EQ(contents.height(), before[control::ContentsBox].height() + 200);
  EXPECT_GT(contents.width(), before[control::ContentsBox].width());
  // The form keeps its margins and gaps, whatever the rounding.
  EXPECT_EQ(phones.left() - contents.right(), before[control::PhoneBox].left() - before[control::ContentsBox].right());
  EXPECT_EQ(client()->width() - phones.right(), layout.width() - before[control::PhoneBox].right());
  EXPECT_EQ(contents.left() - list.right(), before[control::ContentsBox].left() - before[control::CardListBox].right());
  EXPECT_GT(at(control::LastNameEntry).width(), before[control::LastNameEntry].width());
  EXPECT_GT(at(control::FirstNameEntry).width(), before[control::FirstNameEntry].width());
  // The letter bar keeps its place; buttons and logo their size, above the form.
  for (int c : {control::LetterA, control::LetterZ}) EXPECT_EQ(at(c), before[c]) << c;
  for (int c : {control::ShowAllButton, control::ExportButton, control::LogoImage}) {
    EXPECT_EQ(at(c).size(), before[c].size()) << c;
    EXPECT_EQ(at(c).left() - at(control::ContentsBox).left(), before[c].left() - before[control::ContentsBox].left());
  }
  saveScreenshot(runtime.windowWidget(), "main_window_larger");

  // Back to a size below the layout's: the layout size it is, every control in place.
  runtime.windowWidget()->resize(100, 100);
  QTest::qWait(0);
  EXPECT_EQ(client()->size(), layout);
  for (int c : controls) EXPECT_EQ(at(c), before[c]) << c;

  runtime.windowWidget()->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([this, layout] { return client()->width() > layout.width(); }));
  EXPECT_GT(at(control::CardListBox).height(), before[control::CardListBox].height());
  saveScreenshot(runtime.windowWidget(), "main_window_maximized");
}

TEST_F(ResizeTest, DialogsKeepTheirSize) {
  openMain();
  std::array<char, 20> text{};
  std::uint8_t flag = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kFindDialog, {Binding::text(text), Binding::byte(&flag)}));
  QWidget* dialog = runtime.windowWidget();
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
}

TEST_F(ResizeTest, TheProfileRemembersSizeAndMaximizedStateBesideTheCurrentFile) {
  QTemporaryDir dir;
  const std::string profile = dir.filePath("QUILLET.INI").toStdString();
  ASSERT_TRUE(writeProfileString(profile, "CurrentFile", "QuilletFile", "/home/ann/cards.qlt"));
  runtime.rememberWindowSize(profile, "MainWindow");
  openMain();
  const QSize layout = runtime.windowWidget()->size();
  growBy(100, 80);
  runtime.closeWindow();
  EXPECT_EQ(readProfileString(profile, "MainWindow", "Width", ""), std::to_string(layout.width() + 100));
  EXPECT_EQ(readProfileString(profile, "MainWindow", "Maximized", ""), "0");
  EXPECT_EQ(readProfileString(profile, "CurrentFile", "QuilletFile", ""), "/home/ann/cards.qlt");

  openMain();
  EXPECT_EQ(runtime.windowWidget()->size(), layout + QSize(100, 80));
  runtime.windowWidget()->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return runtime.windowWidget()->isMaximized(); }));
  runtime.closeWindow();
  EXPECT_EQ(readProfileString(profile, "MainWindow", "Width", ""), std::to_string(layout.width() + 100));
  EXPECT_EQ(readProfileString(profile, "MainWindow", "Maximized", ""), "1");
  openMain();
  EXPECT_TRUE(QTest::qWaitFor([this] { return runtime.windowWidget()->isMaximized(); }));
  runtime.closeWindow();

  // A size smaller than the layout's, or none at all, gives the layout size.
  ASSERT_TRUE(writeProfileString(profile, "MainWindow", "Width", "20"));
  ASSERT_TRUE(writeProfileString(profile, "MainWindow", "Maximized", "0"));
  openMain();
  EXPECT_EQ(runtime.windowWidget()->width(), layout.width());
  runtime.closeWindow();

  // A size kept from a larger screen fits this one.
  ASSERT_TRUE(writeProfileString(profile, "MainWindow", "Width", "30000"));
  ASSERT_TRUE(writeProfileString(profile, "MainWindow", "Height", "20000"));
  openMain();
  const QSize screen = runtime.windowWidget()->screen()->availableGeometry().size();
  EXPECT_LE(runtime.windowWidget()->width(), screen.width());
  EXPECT_LE(runtime.windowWidget()->height(), screen.height());
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
