/*
 * Builds card files for tests, reads them back as text or as records, and runs work in forked
 * children. The builders add a header record before the cards, and the readers leave out the first
 * record for that reason. Records travel through one buffer per open file: a caller fills it and
 * runs an operation code to store it, and a read overwrites it. Failures are reported through the
 * test framework, so these helpers belong inside a running test.
 */
#include "tests/support/card_file_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/fixed_text.h"
#include "cards/details_record.h"
#include "storage/os/fault_file_system.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"

namespace quillet::testing {

using cards::CardRecord;
using cards::ClearRecord;
using cards::Stamp;

namespace {
constexpr std::uint16_t kEnd = tables::kRecordNotAvailable;

// A new folder under the temporary folder, named after `pattern`.
std::string FreshFolder(const char* pattern) {
  std::string name = (std::filesystem::temp_directory_path() / pattern).string();
  // mkdtemp writes the chosen name over the X's in place, so name must be a modifiable string. An
  // empty result means that no folder was made.
  return mkdtemp(name.data()) ? name : std::string();
}

std::string stampText(Stamp s) { return std::to_string(s.date) + ":" + std::to_string(s.time); }

// A card "Oak" created at {80000, 1}, changed at {80000, 2} and holding "note" reads "Oak 80000:1
// 80000:2 note".
std::string describe(const CardRecord& r) {
  return std::string(base::clip(base::textOf(r.LASTNAME))) + " " + stampText(r.created()) + " " +
         stampText(r.changed()) + " " + std::string(base::clip(base::textOf(r.CONTENTS)));
}
}  // namespace

// record and declaration are taken from file_, so the class must declare file_ before them.
TestFile::TestFile(const std::string& path, bool changePrefix)
    : file_(path, changePrefix ? cards::FileKind::Change : cards::FileKind::Card),
      record(file_.record()),
      declaration(file_.declaration()) {}

std::uint16_t TestFile::op(std::uint16_t code, std::int32_t number) {
  const cards::Outcome out = file_.run(code, number);
  value_ = out.value;
  return out.code;
}

void MakeCardFile(const std::string& path, Stamp lastExport, const std::vector<CardSpec>& cards) {
  TestFile f(path);
  ASSERT_EQ(f.op(tables::kCreateTable), 0);
  ASSERT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  f.op(tables::kStreamTable);  // flushed by the close
  // The first record added is the header, which carries lastExport in both stamps.
  f.record.setCreated(lastExport);
  f.record.setChanged(lastExport);
  ASSERT_EQ(f.op(tables::kAddRecord), 0);
  for (const CardSpec& c : cards) {
    // The buffer still holds the record added before; without clearing, fields not set below would
    // carry over into this card.
    ClearRecord(f.record);
    base::assignFixed(f.record.LASTNAME, c.last);
    base::assignFixed(f.record.CONTENTS, c.contents);
    cards::BuildListKeys(f.record);
    f.record.setCreated(c.created);
    f.record.setChanged(c.changed);
    f.record.DELETED = c.deleted ? 1 : 0;
    ASSERT_EQ(f.op(tables::kAddRecord), 0);
  }
  ASSERT_EQ(f.op(tables::kCloseTable), 0);
}

void MakeListedCardFile(const std::string& path, const std::vector<ListedCard>& cards) {
  TestFile f(path);
  ASSERT_EQ(f.op(tables::kCreateTable), 0) << path;
  ASSERT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0) << path;
  f.record.setCreated({80000, 1});
  ASSERT_EQ(f.op(tables::kAddRecord), 0);  // the header
  // The header has stamp 80000:1, so the cards get 80000:2, 80000:3 and so on, and no two records
  // share a creation stamp.
  std::int32_t time = 2;
  for (const ListedCard& c : cards) {
    ClearRecord(f.record);
    base::assignFixed(f.record.LASTNAME, c.last);
    base::assignFixed(f.record.FIRSTNAME, c.first);
    base::assignFixed(f.record.CATEGORY, c.category);
    cards::BuildListKeys(f.record);
    f.record.setCreated({80000, time++});
    ASSERT_EQ(f.op(tables::kAddRecord), 0);
  }
  ASSERT_EQ(f.op(tables::kCloseTable), 0);
}

