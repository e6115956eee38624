// quillet-tool's vCard folders: export --vdir writes one .vcf per card named
// from its UID and touches only what changed; import reads every .vcf of a
// folder, naming the file of each note; khard reads the folder as its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tests/tools/support/ksftool_runner.h"
#include "tools/quillet-tool/vcard_folder_names.h"

namespace {

namespace fs = std::filesystem;
using quillet::tools_test::readFile;
using quillet::tools_test::RunResult;
using quillet::tools_test::runTool;
using quillet::tools_test::Scratch;

class QuilletToolVCardFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", dir.file("").c_str(), 1);
    ASSERT_EQ(tool({"new", file("cards.qlt")}).status, 0);
    ASSERT_EQ(tool({"sample", file("cards.qlt"), "30", "--seed", "4"}).status, 0);
  }
  RunResult tool(const std::vector<std::string>& args) { return runTool("quillet-tool", args); }
  std::string file(const std::string& name) const { return dir.file(name); }

  // The .vcf files of the folder and the inode of each.
  std::map<std::string, ino_t> vcfFiles(const std::string& folder) const {
    std::map<std::string, ino_t> files;
    for (const fs::directory_entry& e : fs::directory_iterator(file(folder))) {
      if (e.path().extension() != ".vcf") continue;
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      files[e.path().filename().string()] = st.st_ino;
    }
    return files;
  }

  Scratch dir;
};

std::string uidOf(const std::string& vcard) {
  const std::size_t at = vcard.find("\r\nUID:");
  return at == std::string::npos ? "" : vcard.substr(at + 6, vcard.find("\r\n", at + 6) - at - 6);
}

