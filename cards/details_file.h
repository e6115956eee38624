// The details file beside a card file (NAME.qlt-details): every card's
// details under its created stamp, and one row of the file's address-book
// state, through the table layer. A card file without one has an empty
// set; the file is made by the first write. Writes made inside the card
// file's transaction join it, so that both files commit together through
// the engine's all-or-nothing commit across files; a transaction in which
// the details do not change leaves the details file out (a put of what is
// stored writes nothing), and the commit stays one file's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_details.h"
#include "cards/card_file.h"
#include "cards/details_record.h"
#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

class DetailsFile {
 public:
  // Names no file until attached.
  DetailsFile();
  // The details file of the card file `cardFile` names.
  explicit DetailsFile(const tables::TableDeclaration& cardFile);
  ~DetailsFile();
  DetailsFile(const DetailsFile&) = delete;
  DetailsFile& operator=(const DetailsFile&) = delete;

  // Names the details file of the card file `cardFile` names (beside its
  // physical file, completed as the table layer completes it), closing the
  // one open.
  void attach(const tables::TableDeclaration& cardFile);
  // Names the details file at `path` itself (beside a change file, or the
  // hidden file that is to take its name).
  void attachPath(const std::string& path);
  // Makes the file anew, empty, and opens it for writing.
  [[nodiscard]] Outcome create();

  // Opens the file, for writing (others kept from writing) or for reading
  // only. A missing file is no failure: the set is empty until the first
  // write makes it (never for reading only).
  [[nodiscard]] Outcome open(bool writable);
  // Opens it for reading beside a writer that has it open (a check or a
  // look from outside).
  [[nodiscard]] Outcome openShared();
  bool isOpen() const;
  // Closes the file when open and drops its table state.
  void release();

  // The details kept for the card created at `created`; empty when none.
  [[nodiscard]] Outcome read(Stamp created, CardDetails& details);
  // Keeps `details` for the card (empty details erase the row). Nothing is
  // written when they are what is stored.
  [[nodiscard]] Outcome put(Stamp created, const CardDetails& details);
  [[nodiscard]] Outcome erase(Stamp created) { return put(created, {}); }
  // The same for a card known to have no row yet (a new card under a stamp
  // no row has): written without looking first.
  [[nodiscard]] Outcome putNew(Stamp created, const CardDetails& details);

  [[nodiscard]] Outcome readAddressBook(AddressBookState& state);
  [[nodiscard]] Outcome putAddressBook(const AddressBookState& state);

  // The created stamps of every card row, in key order.
  [[nodiscard]] Outcome cardStamps(std::vector<Stamp>& stamps) { return rowStamps(DetailsRowKind::Card, stamps); }

  // A change file's details name their change file by its header's stamp,
  // so that details left beside another change file are not taken for its.
  [[nodiscard]] Outcome markPairedWith(Stamp changeFile) { return writeRow(DetailsRowKind::Pairing, changeFile, kMark); }
  [[nodiscard]] Outcome pairedWith(Stamp changeFile, bool& paired);

  // The cards that travel with the next change export whatever their
  // changed stamp says (imported here with one older than the last export).
  [[nodiscard]] Outcome carry(Stamp created) { return writeRow(DetailsRowKind::Carry, created, kMark); }
  [[nodiscard]] Outcome carried(std::vector<Stamp>& stamps) { return rowStamps(DetailsRowKind::Carry, stamps); }
  [[nodiscard]] Outcome clearCarried();
  // Calls `visit` with every card row, in key order: one pass over the file.
  using CardRowVisit = std::function<void(Stamp created, CardDetails&& details)>;
  [[nodiscard]] Outcome eachCard(const CardRowVisit& visit);

  const std::string& path() const { return path_; }
  tables::TableDeclaration& declaration() { return declaration_; }

 private:
  // The text of a mark's row.
  static constexpr std::string_view kMark = "+";

  Outcome openWith(bool writable, std::uint16_t mode);
  Outcome rowStamps(DetailsRowKind kind, std::vector<Stamp>& stamps);
  Outcome readRow(DetailsRowKind kind, Stamp created, std::string& text, bool& found);
  Outcome readRow(DetailsRowKind kind, Stamp created, std::string& text, std::int32_t& parts);
  Outcome writeRow(DetailsRowKind kind, Stamp created, std::string_view text);
  // Writes `text` over a row of `storedParts` parts.
  Outcome writeParts(DetailsRowKind kind, Stamp created, std::string_view text, std::int32_t storedParts);
  Outcome eraseParts(DetailsRowKind kind, Stamp created, std::int32_t from);
  // Reads part `from`, `from` + 1 ... of a row into the record until one is
  // missing (or, `untilShort`, after one that is not full), calling `visit`
  // after each.
  Outcome eachPart(DetailsRowKind kind, Stamp created, std::int32_t from, const std::function<Outcome()>& visit,
                   bool untilShort = false);
  // Makes the file when missing and joins an active transaction.
  Outcome prepareWrite();
  void name(const std::string& path);
  void select(DetailsRowKind kind, Stamp created, std::int32_t part);

  std::string path_;
  std::string name_;  // the name variable: path_ padded with blanks
  DetailsRecord record_{};
  tables::TableDeclaration declaration_;
  bool writable_ = false;
};

}  // namespace quillet::cards
