// Names of card files and change files: a bare name makes NAME.qlt and
// opens NAME.qlt, or an older NAME.KSF when only that exists.
#include "cards/card_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace cards = quillet::cards;

namespace {

TEST(CardFileNames, ABareNameMakesAQltFile) {
  const struct {
    const char* name;
    const char* made;
  } cases[] = {
      {"contacts", "contacts.qlt"},
      {"/home/me/contacts   ", "/home/me/contacts.qlt"},  // trailing blanks of the name variable
      {"/data.d/cards", "/data.d/cards.qlt"},            // a dot in a folder is no extension
      {".hidden", ".hidden.qlt"},                        // nor is a leading dot
      {"laptop.KSF", "laptop.KSF"},
      {"cards.qlt", "cards.qlt"},
      {"plain.", "plain."},  // a trailing dot asks for no extension
      {"/data/", "/data/"},  // a folder
      {"shared\\!people", "shared.qlt\\!people"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cards::NameToMake(c.name), c.made) << c.name;
}

TEST(CardFileNames, ABareNameOpensTheQltFileElseAnOlderKsfFile) {
  const std::string dir = std::filesystem::temp_directory_path() / ("card-file-names-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* file : {"both.qlt", "both.KSF", "older.KSF", "own.qlt"}) std::ofstream(dir + "/" + file);
  const struct {
    const char* name;
    const char* opened;
  } cases[] = {
      {"both", "both.qlt"},   {"older", "older.KSF"},          {"own", "own.qlt"},
      {"none", "none.qlt"},   {"older.KSF", "older.KSF"},      {"older\\!people", "older.KSF\\!people"},
      {"older.", "older."},
  };
  for (const auto& c : cases) EXPECT_EQ(cards::NameToOpen(dir + "/" + c.name), dir + "/" + c.opened) << c.name;
  std::filesystem::remove_all(dir);
}

}  // namespace
