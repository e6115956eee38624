#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "storage/disk_file.h"
#include "storage/flush.h"
#include "storage/record_node.h"
#include "storage/record_tree.h"
#include "storage/storage_file.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and error together
};

class QuilletTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-tool-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("XDG_STATE_HOME", dir.c_str(), 1);  // the transaction control file stays here
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  ToolRun tool(const std::string& args) {
    std::string command = std::string(QUILLET_BIN_DIR) + "/quillet-tool " + args + " 2>&1";
    ToolRun r;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  std::string file(const std::string& name) { return "'" + dir + "/" + name + "'"; }

  std::string dir;
};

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
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  ToolRun check = tool("check " + file("cards.qlt"));
  EXPECT_EQ(check.status, 0) << check.out;

  // The same seed gives the same cards.
  ASSERT_EQ(tool("new " + file("again.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("again.qlt") + " 60 --seed 3").status, 0);
  EXPECT_EQ(tool("list " + file("again.qlt")).out, list.out);
}

TEST_F(QuilletTool, CheckReportsAMissingIndexRecord) {
  ASSERT_EQ(tool("new " + file("cards.qlt")).status, 0);
  ASSERT_EQ(tool("sample " + file("cards.qlt") + " 5").status, 0);
  {
    using namespace quillet::storage;
    StorageFile f;
    initStorageFile(f);
    ASSERT_EQ(openStorageFile(f, (dir + "/cards.qlt").c_str(), "", 0x22), 0);
    RecordPtr probe(makeRecord({}));
    RecordNode* first = findNext(f, *probe);  // the first index record of the table
    ASSERT_NE(first, nullptr);
    deleteRecord(f, first);
    ASSERT_EQ(flush(f), 0);
    closeStorageFile(f);
  }
  ToolRun check = tool("check " + file("cards.qlt"));
  EXPECT_NE(check.status, 0);
  EXPECT_NE(check.out.find("has 0 index records"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("counter says 6 entries, the file holds 5"), std::string::npos) << check.out;
}

// Rewrites the cards of a card file (its data records after the header)
// with the given texts at the given offsets, everything else after the
// stamps blank.
void rewriteCards(const std::string& path,
                  const std::vector<std::vector<std::pair<size_t, std::string>>>& cards) {
  using namespace quillet::storage;
  StorageFile f;
  initStorageFile(f);
  ASSERT_EQ(openStorageFile(f, path.c_str(), "", 0x22), 0);
  std::vector<std::vector<uint8_t>> keys;
  RecordPtr at(makeRecord({}));
  while (RecordNode* next = findNext(f, *at)) {
    std::span<const uint8_t> key = next->key();
    if (key.size() == 9 && key[4] == 0xF3) keys.emplace_back(key.begin(), key.end());
    at.reset(keyCopy(*next));
  }
  ASSERT_EQ(keys.size(), cards.size() + 1);  // the header first
  for (size_t i = 0; i < cards.size(); ++i) {
    RecordPtr probe(makeRecord(keys[i + 1]));
    RecordNode* stored = findExact(f, *probe);
    ASSERT_NE(stored, nullptr);
    std::vector<uint8_t> data(stored->data().begin(), stored->data().end());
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
  const std::string notListedByCompany(1, '\0');
  rewriteCards(dir + "/cards.qlt",
               {// listed under both stored texts, though no longer by company
                {{17, "Zeta, Anna (Zeta Co)"}, {67, "Zeta Co (Anna Zeta)"}, {117, "Zeta"},
                 {147, "Anna"}, {167, "Zeta Co"}, {197, notListedByCompany}, {398, "Work"}},
                // no name and not by company: purged by the next load, never listed
                {{17, "Ghost"}, {197, notListedByCompany}}});
  ToolRun list = tool("list " + file("cards.qlt"));
  EXPECT_EQ(list.status, 0);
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
    ASSERT_EQ(openStorageFile(f, path.c_str(), nullptr, 0x142), 0);
    const std::uint8_t key[] = {1}, data[] = {2};
    insertRecord(f, makeRecord(key, data));
    ASSERT_EQ(flush(f), 0);
    closeStorageFile(f);
  }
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
  ASSERT_EQ(tool("new " + file("cards")).status, 0);  // cards.KSF
  ASSERT_EQ(tool("sample " + file("cards") + " 3").status, 0);
  ToolRun again = tool("new " + file("cards"));
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.out.find("cards.KSF exists"), std::string::npos) << again.out;
  EXPECT_GE(lines(tool("list " + file("cards")).out).size(), 3u);
  EXPECT_EQ(tool("frobnicate").status, 2);
}

}  // namespace
