/*
 * Gives scenario scripts actions that make, fill, list and check card files on disk. Most of them
 * work through a FixtureFile, which has one record buffer and ends the script at the first failed
 * operation; they open the table, fill or read that buffer, and close the table again. listDetails
 * also joins live cards to details rows by their created stamp, while checkFile relies on
 * CheckCardFile. AddCardFileActions enters them all in the action table.
 */
#include "tools/quillet-play/card_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>

#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/card_details.h"
#include "cards/card_file_check.h"
#include "cards/card_uid.h"
#include "cards/details_file.h"
#include "cards/now.h"
#include "cards/records.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::play {

namespace {

// A card file of the scenario, through a handle of its own beside the
// program's; a failure ends the script with the posted error.
class FixtureFile {
 public:
  FixtureFile(Player& player, const std::string& path, const char* action)
      : player_(player), action_(action), file_(path, cards::FileKind::Card, PATH_MAX) {}

  // Returns only on success, so callers can list operations one after another without testing
  // each.
  std::int32_t run(std::uint16_t code, std::int32_t number = 0) {
    cards::Outcome out = file_.run(code, number);
    if (!out.ok()) fail();
    return out.value;
  }
  void beginTransaction() {
    if (!file_.begin().ok()) fail();
  }
  void commit() {
    if (!file_.commit().ok()) fail();
  }
  // Calls `visit` with each record in record order, the header first.
  void walk(const cards::CardVisit& visit) {
    if (!file_.walk(visit).ok()) fail();
  }
  // The one buffer that add operations write from and walk reads into, so a reference to it shows
  // whichever record was handled last.
  cards::CardRecord& record() { return file_.record(); }
  // Depends on Player::fail not returning; run would otherwise go on to hand back the value of a
  // failed operation.
  [[noreturn]] void fail() {
    player_.fail(std::string(action_) + ": " + std::to_string(tables::errorCode()) + " " + tables::errorText());
  }

