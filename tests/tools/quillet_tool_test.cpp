#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "locale/collation.h"
#include "storage/commit/flush.h"
#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and error together
};

class QuilletTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a
    // constant.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-tool-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("XDG_STATE_HOME", dir.c_str(), 1);  // the transaction control file stays here
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  ToolRun tool(const std::string& args) { return run(program() + " " + args); }
  static std::string program() { return std::string(QUILLET_BIN_DIR) + "/quillet-tool"; }
  // The redirection is added at the end and so covers only the last command of a list joined with
  // &&. A caller with several commands has to wrap them in one sh -c, as the full disk test does.
  ToolRun run(const std::string& shellCommand) {
    std::string command = shellCommand + " 2>&1";
    ToolRun r;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output is read to its end first, so the child cannot block on a full pipe while pclose
    // waits for it. A child ended by a signal gives -1.
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  // The single quotes are for the shell. Code that opens a file in this process has to use dir +
  // "/" + name instead, or the quotes would become part of the name.
  std::string file(const std::string& name) { return "'" + dir + "/" + name + "'"; }

  std::string dir;
};

// Empty text gives no rows, and a newline at the end adds no empty row, so the size is the number
// of rows listed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(QuilletTool, NewSampleListCheck) {
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ToolRun empty = tool("list " + file("cards.qlt"));
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");  // the header record is no card
  EXPECT_EQ(tool("check " + file("cards.qlt")).status, 0);

  ASSERT_EQ(tool("sample " + file("cards.qlt") + " 60 --seed 3").status, 0);
  ToolRun list = tool("list " + file("cards.qlt"));
  ASSERT_EQ(list.status, 0);
  std::vector<std::string> rows = lines(list.out);
  EXPECT_GE(rows.size(), 50u);  // live cards, some listed twice
  // In the root order of the tests' C.UTF-8 locale: "Brown, Élodie" before
  // "Brown, John", "van der Berg" among the V's, not after "Young".
  const quillet::locale::Collation root("");
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](const std::string& a, const std::string& b) {
    return root.less(a.substr(0, a.find('\t')), b.substr(0, b.find('\t')));
  }));
  ToolRun check = tool("check " + file("cards.qlt"));
  EXPECT_EQ(check.status, 0) << check.out;

  // The same seed gives the same cards.
  ASSERT_EQ(tool("new " + file("again.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("again.qlt") + " 60 --seed 3").status, 0);
  EXPECT_EQ(tool("list " + file("again.qlt")).out, list.out);
}

// The list follows the locale the tool runs in: Å and Ø after Z in Swedish,
// among the A's and O's in German, names in other scripts last.
TEST_F(QuilletTool, ListFollowsTheCollationOfTheLocale) {
  std::ofstream(dir + "/names.csv") << "Last Name,First Name\r\nØster,Per\r\nZimmer,Di\r\nÅngström,Eva\r\n"
                                       "李,小龙\r\nOlsen,Bo\r\nAdams,Cy\r\nvan der Berg,Anna\r\n";
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ASSERT_EQ(tool("import " + file("names.csv") + " " + file("cards.qlt")).status, 0);
  const struct {
    const char* locale;
    std::vector<std::string> rows;
  } cases[] = {
      {"sv_SE.UTF-8",
       {"Adams, Cy", "Olsen, Bo", "van der Berg, Anna", "Zimmer, Di", "Ångström, Eva", "Øster, Per", "李, 小龙"}},
      {"de_DE.UTF-8",
       {"Adams, Cy", "Ångström, Eva", "Olsen, Bo", "Øster, Per", "van der Berg, Anna", "Zimmer, Di", "李, 小龙"}},
  };
  for (const auto& c : cases) {
    ToolRun list = run(std::string("LC_ALL=") + c.locale + " " + program() + " list " + file("cards.qlt"));
    ASSERT_EQ(list.status, 0) << list.out;
    EXPECT_EQ(lines(list.out), c.rows) << c.locale;
  }
}

TEST_F(QuilletTool, CheckReportsAMissingIndexRecord) {
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("cards.qlt") + " 5").status, 0);
  {
    using namespace quillet::storage;
    StorageFile f;
    initStorageFile(f);
    ASSERT_EQ(openStorageFile(f, (dir + "/cards.qlt").c_str(), "",
                              open_mode::kReadWrite | open_mode::kDenyWrite),
              0);
    // An empty key sorts before all others, so the search for the next record gives the first one
    // in the file.
    RecordPtr probe(makeRecord({}));
    RecordNode* first = findNext(f, *probe);  // the first index record of the table
    ASSERT_NE(first, nullptr);
    deleteRecord(f, first);
    // Without the flush the deletion would not reach the disk, and check, a separate process,
    // would find nothing wrong.
    ASSERT_EQ(flush(f), 0);
    closeStorageFile(f);
  }
  ToolRun check = tool("check " + file("cards.qlt"));
  EXPECT_NE(check.status, 0);
  EXPECT_NE(check.out.find("has 0 index records"), std::string::npos) << check.out;
  // Five cards and the header make 6 entries. The record was deleted below the table layer, so the
  // stored counter still says 6 while 5 are left.
  EXPECT_NE(check.out.find("counter says 6 entries, the file holds 5"), std::string::npos) << check.out;
}

