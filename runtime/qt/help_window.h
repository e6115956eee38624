// The help window: the program's own help document, shown topic by topic,
// with its contents and a keyword search.
#pragma once

#include <QRect>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace quillet::runtime::qt {

struct HelpTopic {
  std::string file;     // embedded name, "help/cards.html"
  std::string title;
  std::string context;  // context string, "CoolStuff"
  std::vector<std::string> keywords;
  std::string body;     // the page text, for the search
};

// The help document's topics, read once from the embedded pages.
const std::vector<HelpTopic>& helpTopics();

// Topics whose keywords begin with `keyword` (case ignored), then those
// whose text contains it; every topic for an empty keyword.
std::vector<const HelpTopic*> searchHelp(std::string_view keyword);

// The help document that a help file name stands for: only the program's
// own "Quillet.hlp" (case ignored, folder ignored) has one.
bool isProgramHelpFile(std::string_view file);

// Where a window of `frame` size goes beside `window` on `screen`: right
// of it where there is room, else left of it, else at the screen's right.
QPoint placeBesideWindow(const QRect& window, const QSize& frame, const QRect& screen);

// Topics are listed in reading order (the contents first) with their whole
// titles; the page shown follows the search as it is typed, Enter opens the
// first match, Escape and Ctrl+W close the window.
class HelpWindow : public QWidget {
 public:
  HelpWindow();

  // Opens beside `window` (right of it where the screen has room, else
  // left of it) the first time it is shown.
  void placeBeside(const QWidget* window);

  // Shows the topic with context string `context`; false when there is none.
  bool showContext(std::string_view context);
  void showContents();
  // Opens the search with `keyword` typed in and its matches listed.
  void showSearch(std::string_view keyword);

  std::string shownFile() const;

 private:
  void showTopic(const HelpTopic& topic);
  void listMatches();

  QTextBrowser* browser_;
  QLineEdit* search_;
  QListWidget* matches_;
  std::vector<const HelpTopic*> listed_;
  const QWidget* beside_ = nullptr;
  bool placed_ = false;
};

}  // namespace quillet::runtime::qt
