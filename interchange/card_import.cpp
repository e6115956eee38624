#include "interchange/card_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/card_uid.h"
#include "cards/details_file.h"
#include "clock/standard_date.h"
#include "interchange/card_file_scan.h"
#include "interchange/card_mapping.h"
#include "interchange/csv_contacts.h"
#include "interchange/import_groups.h"
#include "interchange/import_identity.h"
#include "interchange/stamp_text.h"
#include "interchange/vcard_reader.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/transactions.h"

namespace quillet::interchange {

namespace {

std::string lineText(int line) { return "line " + std::to_string(line); }

std::string cardName(const cards::CardRecord& r) {
  std::string key(base::clip(base::textOf(r.NAMEKEY)));
  return key.empty() ? std::string(base::clip(base::textOf(r.COMPANYKEY))) : key;
}

// Stores each contact as the reader hands it over, its details beside it;
// the card file's key tells which stamps are in use, and the identities
// (UIDs, card fields) which card a contact is.
class Importer final : public ContactSink {
 public:
  Importer(cards::CardFile& file, cards::DetailsFile& details, FileFormat format, cards::Stamp now,
           std::size_t memoryBound, ImportSummary& summary)
      : file_(file),
        details_(details),
        format_(format),
        buffer_(file.record()),
        now_(now),
        next_(now),
        memoryBound_(memoryBound),
        summary_(summary) {
    if (next_.time <= 0) next_.time = 1;
  }

  // Reads every record once, which meets any damage in the card file
  // before a card is written, and keeps the header's stamp (the header is
  // the first record), the live cards' fields and the UIDs kept.
  bool start() {
    std::string error;
    const bool read = scanCardFile(
        file_.declaration(),
        [&](std::uint32_t, bool header) {
          if (header) header_ = buffer_.created(), lastExport_ = buffer_.changed();
          else if (buffer_.DELETED == 0) cards_.addCard(buffer_);
        },
        error);
    if (!read) return failed(std::move(error));
    if (!cards_.readUids(details_).ok()) return failed(postedFailure("Can't Read Card Details"));
    return true;
  }

  bool contact(Contact&& c) override {
    ++summary_.read;
    ok_ = store(c) && withinMemory(c);
    return ok_;
  }

  void passedOver(Problem&& p) override {
    ++summary_.read;
    ++summary_.passedOver;
    ++summary_.faulty;
    note(p.line, "passed over: " + p.text);
  }

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // The group vCards, their names given to their members once every card
  // of the file is in.
  bool applyGroups() {
    for (const GroupEntry& g : groups_) {
      GroupOutcome given;
      std::string error;
      if (!giveGroupName(g, file_, details_, cards_, given, error)) return failed(lineText(g.line) + ": " + error);
      ++summary_.groups;
      note(g.line, groupNote(g, given));
    }
    return true;
  }

 private:
  bool store(const Contact& c) {
    if (c.kind == "group") {
      groups_.push_back({c.formattedName.empty() ? c.lastName : c.formattedName, c.members, c.line});
      return true;
    }
    MappedCard m = cardFromContact(c);
    if (!m.listed) {
      ++summary_.passedOver;
      ++summary_.faulty;
      note(c.line, "passed over: no name and no company");
      return true;
    }
    const std::string& uid = m.details.uid;
    // A UID of ours names a created stamp (so does a CSV row's created column).
    std::optional<cards::Stamp> ours = uid.empty() ? c.created : createdFromUid(uid);
    if (ours == header_) ours.reset();  // the header record is no card
    std::optional<std::uint32_t> live;
    // 1. The card an earlier version exported under its stamp: it has no
    //    UID of its own yet and the same names and company. Any other card
    //    at that stamp is another card.
    if (ours) {
      if (!findLive(*ours, live, c)) return false;
      if (live && !isOlderCard(*live, m.record, c)) live.reset();
      if (!ok_) return false;
      if (live) return update(*live, c, m);
    }
    // 2. A UID names the card that keeps it.
    if (!uid.empty()) {
      if (std::optional<cards::Stamp> kept = cards_.byUid(uid)) {
        if (!findLive(*kept, live, c)) return false;
        if (live) return update(*live, c, m);
      }
    } else if (format_ == FileFormat::Csv) {
      // 3. A row without UID whose card fields all equal a live card's is
      //    that card.
      bool same = false;
      if (!equalsLiveCard(m.record, same, c)) return false;
      if (same) {
        ++summary_.passedOver;
        return true;
      }
    }
    // 4. A card of its own: under the stamp its UID names when no record
    //    has it, else under a fresh one.
    std::optional<cards::Stamp> created;
    if (ours) {
      bool inUse = true;
      if (!used(*ours, inUse, c)) return false;
      if (!inUse) created = ours;
    }
    if (!created) created = freshStamp(c);
    if (!created) return false;
    if (!add(*created, c, m)) return false;
    ++summary_.added;
    noteCut(c, m);
    return true;
  }