namespace {
// Every record after the header, in record order.
std::vector<CardRecord> records(const std::string& path) {
  TestFile f(path);
  EXPECT_EQ(f.op(tables::kOpenTable, tables::kModeReadDenyNone), 0) << path;
  std::vector<CardRecord> out;
  f.op(tables::kSetRecordOrder);
  // header is true for the first record alone: the loop's step clears it after each successful
  // read.
  for (bool header = true; f.op(tables::kNextRecord) == 0; header = false)
    if (!header) out.push_back(f.record);
  // Any nonzero code ends the loop, so this check tells the real end of the table from an error
  // that cut the list short.
  EXPECT_EQ(tables::errorCode(), kEnd);
  return out;
}
}  // namespace

std::vector<std::string> LiveCards(const std::string& path) {
  std::vector<std::string> out;
  for (const CardRecord& r : records(path))
    if (r.DELETED == 0) out.push_back(describe(r));
  // Sorted as text, so callers can compare the result without regard to record order.
  std::sort(out.begin(), out.end());
  // Each live card is found again through its key.
  TestFile f(path);
  // This open stays in place while records() opens the same file a second time, so both use the
  // mode that denies nothing.
  EXPECT_EQ(f.op(tables::kOpenTable, tables::kModeReadDenyNone), 0);
  for (const CardRecord& r : records(path)) {
    if (r.DELETED != 0) continue;
    // The creation stamp and DELETED are the only fields set before the lookup; the rest of the
    // buffer is whatever the last operation left.
    f.record.setCreated(r.created());
    f.record.DELETED = 0;
    EXPECT_EQ(f.op(tables::kGetByKey), 0) << describe(r);
  }
  return out;
}

std::vector<std::string> AllRecords(const std::string& path) {
  std::vector<std::string> out;
  // Unlike LiveCards, this keeps the record order and marks deleted records instead of leaving
  // them out.
  for (const CardRecord& r : records(path)) out.push_back((r.DELETED ? "deleted " : "") + describe(r));
  return out;
}

Scratch::Scratch() {
  path_ = FreshFolder("quillet-exchange-XXXXXX");
  // Code that derives its state directory from this variable now stays inside the scratch folder.
  setenv("XDG_STATE_HOME", path_.c_str(), 1);
}

Scratch::~Scratch() { std::filesystem::remove_all(path_); }

int InChild(const std::function<void()>& work) {
  // Without this the child would inherit unwritten stdio text and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    // _exit skips the exit handlers and static destructors that the child inherited; they are the
    // parent's to run. Work that returns normally gives status 0.
    _exit(0);
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait and a child ended by a signal. A child that exits gives
  // its own status, 0 to 255.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::uint64_t WritesInChild(const std::function<void()>& work) {
  std::uint64_t writes = 0;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return 0;
  // The child counts in its own copy of memory, so the number has to come back through the pipe.
  // Its few bytes fit in the pipe's buffer, so the child can write them and exit although the
  // parent reads only after waiting. The plan is installed in the child and leaves the parent's
  // file system alone.
  InChild([&] {
    storage::ForwardingFileSystem* counter = storage::installFaultPlan({storage::FaultPlan::Kind::kPowerCut, 0, 0});
    work();
    const std::uint64_t n = counter->writes();
    (void)!write(pipeEnds[1], &n, sizeof n);
  });
  if (read(pipeEnds[0], &writes, sizeof writes) != static_cast<ssize_t>(sizeof writes)) writes = 0;
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return writes;
}

namespace {

// ASSERT_TRUE returns from the function it stands in, which a constructor does not permit. Here a
// failure ends only run, and the caller goes on.
void run(uint16_t code, cards::CardFile& file, int32_t number = 0) {
  ASSERT_TRUE(file.run(code, number).ok()) << code << ": " << tables::errorText();
}

}  // namespace

