#include "card_file_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cards/card_declarations.h"
#include "storage/fault_file_system.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "ui/fixed_text.h"

namespace quillet::cards::testing {

namespace {
constexpr std::size_t kNameLength = 1024;
constexpr std::uint16_t kEnd = 33;

std::string stampText(Stamp s) { return std::to_string(s.date) + ":" + std::to_string(s.time); }

std::string describe(const CardRecord& r) {
  return std::string(ui::clip(ui::textOf(r.LASTNAME))) + " " + stampText(r.created()) + " " +
         stampText(r.changed()) + " " + std::string(ui::clip(ui::textOf(r.CONTENTS)));
}
}  // namespace

// The name is padded with blanks to 1024 characters, and replace keeps that length for a path that
// fits. The declaration is assigned in the body because name_ is declared after it and does not
// exist yet when the declaration is constructed.
TestFile::TestFile(const std::string& path, bool changePrefix) : name_(kNameLength, ' ') {
  name_.replace(0, path.size(), path);
  ClearRecord(record);
  declaration = changePrefix ? ChangeFileDeclaration(name_, record) : CardFileDeclaration(name_, record);
}

// The table state is looked up by this declaration, so it is closed and dropped before the
// declaration goes away.
TestFile::~TestFile() {
  if (!tables::findTableState(declaration)) return;
  tables::tableOperation(tables::kCloseTable, declaration);
  tables::discardTableState(declaration);
}

std::uint16_t TestFile::op(std::uint16_t code, std::int32_t number) {
  tables::OperationArgs args;
  args.key = 0;
  args.numbers[0] = number;
  value_ = tables::tableOperation(code, declaration, args);
  return tables::errorCode();
}

// A failed ASSERT returns from this helper only; the caller's test runs on unless it checks for
// the failure itself.
void MakeCardFile(const std::string& path, Stamp lastExport, const std::vector<CardSpec>& cards) {
  TestFile f(path);
  ASSERT_EQ(f.op(tables::kCreateTable), 0);
  ASSERT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  f.op(tables::kStreamTable);  // flushed by the close
  f.record.setCreated(lastExport);
  f.record.setChanged(lastExport);
  ASSERT_EQ(f.op(tables::kAddRecord), 0);
  for (const CardSpec& c : cards) {
    ClearRecord(f.record);
    ui::assignFixed(f.record.LASTNAME, c.last);
    ui::assignFixed(f.record.CONTENTS, c.contents);
    // The keys derive from the name, so this follows the assignment of LASTNAME.
    BuildListKeys(f.record);
    f.record.setCreated(c.created);
    f.record.setChanged(c.changed);
    f.record.DELETED = c.deleted ? 1 : 0;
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
  // Any nonzero code ends the walk, so the check after it tells the normal end from a read error
  // or a failed open.
  for (bool header = true; f.op(tables::kNextRecord) == 0; header = false)
    if (!header) out.push_back(f.record);
  EXPECT_EQ(tables::errorCode(), kEnd);
  return out;
}
}  // namespace

std::vector<std::string> LiveCards(const std::string& path) {
  std::vector<std::string> out;
  for (const CardRecord& r : records(path))
    if (r.DELETED == 0) out.push_back(describe(r));
  // Sorting the finished lines makes the result independent of the order in which the cards were
  // added.
  std::sort(out.begin(), out.end());
  // Each live card is found again through its key.
  TestFile f(path);
  EXPECT_EQ(f.op(tables::kOpenTable, tables::kModeReadDenyNone), 0);
  // records() opens the same file again while f holds it; both opens use the deny-none mode. The
  // lookup is judged by its posted code alone, and the card found is not compared.
  for (const CardRecord& r : records(path)) {
    if (r.DELETED != 0) continue;
    f.record.setCreated(r.created());
    f.record.DELETED = 0;
    EXPECT_EQ(f.op(tables::kGetByKey), 0) << describe(r);
  }
  return out;
}

std::vector<std::string> AllRecords(const std::string& path) {
  std::vector<std::string> out;
  for (const CardRecord& r : records(path)) out.push_back((r.DELETED ? "deleted " : "") + describe(r));
  return out;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are written out
  // before the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Scratch::Scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-exchange-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
  path_ = mkdtemp(pattern.data());
  setenv("XDG_STATE_HOME", path_.c_str(), 1);
}

Scratch::~Scratch() { std::filesystem::remove_all(path_); }

int InChild(const std::function<void()>& work) {
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    // _exit skips exit handlers and static destructors, which belong to the parent's test run. A
    // failed EXPECT inside work stays in the child's memory; only the exit status gets back.
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::uint64_t WritesInChild(const std::function<void()>& work) {
  std::uint64_t writes = 0;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return 0;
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

}  // namespace quillet::cards::testing
