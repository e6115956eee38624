/*
 * Checks how completePath turns a name into an absolute path, resolving "." and "..", merging
 * slashes and adding the default extension where the last component has none. The expectations for
 * relative names are built from the current directory at run time.
 */
#include "storage/os/dos_path.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace quillet::storage {
namespace {

TEST(DosPathTest, CompletesNames) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  // Gives "/home" for "/home/work" but an empty string for "/work", which still yields a correct
  // "/cards.qlt" below.
  const std::string parent = here.substr(0, here.find_last_of('/'));
  const std::pair<const char*, std::string> cases[] = {
      {"/data/Cards", "/data/Cards.KSF"},
      {"/data/Cards.qlt", "/data/Cards.qlt"},
      {"/data/Cards.", "/data/Cards"},            // a trailing dot asks for no extension
      {"/data/.hidden", "/data/.hidden.KSF"},     // a leading dot is no extension
      {"/data/./x/../Mixed.Case", "/data/Mixed.Case"},
      {"//data///a", "/data/a.KSF"},
      {"/../../a", "/a.KSF"},
      {"/v1.2/notes", "/v1.2/notes.KSF"},         // only the last component counts
      {"/data/", "/data"},
      {"/data/..", "/"},
      {"cards", here + "/cards.KSF"},
      {"../cards.qlt", (parent.empty() ? "" : parent) + "/cards.qlt"},
      {".", here},
  };
  for (const auto& [name, expected] : cases) {
    std::string full;
    EXPECT_EQ(completePath(name, kDefaultExtension, full), 0) << name;
    EXPECT_EQ(full, expected) << name;
  }
}

TEST(DosPathTest, TooLongAResultIsPathNotFound) {
  // Starts non-empty to show that a failure clears the output instead of leaving the old value.
  std::string full = "unchanged";
  EXPECT_EQ(completePath("/" + std::string(PATH_MAX, 'a'), kDefaultExtension, full), 3);
  EXPECT_EQ(full, "");
}

}  // namespace
}  // namespace quillet::storage