TestCardFile::TestCardFile(const std::string& fileName)
    : folder(FreshFolder("quillet-interchange-XXXXXX")),
      path(folder + "/" + fileName),
      file_(path),
      record(file_.record()),
      declaration(file_.declaration()) {
  // Set before the first table operation, so that this fixture's transactions use a control file
  // in its own folder.
  tables::fileBackend().setTransactionFile(folder + "/test.tcf");
  run(tables::kCreateTable, file_);
  run(tables::kOpenTable, file_, tables::kModeOpenDenyWrite);
  record.setCreated({80000, 100});
  record.setChanged({80000, 100});
  run(tables::kAddRecord, file_);
  details.attach(declaration);
  EXPECT_TRUE(details.open(true).ok()) << tables::errorText();
}

TestCardFile::~TestCardFile() {
  // details is attached to the declaration of file_, so it is released first; the folder goes
  // last, when neither uses it.
  details.release();
  file_.release();
  std::filesystem::remove_all(folder);
}

void TestCardFile::add(const std::vector<cards::CardRecord>& cards) {
  // One transaction spans all the cards, so a single commit covers the whole list.
  ASSERT_TRUE(file_.begin().ok()) << tables::errorText();
  for (const cards::CardRecord& c : cards) {
    record = c;
    run(tables::kAddRecord, file_);
  }
  ASSERT_TRUE(file_.commit().ok()) << tables::errorText();
}

std::vector<cards::CardRecord> TestCardFile::records() {
  std::vector<cards::CardRecord> out;
  (void)file_.walk([&](bool header) {
    // The walk reuses the one record buffer, so each card must be copied out before the next step
    // overwrites it.
    if (!header) out.push_back(record);
  });
  return out;
}

cards::CardDetails withUid(std::string uid, std::vector<std::string> properties) {
  cards::CardDetails d;
  d.uid = std::move(uid);
  d.properties = std::move(properties);
  return d;
}

void AddUndecodableDetailsRow(const std::string& detailsPath, cards::Stamp created) {
  cards::DetailsRecord raw;
  raw.clear();
  const std::string name = detailsPath + "  ";
  tables::TableDeclaration d = cards::DetailsFileDeclaration(name, raw);
  // Works with plain table operations instead of the details class, so the row is stored exactly
  // as filled in below.
  ASSERT_EQ(tables::tableOperation(tables::kOpenTable, d, {.numbers = {tables::kModeOpenDenyWrite, 0, 0}}), 0);
  raw.ROWKIND = static_cast<unsigned char>(cards::DetailsRowKind::Card);
  raw.CREATEDDATE = created.date;
  raw.CREATEDTIME = created.time;
  raw.PART = 0;
  // LENGTH counts the three bytes copied into TEXT; no terminator is stored.
  raw.LENGTH = 3;
  std::memcpy(raw.TEXT, "U9:", 3);
  tables::tableOperation(tables::kAddRecord, d);
  // EXPECT_EQ lets the function go on after a failed add, so the table is still closed and its
  // state discarded.
  EXPECT_EQ(tables::errorCode(), 0) << tables::errorText();
  tables::tableOperation(tables::kCloseTable, d);
  tables::discardTableState(d);
}

cards::CardRecord makeCard(const std::string& last, const std::string& first,
                           const std::string& company, unsigned char listByCompany,
                           const std::string& phones, const std::string& category,
                           const std::string& contents, cards::Stamp created, cards::Stamp changed) {
  cards::CardRecord r;
  cards::ClearRecord(r);
  base::assignFixed(r.LASTNAME, last);
  base::assignFixed(r.FIRSTNAME, first);
  base::assignFixed(r.COMPANY, company);
  r.LISTBYCOMPANY = listByCompany;
  base::assignFixed(r.PHONES, phones);
  base::assignFixed(r.CATEGORY, category);
  base::assignFixed(r.CONTENTS, contents);
  r.setCreated(created);
  r.setChanged(changed);
  // Built last, when the names, the company and LISTBYCOMPANY have their final values.
  cards::BuildListKeys(r);
  return r;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLET_SOURCE_DIR) + "/tests/interchange/fixtures/" + name,
                   std::ios::binary);
  // A fixture that cannot be opened fails the test here, and the function then returns an empty
  // string.
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quillet::testing
