// Damaged and hostile keyed page files. Real files are built through the
// engine, then damaged field by field and at random; each damaged copy is
// opened and walked in a child process with a time limit. The only accepted
// ends are a sound read, result 36 (or another open code), and the fatal
// report; a signal, a sanitizer report or a hang is a fault.
//
// QUILLET_SEED replays the random part; QUILLET_HOSTILE_ROUNDS sets how many
// random cases run (default 120); QUILLET_FUZZ_CORPUS names a directory that
// receives the undamaged files as seeds for the fuzz harness.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/commit/flush.h"
#include "storage/format.h"
#include "storage/internal_error.h"
#include "storage/os/lock_area.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree/cursor.h"
#include "storage/tree/tree_check.h"
#include "support/hostile_damage.h"
#include "support/hostile_walk.h"
#include "support/isolated_run.h"
#include "support/scratch_dir.h"
#include "support/store_helpers.h"
#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

using testing::Damage;
using testing::FileLayout;

constexpr std::uint16_t kReadOnly = testing::kWalkReadOnly;
constexpr std::uint16_t kReadWrite = testing::kWalkReadWrite;
constexpr unsigned kCaseSeconds = 20;  // generous: a walk takes milliseconds

enum class End { sound, invalid, refused, fatal, fault };

struct Verdict {
  End end = End::fault;
  std::string detail;  // "line 1602", the signal, or the child's report
};

Verdict classify(const testing::IsolatedOutcome& o) {
  if (!o.exited) return {End::fault, testing::describe(o) + "\n" + o.errorText};
  switch (o.status) {
    case testing::kWalkSound:
      return {End::sound, ""};
    case testing::kWalkInvalid:
      return {End::invalid, ""};
    case testing::kWalkRefused:
      return {End::refused, ""};
    case kFatalExitStatus: {
      const std::size_t at = o.errorText.find("line ");
      if (at != std::string::npos) return {End::fatal, o.errorText.substr(at, o.errorText.find('\n', at) - at)};
      if (o.errorText.find("Read Fault") != std::string::npos) return {End::fatal, "read fault"};
      return {End::fault, "fatal exit without a report\n" + o.errorText};
    }
    case testing::kWalkEndless:
      return {End::fault, "endless walk"};
    default:
      return {End::fault, testing::describe(o) + "\n" + o.errorText};
  }
}

struct Base {
  std::string name;
  std::string bytes;
  FileLayout layout;
};

class HostileFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite() {
    bases().clear();
    runner().reset();
    suiteDir().reset();
  }
  // Holds the base files and the control files their markers name.
  static std::unique_ptr<testing::ScratchDir>& suiteDir() {
    static std::unique_ptr<testing::ScratchDir> one;
    return one;
  }
  static std::unique_ptr<testing::IsolatedRunner>& runner() {
    static std::unique_ptr<testing::IsolatedRunner> one;
    return one;
  }
  static std::vector<Base>& bases() {
    static std::vector<Base> all;
    return all;
  }
  static Base& selfMarked() {
    static Base one;
    return one;
  }
  static const Base& base(const std::string& name) {
    for (const Base& b : bases())
      if (b.name == name) return b;
    ADD_FAILURE() << "no base file " << name;
    return bases().front();
  }

  // Runs one damaged copy in each of `modes` and checks the ends.
  void run(const Base& b, const Damage& damage, std::initializer_list<std::uint16_t> modes) {
    std::string bytes = b.bytes;
    damage.applyTo(bytes);
    for (const std::uint16_t mode : modes) {
      testing::writeWholeFile(copy_, bytes);
      const Verdict v = classify(runner()->run(std::to_string(mode) + " " + copy_, kCaseSeconds));
      ++ends_[v.end];
      if (v.end == End::fatal) ++reports_[v.detail];
      EXPECT_TRUE(v.end != End::fault) << b.name << ", " << damage.name << ", mode 0x" << std::hex << mode
                                   << std::dec << ": " << v.detail;
      // Nothing may be written at or beyond the lock area.
      std::error_code ignored;
      EXPECT_LE(std::filesystem::file_size(copy_, ignored), lock_layout::kBase)
          << b.name << ", " << damage.name << ", mode 0x" << std::hex << mode;
    }
  }

  void TearDown() override {
    std::printf("ends: %d sound, %d invalid (36), %d refused, %d fatal, %d faults\n", ends_[End::sound],
                ends_[End::invalid], ends_[End::refused], ends_[End::fatal], ends_[End::fault]);
    for (const auto& [line, n] : reports_) std::printf("  %s: %d\n", line.c_str(), n);
  }

  // The copies go to memory when it can hold files: flushes sync them.
  testing::ScratchDir dir_{testing::memoryBackedTemp()};
  std::string copy_ = dir_.file("damaged.ksf");
  std::map<End, int> ends_;
  std::map<std::string, int> reports_;
};

