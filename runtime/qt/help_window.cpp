/*
 * Turns the embedded help pages into a topic table once, then searches that table and shows its
 * pages in a window. Typed or requested keywords go through listMatches, which fills listed_ and
 * the visible list together; the chosen entry goes to showTopic, which gives the browser a bare
 * file name that EmbeddedBrowser resolves to an embedded page. The pointers in listed_ point into
 * the static table of helpTopics, so they stay valid between searches. Row n of the list must be
 * listed_[n], because the row handler looks the topic up by its index.
 */
#include "runtime/qt/help_window.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "base/ascii.h"
#include "resources/embedded.h"
#include "runtime/qt/control.h"

namespace quillet::runtime::qt {
namespace {

constexpr std::string_view kFolder = "help/";
constexpr std::string_view kContents = "help/contents.html";

// Matches the tag's exact text: name before content, double quotes, one space between them. A
// missing tag or an unclosed quote gives an empty string, and entities in the value are left
// undecoded.
std::string metaContent(std::string_view page, std::string_view name) {
  const std::string marker = "<meta name=\"" + std::string(name) + "\" content=\"";
  size_t at = page.find(marker);
  if (at == std::string_view::npos) return {};
  at += marker.size();
  size_t end = page.find('"', at);
  return end == std::string_view::npos ? std::string() : std::string(page.substr(at, end - at));
}

std::string between(std::string_view page, std::string_view open, std::string_view close) {
  size_t at = page.find(open);
  if (at == std::string_view::npos) return {};
  at += open.size();
  size_t end = page.find(close, at);
  return end == std::string_view::npos ? std::string() : std::string(page.substr(at, end - at));
}

// Pages load their links and pictures from the embedded document.
class EmbeddedBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // Just the last part of the URL counts, so a link to "cards.html" loads "help/cards.html"
  // whatever folder the URL carries. Names that are not embedded fall through to Qt's own lookup.
  QVariant loadResource(int type, const QUrl& url) override {
    if (auto page = resources::embeddedFile(std::string(kFolder) + fromQt(url.fileName())))
      return QByteArray(page->data(), qsizetype(page->size()));
    return QTextBrowser::loadResource(type, url);
  }
};

// Topics in reading order: the contents first, then as its links list them,
// then any the contents does not list.
void sortByContents(std::vector<HelpTopic>& topics) {
  // Stays empty when there is no contents page; no link is then found, and the stable sort leaves
  // the topics in their embedded order.
  std::string_view contents;
  for (const HelpTopic& t : topics)
    if (t.file == kContents) contents = *resources::embeddedFile(t.file);
  // The rank is the position of the topic's link in the contents page. Links there are relative,
  // so "help/" is cut off before the search. A link at offset 120 ranks 121: the added one keeps a
  // link at offset 0 behind the contents page itself, and unlisted topics get the largest value
  // and go last.
  auto rank = [contents](const HelpTopic& t) {
    if (t.file == kContents) return std::size_t(0);
    size_t at = contents.find("href=\"" + t.file.substr(kFolder.size()) + "\"");
    return at == std::string_view::npos ? std::string_view::npos : at + 1;
  };
  // Stability matters for the unlisted topics, which share one rank and keep the order they came
  // in.
  std::stable_sort(topics.begin(), topics.end(),
                   [&](const HelpTopic& a, const HelpTopic& b) { return rank(a) < rank(b); });
}

}  // namespace

