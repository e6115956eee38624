#include "locale/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::locale {
namespace {

struct FindCase {
  const char* text;
  const char* needle;
  std::string marked;  // the bytes of `text` the match covers, "" for none
};

const FindCase kFinds[] = {
    {"Zoë Adams", "ZOË", "Zoë"},
    {"Müller", "MüLLER", "Müller"},
    {"Hauptstraße 5", "STRASSE", "straße"},
    {"Straße", "s", "S"},
    {"Straße", "ss", "ß"},      // the whole ß, though its folding is two letters
    {"Grüße", "GRÜSS", "Grüß"},
    {"Σοφία", "ΣΟΦΊΑ", "Σοφία"},
    {"Jürgen", "jurgen", ""},   // an accent is no case
    {"Anna", "", ""},
    {"Anna Müller", "ANNA MÜLLERS", ""},
    // Texts of ASCII alone take a shorter road that must agree.
    {"Kate Moss", "\u212Aate", "Kate"},  // the Kelvin sign folds to k
    {"Strasse 5", "STRAẞE", "Strasse"},    // capital sharp s folds to ss
    {"Strasse 5", "STRAßE", "Strasse"},
    {"Ebert", "ÉBERT", ""},
    {"Mary-Ann O'Neil", "o'NEIL", "O'Neil"},
};

class FindIgnoringCase : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindIgnoringCase, MarksTheMatchInTheTextsOwnBytes) {
  const FindCase& c = GetParam();
  const std::string text = c.text;
  const std::optional<ByteSpan> found = findIgnoringCase(text, c.needle);
  if (c.marked.empty()) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(text.substr(found->start, found->length), c.marked);
}

INSTANTIATE_TEST_SUITE_P(Texts, FindIgnoringCase, ::testing::ValuesIn(kFinds),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CaseFold, TheFirstMatchIsFoundAfterMultiByteCharacters) {
  const std::string text = "Ærø, Åse; åse";
  const std::optional<ByteSpan> found = findIgnoringCase(text, "ÅSE");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, std::string("Ærø, ").size());
  EXPECT_EQ(found->length, std::string("Åse").size());
}

TEST(CaseFold, UpperCaseFollowsUnicodeRules) {
  EXPECT_EQ(upperCase("Müller"), "MÜLLER");
  EXPECT_EQ(upperCase("straße"), "STRASSE");
  EXPECT_EQ(upperCase("zoë"), "ZOË");
  EXPECT_EQ(upperCase("σοφία"), "ΣΟΦΊΑ");  // the accent goes in Greek alone
}

struct CutCase {
  const char* text;
  std::size_t maxBytes;
  const char* kept;
};

const CutCase kCuts[] = {
    {"Zoë", 3, "Zo"},                 // ë is two bytes
    {"Zoë", 4, "Zoë"},
    {"Zoe\xCC\x88x", 4, "Zo"},       // e and its combining diaeresis stay together
    {"Zoe\xCC\x88x", 5, "Zoe\xCC\x88"},
    {"李小龙", 5, "李"},
    {"abc", 10, "abc"},
};

class CharacterPrefix : public ::testing::TestWithParam<CutCase> {};

TEST_P(CharacterPrefix, CutsOnCharacterBoundaries) {
  const CutCase& c = GetParam();
  const std::string text = c.text;
  EXPECT_EQ(text.substr(0, characterPrefixLength(text, c.maxBytes)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Texts, CharacterPrefix, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillet::locale
