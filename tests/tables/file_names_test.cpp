/*
 * Checks how a name given by the user becomes a full file path and a table name. A name is split
 * at the "\!" separator, the file part is completed to an absolute path with an extension, and the
 * two parts can be joined again for display.
 */
#include "tables/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace quillet::tables {
namespace {

// Returns an empty text when getcwd fails, since building a string from its null result would be
// undefined.
std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

TEST(FileNames, SplitsAtSeparatorAndCapitalisesTheTable) {
  TableName plain = splitTableName("/data/cards");
  EXPECT_EQ(plain.file, "/data/cards");
  EXPECT_EQ(plain.table, "UNNAMED");
  // The C++ literal "\\!" is a backslash and an exclamation mark. Only the table part is
  // capitalised; the file part keeps its case and its trailing dot.
  TableName inner = splitTableName("CARDS.\\!people");
  EXPECT_EQ(inner.file, "CARDS.");
  EXPECT_EQ(inner.table, "PEOPLE");
}

TEST(FileNames, CompletesPaths) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"/data/Cards", "/data/Cards.KSF"},           // case kept, extension added
      {"/data/cards.qlt", "/data/cards.qlt"},       // extension kept
      {"/data/CARDS.", "/data/CARDS."},             // trailing dot: no extension
      {"/data/./x/../cards", "/data/cards.KSF"},    // . and .. resolved
      {"/../cards", "/cards.KSF"},                  // .. above the root stays at the root
      {"/data.d/cards", "/data.d/cards.KSF"},       // a dot in a directory is no extension
      {"cards", cwd() + "/cards.KSF"},              // relative to the current directory
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(completeFileName(c.name, full), 0) << c.name;
    EXPECT_EQ(full, c.expected) << c.name;
  }
}

TEST(FileNames, RefusesEmptyAndOverlongNames) {
  std::string full = "unchanged";
  EXPECT_EQ(completeFileName("", full), 45);
  // A refused name must leave the output as it was, so the same variable serves both calls and is
  // checked at the end.
  EXPECT_EQ(completeFileName(std::string(5000, 'a'), full), 45);
  EXPECT_EQ(full, "unchanged");
}

TEST(FileNames, FullTableNameAddsOnlyNamedTables) {
  // UNNAMED is what splitTableName gives for a name without a separator, so it is not added to the
  // path.
  EXPECT_EQ(fullTableName("/d/c.KSF", "UNNAMED"), "/d/c.KSF");
  EXPECT_EQ(fullTableName("/d/c.", "PEOPLE"), "/d/c.\\!PEOPLE");
}

TEST(FileNames, NewNamesLoseBlanksAroundThePathAndKeepPathCase) {
  EXPECT_EQ(cleanNewName(" /Back up/Cards.qlt\r\n"), "/Back up/Cards.qlt");
  // The path keeps its inner blanks and its case, whereas the table name loses all its blanks and
  // is capitalised.
  EXPECT_EQ(cleanNewName("/d/Cards \\! old people"), "/d/Cards\\!OLDPEOPLE");
  EXPECT_TRUE(namesDirectory("/backup/"));
  EXPECT_TRUE(namesDirectory(".."));
  EXPECT_FALSE(namesDirectory("/backup/cards"));
  EXPECT_EQ(clipName("cards   "), "cards");
  EXPECT_EQ(clipName("   "), "");
}

}  // namespace
}  // namespace quillet::tables
