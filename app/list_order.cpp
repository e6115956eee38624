/*
 * Orders list texts by the user's collation and finds a text's letter by trying the alphabet
 * upwards from A.
 */
#include "app/list_order.h"

#include "locale/collation.h"

namespace quillet::app {
namespace {

constexpr std::int32_t kLetters = 26;

std::string_view letterText(std::int32_t letter) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // `letter` must be 1 to 26; 3 gives "C".
  return std::string_view(kAlphabet + (letter - 1), 1);
}

}  // namespace

bool ListTextBefore(std::string_view a, std::string_view b) { return locale::userCollation().less(a, b); }

std::string ListTextKey(std::string_view text) { return locale::userCollation().sortKey(text); }

bool AtOrAfterLetter(std::string_view text, std::int32_t letter) {
  // The two range tests keep letterText inside its alphabet.
  if (letter < 1) return true;
  if (letter > kLetters) return false;
  return locale::userCollation().comparePrimary(text, letterText(letter)) >= 0;
}

std::int32_t LetterOfText(std::string_view text) {
  // In English order "Cole" passes A, B and C and fails at D, giving 3.
  std::int32_t letter = 0;
  while (letter < kLetters && AtOrAfterLetter(text, letter + 1)) ++letter;
  return letter;
}

}  // namespace quillet::app