 private:
  Player& player_;
  const char* action_;
  cards::CardFile file_;
};

using cards::now;

std::string trim(std::string_view text) { return std::string(base::trim(text)); }

// Spaces around each field are dropped, so "A | B" gives "A" and "B". Empty fields between bars
// keep their place: "A||C" gives three.
std::vector<std::string> cardFields(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  std::string field;
  while (std::getline(in, field, '|')) fields.push_back(trim(field));
  return fields;
}

// Cards added by one run get created stamps one hundredth apart, so that
// each is a card of its own.
std::int32_t addedCards = 0;

void newFile(Player& p, const ScriptLine& l) {
  FixtureFile f(p, l.rest, "new-file");
  // Creating does not replace opening: the table is opened as a second step before the header can
  // be added.
  f.run(tables::kCreateTable);
  f.run(tables::kOpenTable, tables::kModeOpenDenyWrite);
  f.record().setCreated(now());
  f.record().setChanged(now());
  f.run(tables::kAddRecord);
  f.run(tables::kCloseTable);
}

void addCard(Player& p, const ScriptLine& l) {
  std::string path = l.words[0];
  // The fields start after the first space of the rest, so PATH is one word while the fields may
  // contain spaces.
  std::vector<std::string> v = cardFields(l.rest.substr(l.rest.find(' ') + 1));
  // Makes v[0] to v[5] always present. "A | B" leaves the other four empty, giving a live card
  // that is not listed by company; fields beyond the sixth are dropped.
  v.resize(6);
  FixtureFile f(p, path, "add-card");
  f.run(tables::kOpenTable, tables::kModeOpenDenyWrite);
  cards::CardRecord& r = f.record();
  base::assignFixed(r.LASTNAME, v[0]);
  base::assignFixed(r.FIRSTNAME, v[1]);
  base::assignFixed(r.COMPANY, v[2]);
  r.LISTBYCOMPANY = v[3] == "1" ? 1 : 0;
  base::assignFixed(r.CATEGORY, v[4]);
  r.DELETED = v[5] == "deleted" ? 1 : 0;
  // Must follow the name and company assignments, since the list texts are derived from the
  // record's fields.
  cards::BuildListKeys(r);
  cards::Stamp created = now();
  // The counter runs on across all files of the run, so two cards differ even when the scenario's
  // clock stands still: the first gets now + 1, the second now + 2.
  created.time += ++addedCards;
  r.setCreated(created);
  r.setChanged(created);
  f.run(tables::kAddRecord);
  f.run(tables::kCloseTable);
}

void drawNumbers(Player& p, const ScriptLine& l) {
  FixtureFile f(p, l.words[0], "draw-numbers");
  long count = std::strtol(l.words[1].c_str(), nullptr, 10);
  f.run(tables::kOpenTable, tables::kModeOpenDenyWrite);
  // All the adds and erases form one transaction, so a failure part way does not reach the commit.
  f.beginTransaction();
  f.record().DELETED = 1;
  for (long i = 0; i < count; ++i) {
    // Each added record is erased at once, so N = 3 uses three numbers and leaves no record
    // behind. The buffer is set up once, before the loop.
    f.run(tables::kAddRecord);
    f.run(tables::kEraseRecord);
  }
  f.commit();
  f.run(tables::kCloseTable);
}

std::string clipped(std::string_view field) { return std::string(base::clip(field)); }

void listRecords(Player& p, const ScriptLine& l) {
  FixtureFile f(p, l.rest, "records");
  f.run(tables::kOpenTable, tables::kModeReadDenyNone);
  std::fprintf(p.out(), "records of %s:\n", l.rest.c_str());
  // The callback is told only whether this is the header; the record itself is read from the
  // shared buffer and is good for this call only.
  f.walk([&](bool header) {
    const cards::CardRecord& r = f.record();
    // The key fields are fixed-size arrays, so their length comes from sizeof and not from a
    // terminator, and clipped then trims the view.
    std::string what = header ? "header" : clipped(std::string_view(r.NAMEKEY, sizeof r.NAMEKEY));
    if (!header && what.empty()) what = "(no name)";
    std::string company = clipped(std::string_view(r.COMPANYKEY, sizeof r.COMPANYKEY));
    if (!header && !company.empty()) what += " / " + company;
    std::fprintf(p.out(), "  %s%s\n", r.DELETED ? "deleted " : "", what.c_str());
  });
  f.run(tables::kCloseTable);
}

// A UID as the scenario's output shows it: a minted one (random) by the
// order it was first seen in the run, "uid#1", so that the output stays
// the same from run to run and still tells whether two files agree.
std::string shownUid(const std::string& uid) {
  // Kept for the whole run, so the same UID met in two files shows the same number.
  static std::map<std::string, int> seen;
  if (!uid.starts_with(cards::kMintedUidPrefix)) return uid.empty() ? "(no uid)" : uid;
  // The size is read before the insertion, so the first UID gets 0 + 1 = 1. A UID seen before
  // keeps its number.
  auto [at, added] = seen.try_emplace(uid, static_cast<int>(seen.size()) + 1);
  return "uid#" + std::to_string(at->second);
}

// The card rows of the details file beside the card file, by the card's
// list text ("(gone)" when no live card has the row's stamp): its UID, how
// many properties it keeps, and the server's state.
void listDetails(Player& p, const ScriptLine& l) {
  // Holds live cards only. A row whose card is deleted or erased finds no entry here and is shown
  // as "(gone)".
  std::map<cards::Stamp, std::string> names;
  {
    // The inner block ends this handle's life before the details file is opened.
    FixtureFile f(p, l.rest, "details");
    f.run(tables::kOpenTable, tables::kModeReadDenyNone);
    f.walk([&](bool header) {
      const cards::CardRecord& r = f.record();
      if (header || r.DELETED) return;
      std::string name = clipped(std::string_view(r.NAMEKEY, sizeof r.NAMEKEY));
      // A card without a name text is shown by its company text.
      names[r.created()] = name.empty() ? clipped(std::string_view(r.COMPANYKEY, sizeof r.COMPANYKEY)) : name;
    });
    f.run(tables::kCloseTable);
  }
  // Never opened here; it only supplies the declaration that DetailsFile needs. Declared first, it
  // also outlives `details`.
  cards::CardFile card(l.rest, cards::FileKind::Card, PATH_MAX);
  cards::DetailsFile details(card.declaration());
  auto fail = [&p] { p.fail("details: " + std::to_string(tables::errorCode()) + " " + tables::errorText()); };
  if (!details.openShared().ok()) fail();
  // Having no details file is not an error: openShared can succeed with nothing open, and the
  // heading then says so.
  std::fprintf(p.out(), "details of %s:%s\n", l.rest.c_str(), details.isOpen() ? "" : " (no details file)");
  std::vector<cards::Stamp> stamps;
  if (!details.cardStamps(stamps).ok()) fail();
  std::vector<std::string> rows;
  for (const cards::Stamp& stamp : stamps) {
    cards::CardDetails d;
    if (!details.read(stamp, d).ok()) fail();
    auto name = names.find(stamp);
    // UIDs are numbered here, in stamp order, before the rows are sorted, so "uid#1" need not be
    // on the first printed row.
    rows.push_back((name != names.end() ? name->second : "(gone)") + ": " + shownUid(d.uid) + ", " +
                   std::to_string(d.properties.size()) + " properties" +
                   (d.server.empty() ? "" : ", on the server as " + d.server.resource) +
                   (d.tombstone ? ", tombstone" : ""));
  }
  // Sorting by the finished text makes the output independent of the stamps' order.
  std::sort(rows.begin(), rows.end());
  for (const std::string& row : rows) std::fprintf(p.out(), "  %s\n", row.c_str());
}

// The check quillet-tool check makes, while the program may have the file open.
void checkFile(Player& p, const ScriptLine& l) {
  // Uses no FixtureFile, so a file that cannot be opened is printed as a result and the script
  // goes on.
  cards::CardFileCheck check = cards::CheckCardFile(l.rest);
  if (check.openError != 0) {
    std::fprintf(p.out(), "check %s: cannot open: %u %s\n", l.rest.c_str(), check.openError,
                 check.openErrorText.c_str());
    return;
  }
  std::fprintf(p.out(), "check %s: %s\n", l.rest.c_str(), check.sound() ? "sound" : "problems");
  for (const std::string& problem : check.problems) std::fprintf(p.out(), "  %s\n", problem.c_str());
}

std::string checkNumbers(Player&, const ScriptLine& l) {
  char* end = nullptr;
  long n = std::strtol(l.words[1].c_str(), &end, 10);
  // Refuses 0 and negative numbers, as well as anything left after the digits; drawNumbers
  // converts the word again without testing it.
  return *end == '\0' && n > 0 ? "" : "not a count: " + l.words[1];
}

// An action on the card file PATH, the rest of the line.
ActionSpec pathAction(std::string usage, std::string description, void (*run)(Player&, const ScriptLine&)) {
  ActionSpec a;
  a.usage = std::move(usage);
  a.description = std::move(description);
  a.minWords = 1;
  // The path is the whole rest of the line and may contain spaces, hence the high limit.
  a.maxWords = 1000;
  a.run = run;
  return a;
}

}  // namespace

