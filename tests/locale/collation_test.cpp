#include "locale/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet::locale {
namespace {

struct OrderCase {
  const char* locale;
  std::vector<std::string> sorted;  // the order the locale gives
};

// Byte order puts every one of these in another place: "van der Berg"
// after "Young", the accented letters and 李 after Z.
const OrderCase kOrders[] = {
    {"", {"Adams", "Ångström", "Berg", "Brown, Élodie", "Brown, John", "Olsen", "Øster", "Sanders", "van der Berg",
          "Walker", "Young", "Zimmer", "李"}},
    {"de_DE", {"Adams", "Ångström", "Mueller", "Muller", "Müller", "Müller, Jörg", "Øster", "Zimmer", "李"}},
    {"sv_SE", {"Adams", "Olsen", "Young", "Zimmer", "Ångström", "Öberg", "Øster", "李"}},
    // Latin first also where the locale's own script leads: the letter bar
    // runs from A to Z, and the other names follow in the locale's order.
    {"ru_RU", {"Adams", "Zimmer", "Ёлкин", "Иванов", "Яковлев", "李"}},
    {"ja_JP", {"Adams", "Zimmer", "さとう", "佐藤"}},
};

class CollationOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CollationOrder, SortsAsTheLocaleDoes) {
  const OrderCase& c = GetParam();
  const Collation collation(c.locale);
  std::vector<std::string> names = c.sorted;
  std::reverse(names.begin(), names.end());
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return collation.less(a, b); });
  EXPECT_EQ(names, c.sorted);
}

TEST_P(CollationOrder, SortKeysGiveTheSameOrderAsComparing) {
  const OrderCase& c = GetParam();
  const Collation collation(c.locale);
  // With the ties compare() breaks by bytes: trailing blanks, case, the two
  // spellings of é.
  std::vector<std::string> names = c.sorted;
  for (const char* more : {"Smith     ", "smith", "Smith", "Caf\xC3\xA9", "Cafe\xCC\x81", "", "Smithson"})
    names.push_back(more);
  for (const std::string& a : names)
    for (const std::string& b : names) {
      const int byKey = collation.sortKey(a).compare(collation.sortKey(b));
      EXPECT_EQ(byKey < 0, collation.compare(a, b) < 0) << a << " / " << b;
      EXPECT_EQ(byKey == 0, collation.compare(a, b) == 0) << a << " / " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, CollationOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                           return *info.param.locale ? std::string(info.param.locale) : std::string("root");
                         });

TEST(Collation, TrailingBlanksOfFixedFieldsDoNotCountAndEqualTextsAreTiedByBytes) {
  const Collation root("");
  EXPECT_EQ(root.compare("Smith     ", "Smith"), 0);
  EXPECT_LT(root.compare("smith", "Smith"), 0);  // case decides after the letters
  // Canonically equal (é composed and decomposed) but not the same bytes:
  // still a total order, the same whichever comes first.
  const std::string composed = "Caf\xC3\xA9", decomposed = "Cafe\xCC\x81";
  EXPECT_NE(root.compare(composed, decomposed), 0);
  EXPECT_EQ(root.compare(composed, decomposed), -root.compare(decomposed, composed));
}

TEST(Collation, PrimaryComparisonSeesLettersOnly) {
  const Collation root(""), swedish("sv_SE");
  EXPECT_EQ(root.comparePrimary("Ä", "a"), 0);
  EXPECT_GT(root.comparePrimary("Ångström", "A"), 0);
  EXPECT_LT(root.comparePrimary("Ångström", "B"), 0);
  EXPECT_GT(swedish.comparePrimary("Ångström", "Z"), 0);
}

// The key is what buckets names that are one to a reader: case and accents
// go, letters and the locale's own letters stay.
TEST(Collation, PrimaryKeysAreEqualExactlyForNamesEqualInLetters) {
  const Collation root(""), swedish("sv_SE");
  EXPECT_EQ(root.primaryKey("Zoë Müller"), root.primaryKey("ZOE MULLER"));
  EXPECT_EQ(root.primaryKey("Smith   "), root.primaryKey("smith"));
  EXPECT_NE(root.primaryKey("Smith"), root.primaryKey("Smyth"));
  EXPECT_NE(root.primaryKey("Anne"), root.primaryKey("Ann"));
  EXPECT_NE(swedish.primaryKey("Öberg"), swedish.primaryKey("Oberg"));  // Ö is a letter of its own there
  EXPECT_EQ(root.primaryKey("Öberg"), root.primaryKey("Oberg"));
  EXPECT_FALSE(root.primaryKey("a").empty());
}

TEST(Collation, AnUnknownLocaleFallsBackToTheRootOrder) {
  const Collation unknown("xx_YY"), root("");
  EXPECT_EQ(unknown.compare("van der Berg", "Walker"), root.compare("van der Berg", "Walker"));
  EXPECT_LT(unknown.compare("van der Berg", "Walker"), 0);
}

}  // namespace
}  // namespace quillet::locale
