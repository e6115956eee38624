// The change exchange between two copies of a card file: the export writes
// every card version changed at or after the card file's last export stamp
// to a new change file; the import merges a change file into the card file,
// matching cards by their created stamp and keeping the later changed
// version. The program's window commands and quillet-tool both run these.
//
// Both files begin with a header record that is never a card. The card
// file's header carries the last export stamp as its changed stamp; a change
// file's header carries the moment of its export.
//
// Failures go to the caller's report with a message of the form "Can't ..."
// and the table layer's code and text. A step that fails ends the work
// where later steps could only fail the same way or would hide the failure:
// a change file that cannot be created or read, a write that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/records.h"

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::cards {

class DetailsFile;

// The card file (open for reading and writing) and the change file (closed),
// each over its record buffer, and the card file's details (open) when the
// cards' details are to travel too.
struct ExchangeFiles {
  tables::TableDeclaration& cardFile;
  CardRecord& card;
  tables::TableDeclaration& changeFile;
  CardRecord& change;
  DetailsFile* details = nullptr;
};

struct ExchangeFailure {
  std::string_view message;  // "Can't Create Export File", ...
  std::uint16_t code = 0;
  std::string text;
};

using ExchangeReport = std::function<void(const ExchangeFailure&)>;

// Messages of the exchange.
namespace exchange_message {
inline constexpr std::string_view CreateExportFile = "Can't Create Export File";
inline constexpr std::string_view AddExportRecord = "Can't Add Export Record";
inline constexpr std::string_view WriteExportFile = "Can't Write Export File";
inline constexpr std::string_view GetExportRecord = "Can't Get Export Record";
inline constexpr std::string_view GetFirstRecord = "Can't Get First Record";
inline constexpr std::string_view PutFirstRecord = "Can't Put First Record";
inline constexpr std::string_view OpenImportFile = "Can't Open Import File";
inline constexpr std::string_view GetImportRecord = "Can't Get Import Record";
inline constexpr std::string_view GetMatchingCard = "Can't Get Matching Card";
inline constexpr std::string_view AddImportRecord = "Can't Add Import Record";
inline constexpr std::string_view UpdateImportRecord = "Can't Update Import Record";
inline constexpr std::string_view WriteImportedCards = "Can't Write Imported Cards";
inline constexpr std::string_view ReadCardDetails = "Can't Read Card Details";
inline constexpr std::string_view WriteCardDetails = "Can't Write Card Details";
}  // namespace exchange_message

// Records written per committed batch: each batch reaches the disk whole or
// not at all. Larger batches flush less often, and each flush rewrites
// pages the earlier ones wrote (the last pages of the trees, the pages the
// new ones move aside); they hold more pages in memory until their commit,
// some 2 KB a card as the pages are held before the flush.
inline constexpr std::size_t kExchangeBatchRecords = 16000;

struct ExportResult {
  std::uint32_t read = 0;      // card versions looked at (of the category)
  std::uint32_t exported = 0;  // versions written to the change file
  bool complete = false;       // the change file holds every one of them
  bool everyCard = false;      // no category narrowed it: every card was looked at
};

struct ImportResult {
  std::uint32_t read = 0;        // records in the change file, its header not counted
  std::uint32_t imported = 0;    // cards added or replaced
  std::uint32_t passedOver = 0;  // live records whose match could not be read
  bool opened = false;           // the change file was opened and read
};

// Writes the change file named by the change file's name variable: its
// header stamped `now`, then a copy of every version (deleted ones too) whose
// changed stamp is not earlier than `lastExport`, of `category` only when
// one is given, in created-stamp order (a card's versions in record order).
// The card file's header is passed over. The change file is never the card
// file itself. It is written under a hidden name in its folder and takes the
// name only once complete, replacing a file of that name whole; a link there
// is followed only when it is the user's own to the user's own file
// (storage/os/replace_target.h). With the card file's details, the
// exported cards' details are written beside it (NAME-details, paired with
// it by its header's stamp), both files renamed into place together; the
// cards the details mark to be carried travel whatever their changed stamp.
ExportResult ExportChanges(ExchangeFiles& files, Stamp lastExport, std::optional<std::string_view> category,
                           Stamp now, const ExchangeReport& report,
                           std::size_t batchRecords = kExchangeBatchRecords);

// After an export: moves the last export stamp to `now` when the export is
// complete and covered every card, and answers the new stamp. An export of
// one category leaves the stamp where it is, so the other categories'
// changes still travel with the next full export (the category's own travel
// again: an import takes a card it already holds as no change). The marks
// of cards to be carried go with the stamp.
std::optional<Stamp> MoveStampPastExport(tables::TableDeclaration& cardFile, CardRecord& card,
                                         std::int32_t headerPosition, const ExportResult& result, Stamp now,
                                         const ExchangeReport& report, DetailsFile* details = nullptr);

// Merges the change file into the card file: every live record whose card is
// missing here is added, every one changed later than the live version here
// replaces it in place; an equal or earlier one is passed over. The card
// file's header is never taken for a card. The change file is read through
// once, every match made, before anything is written, so a damaged file
// changes nothing; the replacements are then written in the card file's
// record order and the new cards added in created-stamp order. The writes
// are committed in batches, so an interrupted import keeps the cards of the
// batches before it and the same import run again completes it. With the
// card file's details, each card taken keeps the details the change file's
// details hold for it, when they are its pair; a change file without them
// brings the cards alone.
ImportResult ImportChanges(ExchangeFiles& files, const ExchangeReport& report,
                           std::size_t batchRecords = kExchangeBatchRecords);

// The card file's header: the first record in record order. Reads it into
// the card buffer and answers its record position, or nothing (reported
// with "Can't Get First Record").
std::optional<std::int32_t> ReadHeaderRecord(tables::TableDeclaration& cardFile, const ExchangeReport& report);

// Rewrites the header at `headerPosition` with `stamp` as its changed stamp,
// the last export stamp. The card buffer holds the header afterwards.
bool SetLastExportStamp(tables::TableDeclaration& cardFile, CardRecord& card, std::int32_t headerPosition,
                        Stamp stamp, const ExchangeReport& report);

// The summary lines of an export or import ("Records Read: 12", ...).
std::vector<std::string> SummaryLines(const ExportResult& result);
std::vector<std::string> SummaryLines(const ImportResult& result);

// True when the two declarations name the same physical file.
bool SameFile(const tables::TableDeclaration& a, const tables::TableDeclaration& b);

}  // namespace quillet::cards
