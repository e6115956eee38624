/*
 * Drives ksftool with argument lists and small scripts of put, del, file and flush lines, then
 * judges each run by its exit status, its printed text and the bytes left in the files. The tests
 * share no state, as each works in a scratch folder of its own. Mostly one apply run builds a file
 * and later runs read it back or try to change it. The lock test differs: it holds the file open
 * in this process through the storage layer while the tool tries to write it.
 */
#include <gtest/gtest.h>

#include "storage/os/disk_file.h"
#include "storage/storage_file.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

// The script covers overwriting and deleting: 01 gets aa and then a1, so a1 remains, while 0302 is
// put and deleted again. The line "file 1" turns to the second file, since files are counted from
// 0.
TEST(KsftoolTest, DumpListsRecordsInKeyOrderWithoutTheEngineRecords) {
  Scratch dir;
  const std::string a = dir.file("a.ksf"), b = dir.file("b.ksf");
  const RunResult applied = ksftool({"apply", "--tcf", dir.file("t.tcf"), a, b},
                                    "put 0302 cc\nput 01 aa\nput 0301 bb\nput 01 a1\ndel 0302\n"
                                    "file 1\nput 05\nflush\n");
  ASSERT_EQ(applied.status, 0) << applied.err;
  // a.ksf took part in a two-file commit, so it holds a marker record too.
  EXPECT_EQ(ksftool({"dump", a}).out, "01 a1\n0301 bb\n");
  // A put without data stores an empty record, and dump still prints the space after its key.
  EXPECT_EQ(ksftool({"dump", b}).out, "05 \n");
  EXPECT_EQ(ksftool({"check", b}).status, 0);
}

TEST(KsftoolTest, PasswordFromAFileOpensAnEncipheredFile) {
  Scratch dir;
  const std::string f = dir.file("f.ksf"), secret = dir.file("secret");
  // The newline at the end of the file is not part of the password: the same words given with
  // --password open the file too.
  writeFile(secret, "opal tiger\n");
  ASSERT_EQ(ksftool({"apply", "--password-file", secret, f}, "put 01 aa\n").status, 0);
  EXPECT_EQ(ksftool({"dump", "--password", "opal tiger", f}).out, "01 aa\n");
  EXPECT_EQ(ksftool({"dump", "--password-file", secret, f}).out, "01 aa\n");
  EXPECT_NE(ksftool({"dump", f}).status, 0) << "no password: not a valid file";
  EXPECT_NE(ksftool({"dump", "--password-file", dir.file("missing"), f}).status, 0);
}

TEST(KsftoolTest, RefusesReservedKeysAndBadLinesWithoutChangingTheFile) {
  Scratch dir;
  const std::string f = dir.file("f.ksf");
  ASSERT_EQ(ksftool({"apply", f}, "put 01 aa\n").status, 0);
  const std::string before = readFile(f);
  // Two hex digits make a byte, so the long key is 7532 bytes, just one over the limit its message
  // names.
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"put ff01 aa\n", "reserved"},
      {"del\n", "must not be empty"},
      {"put 0g aa\n", "bad hex"},
      {"file 3\n", "no file 3"},
      {"frobnicate\n", "expected put"},
      {"put " + std::string(2 * 7532, 'a') + "\n", "key too long: at most 7531 bytes"},
      {"put 01 " + std::string(2 * 15076, 'a') + "\n", "record too long"},
  };
  for (const auto& c : cases) {
    // A good put goes before the bad line, so unchanged bytes show that the lines ahead of an
    // error leave nothing behind either.
    const RunResult r = ksftool({"apply", f}, "put 02 bb\n" + c.input);
    EXPECT_NE(r.status, 0) << c.input;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.input << r.err;
    EXPECT_TRUE(readFile(f) == before) << c.input;
  }
}

TEST(KsftoolTest, RefusesFaultOptionsThatCannotGoTogether) {
  Scratch dir;
  const std::string f = dir.file("f.ksf");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--fail-write", "1", "--crash-after-writes", "2"},
        std::vector<std::string>{"--drop-unsynced", "3"}}) {
    std::vector<std::string> args{"apply"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(f);
    // Status 2 marks a wrong command line, where a refusal during the work gives 1.
    EXPECT_EQ(ksftool(args, "put 01 aa\n").status, 2) << extra[0];
  }
  EXPECT_TRUE(readFile(f).empty());
}

// Each would wait for a lock this process holds itself; refused before any
// file is opened or made.
TEST(KsftoolTest, RefusesAFileNamedTwiceAndAControlFileAmongTheFiles) {
  // The second name reaches the same file through "./", so comparing the names as plain text would
  // miss it.
  Scratch dir;
  const std::string x = dir.file("x.ksf"), y = dir.file("y.ksf");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"apply", "--mode", "142", x, dir.file("./x.ksf")}, "x.ksf is named twice"},
      {{"apply", "--mode", "142", "--tcf", x, x, y}, "cannot be one of the files"},
  };
  for (const auto& c : cases) {
    const RunResult r = ksftool(c.args, "put 01 aa\n");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(readFile(x).empty());
}

// A second writer of a file another writer holds is refused with 32: at
// once beside a deny-write open, at the end of its lock wait beside one in
// compatibility sharing that keeps the whole-file lock.
TEST(KsftoolTest, SecondWriterIsRefusedWith32) {
  for (const char* mode : {"122", "142"}) {
    SCOPED_TRACE(mode);
    Scratch dir;
    const std::string f = dir.file("f.ksf");
    storage::StorageFile holder;
    storage::initStorageFile(holder);
    // The mode digits are hexadecimal: "122" becomes 0x122, or 290. The tool gets the same digits
    // as text.
    ASSERT_EQ(storage::openStorageFile(holder, f.c_str(), nullptr, std::stoi(mode, nullptr, 16)), 0);
    const RunResult r = ksftool({"apply", "--mode", mode, "--lock-wait", "0", f}, "put 01 aa\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error 32 (File Is Already Locked)"), std::string::npos) << r.err;
    // Only the deny-write holder is tested with a reader, as the other one keeps the whole file
    // locked.
    if (holder.mode.denyWrite) {
      EXPECT_EQ(ksftool({"dump", f}).status, 0);  // readers may still come in
    }
    storage::closeStorageFile(holder);
  }
}

TEST(KsftoolTest, CheckNamesADamagedPageAndStatShowsTheShape) {
  Scratch dir;
  const std::string f = dir.file("f.ksf");
  std::string input;
  // Counting from 1000 keeps the keys at three whole bytes, 6b1000 to 6b1199; a bare i would give
  // an odd number of digits for some.
  for (int i = 0; i < 200; ++i) input += "put 6b" + std::to_string(1000 + i) + " " + std::string(120, 'a') + "\n";
  ASSERT_EQ(ksftool({"apply", f}, input).status, 0);
  const RunResult stat = ksftool({"stat", f});
  EXPECT_EQ(stat.status, 0);
  EXPECT_NE(stat.out.find("tree height     2"), std::string::npos) << stat.out;
  // One more than the 200 records put by the script.
  EXPECT_NE(stat.out.find("records         201"), std::string::npos) << stat.out;
  EXPECT_NE(stat.out.find("log             clean"), std::string::npos) << stat.out;
  EXPECT_EQ(ksftool({"check", f}).status, 0);

  // Damage the record count of the page at page number 1.
  std::string bytes = readFile(f);
  // An exclusive or with a value other than zero changes the byte whatever it held, here at offset
  // 778.
  bytes[512 + 256 + 10] ^= 0x5A;
  writeFile(f, bytes);
  const RunResult check = ksftool({"check", f});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("page"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace quillet::tools_test