  // Reads the live card at `record` into the buffer: true when it is the
  // card an earlier version exported as `incoming` (no UID yet, same
  // names and company).
  bool isOlderCard(std::uint32_t record, const cards::CardRecord& incoming, const Contact& c) {
    if (!file_.run(tables::kGetByPointer, static_cast<std::int32_t>(record)).ok())
      return fail("Can't Read Card File", c);
    if (!sameNames(buffer_, incoming)) return false;
    cards::CardDetails kept;
    if (!details_.read(buffer_.created(), kept).ok()) return fail("Can't Read Card Details", c);
    return kept.uid.empty();
  }

  // True in `same` when a live card has every card field of `incoming`.
  bool equalsLiveCard(const cards::CardRecord& incoming, bool& same, const Contact& c) {
    same = false;
    for (const cards::Stamp& stamp : cards_.sameFieldsAs(incoming)) {
      std::optional<std::uint32_t> live;
      if (!findLive(stamp, live, c)) return false;
      if (!live) continue;
      if (!file_.run(tables::kGetByPointer, static_cast<std::int32_t>(*live)).ok())
        return fail("Can't Read Card File", c);
      if ((same = sameCardFields(buffer_, incoming))) return true;
    }
    return true;
  }

  bool update(std::uint32_t record, const Contact& c, MappedCard& m) {
    if (!file_.run(tables::kGetByPointer, static_cast<std::int32_t>(record)).ok())
      return fail("Can't Get Card To Update", c);
    if (!c.changed || !(*c.changed > buffer_.changed())) {
      ++summary_.passedOver;  // the card here is as new or newer
      return true;
    }
    m.record.setCreated(buffer_.created());
    m.record.setChanged(*c.changed);
    buffer_ = m.record;
    if (!file_.run(tables::kPutRecord).ok()) return fail("Can't Update Import Record", c);
    cards_.addCard(buffer_);
    if (!keepDetails(buffer_.created(), m.details, c)) return false;
    ++summary_.updated;
    noteCut(c, m);
    return true;
  }

  bool add(cards::Stamp created, const Contact& c, const MappedCard& m) {
    buffer_ = m.record;
    buffer_.setCreated(created);
    buffer_.setChanged(c.changed.value_or(now_));
    if (!file_.run(tables::kAddRecord).ok()) return fail("Can't Add Import Record", c);
    cards_.addCard(buffer_);
    return keepDetails(created, m.details, c, true);
  }

  // The contact's details under the card's stamp. What the server sync
  // knows of the card is the file's own and stays; the card takes the
  // contact's UID (the one it was matched by, or a new card's own), else
  // keeps its own or gets a minted one.
  // A new card's stamp has no row yet (freshStamp and used() see to it).
  bool keepDetails(cards::Stamp created, const cards::CardDetails& incoming, const Contact& c, bool isNew = false) {
    cards::CardDetails stored;
    if (!isNew && !details_.read(created, stored).ok()) return fail("Can't Read Card Details", c);
    cards::CardDetails next = incoming;
    if (next.uid.empty()) next.uid = stored.uid.empty() ? cards::MintUid() : stored.uid;
    cards_.addUid(next.uid, created);
    // A REV older than the last change export would leave the card out of
    // the next: it is marked to travel all the same.
    if (lastExport_ && buffer_.changed() < *lastExport_ && !details_.carry(created).ok())
      return fail("Can't Store Card Details", c);
    next.server = stored.server;
    next.tombstone = false;
    if (!(isNew ? details_.putNew(created, next) : details_.put(created, next)).ok())
      return fail("Can't Store Card Details", c);
    return true;
  }

  // The live card created at `stamp` (cards of this import included).
  bool findLive(cards::Stamp stamp, std::optional<std::uint32_t>& live, const Contact& c) {
    buffer_.setCreated(stamp);
    buffer_.DELETED = 0;
    const cards::Outcome found = file_.run(tables::kGetByKey);
    if (found.code == tables::kRecordNotFound) return true;
    if (!found.ok()) return fail("Can't Read Card File", c);
    live = static_cast<std::uint32_t>(file_.run(tables::kRecordPointer).value);
    return true;
  }

  // True when a record, live or deleted, the header included, has `stamp`.
  bool used(cards::Stamp stamp, bool& inUse, const Contact& c) {
    buffer_.setCreated(stamp);
    buffer_.DELETED = 0;
    cards::Outcome at = file_.run(tables::kSetKeyOrderFromValue);
    if (at.ok()) at = file_.run(tables::kNextRecord);
    // A stamp a details row has is taken too: the row may hold what a
    // server knows of a card gone here.
    inUse = (at.ok() && buffer_.created() == stamp) || cards_.hasRow(stamp);
    if (at.ok() || at.code == tables::kRecordNotAvailable) return true;
    return fail("Can't Read Card File", c);
  }

  // The next stamp from the import's moment back that no record has yet.
  // Back, not on: the cards made in the window after the import take the
  // stamps of the moments to come.
  std::optional<cards::Stamp> freshStamp(const Contact& c) {
    for (bool inUse = true;;) {
      if (!used(next_, inUse, c)) return std::nullopt;
      if (!inUse) return next_;
      if (--next_.time < 1) --next_.date, next_.time = clock::kLastStandardTime;
    }
  }

