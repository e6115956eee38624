// Importing contacts into an open card file, all in one transaction with
// its details file: a failed import leaves both files as they were.
//
// Which card a contact is: the live card whose details keep its UID; for a
// UID of ours ("quillet:created:STAMP", or a CSV row's created column) the
// live card at that stamp when it has no UID yet and the same names and
// company, else the UID is one like any other; for a CSV row without one,
// a live card with all its card fields. A matched card is updated when the
// contact's REV is later than its changed stamp (a contact without REV is
// older than any change here) and passed over otherwise. Every other
// contact becomes a new card keeping its UID (a minted one when it has
// none), under the stamp its UID names when no record has it, otherwise
// the import's moment moved back by hundredths of a second past every
// stamp already used, so that cards made after the import never meet one
// of them. A new card without REV is changed at the import's moment. Each
// card's details (its UID, what its fields cannot hold) are kept beside it,
// and a card whose REV is older than the last change export is marked to
// travel with the next. A group vCard is no card: its name goes to its
// members' categories, the card's category when it has none, else its
// details' categories, and the summary counts it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cards/records.h"
#include "interchange/byte_source.h"
#include "interchange/contact.h"

namespace quillet::cards {
class CardFile;
class DetailsFile;
}  // namespace quillet::cards

namespace quillet::interchange {

enum class FileFormat { VCard, Csv };

// The summary lists this many notes and counts the rest.
inline constexpr std::size_t kNotesShown = 10;

// An import is one transaction, whose changes stay in memory until it
// commits; one that would hold more is refused with its line.
inline constexpr std::size_t kMaxImportMemory = std::size_t{1} << 30;

struct ImportSummary {
  int read = 0;
  int added = 0;
  int updated = 0;
  int passedOver = 0;
  int faulty = 0;               // of those, passed over for a fault of their own (not as old as the card here)
  int cut = 0;                  // cards stored with a value cut to its field
  int notKept = 0;              // cards stored without a property they came with
  int groups = 0;               // group vCards, whose names went to their members' categories
  std::vector<Problem> notes;   // why each card was passed over or cut: the first kNotesShown
  int moreNotes = 0;            // and how many more there were
};

struct ImportOutcome {
  bool ok = false;
  std::string error;  // when not ok: what failed, with its line
  ImportSummary summary;
};

// Reads `in` as `format`, entry by entry, and imports it into the open
// `cardFile` and its `details` (opened for writing; made by the first
// write when missing). `now` is the import's moment, the latest created
// stamp given to new cards. An import whose pending changes would pass
// `memoryBound` bytes is refused.
ImportOutcome importContacts(ByteSource& in, FileFormat format, cards::CardFile& cardFile,
                             cards::DetailsFile& details, cards::Stamp now,
                             std::size_t memoryBound = kMaxImportMemory);
// The same over text held whole.
ImportOutcome importText(std::string_view text, FileFormat format, cards::CardFile& cardFile,
                         cards::DetailsFile& details, cards::Stamp now);

// The summary as the message box and the tool show it.
std::string summaryText(const ImportSummary& summary);

}  // namespace quillet::interchange
