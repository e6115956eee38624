// Laying out a print job on pages: where each text and frame goes, in
// points from the page's top left corner. The layout measures texts
// through TextMetrics, so the printer's fonts decide the breaks while the
// rules stay here, free of any drawing library.
//
// Invariants of the pages made:
// - every item lies inside the printable area (margins kept), except a
//   text wider than its column, which is cut to fit and ends in "...";
// - cards (two columns a page) and labels are never split, unless a card is
//   taller than a whole column, when it goes on as "(continued)" in the next;
// - the cards appear in the job's order, each once;
// - pages of cards and phone lists are headed by the job's title, with
//   "Page N of M" at the right when there is more than one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/print_job.h"

namespace quillet::runtime {

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Width of `text` in points, in the bold face or the regular one.
  virtual double width(std::string_view text, bool bold) const = 0;
  // Distance from one line to the next, in points.
  virtual double lineHeight() const = 0;
};

// The paper: its size and the margin kept free on each side, in points.
struct PageFrame {
  double width = 595;   // A4
  double height = 842;
  double margin = 36;   // half an inch
};

struct PrintItem {
  enum class Kind { Text, Frame };
  Kind kind = Kind::Text;
  double x = 0, y = 0;           // the text's top left, or the frame's
  double width = 0, height = 0;  // the text's column, or the frame's size
  std::string text;
  bool bold = false;
  friend bool operator==(const PrintItem&, const PrintItem&) = default;
};

struct PrintPage {
  std::vector<PrintItem> items;
};

// The job's pages; one page with the heading alone for a job without cards.
std::vector<PrintPage> layOutPrint(const PrintJob& job, const PageFrame& frame, const TextMetrics& metrics);

// `text` cut to `width` points, ending in "..." when it was cut; cut on a
// character boundary.
std::string fitted(std::string_view text, double width, bool bold, const TextMetrics& metrics);

// `text` broken into lines of at most `width` points, at blanks where it can.
std::vector<std::string> wrapped(std::string_view text, double width, const TextMetrics& metrics);

}  // namespace quillet::runtime