TEST(VCardFolderNames, FileNamesOfUids) {
  using quillet::tool::fileNameOfUid;
  const struct {
    std::string uid;
    std::string name;
  } cases[] = {
      {"0a1b2c3d-4e5f", "0a1b2c3d-4e5f.vcf"},
      {"anna@example.org+1", "anna@example.org+1.vcf"},
      {"quillet:created:20260601T120000.00", "quillet_3Acreated_3A20260601T120000.00.vcf"},
      {"a/b\\c", "a_2Fb_5Cc.vcf"},
      {"a_3Ab", "a_5F3Ab.vcf"},  // the escape itself is escaped: never the name of "a:b"
      {".hidden", "_2Ehidden.vcf"},
      {"..", "_2E..vcf"},
      {"Zoë", "Zo_C3_AB.vcf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameOfUid(c.uid), c.name) << c.uid;
  // Names no UID can be written as: a digest for an empty or a long UID.
  for (const std::string uid : {std::string(), std::string(300, 'x'), std::string(300, 'y')}) {
    const std::string name = fileNameOfUid(uid);
    EXPECT_TRUE(name.starts_with("_u") && name.size() == 2 + 16 + 4) << name;
  }
  EXPECT_NE(fileNameOfUid(std::string(300, 'x')), fileNameOfUid(std::string(300, 'y')));
}

TEST_F(QuilletToolVCardFolder, OneFilePerCardThatReadsBackAsTheCardFile) {
  // A UID from another address book, with bytes no file name should hold.
  std::ofstream(file("foreign.vcf"), std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:weird/uid:1_x\r\nFN:Odd One\r\nN:One;Odd;;;\r\nEND:VCARD\r\n";
  ASSERT_EQ(tool({"import", file("foreign.vcf"), file("cards.qlt")}).status, 0);
  const RunResult r = tool({"export", file("cards.qlt"), "--vdir", file("book")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(file("book/weird_2Fuid_3A1_5Fx.vcf")));
  const std::string exported = r.out.substr(0, r.out.find('\n'));
  const std::map<std::string, ino_t> files = vcfFiles("book");
  EXPECT_EQ(exported, "Cards Exported: " + std::to_string(files.size()));
  std::string whole;
  for (const auto& [name, inode] : files) {
    const std::string text = readFile(file("book/" + name));
    EXPECT_EQ(text.find("BEGIN:VCARD", 1), std::string::npos) << name << ": one card a file";
    EXPECT_EQ(name, quillet::tool::fileNameOfUid(uidOf(text)));
  }
  ASSERT_EQ(tool({"new", file("copy.qlt")}).status, 0);
  const RunResult in = tool({"import", file("book"), file("copy.qlt")});
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "Cards Read: " + std::to_string(files.size()) + "\nAdded: " + std::to_string(files.size()) +
                        "\nUpdated: 0\nPassed Over: 0\nCut: 0\n");
  EXPECT_EQ(tool({"list", file("copy.qlt")}).out, tool({"list", file("cards.qlt")}).out);
  // The copy's folder has the same files; the cards made here, file for
  // file (the foreign card takes a created stamp of the copy's own).
  ASSERT_EQ(tool({"export", file("copy.qlt"), "--vdir", file("again")}).status, 0);
  EXPECT_EQ(vcfFiles("again").size(), files.size());
  for (const auto& [name, inode] : files) {
    EXPECT_TRUE(fs::exists(file("again/" + name))) << name;
    if (name != "weird_2Fuid_3A1_5Fx.vcf") EXPECT_EQ(readFile(file("again/" + name)), readFile(file("book/" + name)));
  }
}

// A second export writes nothing that is equal; an export with fewer cards
// removes the files it wrote of cards now gone, unless someone changed
// them, and never a file it did not write.
TEST_F(QuilletToolVCardFolder, ReExportTouchesOnlyWhatChanged) {
  ASSERT_EQ(tool({"export", file("cards.qlt"), "--vdir", file("book")}).status, 0);
  const std::map<std::string, ino_t> first = vcfFiles("book");
  const RunResult again = tool({"export", file("cards.qlt"), "--vdir", file("book")});
  EXPECT_NE(again.out.find("Files Written: 0\nFiles Unchanged: " + std::to_string(first.size())), std::string::npos)
      << again.out;
  EXPECT_EQ(vcfFiles("book"), first);  // same files, same inodes

  std::ofstream(file("book/someone-else.vcf"), std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:someone-else\r\nFN:Ed Else\r\nN:Else;Ed;;;\r\nEND:VCARD\r\n";
  const std::string familyOnly = tool({"export", file("cards.qlt"), file("family.vcf"), "--category", "Family"}).out;
  std::set<std::string> family;
  const std::string familyText = readFile(file("family.vcf"));
  for (std::size_t at = 0; (at = familyText.find("\r\nUID:", at)) != std::string::npos; ++at)
    family.insert(quillet::tool::fileNameOfUid(uidOf(familyText.substr(at))));
  ASSERT_FALSE(family.empty());
  ASSERT_LT(family.size(), first.size());
  std::string changed;  // a file of a card not in the family, edited since
  for (const auto& [name, inode] : first)
    if (!family.contains(name) && changed.empty()) changed = name;
  std::ofstream(file("book/" + changed), std::ios::app) << "NOTE:edited elsewhere\r\n";

  const RunResult fewer = tool({"export", file("cards.qlt"), "--vdir", file("book"), "--category", "Family"});
  ASSERT_EQ(fewer.status, 0) << fewer.err;
  EXPECT_NE(fewer.out.find("Files Removed: " + std::to_string(first.size() - family.size() - 1)), std::string::npos)
      << fewer.out;
  EXPECT_NE(fewer.err.find(changed + ": kept"), std::string::npos) << fewer.err;
  std::set<std::string> left;
  for (const auto& [name, inode] : vcfFiles("book")) left.insert(name);
  std::set<std::string> expected = family;
  expected.insert({"someone-else.vcf", changed});
  EXPECT_EQ(left, expected);
  for (const std::string& name : family) EXPECT_EQ(vcfFiles("book")[name], first.at(name)) << name;

  // The kept file is the user's from now on: never removed later.
  ASSERT_EQ(tool({"export", file("cards.qlt"), "--vdir", file("book"), "--category", "Nobody"}).status, 0);
  left.clear();
  for (const auto& [name, inode] : vcfFiles("book")) left.insert(name);
  EXPECT_EQ(left, (std::set<std::string>{"someone-else.vcf", changed}));
}

// A file's name is replaced, never followed: a link planted in a card
// file's place is replaced by the card, and the file it led to stays as it
// was. A replaced file keeps its mode; what a killed export left is cleared.
TEST_F(QuilletToolVCardFolder, WritesReplaceNamesAndClearWhatAKilledRunLeft) {
  ASSERT_EQ(tool({"export", file("cards.qlt"), "--vdir", file("book")}).status, 0);
  const std::map<std::string, ino_t> files = vcfFiles("book");
  ASSERT_GE(files.size(), 2u);
  const std::string linked = files.begin()->first, kept = std::next(files.begin())->first;
  const std::string card = readFile(file("book/" + linked));
  std::ofstream(file("outside.vcf")) << "someone's own";
  fs::remove(file("book/" + linked));
  fs::create_symlink(file("outside.vcf"), file("book/" + linked));
  std::ofstream(file("book/" + kept), std::ios::app) << "X-EDITED:1\r\n";
  fs::permissions(file("book/" + kept), fs::perms::owner_read | fs::perms::owner_write);
  const std::string leftover = "." + kept + ".quillet-part-a1b2c3";
  std::ofstream(file("book/" + leftover)) << "half";

  const RunResult r = tool({"export", file("cards.qlt"), "--vdir", file("book")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Files Written: 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(readFile(file("outside.vcf")), "someone's own");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file("book/" + linked))));
  EXPECT_EQ(readFile(file("book/" + linked)), card);
  EXPECT_EQ(fs::status(file("book/" + kept)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(file("book/" + leftover)));

  // The card file itself, lying there under a card's file name, is never replaced.
  fs::rename(file("cards.qlt"), file("book/" + linked));
  const RunResult refused = tool({"export", file("book/" + linked), "--vdir", file("book")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("it is the card file in use"), std::string::npos) << refused.err;
  EXPECT_EQ(tool({"check", file("book/" + linked)}).status, 0);
}

// An export killed at any moment leaves every .vcf whole, old or new, and
// the next export finishes the folder.
TEST_F(QuilletToolVCardFolder, AKilledExportLeavesEveryFileWhole) {
  ASSERT_EQ(tool({"sample", file("cards.qlt"), "3000", "--seed", "9"}).status, 0);
  {
    quillet::tools_test::RunningTool running("quillet-tool", {"export", file("cards.qlt"), "--vdir", file("book")}, "");
    while (running.running() && (!fs::exists(file("book")) || vcfFiles("book").size() < 500)) usleep(1000);
    running.kill();
    running.wait();
  }
  for (const auto& [name, inode] : vcfFiles("book")) {
    const std::string text = readFile(file("book/" + name));
    EXPECT_TRUE(text.starts_with("BEGIN:VCARD\r\n") && text.ends_with("END:VCARD\r\n")) << name;
  }
  const RunResult again = tool({"export", file("cards.qlt"), "--vdir", file("book")});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::size_t cards = std::stoul(again.out.substr(again.out.find(": ") + 2));
  EXPECT_EQ(vcfFiles("book").size(), cards);
  for (const fs::directory_entry& e : fs::directory_iterator(file("book")))
    EXPECT_TRUE(e.path().extension() == ".vcf" || e.path().filename() == ".quillet-export") << e.path();
}

TEST_F(QuilletToolVCardFolder, ImportNamesTheFileOfEachNote) {
  fs::create_directory(file("in"));
  std::ofstream(file("in/a.vcf"), std::ios::binary)
      << "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Adams\r\nN:Adams;Ann;;;\r\nEND:VCARD\r\n";
  std::ofstream(file("in/b.vcf"), std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Baker\r\nN:Baker;Bo;;;\r\nEND:VCARD";  // no last line break
  std::ofstream(file("in/c.vcf"), std::ios::binary) << "BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:no name\r\nEND:VCARD\r\n";
  std::ofstream(file("in/notes.txt")) << "not an address book";
  fs::create_directory(file("in/below"));
  std::ofstream(file("in/below/d.vcf")) << "not read";
  ASSERT_EQ(tool({"new", file("new.qlt")}).status, 0);
  const RunResult r = tool({"import", file("in"), file("new.qlt")});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "Cards Read: 3\nAdded: 2\nUpdated: 0\nPassed Over: 1\nCut: 0\n");
  EXPECT_NE(r.err.find("c.vcf line 1: passed over: no name and no company"), std::string::npos) << r.err;
  EXPECT_EQ(tool({"list", file("new.qlt")}).out, "Adams, Ann\nBaker, Bo\n");

  std::ofstream(file("in/b2.vcf"), std::ios::binary) << "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\nstray\r\n";
  const RunResult broken = tool({"import", file("in"), file("new.qlt")});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("b2.vcf line 4: text outside a vCard"), std::string::npos) << broken.err;
}

// khard takes the folder as its address book, and what it writes there
// comes into the card file.
TEST_F(QuilletToolVCardFolder, KhardReadsAndWritesTheFolder) {
  if (std::system("command -v khard >/dev/null 2>&1") != 0) GTEST_SKIP() << "khard is not installed";
  ASSERT_EQ(tool({"export", file("cards.qlt"), "--vdir", file("book")}).status, 0);
  fs::create_directories(file("home/.config/khard"));
  std::ofstream(file("home/.config/khard/khard.conf"))
      << "[addressbooks]\n[[cards]]\npath = " << file("book") << "\n[general]\neditor = true\nmerge_editor = true\n";
  std::ofstream(file("ada.yaml")) << "First name : Ada\nLast name : Lovelace\nPhone :\n    cell : 555 0101\n";
  const std::string home = "HOME='" + file("home") + "' ";
  ASSERT_EQ(std::system((home + "khard new -a cards -i '" + file("ada.yaml") + "' >/dev/null 2>&1").c_str()), 0);
  const std::string listed = file("khard.txt");
  ASSERT_EQ(std::system((home + "khard list --parsable > '" + listed + "' 2>&1").c_str()), 0) << readFile(listed);
  const std::string khard = readFile(listed);
  std::size_t rows = std::count(khard.begin(), khard.end(), '\n');
  EXPECT_EQ(rows, vcfFiles("book").size()) << khard;
  EXPECT_NE(khard.find("Ada Lovelace"), std::string::npos) << khard;

  const RunResult in = tool({"import", file("book"), file("cards.qlt")});
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_NE(in.out.find("Added: 1\n"), std::string::npos) << in.out;
  EXPECT_NE(tool({"list", file("cards.qlt")}).out.find("Lovelace, Ada\n"), std::string::npos);
}

}  // namespace
