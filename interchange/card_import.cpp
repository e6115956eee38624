/*
 * Parses the text into contacts first, then opens a transaction, scans the card file for the
 * stamps in use, and stores the contacts one by one. Each contact becomes an update, an addition
 * or a passed-over entry, decided by its created stamp. The record buffer is shared by the scan,
 * the reads and the writes, so each step reads what it needs from it before overwriting it. The
 * first failure stops the loop and rolls back.
 */
#include "interchange/card_import.h"

#include <algorithm>
#include <map>
#include <set>

#include "interchange/card_file_scan.h"
#include "interchange/card_mapping.h"
#include "interchange/csv_contacts.h"
#include "interchange/vcard_reader.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"
#include "ui/fixed_text.h"
#include "ui/standard_date.h"

namespace quillet::interchange {

namespace {

// The summary lists this many notes and counts the rest.
constexpr std::size_t kNotesShown = 10;

// Seconds to wait for the card file's lock, as a save does.
constexpr int kLockSeconds = 1;

std::string lineText(int line) { return "line " + std::to_string(line); }

// Names a card in a note by its name key, or by its company key when the name key is blank.
std::string cardName(const cards::CardRecord& r) {
  std::string key(ui::clip(ui::textOf(r.NAMEKEY)));
  return key.empty() ? std::string(ui::clip(ui::textOf(r.COMPANYKEY))) : key;
}

class Importer {
 public:
  Importer(tables::TableDeclaration& file, cards::CardRecord& buffer, cards::Stamp now)
      : file_(file), buffer_(buffer), now_(now), next_(now) {
    // Stamp times start at 1, the same lower bound freshStamp keeps when it steps back.
    if (next_.time <= 0) next_.time = 1;
  }

  // The stamps in use and the live cards by created stamp.
  bool scan(std::string& error) {
    return scanCardFile(
        file_,
        [&](std::uint32_t record, bool header) {
          // Deleted cards count as used but not as live: freshStamp never hands out their stamps,
          // yet a contact naming one is added, not updated.
          used_.insert(buffer_.created());
          if (header)
            header_ = buffer_.created();
          else if (buffer_.DELETED == 0)
            live_[buffer_.created()] = record;
        },
        error);
  }

  // Stores one contact; false with `error` set when the card file fails.
  bool store(const Contact& c, ImportSummary& summary, std::string& error) {
    // The mapping touches only its own record, so an unlisted contact is turned away before any
    // table operation.
    MappedCard m = cardFromContact(c);
    if (!m.listed) {
      ++summary.passedOver;
      summary.notes.push_back({c.line, "passed over: no name and no company"});
      return true;
    }
    std::optional<cards::Stamp> created = c.created;
    if (created == header_) created.reset();  // the header record is no card
    auto found = created ? live_.find(*created) : live_.end();
    if (found != live_.end()) {
      if (!update(found->second, c, m, summary, error)) return false;
    } else {
      // Only a contact without a usable stamp gets a fresh one; one that names an unknown stamp
      // keeps it.
      if (!created) created = freshStamp();
      if (!add(*created, c, m, error)) return false;
      ++summary.added;
      noteCut(c, m, summary);
    }
    return true;
  }

 private:
  bool update(std::uint32_t record, const Contact& c, MappedCard& m, ImportSummary& summary,
              std::string& error) {
    // Loads the stored card into buffer_, which the stamp comparison below relies on.
    tables::tableOperation(tables::kGetByPointer, file_, {.numbers = {static_cast<int32_t>(record), 0, 0}});
    if (tables::errorCode() != 0) return fail("Can't Get Card To Update", c, error);
    // A contact without a changed stamp cannot prove it is newer, and equal stamps count as not
    // newer.
    if (!c.changed || !(*c.changed > buffer_.changed())) {
      ++summary.passedOver;  // the card here is as new or newer
      return true;
    }
    // The mapped record has zero stamps, so the created stamp must be taken from the buffer before
    // the buffer is overwritten.
    m.record.setCreated(buffer_.created());
    m.record.setChanged(*c.changed);
    // Replaces the whole card rather than merging it field by field.
    buffer_ = m.record;
    tables::tableOperation(tables::kPutRecord, file_);
    if (tables::errorCode() != 0) return fail("Can't Update Import Record", c, error);
    ++summary.updated;
    noteCut(c, m, summary);
    return true;
  }

  // Writes the mapped record as a new card under the given created stamp.
  bool add(cards::Stamp created, const Contact& c, const MappedCard& m, std::string& error) {
    buffer_ = m.record;
    buffer_.setCreated(created);
    buffer_.setChanged(c.changed.value_or(now_));
    tables::tableOperation(tables::kAddRecord, file_);
    if (tables::errorCode() != 0) return fail("Can't Add Import Record", c, error);
    // Registering the new card lets a later entry of the same text with the same stamp find it,
    // and update it only if that entry is newer.
    used_.insert(created);
    live_[created] = static_cast<std::uint32_t>(tables::tableOperation(tables::kRecordPointer, file_));
    return true;
  }

