// Change files from the fuzzer, imported into a card file of a few cards as
// Import Changes does it. A change file is outside input: whatever it
// holds, the import reports a failure or merges it, and the card file
// opens and lists again afterwards. The engine's fatal report is a finding
// here (damage in a file the user picked must be refused, not end the
// program): it aborts with its text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "cards/change_exchange.h"
#include "cards/now.h"
#include "cards/records.h"
#include "cards/sample_cards.h"
#include "storage/internal_error.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/table_operation.h"
#include "tools/quillet-tool/card_file.h"

using namespace quillet;

namespace {

constexpr int kBaseCards = 20;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "change_import_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Setup {
  std::string dir, cardPath, changePath, baseBytes;

  Setup() {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp ? tmp : "/tmp") + "/quillet-fuzz-import-" +
          std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // The control file and profile of this process stay in its own folder.
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    tables::resetProcessState();
    cardPath = dir + "/cards.qlt";
    changePath = dir + "/changes.qlt";
    storage::setFatalErrorHook([](int code, std::string_view text) {
      finding("fatal report " + std::to_string(code) + ": " + std::string(text));
    });
    makeBaseCardFile();
    baseBytes = readBytes(cardPath);
  }

  // A header record and a few cards, as New and Save leave them.
  void makeBaseCardFile() {
    std::filesystem::remove(cardPath);
    tool::CardFile file(cardPath);
    if (!file.run(tables::kCreateTable, "Can't Create File") ||
        !file.run(tables::kOpenTable, "Can't Open New File", tables::kModeOpenDenyWrite))
      finding("the base card file cannot be made");
    cards::ClearRecord(file.record());
    const cards::Stamp now = cards::now();
    file.record().setCreated(now);
    file.record().setChanged(now);
    bool ok = file.run(tables::kAddRecord, "Can't Add First Record");
    cards::SampleCards sample(1);
    for (int i = 0; i < kBaseCards && ok; ++i) {
      sample.next(file.record());
      ok = file.run(tables::kAddRecord, "Can't Add Card");
    }
    if (!file.run(tables::kCloseTable, "Can't Close File") || !ok) finding("the base card file cannot be filled");
    tables::resetProcessState();
  }
};

// The operation without a report (the tool's run prints every failure).
bool quietly(cards::CardFile& file, std::uint16_t code, std::int32_t mode = 0) {
  return file.run(code, mode).ok();
}

// Every record of the card file, read in record order: the import must
// leave a file that opens and lists.
void listEveryRecord(cards::CardFile& file) {
  if (!quietly(file, tables::kOpenTable, tables::kModeOpenDenyWrite))
    finding("the card file does not open after the import");
  quietly(file, tables::kSetRecordOrder);
  while (quietly(file, tables::kNextRecord)) {
  }
  quietly(file, tables::kCloseTable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  writeBytes(setup.cardPath, setup.baseBytes);
  writeBytes(setup.changePath, std::string_view(reinterpret_cast<const char*>(data), size));
  {
    tool::CardFile card(setup.cardPath);
    tool::CardFile change(setup.changePath, cards::FileKind::Change);
    if (!quietly(card, tables::kOpenTable, tables::kModeOpenDenyWrite)) finding("the card file does not open");
    cards::ExchangeFiles files{card.declaration(), card.record(), change.declaration(), change.record()};
    const cards::ImportResult result = cards::ImportChanges(files, [](const cards::ExchangeFailure&) {});
    if (result.imported > result.read) finding("more cards imported than read");
    quietly(card, tables::kCloseTable);
    tables::resetProcessState();
    listEveryRecord(card);
  }
  tables::resetProcessState();
  return 0;
}
