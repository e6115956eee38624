// The help window over the program's own help document, and the icons and
// pictures every window names.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>

#include <set>

#include "runtime/qt/control.h"
#include "runtime/qt/help_window.h"
#include "runtime/qt/icon_store.h"
#include "support/window_fixture.h"
#include "ui/window_description.h"

namespace quillet::runtime::qt::testing {
namespace {

using HelpTest = MainWindowOpen;

// Drives the help window through the Help menu and runtime.help, then tests the parts behind it by
// themselves: topic list, keyword search, window placement and the programs' drawings. The
// HelpTest cases share the fixture's open main window, and there setHelpFile has to come first, as
// help requests before it create no window. The other cases call free functions and need no
// window. What the window shows is checked against the same topic table that the search tests
// read.
TEST_F(HelpTest, WithoutAHelpFileTheHelpActionsDoNothing) {
  widgetNamed<QAction>("HelpContentsItem")->trigger();
  widgetNamed<QAction>("HelpSearchItem")->trigger();
  runtime.help("~CoolStuff");
  EXPECT_EQ(runtime.helpWindow(), nullptr);
}

TEST_F(HelpTest, TopicsOpenByContextStringAndFromTheHelpMenu) {
  runtime.setHelpFile("Quillet.hlp");
  // The "~" is not part of the topic's own context string, which the table holds as "CoolStuff";
  // the lookup has to find it all the same.
  runtime.help("~CoolStuff");
  ASSERT_NE(runtime.helpWindow(), nullptr);
  EXPECT_TRUE(runtime.helpWindow()->isVisible());
  EXPECT_EQ(runtime.helpWindow()->shownFile(), "help/coolstuff.html");
  saveScreenshot(runtime.helpWindow(), "help_cool_stuff");

  widgetNamed<QAction>("HelpContentsItem")->trigger();
  EXPECT_EQ(runtime.helpWindow()->shownFile(), "help/contents.html");
  auto* page = runtime.helpWindow()->findChild<QTextBrowser*>("HelpPage");
  EXPECT_TRUE(page->toPlainText().contains("Browsing the card list"));

  // A link leads to its topic inside the document.
  page->setSource(QUrl("find.html"));
  EXPECT_TRUE(page->toPlainText().contains("Ignore Upper/Lower Case"));

  // The runtime serves both help actions itself, so after the two of them the program's queue must
  // still be empty.
  widgetNamed<QAction>("HelpSearchItem")->trigger();
  auto* search = runtime.helpWindow()->findChild<QLineEdit*>("HelpSearch");
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(runtime.queuedEvents(), 0u);
}

TEST_F(HelpTest, TheHelpWindowReadsLikeADesktopHelpBrowser) {
  runtime.setWindowIcon("~Quillet.ico");
  runtime.setHelpFile("Quillet.hlp");
  widgetNamed<QAction>("HelpContentsItem")->trigger();
  HelpWindow* help = runtime.helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_FALSE(help->windowIcon().isNull());
  help->activateWindow();
  // The window system activates a window in its own time. The wait keeps the focus and shortcut
  // checks below from running against a window that is not yet active.
  ASSERT_TRUE(QTest::qWaitFor([help] { return help->isActiveWindow(); }));
  // F1 leaves the cursor in the search box, its last keyword selected.
  auto* search = help->findChild<QLineEdit*>("HelpSearch");
  EXPECT_EQ(help->focusWidget(), search);
  // setText leaves nothing selected, so the selection checked below can only come from the second
  // Contents command.
  search->setText("phone");
  widgetNamed<QAction>("HelpContentsItem")->trigger();
  EXPECT_EQ(help->focusWidget(), search);
  EXPECT_EQ(search->selectedText(), "phone");
  search->clear();
  // Every title whole, in reading order.
  auto* matches = help->findChild<QListWidget*>("HelpMatches");
  EXPECT_EQ(matches->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  ASSERT_EQ(matches->count(), int(helpTopics().size()));
  EXPECT_EQ(matches->item(0)->text(), "How to Use Quillet");
  // With the scroll bar off, a title wider than the viewport could not be read to its end.
  for (int row = 0; row < matches->count(); ++row)
    EXPECT_LE(matches->fontMetrics().horizontalAdvance(matches->item(row)->text()), matches->viewport()->width())
        << matches->item(row)->text().toStdString();
  auto* page = help->findChild<QTextBrowser*>("HelpPage");
  EXPECT_FALSE(page->toHtml().contains("contents.html"));  // the contents page links only to other pages

  // The page follows the search; Enter opens the first match.
  search->setFocus();
  // The search runs on each letter typed. After Backspace the box holds "expor", which must still
  // lead to the same page, or the last of these checks would fail.
  QTest::keyClicks(search, "export");
  EXPECT_EQ(help->shownFile(), "help/exchange.html");
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClicks(search, "x");  // "exporx" matches nothing: the page stays
  EXPECT_EQ(help->shownFile(), "help/exchange.html");
  search->clear();
  QTest::keyClicks(search, "phone");
  QTest::keyClick(search, Qt::Key_Return);
  // The expected file comes from searchHelp itself, so the test holds when topics are moved or
  // renamed.
  EXPECT_EQ(help->shownFile(), searchHelp("phone").front()->file);
  EXPECT_EQ(help->focusWidget(), page);

  // Escape and Ctrl+W close it.
  QTest::keyClick(page, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  // Closing only hides the window: the same pointer stays valid and the next request shows it
  // again.
  runtime.help("~CoolStuff");
  EXPECT_TRUE(help->isVisible());
  help->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([help] { return help->isActiveWindow(); }));
  QTest::keyClick(page, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(help->isVisible());
}

// Joins all titles and bodies into one text and looks for each menu caption, tip and key name of
// the main window in it. A command added to the window but not to the help fails here. The search
// is for the exact letters, so case counts.
TEST(HelpDocument, DescribesEveryCommandAndKey) {
  std::string all;
  for (const HelpTopic& t : helpTopics()) all += t.title + "\n" + t.body + "\n";
  const ui::WindowDescription& main = *ui::windowDescription(kWindowDescription)->window(kMainWindow);
  for (const ui::ControlDescription& c : main.controls) {
    std::vector<std::string> named;
    if (c.kind == ui::ControlKind::Item) {
      // The caption's closing dots and spaces go one by one, so "File ..." is looked up as "File".
      QString caption = spokenText(c.text);
      while (caption.endsWith('.') || caption.endsWith(' ')) caption.chop(1);
      named.push_back(caption.toStdString());
    }
    if (!c.tip.empty()) named.push_back(c.tip);
    for (const std::string& key : {c.shortcut, c.tipKey})
      if (!key.empty()) named.push_back(key);
    for (const std::string& name : named) EXPECT_NE(all.find(name), std::string::npos) << name;
  }
}

TEST(HelpPlacement, BesideTheWindowWhereTheScreenHasRoom) {
  const QRect screen(0, 0, 1600, 1000);
  struct Case { QRect window; QPoint at; };
  // The help is 600 wide. Case one: the window ends at 800 and 800 + 600 fits in 1600. Case two:
  // it ends at 1550, so the help goes to 900 - 600 = 300. Case three fits on neither side and gets
  // 1600 - 600 = 1000, over the window. The top is the window's own.
  const Case cases[] = {
      {QRect(100, 50, 700, 400), QPoint(800, 50)},   // room on the right
      {QRect(900, 50, 650, 400), QPoint(300, 50)},   // only on the left
      {QRect(200, 80, 1300, 400), QPoint(1000, 80)}, // neither: at the screen's right
  };
  for (const Case& c : cases) EXPECT_EQ(placeBesideWindow(c.window, QSize(600, 440), screen), c.at) << c.window.x();
}

TEST(HelpDocument, KeywordSearchFindsTopicsByKeywordThenByText) {
  auto titles = [](std::string_view keyword) {
    std::vector<std::string> found;
    for (const HelpTopic* t : searchHelp(keyword)) found.push_back(t->title);
    return found;
  };
  // Case does not count in a keyword, and the order does: the best match must come first.
  EXPECT_EQ(titles("EXPORT").front(), "Keeping Two Card Files in Step");
  EXPECT_EQ(titles("").size(), helpTopics().size());
  EXPECT_TRUE(titles("no such word anywhere").empty());
  bool contextFound = false;
  for (const HelpTopic& t : helpTopics()) contextFound = contextFound || t.context == "CoolStuff";
  EXPECT_TRUE(contextFound);
  // Only the file's name decides, in any case and under any directory.
  EXPECT_TRUE(isProgramHelpFile("QUILLET.HLP"));
  EXPECT_TRUE(isProgramHelpFile("/usr/share/quillet/Quillet.hlp"));
  EXPECT_FALSE(isProgramHelpFile("other.hlp"));
}

TEST(ProgramPictures, EveryNamedIconIs32By32AndTheMakerPictureHasItsSize) {
  std::vector<std::string> names = {"~Quillet.ico", "~Quillet1.ico", "~Quillet2.ico", "~Quillet3.ico",
                                    "~Quillet4.ico", "~Quillet5.ico"};
  const ui::DescriptionFile* file = ui::windowDescription(kWindowDescription);
  ASSERT_NE(file, nullptr);
  for (const auto& window : file->windows)
    for (const auto& c : window.controls) {
      if (!c.icon.empty()) names.push_back(c.icon);
      // The maker picture is not square and has its own check further down.
      if (c.kind == ui::ControlKind::Image && c.picture != "MAKER.BMP") names.push_back(c.picture);
    }
  // Keeps the loop below from passing on a short list; the 6 are the names given at the start.
  EXPECT_GE(names.size(), 6u + 26u + 9u);
  for (const std::string& name : names) {
    // The design size, then the drawings for screens two and three times as dense.
    std::vector<QPixmap> drawings = programPixmaps(name);
    // Stops here on a wrong count, as the loop indexes the drawings 0 to 2.
    ASSERT_EQ(drawings.size(), 3u) << name;
    for (int density = 1; density <= 3; ++density) {
      const QPixmap& pixmap = drawings[size_t(density - 1)];
      EXPECT_EQ(pixmap.size(), QSize(32, 32) * density) << name;
      QImage image = pixmap.toImage();
      std::set<QRgb> colours;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
      EXPECT_LE(colours.size(), 17u) << name;  // 16 colours and the transparent ground
    }
  }
  // One picture answers to both spellings, with or without "~" and in either case.
  EXPECT_EQ(programPixmap("QUILLET.ICO").toImage(), programPixmaps("~Quillet.ico").front().toImage());
  // Denser drawings are drawn finer, not the design's pixels blown up.
  for (const char* name : {"QUILLET.ICO", "A.ICO", "FIND.ICO"}) {
    std::vector<QPixmap> drawings = programPixmaps(name);
    // Fast scaling repeats each pixel as a two by two block, just what a blown-up drawing would
    // be. The formats are made equal below because images of different formats compare as
    // different, and the check would then prove nothing.
    QImage doubled = drawings[0].toImage().scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_NE(drawings[1].toImage().convertToFormat(doubled.format()), doubled) << name;
  }
  EXPECT_EQ(programPixmap("MAKER.BMP").size(), QSize(168, 45));
  EXPECT_TRUE(programPixmap("NOSUCH.ICO").isNull());
  // Every animation frame differs from the picture at rest.
  QImage rest = programPixmap("QUILLET.ICO").toImage();
  for (int frame = 1; frame <= 5; ++frame)
    EXPECT_NE(programPixmap("~Quillet" + std::to_string(frame) + ".ico").toImage(), rest) << frame;
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
