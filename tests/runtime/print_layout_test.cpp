// Laying out print jobs on pages, measured with a fixed-pitch face: every
// byte 5 points wide (6 in bold), lines 10 points apart.
#include "runtime/print_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace quillet::runtime {
namespace {

class FixedPitch : public TextMetrics {
 public:
  double width(std::string_view text, bool bold) const override { return double(text.size()) * (bold ? 6 : 5); }
  double lineHeight() const override { return 10; }
};

// A small page: 300 x 320 points with 20 points of margin, 26 lines below
// the heading; two columns of cards 125 points wide.
constexpr PageFrame kPage{300, 320, 20};

PrintCard card(std::string name, std::vector<std::string> phones = {}, std::vector<std::string> contents = {},
               std::string company = "") {
  return {std::move(name), std::move(company), std::move(phones), std::move(contents)};
}

std::vector<std::string> texts(const PrintPage& page) {
  std::vector<std::string> out;
  for (const PrintItem& item : page.items)
    if (item.kind == PrintItem::Kind::Text) out.push_back(item.text);
  return out;
}

void expectInside(const std::vector<PrintPage>& pages, const PageFrame& frame) {
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const PrintItem& item : pages[p].items) {
      EXPECT_GE(item.x, frame.margin) << p << " " << item.text;
      EXPECT_GE(item.y, frame.margin) << p << " " << item.text;
      EXPECT_LE(item.x + item.width, frame.width - frame.margin + 1e-9) << p << " " << item.text;
      EXPECT_LE(item.y + item.height, frame.height - frame.margin + 1e-9) << p << " " << item.text;
    }
}

TEST(PrintLayout, CardsPrintWholeInFramesDownTwoColumnsAndMoveOnWhole) {
  PrintJob job{"Quillet - cards.qlt", PrintStyle::Cards, {}};
  for (int i = 0; i < 8; ++i)
    job.cards.push_back(card("Card " + std::to_string(i), {"Work: 555-0100", "Home: 555-0101"},
                             {"12 Harbour Lane", "Porthaven"}, "Acme"));
  const std::vector<PrintPage> pages = layOutPrint(job, kPage, FixedPitch());
  // Seven lines a card (name, company, two phones, a gap, two lines of
  // contents) and its padding: three cards a column, six a page.
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<std::string> first = texts(pages[0]);
  EXPECT_EQ(first.front(), "Quillet - cards.qlt");
  EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.begin() + 8),
            (std::vector<std::string>{"Card 0", "Acme", "Work: 555-0100", "Home: 555-0101", "", "12 Harbour Lane",
                                      "Porthaven"}));
  EXPECT_EQ(first.back(), "Page 1 of 2");
  EXPECT_EQ(texts(pages[1])[1], "Card 6");
  // Card 3 heads the right column, level with card 0.
  auto named = [&](const std::string& name) {
    for (const PrintItem& item : pages[0].items)
      if (item.text == name) return item;
    ADD_FAILURE() << name;
    return PrintItem{};
  };
  EXPECT_DOUBLE_EQ(named("Card 3").y, named("Card 0").y);
  EXPECT_DOUBLE_EQ(named("Card 3").x - named("Card 0").x, 135);
  EXPECT_GT(named("Card 1").y, named("Card 0").y);
  int frames = 0;
  for (const PrintPage& page : pages)
    for (const PrintItem& item : page.items) frames += item.kind == PrintItem::Kind::Frame;
  EXPECT_EQ(frames, 8);
  expectInside(pages, kPage);
}

TEST(PrintLayout, ACardTallerThanAColumnGoesOnUnderItsNameContinued) {
  std::vector<std::string> contents;
  for (int i = 0; i < 40; ++i) contents.push_back("line " + std::to_string(i));
  const std::vector<PrintPage> pages =
      layOutPrint({"T", PrintStyle::Cards, {card("Long"), card("Baker", {}, contents)}}, kPage, FixedPitch());
  // The long card starts in a column of its own and goes on in the next.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(texts(pages[0])[1], "Long");
  EXPECT_EQ(texts(pages[0])[2], "Baker");
  EXPECT_GT(pages[0].items[3].x, pages[0].items[2].x);  // the right column
  EXPECT_EQ(texts(pages[1])[1], "Baker (continued)");
  // Every line of it prints once.
  std::multiset<std::string> printed;
  for (const PrintPage& page : pages)
    for (const std::string& t : texts(page))
      if (t.starts_with("line ")) printed.insert(t);
  EXPECT_EQ(printed, std::multiset<std::string>(contents.begin(), contents.end()));
  expectInside(pages, kPage);
}