// The details file beside a card file is checked with it: rows of cards
// the file does not have are counted, not faults; a details file that is
// no keyed page file fails the check.
TEST_F(QuilletTool, CheckLooksAtTheDetailsFileToo) {
  std::ofstream(dir + "/two.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                                     "EMAIL:ann@example.org\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n"
                                     "UID:bo-2\r\nFN:Bo Ray\r\nN:Ray;Bo;;;\r\nEND:VCARD\r\n";
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ASSERT_EQ(tool("import " + file("two.vcf") + " " + file("cards.qlt")).status, 0);
  const ToolRun sound = tool("check " + file("cards.qlt"));
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_EQ(sound.out, "");

  // Another card file with those details beside it: both rows are of cards
  // it does not have.
  ASSERT_EQ(tool("new " + file("other.qlt")).status, 0);
  std::filesystem::copy_file(dir + "/cards.qlt-details", dir + "/other.qlt-details",
                             std::filesystem::copy_options::overwrite_existing);
  const ToolRun gone = tool("check " + file("other.qlt"));
  EXPECT_EQ(gone.status, 0) << gone.out;
  EXPECT_EQ(gone.out, "details: rows of cards that are gone, which the next load removes: 2\n");

  std::ofstream(dir + "/other.qlt-details", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  const ToolRun damaged = tool("check " + file("other.qlt"));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(damaged.out.starts_with("details: ")) << damaged.out;
}

// Rewrites the cards of a card file (its data records after the header)
// with the given texts at the given offsets, everything else after the
// stamps blank.
void rewriteCards(const std::string& path,
                  const std::vector<std::vector<std::pair<size_t, std::string>>>& cards) {
  using namespace quillet::storage;
  StorageFile f;
  initStorageFile(f);
  ASSERT_EQ(openStorageFile(f, path.c_str(), "", open_mode::kReadWrite | open_mode::kDenyWrite), 0);
  // The keys are gathered in a first pass and the records replaced in a second, so the walk never
  // runs over a tree that is being changed.
  std::vector<std::vector<uint8_t>> keys;
  RecordPtr at(makeRecord({}));
  while (RecordNode* next = findNext(f, *at)) {
    std::span<const uint8_t> key = next->key();
    // Data records are told from the rest by a key of nine bytes with 0xF3 as the fifth. They come
    // in key order, and the index records stay as they are.
    if (key.size() == 9 && key[4] == 0xF3) keys.emplace_back(key.begin(), key.end());
    // The walk goes on from a copy of the key just seen, which findNext passes to reach the
    // following record.
    at.reset(keyCopy(*next));
  }
  // Each data record but the header needs its own entry in cards. Card i therefore belongs to
  // keys[i + 1].
  ASSERT_EQ(keys.size(), cards.size() + 1);  // the header first
  for (size_t i = 0; i < cards.size(); ++i) {
    RecordPtr probe(makeRecord(keys[i + 1]));
    RecordNode* stored = findExact(f, *probe);
    ASSERT_NE(stored, nullptr);
    // The data is copied out before the old record is deleted, because the new one is built from
    // it.
    std::vector<uint8_t> data(stored->data().begin(), stored->data().end());
    // The first 17 bytes, with the stamps, are kept. The texts are copied in without a check of
    // length, so offset plus text has to stay inside the record.
    std::fill(data.begin() + 17, data.end(), ' ');
    for (const auto& [offset, text] : cards[i]) std::copy(text.begin(), text.end(), data.begin() + offset);
    deleteRecord(f, stored);
    insertRecord(f, makeRecord(keys[i + 1], data));
  }
  ASSERT_EQ(flush(f), 0);
  closeStorageFile(f);
}

TEST_F(QuilletTool, ListShowsWhatTheCardListShows) {
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("cards.qlt") + " 2").status, 0);
  // Built by count, since a string made from the literal "\0" would be empty and would leave the
  // blank at offset 197.
  const std::string notListedByCompany(1, '\0');
  rewriteCards(dir + "/cards.qlt",
               {// listed under both stored texts, though no longer by company
                {{17, "Zeta, Anna (Zeta Co)"}, {67, "Zeta Co (Anna Zeta)"}, {117, "Zeta"},
                 {147, "Anna"}, {167, "Zeta Co"}, {197, notListedByCompany}, {398, "Work"}},
                // no name and not by company: purged by the next load, never listed
                {{17, "Ghost"}, {197, notListedByCompany}}});
  ToolRun list = tool("list " + file("cards.qlt"));
  EXPECT_EQ(list.status, 0);
  // Both rows start with Zeta; the blank that follows in the first sorts before the comma in the
  // second.
  EXPECT_EQ(list.out, "Zeta Co (Anna Zeta)\tWork\nZeta, Anna (Zeta Co)\tWork\n");
  EXPECT_EQ(tool("check " + file("cards.qlt")).status, 0);
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A keyed page file without the card table, its last log still behind the
// data: sample fails and leaves every byte as it was.
TEST_F(QuilletTool, FailedSampleWritesNothing) {
  const std::string path = dir + "/other.ksf";
  {
    using namespace quillet::storage;
    StorageFile f;
    initStorageFile(f);
    ASSERT_EQ(openStorageFile(f, path.c_str(), nullptr,
                              kModeCreate | open_mode::kReadWrite | open_mode::kDenyNone),
              0);
    const std::uint8_t key[] = {1}, data[] = {2};
    insertRecord(f, makeRecord(key, data));
    ASSERT_EQ(flush(f), 0);
    closeStorageFile(f);
  }
  // The whole file is compared, so even a log moved into place by the failed command would show as
  // a difference.
  const std::string before = bytesOf(path);
  ToolRun r = tool("sample " + file("other.ksf") + " 3");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(bytesOf(path), before);
}

TEST_F(QuilletTool, ErrorsGiveTheCodeAndText) {
  ToolRun missing = tool("list " + file("none.qlt"));
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.out, "quillet-tool: Can't Open File: 2 File Not Found\n");
  EXPECT_EQ(tool("sample " + file("none.qlt") + " x").status, 2);

  // new never replaces a file: its cards stay.
  ASSERT_EQ(tool("new " + file("cards")).status, 0);  // cards.qlt
  ASSERT_EQ(tool("sample " + file("cards") + " 3").status, 0);
  ToolRun again = tool("new " + file("cards"));
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.out.find("cards.qlt exists"), std::string::npos) << again.out;
  EXPECT_GE(lines(tool("list " + file("cards")).out).size(), 3u);
  EXPECT_EQ(tool("frobnicate").status, 2);
}

