// Cards that are probably one person: by name (case and accents aside),
// e-mail address (contents lines and details) and phone number (any way of
// writing it), joined into groups with the reasons, the newest card first.
#include "interchange/duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale/collation.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::makeCard;

// The order of the fields is what the braced rows below rely on. A row may stop after contents:
// changed is then 1, so such cards tie on age.
struct Card {
  const char* last;
  const char* first;
  const char* company;
  const char* phones;
  const char* contents;
  int changed = 1;  // the changed stamp's time
  std::vector<std::string> properties = {};
};

// Runs one list of cards through a new finder, so cards of one case never meet those of another.
// The numbers in the groups are positions in `cards`, because that is the order of the add calls.
// The default region makes 06-12345678 and +31 6 1234 5678 one number.
std::vector<DuplicateGroup> groupsOf(const std::vector<Card>& cards, const char* region = "NL") {
  static const locale::Collation root("");
  DuplicateFinder finder(root, region);
  for (const Card& c : cards) {
    cards::CardDetails details;
    details.properties = c.properties;
    // Every card has the same created stamp and the same changed date, so only the changed time
    // can make one newer than another.
    finder.add(makeCard(c.last, c.first, c.company, 0, c.phones, "", c.contents, {100, 1}, {100, c.changed}),
               details);
  }
  return finder.groups();
}

// groups and reasons run in parallel: each group needs its reason at the same index, and a case
// that expects no group leaves both empty.
struct GroupCase {
  const char* what;
  std::vector<Card> cards;
  std::vector<std::vector<std::size_t>> groups;  // card numbers, the kept card first
  std::vector<std::string> reasons;              // reasonText of each group
};

TEST(Duplicates, CardsSharingANameAnAddressOrANumberAreOneGroup) {
  // Where the reasons quote a name or number, it is as the lowest-numbered card writes it: "Cy
  // Cole" comes from card 0 though card 1 is kept. In that case times 5, 9, 9 keep card 1, the
  // first of the tie, and the rest follow by number, not by age. In the joined case card 3 shares
  // nothing with card 0: name links 0 and 2, e-mail 0 and 1, phone 1 and 3. The office number is
  // on nine cards, 0 to 8, yet 8 and 9 still join by name.
  const GroupCase cases[] = {
      {"case and accents",
       {{"Müller", "Zoë", "", "", ""}, {"Cole", "Cy", "", "", ""}, {"MULLER", "zoe", "", "", ""}},
       {{0, 2}},
       {"same name: Zoë Müller"}},
      {"other names and first names are other people",
       {{"Smith", "Ann", "", "", ""}, {"Smith", "Anne", "", "", ""}, {"Smyth", "Ann", "", "", ""},
        {"Smith", "", "", "", ""}},
       {},
       {}},
      {"a company alone by its name, never a person of that name",
       {{"", "", "ACME", "", ""}, {"", "", "Acme", "", ""}, {"Acme", "", "", "", ""}},
       {{0, 1}},
       {"same name: ACME"}},
      {"e-mail from contents lines and from EMAIL properties, ignoring case",
       {{"Adams", "Ann", "", "", "Email (Home): Ann@Example.org"},
        {"Baker", "Bo", "", "", "", 1, {"EMAIL;TYPE=home:ann@example.org"}},
        {"Cole", "Cy", "", "", "ann@example.org.uk"}},
       {{0, 1}},
       {"same e-mail: ann@example.org"}},
      {"one number written two ways, in the phone field and in the contents",
       {{"Adams", "Ann", "", "Mobile: 06-12345678", ""},
        {"Baker", "Bo", "", "", "Phone (Work): +31 6 1234 5678"},
        {"Cole", "Cy", "", "06-12345679", ""},
        {"Dunn", "Di", "", "", "", 1, {"TEL;VALUE=uri:tel:+31612345678"}}},
       {{0, 1, 3}},
       {"same phone: 06-12345678"}},
      {"a short number is no number to match",
       {{"Adams", "Ann", "", "112", ""}, {"Baker", "Bo", "", "Emergency: 112", ""}},
       {},
       {}},
      {"groups join through a card they share, with every reason",
       {{"Adams", "Ann", "", "", "Email: ann@example.org"},
        {"Zeller", "Zed", "", "020 123 4567", "ann@example.org"},
        {"ADAMS", "ANN", "", "", ""},
        {"Young", "Yu", "", "+31 20 123 4567", ""}},
       {{0, 1, 2, 3}},
       {"same name: Ann Adams; same e-mail: ann@example.org; same phone: 020 123 4567"}},
      {"the card changed last is kept",
       {{"Cole", "Cy", "", "", "", 5}, {"cole", "cy", "", "", "", 9}, {"COLE", "CY", "", "", "", 9}},
       {{1, 0, 2}},
       {"same name: Cy Cole"}},
      {"a number more cards share than one person has is an office's: it joins none",
       {{"Adams", "Ann", "", "020 123 4567", ""}, {"Baker", "Bo", "", "020 123 4567", ""},
        {"Cole", "Cy", "", "020 123 4567", ""}, {"Dunn", "Di", "", "020 123 4567", ""},
        {"Egan", "Ed", "", "020 123 4567", ""}, {"Frey", "Flo", "", "020 123 4567", ""},
        {"Gray", "Gus", "", "020 123 4567", ""}, {"Hale", "Hal", "", "020 123 4567", ""},
        {"Ives", "Ida", "", "+31 20 123 4567", ""}, {"Ives", "Ida", "", "", ""}},
       {{8, 9}},
       {"same name: Ida Ives"}},
      {"an address twice on one card makes no group",
       {{"Adams", "Ann", "", "", "Email: ann@example.org\r\nEmail (Work): ANN@example.org"}},
       {},
       {}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DuplicateGroup> groups = groupsOf(c.cards);
    // Stops the test on a wrong count, since the loop uses the index of a found group to read the
    // expected ones and would run past their end.
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(groups[g].cards, c.groups[g]);
      EXPECT_EQ(reasonText(groups[g]), c.reasons[g]);
    }
  }
}

TEST(Duplicates, GroupsComeInTheOrderOfTheKeptCardsListText) {
  // Young is added first, yet the Adams group must come first, so the order is not that of adding.
  // All four cards changed at the same time, so each group keeps its lowest number, 1 and 0.
  // "Ådams" also has to match "Adams".
  const std::vector<DuplicateGroup> groups = groupsOf({{"Young", "Yu", "", "", ""},
                                                       {"Adams", "Ann", "", "", ""},
                                                       {"young", "yu", "", "", ""},
                                                       {"Ådams", "Ann", "", "", ""}});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].cards, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(groups[1].cards, (std::vector<std::size_t>{0, 2}));
}

// Without a region, numbers are read by the North American plan.
TEST(Duplicates, NumbersWithoutARegionAreNorthAmerican) {
  // The bare ten digits must come out equal to the number written with +1; the reason then shows
  // the first card's way of writing it.
  const std::vector<DuplicateGroup> groups =
      groupsOf({{"Adams", "Ann", "", "(555) 010-0123", ""}, {"Baker", "Bo", "", "Work: +1 555 010 0123", ""}}, "");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(reasonText(groups[0]), "same phone: (555) 010-0123");
}

}  // namespace
}  // namespace quillet::interchange