  // Counts the card once however many fields were cut, and names them all in one note, such as
  // "Last name, Company cut" after the card's name.
  void noteCut(const Contact& c, const MappedCard& m, ImportSummary& summary) {
    if (m.cut.empty()) return;
    ++summary.cut;
    std::string fields;
    for (std::string_view f : m.cut) fields += (fields.empty() ? "" : ", ") + std::string(f);
    summary.notes.push_back({c.line, cardName(m.record) + ": " + fields + " cut"});
  }

  // The next stamp from the import's moment back that no record has yet.
  // Back, not on: the cards made in the window after the import take the
  // stamps of the moments to come.
  cards::Stamp freshStamp() {
    while (used_.contains(next_)) {
      // Below time 1 the stamp moves to the last time of the previous day. With now at time 500
      // and nothing used, three new cards get 500, 499 and 498.
      if (--next_.time < 1) --next_.date, next_.time = ui::kLastStandardTime;
    }
    used_.insert(next_);
    return next_;
  }

  // Always returns false so that callers can return its result directly. It must follow the failed
  // operation at once, while the error is still posted.
  bool fail(std::string_view what, const Contact& c, std::string& error) {
    error = lineText(c.line) + ": " + postedFailure(what);
    return false;
  }

  tables::TableDeclaration& file_;
  // The card file's record buffer: reads fill it, and adds and puts store what it holds.
  cards::CardRecord& buffer_;
  cards::Stamp now_;
  // The candidate for the next fresh stamp; it only moves back, so used stamps are not tried again
  // from the start.
  cards::Stamp next_;
  std::optional<cards::Stamp> header_;
  std::set<cards::Stamp> used_;
  // Created stamp to record position, for finding the card to update.
  std::map<cards::Stamp, std::uint32_t> live_;
};

}  // namespace

ImportOutcome importText(std::string_view text, FileFormat format, tables::TableDeclaration& cardFile,
                         cards::CardRecord& buffer, cards::Stamp now) {
  ImportOutcome out;
  // Parsed before the transaction begins, so an unreadable text never takes the card file's lock.
  ReadResult read = format == FileFormat::VCard ? readVCards(text) : readCsvContacts(text);
  if (read.error) {
    out.error = lineText(read.error->line) + ": " + read.error->text;
    return out;
  }
  ImportSummary& s = out.summary;
  s.read = read.read;
  s.passedOver = static_cast<int>(read.passedOver.size());
  for (const Problem& p : read.passedOver) s.notes.push_back({p.line, "passed over: " + p.text});

  Importer importer(cardFile, buffer, now);
  tables::TableDeclaration* tables[] = {&cardFile};
  tables::beginTransaction(kLockSeconds, tables);
  if (tables::errorCode() != 0) {
    out.error = postedFailure("Can't Begin Transaction");
    return out;
  }
  // The scan runs inside the transaction, so stamps and positions are gathered under the same lock
  // as the writes that use them.
  bool ok = importer.scan(out.error);
  for (std::size_t i = 0; ok && i < read.contacts.size(); ++i)
    ok = importer.store(read.contacts[i], s, out.error);
  if (!ok) {
    // The error text is already in out.error, so nothing the rollback posts can replace it.
    tables::rollBackTransactions();
    return out;
  }
  tables::commitTransactions();
  if (tables::errorCode() != 0) {
    out.error = postedFailure("Can't Commit Import");
    return out;
  }
  // The reader's notes came first and the importer's after them; sorting merges both by line,
  // keeping their order within one line.
  std::stable_sort(s.notes.begin(), s.notes.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  out.ok = true;
  return out;
}

std::string summaryText(const ImportSummary& s) {
  std::string text = "Cards Read: " + std::to_string(s.read) + "\r\n" +
                     "Added: " + std::to_string(s.added) + "\r\n" +
                     "Updated: " + std::to_string(s.updated) + "\r\n" +
                     "Passed Over: " + std::to_string(s.passedOver) + "\r\n" +
                     "Cut: " + std::to_string(s.cut);
  // With 13 notes, ten are listed and the text ends with "... and 3 more".
  for (std::size_t i = 0; i < s.notes.size() && i < kNotesShown; ++i)
    text += "\r\n" + lineText(s.notes[i].line) + ": " + s.notes[i].text;
  if (s.notes.size() > kNotesShown)
    text += "\r\n... and " + std::to_string(s.notes.size() - kNotesShown) + " more";
  return text;
}

}  // namespace quillet::interchange
