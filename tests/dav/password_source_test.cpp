// Where the command line's password comes from: a file only its owner can
// read, or the environment; refusals name the file and never its content.
#include "dav/password_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/dav/support/temp_folder.h"

namespace quillet::dav {
namespace {

using testing::TempFolder;

// Writes real files with chosen modes into a temporary folder and checks what readPasswordFile
// makes of them, then how choosePassword ranks a file against the environment's value. Results
// come back as a PasswordSource, whose ok flag tells whether password or error is the field to
// read. The environment's value is passed to choosePassword as an argument, so only the end of the
// last test touches the process environment.
TEST(PasswordSource, ReadsTheFirstLineOfAFileOnlyItsOwnerMayRead) {
  const TempFolder folder;
  struct Case {
    std::string content;
    std::string password;
  };
  // Only the line end is removed: "s3cret\r\nsecond line\n" gives "s3cret", without the carriage
  // return, while blanks around a password are part of it.
  const Case cases[] = {
      {"s3cret pass\n", "s3cret pass"},
      {"s3cret\r\nsecond line\n", "s3cret"},
      {"no line end", "no line end"},
      {" keeps blanks \n", " keeps blanks "},
  };
  for (const Case& c : cases) {
    folder.write("pw", c.content, 0600);
    const PasswordSource got = readPasswordFile(folder.file("pw"));
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.password, c.password);
  }
  // Mode 0400 lacks the owner's write bit and is still accepted, as the rule is about group and
  // others.
  folder.write("owner-only-read", "abc\n", 0400);
  EXPECT_TRUE(readPasswordFile(folder.file("owner-only-read")).ok);
}

TEST(PasswordSource, RefusesFilesOthersMayReadAndFilesThatHoldNoPassword) {
  const TempFolder folder;
  const std::string secret = "do-not-show-me";
  struct Case {
    std::string name;
    unsigned mode;
    std::string content;
    std::string_view reason;
  };
  // 0640 and 0604 each open the file to one class only, and either is enough for a refusal. In
  // blank-first the secret stands on the second line, which is not searched when the first is
  // empty.
  const Case cases[] = {
      {"group", 0640, secret, "group or others"},          {"others", 0604, secret, "group or others"},
      {"world", 0644, secret, "group or others"},          {"empty", 0600, "", "no password"},
      {"blank-first", 0600, "\n" + secret, "no password"}, {"huge", 0600, std::string(5000, 'x'), "too large"},
  };
  for (const Case& c : cases) {
    folder.write(c.name, c.content, c.mode);
    const PasswordSource got = readPasswordFile(folder.file(c.name));
    EXPECT_FALSE(got.ok) << c.name;
    EXPECT_TRUE(got.password.empty()) << c.name;
    EXPECT_NE(got.error.find(folder.file(c.name)), std::string::npos) << got.error;
    EXPECT_NE(got.error.find(c.reason), std::string::npos) << got.error;
    EXPECT_EQ(got.error.find(secret), std::string::npos) << got.error;
  }

  const std::string fifo = folder.file("fifo");
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // a reader that simply opened it would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(readPasswordFile(fifo).error.find("not a regular file"), std::string::npos);
  EXPECT_NE(readPasswordFile(folder.path()).error.find("not a regular file"), std::string::npos);
  EXPECT_FALSE(readPasswordFile(folder.file("missing")).ok);
}

TEST(PasswordSource, TheFileWinsOverTheEnvironmentAndOneOfThemIsNeeded) {
  const TempFolder folder;
  folder.write("pw", "from-file\n", 0600);
  folder.write("open", "from-open-file\n", 0644);
  EXPECT_EQ(choosePassword(folder.file("pw"), "from-env").password, "from-file");
  EXPECT_FALSE(choosePassword(folder.file("open"), "from-env").ok) << "a refused file is not replaced by the variable";
  EXPECT_EQ(choosePassword(std::nullopt, "from-env").password, "from-env");
  const PasswordSource none = choosePassword(std::nullopt, std::nullopt);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("QUILLET_DAV_PASSWORD"), std::string::npos);
  // A variable that is set but empty counts as no password.
  EXPECT_FALSE(choosePassword(std::nullopt, "").ok);

  // This changes the whole process, so the variable is removed again below, which also sets up the
  // check for an absent one.
  setenv("QUILLET_DAV_PASSWORD", "env value", 1);
  EXPECT_EQ(passwordFromEnvironment(), "env value");
  unsetenv("QUILLET_DAV_PASSWORD");
  EXPECT_FALSE(passwordFromEnvironment());
}

}  // namespace
}  // namespace quillet::dav