// The table is built on the first call and is not changed afterwards, so callers may keep pointers
// to its topics.
const std::vector<HelpTopic>& helpTopics() {
  static const std::vector<HelpTopic> topics = [] {
    std::vector<HelpTopic> all;
    for (std::string_view name : resources::embeddedFileNames()) {
      if (name.substr(0, kFolder.size()) != kFolder) continue;
      std::string_view page = *resources::embeddedFile(name);
      HelpTopic topic;
      topic.file = std::string(name);
      topic.title = between(page, "<title>", "</title>");
      topic.context = metaContent(page, "context");
      QString keywords = toQt(metaContent(page, "keywords"));
      for (const QString& k : keywords.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        topic.keywords.push_back(fromQt(k.trimmed()));
      // The page goes through a text document to drop its markup; otherwise a search for a word
      // such as "body" would hit the tags of the pages.
      QTextDocument document;
      document.setHtml(toQt(page));
      topic.body = fromQt(document.toPlainText());
      all.push_back(std::move(topic));
    }
    sortByContents(all);
    return all;
  }();
  return topics;
}

// A topic lands in one group at most, keyword matches before text matches, and both groups keep
// the reading order. With "ca", a topic with the keyword "Cards" comes first, while one that has
// just "scale" in its text follows.
std::vector<const HelpTopic*> searchHelp(std::string_view keyword) {
  const std::string wanted = base::lowerAscii(keyword);
  std::vector<const HelpTopic*> byKeyword, byText;
  for (const HelpTopic& topic : helpTopics()) {
    // An empty search counts as a keyword match from the start, so topics without keywords are
    // listed too.
    bool keywordMatch = wanted.empty();
    for (const std::string& k : topic.keywords)
      keywordMatch = keywordMatch || base::lowerAscii(k).rfind(wanted, 0) == 0;
    if (keywordMatch)
      byKeyword.push_back(&topic);
    else if (base::lowerAscii(topic.body).find(wanted) != std::string::npos || base::lowerAscii(topic.title).find(wanted) != std::string::npos)
      byText.push_back(&topic);
  }
  byKeyword.insert(byKeyword.end(), byText.begin(), byText.end());
  return byKeyword;
}

bool isProgramHelpFile(std::string_view file) {
  // Both slash kinds end a folder, so "C:\APPS\QUILLET.HLP" is accepted on any platform.
  if (size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return base::lowerAscii(file) == "quillet.hlp";
}

HelpWindow::HelpWindow() {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Quillet Help"));
  auto* contents = new QPushButton(QStringLiteral("&Contents"));
  auto* back = new QPushButton(QStringLiteral("&Back"));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("HelpSearch"));
  search_->setPlaceholderText(QStringLiteral("Keyword"));
  matches_ = new QListWidget;
  matches_->setObjectName(QStringLiteral("HelpMatches"));
  matches_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  matches_->setTextElideMode(Qt::ElideNone);
  browser_ = new EmbeddedBrowser;
  browser_->setObjectName(QStringLiteral("HelpPage"));
  browser_->setOpenLinks(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  auto* side = new QVBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("&Search for:"));
  searchLabel->setBuddy(search_);
  side->addWidget(searchLabel);
  side->addWidget(search_);
  side->addWidget(matches_);
  auto* body = new QHBoxLayout;
  body->addLayout(side, 0);
  body->addWidget(browser_, 1);
  // Installing the outer layout on this window makes the window the parent of the widgets created
  // above without one, so it deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(body);
  // The list is as wide as the longest title, so every title shows whole.
  int widest = 0;
  for (const HelpTopic& topic : helpTopics())
    widest = std::max(widest, matches_->fontMetrics().horizontalAdvance(toQt(topic.title)));
  // Besides the text, the list needs room for its frame, the vertical scroll bar and two
  // characters of slack, since titles are neither elided nor scrolled sideways.
  matches_->setMinimumWidth(widest + 2 * matches_->frameWidth() + matches_->verticalScrollBar()->sizeHint().width() +
                            matches_->fontMetrics().averageCharWidth() * 2);
  resize(matches_->minimumWidth() + 520, 440);

  QObject::connect(contents, &QPushButton::clicked, [this] { showContents(); });
  QObject::connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  // The page follows the search: the first match shows as it is typed.
  QObject::connect(search_, &QLineEdit::textEdited, [this] {
    // textEdited reports typing but not setText, which is why showSearch has to call listMatches
    // itself.
    listMatches();
    if (!listed_.empty()) showTopic(*listed_.front());
  });
  QObject::connect(search_, &QLineEdit::returnPressed, [this] {
    if (listed_.empty()) return;
    // Selecting row 0 shows the topic through currentRowChanged, but no signal comes when that row
    // is already current; hence the explicit showTopic after it.
    matches_->setCurrentRow(0);
    showTopic(*listed_.front());
    browser_->setFocus();
  });
  for (QKeySequence key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    QObject::connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
  QObject::connect(matches_, &QListWidget::currentRowChanged, [this](int row) {
    // The row is -1 when nothing is current, so it is checked before it is used as an index.
    if (row >= 0 && size_t(row) < listed_.size()) showTopic(*listed_[size_t(row)]);
  });
  // The search field is still empty here, so the list starts with the whole set of topics.
  listMatches();
}

// QRect::right() is the last column inside, hence the added ones. On a screen 1920 wide from 0,
// with a frame 600 wide: a window at 100, 800 wide, gives x = 900; one at 700 would need 2100, so
// x = 100; one at 300, 1400 wide, fits neither side and gives 1320. The final max keeps the left
// and top edges on the screen.
QPoint placeBesideWindow(const QRect& window, const QSize& frame, const QRect& screen) {
  int x = window.right() + 1;
  if (x + frame.width() > screen.right() + 1) x = window.left() - frame.width();
  if (x < screen.left()) x = screen.right() + 1 - frame.width();
  return QPoint(std::max(x, screen.left()), std::max(window.top(), screen.top()));
}

// Stores the pointer without owning it: the window must stay alive until the first placement,
// after which showTopic no longer reads it.
void HelpWindow::placeBeside(const QWidget* window) { beside_ = window; }

void HelpWindow::showTopic(const HelpTopic& topic) {
  browser_->setSource(QUrl(toQt(topic.file.substr(kFolder.size()))));
  // While the other window is hidden, placed_ stays false and the next topic tries again. Once
  // placed, the help window stays where the user moves it.
  if (!placed_ && beside_ && beside_->isVisible()) {
    placed_ = true;
    move(placeBesideWindow(beside_->frameGeometry(), frameGeometry().size(), beside_->screen()->availableGeometry()));
  }
  show();
  raise();
  activateWindow();
}

bool HelpWindow::showContext(std::string_view context) {
  for (const HelpTopic& topic : helpTopics()) {
    if (base::lowerAscii(topic.context) == base::lowerAscii(context)) {
      showTopic(topic);
      return true;
    }
  }
  return false;
}

void HelpWindow::showContents() {
  for (const HelpTopic& topic : helpTopics())
    if (topic.file == kContents) showTopic(topic);
  // The contents open ready for a keyword: typing searches at once.
  search_->selectAll();
  // Focus is set after showTopic has shown and activated the window; the selected old keyword is
  // replaced by the first key typed.
  search_->setFocus();
}

void HelpWindow::showSearch(std::string_view keyword) {
  search_->setText(toQt(keyword));
  listMatches();
  // Without a match the contents page opens, while the keyword stays in the field.
  if (listed_.empty()) showContents();
  else showTopic(*listed_.front());
  search_->setFocus();
}

void HelpWindow::listMatches() {
  listed_ = searchHelp(fromQt(search_->text()));
  // listed_ already holds the new topics while the old rows are being removed, so row changes are
  // silenced to keep them from opening a page.
  QSignalBlocker quiet(matches_);
  matches_->clear();
  for (const HelpTopic* topic : listed_) matches_->addItem(toQt(topic->title));
}

std::string HelpWindow::shownFile() const {
  return std::string(kFolder) + fromQt(browser_->source().fileName());
}

}  // namespace quillet::runtime::qt