TEST(PrintLayout, APhoneListHasOneLineACardWithEveryNumber) {
  PrintJob job{"Phones", PrintStyle::Phones, {}};
  for (int i = 0; i < 30; ++i) job.cards.push_back(card("N" + std::to_string(i), {"555-0100", "555-0199"}));
  const std::vector<PrintPage> pages = layOutPrint(job, kPage, FixedPitch());
  ASSERT_EQ(pages.size(), 2u);  // 26 lines below the heading
  const std::vector<std::string> first = texts(pages[0]);
  EXPECT_EQ(first.size(), 1u + 2 * 26 + 1);
  EXPECT_EQ(first[1], "N0");
  EXPECT_EQ(first[2], "555-0100; 555-0199");
  EXPECT_EQ(texts(pages[1])[1], "N26");
  // Each heading numbers its page at the right end.
  EXPECT_EQ(texts(pages[0]).back(), "Page 1 of 2");
  EXPECT_EQ(texts(pages[1]).back(), "Page 2 of 2");
  EXPECT_DOUBLE_EQ(pages[1].items.back().x + pages[1].items.back().width, 300 - 20);
  expectInside(pages, kPage);
}

TEST(PrintLayout, LabelsFillASheetOfThreeByEightRowByRow) {
  PrintJob job{"Labels", PrintStyle::Labels, {}};
  for (int i = 0; i < 25; ++i)
    job.cards.push_back(card("L" + std::to_string(i), {"555-0100"}, {"1 Elm", "", "Town"}, "Co"));
  const PageFrame a4{595, 842, 36};
  const std::vector<PrintPage> pages = layOutPrint(job, a4, FixedPitch());
  ASSERT_EQ(pages.size(), 2u);
  // No heading on a sheet of labels; no phone numbers, no blank lines.
  std::vector<std::string> first = texts(pages[0]);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 4),
            (std::vector<std::string>{"L0", "Co", "1 Elm", "Town"}));
  const PrintItem& second = pages[0].items[4];
  EXPECT_EQ(second.text, "L1");
  EXPECT_DOUBLE_EQ(second.y, pages[0].items[0].y);
  EXPECT_NEAR(second.x - pages[0].items[0].x, (595 - 72) / 3.0, 1e-9);
  EXPECT_EQ(texts(pages[1]).front(), "L24");
  expectInside(pages, a4);
}

TEST(PrintLayout, AJobWithoutCardsIsOnePageWithItsHeading) {
  const std::vector<PrintPage> pages = layOutPrint({"Empty", PrintStyle::Cards, {}}, kPage, FixedPitch());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(texts(pages[0]), std::vector<std::string>{"Empty"});
}

TEST(PrintLayout, TextsAreCutWithAnEllipsisAndWrappedOnCharacterBoundaries) {
  const FixedPitch metrics;
  struct Case { std::string text; double width; std::string fitted; };
  for (const Case& c : {Case{"Baker", 25, "Baker"}, Case{"Bakerson", 25, "Ba..."}, Case{"Zoë Ångström", 40, "Zoë..."},
                        Case{"Zoë Ångström", 32, "Zo..."},
                        Case{"abc", 10, "..."}}) {
    EXPECT_EQ(fitted(c.text, c.width, false, metrics), c.fitted) << c.text;
  }
  EXPECT_EQ(wrapped("12 Harbour Lane Porthaven", 60, metrics),
            (std::vector<std::string>{"12 Harbour", "Lane", "Porthaven"}));
  // A word wider than the line is cut between characters, never inside one.
  EXPECT_EQ(wrapped("ÅÅÅÅÅ", 12, metrics), (std::vector<std::string>{"Å", "Å", "Å", "Å", "Å"}));
  EXPECT_EQ(wrapped("", 60, metrics), std::vector<std::string>{""});
}

TEST(PrintLayout, StylesAreNamedForTheCommandLine) {
  EXPECT_EQ(printStyleNamed("cards"), PrintStyle::Cards);
  EXPECT_EQ(printStyleNamed("phones"), PrintStyle::Phones);
  EXPECT_EQ(printStyleNamed("labels"), PrintStyle::Labels);
  EXPECT_EQ(printStyleNamed("Cards"), std::nullopt);
}

}  // namespace
}  // namespace quillet::runtime
