#include "runtime/print_layout.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "base/utf8.h"

namespace quillet::runtime {

namespace {

constexpr std::string_view kEllipsis = "...";
// A sheet of address labels: 3 across and 8 down, the common A4 and
// Letter layouts of 24 labels, spread over the printable area.
constexpr int kLabelColumns = 3;
constexpr int kLabelRows = 8;
// A phone list gives the name this share of the line, the numbers the rest.
constexpr double kNameShare = 0.4;
// A heading's title takes this share of the line, its page number the rest.
constexpr double kTitleShare = 0.75;
// Cards print side by side, as many as a sheet of paper holds legibly.
constexpr int kCardColumns = 2;

// The end of the character that starts at byte `at` (the text's size at its end).
std::size_t nextBoundary(std::string_view text, std::size_t at) {
  std::size_t end = std::min(at + 1, text.size());
  while (end < text.size() && base::utf8PrefixLength(text, end) != end) ++end;
  return end;
}

// Builds the pages one item at a time, top to bottom, in `columns`
// columns a page (left to right).
class Pages {
 public:
  Pages(const PrintJob& job, const PageFrame& frame, const TextMetrics& metrics, bool heading, int columns = 1)
      : job_(job), frame_(frame), metrics_(metrics), heading_(heading), columns_(columns) {
    newPage();
  }

  double left() const { return frame_.margin; }
  double width() const { return frame_.width - 2 * frame_.margin; }
  double line() const { return metrics_.lineHeight(); }
  double top() const { return frame_.margin + (heading_ ? 2 * line() : 0); }
  double bottom() const { return frame_.height - frame_.margin; }
  // The column being filled; a line's height apart from the next.
  double columnWidth() const { return (width() - (columns_ - 1) * line()) / columns_; }
  double columnLeft() const { return left() + column_ * (columnWidth() + line()); }
  double y() const { return y_; }
  double room() const { return bottom() - y_; }
  bool columnEmpty() const { return y_ == top(); }

  void newPage() {
    pages_.emplace_back();
    column_ = 0;
    y_ = top();
    // The title leaves the right end of the line to the page number.
    if (heading_) text(left(), frame_.margin, width() * kTitleShare, job_.title, true);
  }
  void nextColumn() {
    if (column_ + 1 == columns_) return newPage();
    ++column_;
    y_ = top();
  }
  void advance(double by) { y_ += by; }
  void text(double x, double y, double column, std::string_view text, bool bold) {
    pages_.back().items.push_back({PrintItem::Kind::Text, x, y, column, line(),
                                   fitted(text, column, bold, metrics_), bold});
  }
  void frame(double x, double y, double w, double h) {
    pages_.back().items.push_back({PrintItem::Kind::Frame, x, y, w, h, {}, false});
  }
  // The pages, each heading with "Page N of M" at its right end.
  std::vector<PrintPage> take() {
    if (heading_ && pages_.size() > 1) {
      for (std::size_t n = 0; n < pages_.size(); ++n) {
        const std::string number = "Page " + std::to_string(n + 1) + " of " + std::to_string(pages_.size());
        const double w = std::min(width(), metrics_.width(number, false));
        pages_[n].items.push_back({PrintItem::Kind::Text, left() + width() - w, frame_.margin, w, line(), number, false});
      }
    }
    return std::move(pages_);
  }