std::string pattern(int i, std::size_t length) {
  std::string s(length, ' ');
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(i);
  for (char& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Records of every shape: short, long runs (coded pages), long noise
// (multi-block pages).
void fillSmall(StorageFile& file) {
  char key[16];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(key, sizeof key, "s%03d", i);
    std::string data = "value " + std::to_string(i);
    if (i % 5 == 0) data = std::string(2000 + 10 * static_cast<std::size_t>(i), static_cast<char>('a' + i % 26));
    if (i % 5 == 1) data = pattern(i, 1500 + 7 * static_cast<std::size_t>(i));
    testing::put(file, key, data);
  }
}

// Long keys, so that index pages split too: a tree of three levels.
void fillDeep(StorageFile& file) {
  char number[16];
  for (int i = 0; i < 330; ++i) {
    std::snprintf(number, sizeof number, "%05d", i * 7 % 330);
    testing::put(file, std::string(number) + std::string(180, 'k'), pattern(i, 30));
  }
}

// Transaction id 0x04030201 as it starts a marker's data and as the control
// file's key.
const std::string kTransactionKey = "\x01\x02\x03\x04";

// Changes to the small file, left as a pending log (writeLog only), then
// with a marker of a multi-file commit naming a control file.
void changeSmall(StorageFile& file, const std::string& controlFile) {
  testing::put(file, "s003", std::string(3000, 'c'));
  testing::put(file, "s017", "short now");
  testing::erase(file, "s020");
  testing::put(file, "t000", pattern(5, 900));
  if (!controlFile.empty()) {
    std::string data = kTransactionKey + controlFile + std::string(1, '\0');
    testing::put(file, "\xFF", data);
  }
}

// A request is "<mode> <path>".
int runRequest(const std::string& request) {
  const std::size_t space = request.find(' ');
  return testing::openAndWalk(request.substr(space + 1),
                              static_cast<std::uint16_t>(std::stoi(request.substr(0, space))));
}

void HostileFileTest::SetUpTestSuite() {
  // First, while this process is still small (see isolated_run.h).
  runner() = std::make_unique<testing::IsolatedRunner>(runRequest);
  suiteDir() = std::make_unique<testing::ScratchDir>(testing::memoryBackedTemp());
  const testing::ScratchDir& dir = *suiteDir();
  auto make = [&](Base& out, const std::string& name, auto fill, auto change) {
    const std::string path = dir.file(name + ".ksf");
    {
      testing::OpenFile f;
      ASSERT_EQ(f.open(path, testing::kCreateDenyWrite), 0);
      fill(*f);
      ASSERT_EQ(flush(*f), 0);
      ASSERT_EQ(checkRecordTree(*f), "");
      if (change) {
        change(*f);
        ASSERT_EQ(writeLog(*f), 0);
        f.abandon();
      }
    }
    std::string bytes = testing::readWholeFile(path);
    // Seeds for the fuzz harness of tests/fuzz.
    if (const char* corpus = std::getenv("QUILLET_FUZZ_CORPUS"))
      testing::writeWholeFile(std::string(corpus) + "/" + name, bytes);
    out = Base{name, bytes, testing::layoutOf(bytes)};
  };
  auto build = [&](const std::string& name, auto fill, auto change) {
    make(bases().emplace_back(), name, fill, change);
  };
  std::function<void(StorageFile&)> none;
  build("small", fillSmall, none);
  build("deep", fillDeep, none);
  build("pending", fillSmall, std::function<void(StorageFile&)>([](StorageFile& f) { changeSmall(f, ""); }));
  // The control file named by the marker is missing: the outcome is undecided.
  build("marked", fillSmall, std::function<void(StorageFile&)>([&](StorageFile& f) {
          changeSmall(f, dir.file("missing.tcf"));
        }));
  // The marker names a FIFO: deciding the commit must not wait for a writer.
  const std::string fifo = dir.file("control.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0);
  build("marked fifo", fillSmall, std::function<void(StorageFile&)>([&](StorageFile& f) { changeSmall(f, fifo); }));
  // The marker names the file itself as its control file (kept apart: see
  // the test below).
  make(selfMarked(), "marked self", fillSmall, std::function<void(StorageFile&)>([&](StorageFile& f) {
         changeSmall(f, dir.file("marked self.ksf"));
       }));
  // The control file still holds the commit: the log is rolled back.
  const std::string control = dir.file("control.tcf");
  {
    testing::OpenFile tcf;
    ASSERT_EQ(tcf.open(control, testing::kCreateShared), 0);
    testing::put(*tcf, kTransactionKey, "");
    ASSERT_EQ(flush(*tcf), 0);
  }
  build("rolled back", fillSmall,
        std::function<void(StorageFile&)>([&](StorageFile& f) { changeSmall(f, control); }));
}

TEST_F(HostileFileTest, UndamagedFilesReadSoundly) {
  for (const Base& b : bases()) {
    SCOPED_TRACE(b.name);
    EXPECT_GE(b.layout.pages.size(), 3u);
    run(b, Damage{"none", {}, std::nullopt}, {kReadOnly, kReadWrite});
  }
  // The two "marked" files are refused: their commits cannot be decided.
  EXPECT_EQ(ends_[End::sound], 8);
  EXPECT_EQ(ends_[End::refused], 4);
  EXPECT_EQ(base("deep").layout.height, 3u);
  EXPECT_FALSE(base("pending").layout.log.empty());
}

// Deciding the marker's commit opens the control file it names, here the
// file itself, whose own pending log and marker would lead to the same open
// again without end; the lookup of a control file follows no marker.
TEST_F(HostileFileTest, AMarkerNamingItsOwnFileEndsInAnAnswer) {
  run(selfMarked(), Damage{"none", {}, std::nullopt}, {kReadOnly, kReadWrite});
}

// A reader of a file without a tree (length 0, or a change counter of 0)
// finds no leaf for a cursor.
TEST_F(HostileFileTest, ACursorOfAReaderOfAnEmptyFileFindsNothing) {
  testing::writeWholeFile(copy_, "");
  testing::OpenFile reader;
  ASSERT_EQ(reader.open(copy_, kReadOnly), 0);
  RecordCursor cursor;
  cursorInit(cursor, *reader);
  cursorSet(cursor, tree_test::record("a"), false);
  EXPECT_EQ(cursorCurrent(cursor), nullptr);
  cursorReset(cursor);
}

// A writer walks first and then changes the file, so one mode covers the
// reading paths too, except where reading-only mode takes paths of its own:
// a pending log is then read through, not applied.
TEST_F(HostileFileTest, HeaderFieldsAtEdgeValues) {
  for (const Damage& d : testing::headerDamages(base("small").layout)) run(base("small"), d, {kReadWrite});
  // After a roll back the header at offset 0 describes the file again.
  for (const Damage& d : testing::headerDamages(base("rolled back").layout))
    run(base("rolled back"), d, {kReadOnly, kReadWrite});
}

TEST_F(HostileFileTest, PageHeadersFramesAndChildNumbers) {
  for (const Damage& d : testing::pageDamages(base("small").layout)) run(base("small"), d, {kReadWrite});
  for (const Damage& d : testing::pageDamages(base("deep").layout)) run(base("deep"), d, {kReadOnly});
}

TEST_F(HostileFileTest, TruncatedFiles) {
  for (const char* name : {"small", "pending"})
    for (const Damage& d : testing::truncations(base(name).layout, base(name).bytes.size()))
      run(base(name), d, {kReadOnly, kReadWrite});
}

TEST_F(HostileFileTest, LogBoundsAndEntries) {
  for (const Damage& d : testing::logDamages(base("pending").layout)) run(base("pending"), d, {kReadOnly, kReadWrite});
  for (const Damage& d : testing::logDamages(base("marked").layout)) run(base("marked"), d, {kReadWrite});
}

TEST_F(HostileFileTest, RandomDamage) {
  const unsigned seed = tree_test::testSeed();
  const char* given = std::getenv("QUILLET_HOSTILE_ROUNDS");
  const int rounds = given != nullptr ? std::atoi(given) : 120;
  std::mt19937 random(seed);
  for (int i = 0; i < rounds; ++i) {
    const Base& b = bases()[random() % bases().size()];
    const Damage d = testing::randomDamage(b.layout, b.bytes.size(), random);
    if (random() % 2 == 0) {
      run(b, d, {kReadOnly});
    } else {
      run(b, d, {kReadWrite});
    }
  }
}

}  // namespace
}  // namespace quillet::storage