// Files the tool makes from a name without an extension are NAME.qlt, the
// name the program's dialogs list; a card file of an earlier version,
// NAME.KSF, still opens by its bare name, and NAME.qlt beside it comes first.
TEST_F(QuilletTool, BareNamesMakeQltFilesAndStillOpenOlderKsfFiles) {
  ASSERT_EQ(tool("new " + file("contacts")).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/contacts.qlt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/contacts.KSF"));
  ASSERT_EQ(tool("sample " + file("contacts") + " 2").status, 0);
  ASSERT_EQ(tool("last-export " + file("contacts") + " --set \"2000-01-01 00:00:00\"").status, 0);
  ASSERT_EQ(tool("export-changes " + file("contacts") + " " + file("laptop")).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/laptop.qlt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/laptop.KSF"));
  EXPECT_EQ(tool("import-changes " + file("contacts") + " " + file("laptop")).status, 0);
  EXPECT_EQ(tool("check " + file("contacts")).status, 0);

  const std::vector<std::string> listed = lines(tool("list " + file("contacts")).out);
  ASSERT_FALSE(listed.empty());
  std::filesystem::rename(dir + "/contacts.qlt", dir + "/old.KSF");
  EXPECT_EQ(lines(tool("list " + file("old")).out), listed);
  ASSERT_EQ(tool("new " + file("old")).status, 0);  // old.qlt, beside old.KSF
  EXPECT_TRUE(lines(tool("list " + file("old")).out).empty());
  EXPECT_EQ(lines(tool("list " + file("old.KSF")).out), listed);
}

// A write stopped by a full disk (a small file system of its own, in a
// mount namespace of its own) is reported as such, not as a refusal.
TEST_F(QuilletTool, AFullDiskIsSaidAsSuch) {
  // A trial run, since making a mount namespace needs rights that the test may not have.
  if (run("unshare -m true").status != 0) GTEST_SKIP() << "no mount namespace can be made here";
  const std::string small = dir + "/small", cards = small + "/cards.qlt";
  std::filesystem::create_directory(small);
  // Exit 77 marks a failed mount, apart from the tool's own statuses. The mount lives in the
  // namespace of this shell and goes away with it, so the folder can be removed later. The state
  // folder lies outside the small file system and does not fill it.
  ToolRun r = run("unshare -m sh -c \"mount -t tmpfs -o size=48k none '" + small + "' || exit 77; '" + program() +
                  "' new '" + cards + "' && '" + program() + "' sample '" + cards + "' 300\"");
  if (r.status == 77) GTEST_SKIP() << "no file system can be mounted here: " << r.out;
  EXPECT_EQ(r.status, 1);
  // The text is compared whole, so new must have finished without a word and sample must have been
  // the command that ran out of room.
  EXPECT_EQ(r.out, "quillet-tool: Can't Commit: 5 Access Denied: disk full\n");
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Card file to vCard and CSV and back into a new card file: the same list,
// the same file again on export, and a second import doubles nothing.
TEST_F(QuilletTool, ImportAndExportRoundTrip) {
  ASSERT_EQ(tool("new " + file("a.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("a.qlt") + " 40 --seed 5").status, 0);
  const std::string listed = tool("list " + file("a.qlt")).out;
  for (const char* name : {"out.vcf", "out.csv"}) {
    SCOPED_TRACE(name);
    ToolRun exported = tool("export " + file("a.qlt") + " " + file(name));
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_EQ(exported.out, "Cards Exported: 40\n");
    const std::string copy = std::string("copy-") + name + ".qlt";
    ASSERT_EQ(tool("new " + file(copy)).status, 0);
    ToolRun imported = tool("import " + file(name) + " " + file(copy));
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_EQ(imported.out, "Cards Read: 40\nAdded: 40\nUpdated: 0\nPassed Over: 0\nCut: 0\n");
    EXPECT_EQ(tool("list " + file(copy)).out, listed);
    EXPECT_EQ(tool("check " + file(copy)).status, 0);
    // The cards' details beside the copy: a sound file of the engine's.
    const ToolRun details = run(std::string(QUILLET_BIN_DIR) + "/ksftool check " + file(copy + "-details"));
    EXPECT_EQ(details.status, 0) << details.out;
    ASSERT_EQ(tool("export " + file(copy) + " " + file(std::string("again-") + name)).status, 0);
    // The sample's cards have no UIDs yet: the copy gave them theirs, and
    // writes them with the created stamp beside. Nothing else changed.
    auto withoutUids = [](std::string text) {
      std::string out;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("UID:") && !line.starts_with("X-QUILLET-CREATED:")) out += line + "\n";
      return out;
    };
    EXPECT_EQ(withoutUids(slurp(dir + "/again-" + name)), withoutUids(slurp(dir + "/" + name)));
    EXPECT_NE(tool("import " + file(name) + " " + file(copy)).out.find("Passed Over: 40"), std::string::npos);
  }
  ASSERT_EQ(tool("export " + file("a.qlt") + " " + file("v3.vcf") + " --vcard3 --category Work").status, 0);
  const std::string v3 = slurp(dir + "/v3.vcf");
  EXPECT_NE(v3.find("VERSION:3.0\r\n"), std::string::npos);
  std::size_t work = 0;
  for (const std::string& row : lines(listed)) work += row.ends_with("\tWork");
  std::size_t cards = 0, inWork = 0;
  for (std::size_t at = 0; (at = v3.find("BEGIN:VCARD", at)) != std::string::npos; ++at) ++cards;
  for (std::size_t at = 0; (at = v3.find("CATEGORIES:Work\r\n", at)) != std::string::npos; ++at) ++inWork;
  EXPECT_EQ(cards, inWork);
  EXPECT_GE(work, cards);  // some Work cards have two rows in the list
  EXPECT_GT(cards, 0u);
}

TEST_F(QuilletTool, ImportAndExportRefuseWhatTheyCannotDo) {
  ASSERT_EQ(tool("new " + file("a.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("a.qlt") + " 3").status, 0);
  {
    std::ofstream(dir + "/bad.vcf") << "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\nnot a card\r\n";
    std::ofstream(dir + "/bad.csv") << "Last Name,Notes\r\nA,\"open\r\n";
    std::ofstream(dir + "/earlier.vcf") << "earlier";
  }
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"import " + file("bad.vcf") + " " + file("a.qlt"), 1, "line 4: text outside a vCard"},
      {"import " + file("bad.csv") + " " + file("a.qlt"), 1, "line 2: quoted field is not closed"},
      {"import " + file("a.txt") + " " + file("a.qlt"), 2, "must end in .vcf or .csv"},
      {"import " + file("missing.vcf") + " " + file("a.qlt"), 1, "Can't read"},
      {"import " + file("bad.vcf"), 2, "usage: quillet-tool import"},
      {"export " + file("a.qlt") + " " + file("a.qlt"), 2, "must end in .vcf or .csv"},
      {"export " + file("a.qlt") + " " + file("out.csv") + " --vcard3", 2, "--vcard3 with .vcf"},
      {"export " + file("a.qlt") + " " + file("no/such/folder.vcf"), 1, "Can't create"},
      {"export " + file("missing.qlt") + " " + file("earlier.vcf"), 1, "Can't Open Card File"},
      {"export " + file("a.qlt") + " " + file("earlier.vcf") + " --category", 2, "usage: quillet-tool export"},
  };
  const std::string before = tool("list " + file("a.qlt")).out;
  for (const auto& c : cases) {
    ToolRun r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_EQ(tool("list " + file("a.qlt")).out, before);
  EXPECT_EQ(slurp(dir + "/earlier.vcf"), "earlier");  // a failed export leaves it whole
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 6)  // no temporary left
      << "a.qlt, a.qlt-details, its tcf folder, bad.vcf, bad.csv, earlier.vcf";
}

// The card file in use is never the export's target, whatever its name.
TEST_F(QuilletTool, ExportNeverReplacesTheCardFile) {
  // The .vcf ending gets past the check of the target's name, so the refusal has to come from
  // comparing the two files. That is why the status is 1 here, where a.qlt as target gave 2.
  ASSERT_EQ(tool("new " + file("cards.vcf")).status, 0);
  ASSERT_EQ(tool("sample " + file("cards.vcf") + " 3").status, 0);
  ToolRun r = tool("export " + file("cards.vcf") + " " + file("cards.vcf"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("it is the card file in use"), std::string::npos) << r.out;
  EXPECT_EQ(tool("check " + file("cards.vcf")).status, 0);
}

}  // namespace