 private:
  const PrintJob& job_;
  const PageFrame& frame_;
  const TextMetrics& metrics_;
  bool heading_;
  int columns_;
  int column_ = 0;
  double y_ = 0;
  std::vector<PrintPage> pages_;
};

struct Line {
  std::string text;
  bool bold = false;
};

std::vector<Line> cardLines(const PrintCard& card, double width, const TextMetrics& metrics) {
  std::vector<Line> lines{{card.name, true}};
  if (!card.company.empty() && card.company != card.name) lines.push_back({card.company});
  for (const std::string& phone : card.phones) lines.push_back({phone});
  if (!card.contents.empty() && lines.size() > 1) lines.push_back({});
  for (const std::string& text : card.contents)
    for (std::string& part : wrapped(text, width, metrics)) lines.push_back({std::move(part)});
  return lines;
}

// Each card in a frame, the frames one below the other down each column.
void layOutCards(const PrintJob& job, Pages& pages, const TextMetrics& metrics) {
  const double pad = pages.line() / 2;
  for (const PrintCard& card : job.cards) {
    std::vector<Line> lines = cardLines(card, pages.columnWidth() - 2 * pad, metrics);
    std::size_t next = 0;
    while (next < lines.size()) {
      const double needed = double(lines.size() - next) * pages.line() + 2 * pad;
      if (needed > pages.room() && !pages.columnEmpty()) pages.nextColumn();
      // The lines that fit here: all of them unless the card is taller than a column.
      std::size_t fit = std::size_t(std::max(1.0, (pages.room() - 2 * pad) / pages.line()));
      fit = std::min(fit, lines.size() - next);
      const double top = pages.y(), x = pages.columnLeft(), w = pages.columnWidth();
      for (std::size_t i = 0; i < fit; ++i, ++next)
        pages.text(x + pad, top + pad + double(i) * pages.line(), w - 2 * pad, lines[next].text, lines[next].bold);
      pages.frame(x, top, w, double(fit) * pages.line() + 2 * pad);
      pages.advance(double(fit) * pages.line() + 3 * pad);
      if (next < lines.size()) {
        pages.nextColumn();
        lines.insert(lines.begin() + std::ptrdiff_t(next), Line{card.name + " (continued)", true});
      }
    }
  }
}

// One line a card: the name, then every number.
void layOutPhones(const PrintJob& job, Pages& pages) {
  const double nameColumn = pages.width() * kNameShare;
  for (const PrintCard& card : job.cards) {
    if (pages.room() < pages.line()) pages.newPage();
    std::string numbers;
    for (const std::string& phone : card.phones) numbers += (numbers.empty() ? "" : "; ") + phone;
    pages.text(pages.left(), pages.y(), nameColumn - pages.line(), card.name, true);
    pages.text(pages.left() + nameColumn, pages.y(), pages.width() - nameColumn, numbers, false);
    pages.advance(pages.line());
  }
}

// A grid of labels filled row by row: name, company, then the contents
// (the address) as far as the label has room.
void layOutLabels(const PrintJob& job, Pages& pages, const TextMetrics& metrics) {
  const double labelWidth = pages.width() / kLabelColumns;
  const double labelHeight = (pages.bottom() - pages.top()) / kLabelRows;
  const double pad = pages.line() / 2;
  const int linesPerLabel = std::max(1, int((labelHeight - 2 * pad) / pages.line()));
  int slot = 0;
  for (const PrintCard& card : job.cards) {
    if (slot == kLabelColumns * kLabelRows) {
      pages.newPage();
      slot = 0;
    }
    const double x = pages.left() + (slot % kLabelColumns) * labelWidth + pad;
    const double y = pages.top() + (slot / kLabelColumns) * labelHeight + pad;
    std::vector<Line> lines = cardLines({card.name, card.company, {}, card.contents}, labelWidth - 2 * pad, metrics);
    std::erase_if(lines, [](const Line& l) { return l.text.empty(); });
    for (int i = 0; i < linesPerLabel && i < int(lines.size()); ++i)
      pages.text(x, y + i * pages.line(), labelWidth - 2 * pad, lines[std::size_t(i)].text, lines[std::size_t(i)].bold);
    ++slot;
  }
}

}  // namespace

std::string fitted(std::string_view text, double width, bool bold, const TextMetrics& metrics) {
  if (metrics.width(text, bold) <= width) return std::string(text);
  // The longest prefix that fits with the ellipsis after it.
  std::size_t cut = 0;
  for (std::size_t longer = nextBoundary(text, 0); longer > cut; longer = nextBoundary(text, longer)) {
    if (metrics.width(std::string(text.substr(0, longer)) + std::string(kEllipsis), bold) > width) break;
    cut = longer;
  }
  std::string_view kept = text.substr(0, cut);
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  return std::string(kept) + std::string(kEllipsis);
}

std::vector<std::string> wrapped(std::string_view text, double width, const TextMetrics& metrics) {
  std::vector<std::string> lines;
  while (metrics.width(text, false) > width) {
    // After the last word that fits; within a word wider than the line,
    // after its last character that fits (at least one a line).
    std::size_t cut = 0, rest = 0;
    for (std::size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', blank + 1)) {
      if (metrics.width(text.substr(0, blank), false) > width) break;
      cut = blank;
      rest = blank + 1;
    }
    if (cut == 0) {
      cut = nextBoundary(text, 0);
      for (std::size_t longer = nextBoundary(text, cut);
           longer > cut && metrics.width(text.substr(0, longer), false) <= width; longer = nextBoundary(text, cut))
        cut = longer;
      rest = cut;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(rest);
  }
  lines.emplace_back(text);
  return lines;
}

std::vector<PrintPage> layOutPrint(const PrintJob& job, const PageFrame& frame, const TextMetrics& metrics) {
  Pages pages(job, frame, metrics, job.style != PrintStyle::Labels,
              job.style == PrintStyle::Cards ? kCardColumns : 1);
  switch (job.style) {
    case PrintStyle::Cards: layOutCards(job, pages, metrics); break;
    case PrintStyle::Phones: layOutPhones(job, pages); break;
    case PrintStyle::Labels: layOutLabels(job, pages, metrics); break;
  }
  return pages.take();
}

}  // namespace quillet::runtime
