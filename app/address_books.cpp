#include "app/address_books.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_file_commands.h"
#include "app/field_text.h"
#include "app/table_calls.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "cards/now.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "interchange/exchange_files.h"
#include "interchange/export_target.h"
#include "interchange/import_file.h"
#include "runtime/window_runtime.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"

namespace quillet::app {

namespace {

using interchange::FileFormat;

constexpr std::string_view kFilter = "vCard|*.vcf|CSV|*.csv|ALL|*.*";

void failureBox(std::string_view caption, const std::string& text) {
  Runtime().messageBox("          " + text, caption, runtime::MessageIcon::Information, runtime::ButtonOk);
}

}  // namespace

std::optional<std::set<std::uint32_t>> ShownRecords(AppState& s) {
  if (s.CurrentList != ListChoice::ShownList) return std::nullopt;
  std::set<std::uint32_t> records;
  for (std::int32_t row = 1; row <= s.ShownList.count(); ++row)
    if (s.ShownList.get(row) == 0) records.insert(static_cast<std::uint32_t>(s.ShownList.buffer().Position));
  return records;
}

void ImportAddressBook() {
  AppState& s = App();
  if (!Runtime().fileDialog("Import vCard/CSV", kFilter, runtime::Binding::text(s.AddressBookName),
                            runtime::FileDialogStyle::Open))
    return;
  ImportAddressBookFile(clipped(s.AddressBookName));
}

void ImportAddressBookFile(const std::string& path) {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  std::string error;
  interchange::ImportFile file;
  if (!file.open(path, error)) {
    failureBox("Can't Import Address Book", error);
    return;
  }
  if (!AskToSaveChanges()) return;  // the load after the import replaces the shown card
  // 1. Import in one transaction, read as it goes; a failure leaves the
  //    card file as it was.
  interchange::ImportOutcome out = file.import(interchange::formatOf(path, file.start(interchange::kFormatSniffBytes)),
                                               s.CardFileHandle, s.Details, cards::now());
  // 2. The summary, or what failed.
  if (out.ok)
    rt.messageBox(interchange::summaryText(out.summary), "Import Complete", runtime::MessageIcon::None,
                  runtime::ButtonOk);
  else
    failureBox("Can't Import Address Book", out.error);
  // 3. Load again: the lists, tabs and the shown card come from the file.
  CloseCardFile();
  LoadCardFile();
}

bool IsAddressBookName(std::string_view path) {
  return interchange::formatOfName(std::string(path)).has_value();
}

void OfferAddressBookImport(const std::string& path) {
  runtime::WindowRuntime& rt = Runtime();
  if (!CardFileIsOpen()) {
    rt.messageBox(path + "|can be imported once a card file is open: open or make one, then choose File > "
                         "Import vCard/CSV.",
                  "Import vCard/CSV", runtime::MessageIcon::Information, runtime::ButtonOk);
    return;
  }
  const std::string question = "Import the address book|" + path + "|into the card file|" +
                               clipped(App().CardFileName) + "?";
  if (rt.messageBox(question, "Import vCard/CSV", runtime::MessageIcon::Question,
                    runtime::ButtonYes | runtime::ButtonNo) != runtime::ButtonYes)
    return;
  ImportAddressBookFile(path);
}

void ExportAddressBook() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  if (!rt.fileDialog("Export vCard/CSV", kFilter, runtime::Binding::text(s.AddressBookName),
                     runtime::FileDialogStyle::Save))
    return;
  std::string path = clipped(s.AddressBookName);
  const tables::TableState* state = tables::findTableState(s.CardFile);
  const std::string cardFile = state ? state->fileName : clipped(s.CardFileName);
  if (interchange::sameFile(path, cardFile)) {
    failureBox("Can't Export Address Book", interchange::refusedTarget(path));
    return;
  }
  if (std::filesystem::path(path).extension().empty()) path += ".vcf";  // a name alone is a vCard file
  const std::optional<FileFormat> format = interchange::formatOfName(path);
  const interchange::ExportFormat as =
      format == FileFormat::Csv ? interchange::ExportFormat::Csv : interchange::ExportFormat::VCard40;
  // The cards are written as they are read, beside the target and renamed
  // over it, never over the card file itself nor as a new file among the
  // devices. The scan moves the card file's current record and fills the
  // record buffer: make the shown card current again and give the form
  // back what it showed.
  const cards::CardRecord shown = s.QLT;
  const interchange::ExportOutcome out =
      interchange::exportToFile(s.CardFileHandle, s.Details, as, {std::nullopt, ShownRecords(s)}, path, cardFile);
  CardFileCall(tables::kGetByPointer, s.CurrentPosition);
  s.QLT = shown;
  if (!out.ok) {
    failureBox("Can't Export Address Book", out.error);
    return;
  }
  rt.messageBox("Cards Exported: " + std::to_string(out.exported), "Export Complete", runtime::MessageIcon::None,
                runtime::ButtonOk);
}

}  // namespace quillet::app