void AddCardFileActions(std::map<std::string, ActionSpec>& t) {
  t["new-file"] = pathAction("new-file PATH", "make an empty card file with its header record, as New does", newFile);

  ActionSpec a;
  a.usage = "add-card PATH LAST | FIRST | COMPANY | BYCOMPANY | CATEGORY [| deleted]";
  a.description = "add a card (list texts derived as a save does; BYCOMPANY 1 or 0)";
  a.minWords = 2;
  a.maxWords = 1000;
  a.run = addCard;
  t["add-card"] = a;

  // Clears what add-card set, so that nothing from it carries over into this spec.
  a = {};
  a.usage = "draw-numbers PATH N";
  a.description = "use up N record numbers (add and erase N records), so later cards get higher ones";
  a.minWords = a.maxWords = 2;
  a.check = checkNumbers;
  a.run = drawNumbers;
  t["draw-numbers"] = a;

  t["records"] = pathAction(
      "records PATH", "print every record on disk in record order: the header, then each card's list texts",
      listRecords);
  a = pathAction("details PATH",
                 "print the card rows of the details file beside the card file: each card's UID, its properties "
                 "kept, its server state",
                 listDetails);
  // Only this one of the three listing actions is a checkpoint; "records" and "check" keep the
  // default timing from pathAction.
  a.timing = Timing::Checkpoint;
  t["details"] = a;
  t["check"] = pathAction(
      "check PATH", "check the card file as quillet-tool check does: \"check PATH: sound\", or its problems",
      checkFile);
}

}  // namespace quillet::play
