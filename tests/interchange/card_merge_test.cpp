// One card from several that are one person: the kept card's fields with
// the union of phones, categories and contents lines, and what does not fit
// a field in the next place that has room.
#include "interchange/card_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale/collation.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::makeCard;
using testing::text;

const locale::Collation& root() {
  static const locale::Collation collation("");
  return collation;
}

CardAndDetails card(const std::string& last, const std::string& first, const std::string& company,
                    const std::string& phones, const std::string& category, const std::string& contents,
                    std::vector<std::string> properties = {}) {
  CardAndDetails c{makeCard(last, first, company, 0, phones, category, contents, {100, 7}, {100, 9}), {}};
  c.details.properties = std::move(properties);
  return c;
}

TEST(CardMerge, KeepsTheKeptCardsFieldsWithWhatTheOthersAdd) {
  const std::vector<CardAndDetails> cards = {
      card("Müller", "Zoë", "", "Mobile: 06-12345678", "Friends", "Met at the fair\r\nEmail: zoe@example.org"),
      card("MULLER", "ZOE", "Acme", "+31 6 1234 5678\r\nWork: 020 123 4567", "Work",
           "Email: zoe@example.org\r\n\r\nBirthday: 1 May", {"X-SOCIALPROFILE:zoe"}),
      card("Muller", "Zoe", "Globex", "", "Club", "", {"EMAIL:zoe@home.example"}),
      card("Miller", "Zoe", "", "", "Friends", ""),
  };
  const CardAndDetails m = mergeCards(cards, root(), "NL");
  const cards::CardRecord& r = m.record;
  EXPECT_EQ(text(r.LASTNAME), "Müller");
  EXPECT_EQ(text(r.FIRSTNAME), "Zoë");
  EXPECT_EQ(text(r.COMPANY), "Acme");
  EXPECT_EQ(text(r.NAMEKEY), "Müller, Zoë (Acme)");
  EXPECT_EQ(text(r.PHONES), "Mobile: 06-12345678\r\nWork: 020 123 4567");
  EXPECT_EQ(text(r.CATEGORY), "Friends");
  EXPECT_EQ(text(r.CONTENTS),
            "Met at the fair\r\nEmail: zoe@example.org\r\nBirthday: 1 May\r\nCompany: Globex\r\nName: Zoe Miller\r\n"
            "Categories: Work, Club");
  EXPECT_EQ(m.details.properties, (std::vector<std::string>{"X-SOCIALPROFILE:zoe", "EMAIL:zoe@home.example"}));
  EXPECT_EQ(r.created(), cards[0].record.created());
  EXPECT_EQ(r.DELETED, 0);
}

TEST(CardMerge, ACardOfACompanyAloneTakesAPersonsName) {
  const std::vector<CardAndDetails> cards = {card("", "", "Acme", "", "", ""), card("Adams", "Ann", "Acme", "", "", "")};
  const CardAndDetails m = mergeCards(cards, root(), "NL");
  EXPECT_EQ(text(m.record.NAMEKEY), "Adams, Ann (Acme)");
  EXPECT_EQ(text(m.record.CONTENTS), "");
}

// Eleven lines and 200 bytes hold the phones; the rest go to the contents
// as the import writes them, and past the 400 bytes of the contents to the
// details, a phone as TEL and a line as NOTE.
TEST(CardMerge, WhatDoesNotFitAFieldGoesToTheNextPlaceWithRoom) {
  auto numbers = [](int from, int count) {
    std::string lines;
    for (int i = from; i < from + count; ++i) lines += (lines.empty() ? "" : "\r\n") + ("020 123 45" + std::to_string(i));
    return lines;
  };
  const std::string longLine(150, 'x');
  const std::vector<CardAndDetails> cards = {
      card("Adams", "Ann", "", numbers(10, 8), "", longLine + "a"),
      card("Adams", "Ann", "", numbers(14, 8), "", longLine + "b\r\n" + longLine + "c\r\nd;e"),
  };
  const CardAndDetails m = mergeCards(cards, root(), "NL");
  EXPECT_EQ(text(m.record.PHONES), numbers(10, 11));
  EXPECT_EQ(text(m.record.CONTENTS), longLine + "a\r\n" + longLine + "b");
  EXPECT_EQ(m.details.properties,
            (std::vector<std::string>{"NOTE:" + longLine + "c", "NOTE:d\\;e", "TEL:020 123 4521"}));
}

}  // namespace
}  // namespace quillet::interchange