  // The changes of the one transaction stay in memory until it commits:
  // an import that would hold more is refused before memory runs out. The
  // count walks the pending pages, so it is taken half way to where the
  // memory would reach the bound at the rate so far, and near it every
  // kMemoryCheckCards cards.
  bool withinMemory(const Contact& c) {
    if (++stored_ < nextCheck_) return true;
    const std::size_t held =
        tables::pendingChangeMemory(file_.declaration()) + tables::pendingChangeMemory(details_.declaration());
    if (held > memoryBound_)
      return failed(lineText(c.line) + ": too large for one import: its changes would hold more than " +
                    std::to_string(memoryBound_ >> 20) + " MB of memory until the import ends; " +
                    "import the file in parts");
    const std::uint64_t room = memoryBound_ - held;
    const std::uint64_t step = held == 0 ? room : room * stored_ / held / 2;
    nextCheck_ = stored_ + std::max<std::uint64_t>(kMemoryCheckCards, step);
    return true;
  }

  void noteCut(const Contact& c, const MappedCard& m) {
    if (!m.notKept.empty()) ++summary_.notKept;
    for (const std::string& n : m.notKept) note(c.line, cardName(m.record) + ": " + n + " not kept");
    if (m.cut.empty()) return;
    ++summary_.cut;
    std::string fields;
    for (std::string_view f : m.cut) fields += (fields.empty() ? "" : ", ") + std::string(f);
    note(c.line, cardName(m.record) + ": " + fields + " cut");
  }

  // Notes come in file order; those past the shown ones are only counted.
  void note(int line, std::string text) {
    if (summary_.notes.size() < kNotesShown)
      summary_.notes.push_back({line, std::move(text)});
    else
      ++summary_.moreNotes;
  }

  bool fail(std::string_view what, const Contact& c) {
    return failed(lineText(c.line) + ": " + postedFailure(what));
  }
  bool failed(std::string error) {
    error_ = std::move(error);
    return ok_ = false;
  }

  // Memory is looked at after this many cards.
  static constexpr std::uint64_t kMemoryCheckCards = 1024;

  cards::CardFile& file_;
  cards::DetailsFile& details_;
  FileFormat format_;
  CardIdentities cards_;
  std::vector<GroupEntry> groups_;
  cards::CardRecord& buffer_;
  cards::Stamp now_;
  cards::Stamp next_;
  std::size_t memoryBound_;
  ImportSummary& summary_;
  std::optional<cards::Stamp> header_;
  std::optional<cards::Stamp> lastExport_;  // the header's changed stamp
  std::uint64_t stored_ = 0;     // contacts stored
  std::uint64_t nextCheck_ = 0;  // when memory is counted again
  bool ok_ = true;
  std::string error_;
};

}  // namespace

ImportOutcome importContacts(ByteSource& in, FileFormat format, cards::CardFile& cardFile,
                             cards::DetailsFile& details, cards::Stamp now, std::size_t memoryBound) {
  ImportOutcome out;
  Importer importer(cardFile, details, format, now, memoryBound, out.summary);
  // The details file joins the transaction with its first write.
  if (!cardFile.begin().ok()) {
    out.error = postedFailure("Can't Begin Transaction");
    return out;
  }
  std::optional<Problem> unreadable;
  if (importer.start())
    unreadable = format == FileFormat::VCard ? readVCards(in, importer) : readCsvContacts(in, importer);
  if (importer.ok() && !unreadable) (void)importer.applyGroups();
  if (!importer.ok() || unreadable || in.readError() != 0) {
    tables::rollBackTransactions();
    if (!importer.ok()) out.error = importer.error();
    else if (unreadable) out.error = lineText(unreadable->line) + ": " + unreadable->text;
    else out.error = std::string("the file could not be read: ") + std::strerror(in.readError());
    out.summary = {};
    return out;
  }
  tables::commitTransactions();
  if (tables::errorCode() != 0) {
    out.error = postedFailure("Can't Commit Import");
    out.summary = {};
    return out;
  }
  out.ok = true;
  return out;
}

ImportOutcome importText(std::string_view text, FileFormat format, cards::CardFile& cardFile,
                         cards::DetailsFile& details, cards::Stamp now) {
  ByteSource in(text);
  return importContacts(in, format, cardFile, details, now);
}

std::string summaryText(const ImportSummary& s) {
  std::string text = "Cards Read: " + std::to_string(s.read) + "\r\n" +
                     "Added: " + std::to_string(s.added) + "\r\n" +
                     "Updated: " + std::to_string(s.updated) + "\r\n" +
                     "Passed Over: " + std::to_string(s.passedOver) + "\r\n" +
                     "Cut: " + std::to_string(s.cut);
  if (s.groups > 0) text += "\r\nGroups: " + std::to_string(s.groups);
  for (std::size_t i = 0; i < s.notes.size() && i < kNotesShown; ++i)
    text += "\r\n" + lineText(s.notes[i].line) + ": " + s.notes[i].text;
  if (s.moreNotes > 0) text += "\r\n... and " + std::to_string(s.moreNotes) + " more";
  return text;
}

}  // namespace quillet::interchange
