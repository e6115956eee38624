/*
 * Turns chosen cards into vCard or CSV text in two passes. listedRecords walks the card file,
 * keeps a sort text and a record position for each chosen card, and sorts them; the callers then
 * read the records again one by one in that order. Both passes go through the card file's one
 * record buffer, so a card must be used or copied before the next read. exportCards and
 * exportToFile differ in the sink they give exportCardsTo.
 */
#include "interchange/card_export.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/listed.h"
#include "interchange/card_file_scan.h"
#include "interchange/card_mapping.h"
#include "interchange/csv_contacts.h"
#include "interchange/vcard_writer.h"
#include "locale/collation.h"
#include "tables/operation_codes.h"

namespace quillet::interchange {

namespace {

// One card in the list: where its first list text lies in the arena of
// list texts, and its record.
struct Listed {
  std::uint32_t textAt = 0;
  std::uint32_t record = 0;
};

// The list keys' width: a key is compared as stored, blanks to the end.
constexpr std::size_t kKeyBytes = sizeof cards::CardRecord::NAMEKEY;
// ListTexts pads both keys to one width and puts a key's length in a single byte, so the width
// must stay below 256.
static_assert(sizeof cards::CardRecord::COMPANYKEY == kKeyBytes && kKeyBytes < 256);

// The card list's order: whole list keys by the user's collation.
bool before(std::string_view a, std::string_view b) { return locale::userCollation().less(a, b); }

// The card's first row in the card list, or nothing for a card listed nowhere.
std::optional<std::string_view> firstListText(const cards::CardRecord& r) {
  // With name key "Smith" and company key "Acme" the card is placed at "Acme"; when neither sorts
  // before the other, the name key stays.
  std::optional<std::string_view> first;
  for (std::string_view key : {base::textOf(r.NAMEKEY), base::textOf(r.COMPANYKEY)}) {
    if (base::isBlank(key)) continue;
    if (!first || before(key, *first)) first = key;
  }
  return first;
}

// The list texts of many cards, without their trailing blanks (most of a
// key), each after a byte of its length.
class ListTexts {
 public:
  std::uint32_t add(std::string_view key) {
    const std::string_view kept = base::clip(key);
    // An offset rather than a pointer, because texts_ may move as it grows. "Abc" added first gets
    // 0 and takes 4 bytes, so the next key gets 4.
    const auto at = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(static_cast<char>(kept.size()));
    texts_.append(kept);
    return at;
  }
  // The key as stored again, padded with blanks into `padded`.
  std::string_view key(std::uint32_t at, char (&padded)[kKeyBytes]) const {
    // Without the unsigned step a length above 127 would come out negative where char is signed.
    const auto size = static_cast<unsigned char>(texts_[at]);
    std::memcpy(padded, texts_.data() + at + 1, size);
    std::memset(padded + size, base::kBlank, kKeyBytes - size);
    return {padded, kKeyBytes};
  }

 private:
  std::string texts_;
};

bool readRecord(tables::TableDeclaration& cardFile, std::uint32_t record, std::string& error) {
  if (cards::runOperation(cardFile, tables::kGetByPointer, static_cast<std::int32_t>(record)).ok()) return true;
  // The text comes from the error state the failed operation left, so no other table operation may
  // run in between.
  error = postedFailure("Can't Read Card File");
  return false;
}

}  // namespace

bool listedRecords(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                   std::vector<std::uint32_t>& records, std::string& error) {
  ListTexts texts;
  std::vector<Listed> cards;
  // The walk reads each record into the declaration's buffer, and the visitor takes the card from
  // `buffer`: the two must be the same object.
  const bool scanned = scanCardFile(
      cardFile,
      [&](std::uint32_t record, bool header) {
        if (header || buffer.DELETED != 0) return;
        if (choice.category && base::clip(base::textOf(buffer.CATEGORY)) != base::clip(*choice.category)) return;
        if (choice.records && !choice.records->contains(record)) return;
        if (!cards::isListed(buffer)) return;  // what the load keeps
        if (std::optional<std::string_view> text = firstListText(buffer)) cards.push_back({texts.add(*text), record});
      },
      error);
  if (!scanned) return false;
  // Cards with equal keys stay in record order. Each side needs its own array, as both padded keys
  // are in use during one comparison.
  std::stable_sort(cards.begin(), cards.end(), [&](const Listed& a, const Listed& b) {
    char left[kKeyBytes], right[kKeyBytes];
    return before(texts.key(a.textAt, left), texts.key(b.textAt, right));
  });
  records.clear();
  records.reserve(cards.size());
  for (const Listed& l : cards) records.push_back(l.record);
  return true;
}

bool listedCards(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                 std::vector<cards::CardRecord>& listed, std::string& error) {
  std::vector<std::uint32_t> records;
  if (!listedRecords(cardFile, buffer, choice, records, error)) return false;
  listed.clear();
  for (std::uint32_t record : records) {
    if (!readRecord(cardFile, record, error)) return false;
    listed.push_back(buffer);
  }
  return true;
}

bool exportCardsTo(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                   const ExportChoice& choice, const ExportSink& sink, ExportOutcome& out) {
  out.ok = false;
  out.exported = 0;
  std::vector<std::uint32_t> records;
  if (!listedRecords(cardFile.declaration(), cardFile.record(), choice, records, out.error)) return false;

  std::string piece;
  if (format == ExportFormat::Csv) appendCsvHeader(piece);
  cards::CardDetails kept;
  for (std::uint32_t record : records) {
    if (!readRecord(cardFile.declaration(), record, out.error)) return false;
    const cards::CardRecord& card = cardFile.record();
    if (!details.read(card.created(), kept).ok()) {
      out.error = postedFailure("Can't Read Card Details");
      return false;
    }
    const Contact c = contactFromCard(card, kept);
    if (format == ExportFormat::Csv)
      appendCsvContact(piece, c);
    else
      appendVCard(piece, c, format == ExportFormat::VCard40 ? VCardVersion::V40 : VCardVersion::V30);
    ++out.exported;
    // Checked after a whole card, so a piece may run past kExportPieceBytes but never ends inside
    // a card.
    if (piece.size() < kExportPieceBytes) continue;
    if (!sink(piece)) return false;
    piece.clear();
  }
  // Hands over the remainder; for a CSV export with no cards chosen, that is the header alone.
  if (!piece.empty() && !sink(piece)) return false;
  out.ok = true;
  return true;
}

ExportOutcome exportToFile(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                           const ExportChoice& choice, const std::string& path, const std::string& protectedFile) {
  ExportOutcome out;
  std::string error;
  const bool written = streamExport(
      path, protectedFile,
      [&](const ExportSink& sink) { return exportCardsTo(cardFile, details, format, choice, sink, out); }, error);
  // Replaces the ok that exportCardsTo set, since writing can still fail after the last card. An
  // error from streamExport comes first, then the one already in `out`, then a general text.
  out.ok = written;
  if (!error.empty()) out.error = error;
  else if (!written && out.error.empty()) out.error = "Can't write " + path;
  return out;
}

ExportOutcome exportCards(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                          const ExportChoice& choice) {
  ExportOutcome out;
  std::string text;
  // This sink accepts every piece, so only a failed read stops the export, and then out.text stays
  // empty.
  if (exportCardsTo(cardFile, details, format, choice, [&](std::string_view piece) { return text.append(piece), true; },
                    out))
    out.text = std::move(text);
  return out;
}

}  // namespace quillet::interchange
