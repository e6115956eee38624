// The card-file handle: what it leaves when it goes (its writes on disk, no
// table state), a handle over the caller's buffers, the walk in record
// order, its transactions, and the one "listed" rule.
#include "cards/card_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "base/fixed_text.h"
#include "cards/listed.h"
#include "tables/error_codes.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/process_state.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::AllRecords;
using testing::InChild;
using testing::MakeCardFile;
using testing::Scratch;

constexpr Stamp kHeader{80000, 100};

void fill(CardRecord& r, const char* last, Stamp created) {
  ClearRecord(r);
  base::assignFixed(r.LASTNAME, last);
  BuildListKeys(r);
  r.setCreated(created);
  r.setChanged(created);
}

TEST(CardFileHandle, ClosesItsFileAndDropsItsStateWhenItGoes) {
  Scratch scratch;
  const std::string path = scratch.file("cards.qlt");
  MakeCardFile(path, kHeader, {});
  // A streamed table holds its writes back until the close; the child ends
  // without one, so only the handle's own close puts the card on disk.
  const int status = InChild([&] {
    CardFile file(path);
    if (!file.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok()) _exit(1);
    (void)file.run(tables::kStreamTable);
    fill(file.record(), "Ames", {80001, 1});
    if (!file.run(tables::kAddRecord).ok()) _exit(2);
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(AllRecords(path), std::vector<std::string>{"Ames 80001:1 80001:1 "});

  const std::size_t states = tables::processState().tableStates.size();
  {
    CardFile file(path);
    ASSERT_TRUE(file.run(tables::kOpenTable, tables::kModeReadDenyNone).ok());
    EXPECT_EQ(tables::processState().tableStates.size(), states + 1);
  }
  EXPECT_EQ(tables::processState().tableStates.size(), states);
  {
    CardFile closed(path);
    (void)closed.run(tables::kTableName);  // runs on a closed table: its state stays
    tables::popText();
    EXPECT_EQ(tables::processState().tableStates.size(), states + 1);
  }
  EXPECT_EQ(tables::processState().tableStates.size(), states);
}

TEST(CardFileHandle, OverTheCallersBuffersReadsIntoTheCallersRecord) {
  Scratch scratch;
  const std::string path = scratch.file("cards.qlt");
  MakeCardFile(path, kHeader, {{"Baker", {80001, 7}, {80001, 7}}});
  char name[300];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, path.data(), path.size());
  CardRecord mine;
  ClearRecord(mine);
  std::vector<Stamp> seen;
  {
    CardFile file(name, mine);
    EXPECT_EQ(&file.record(), &mine);
    ASSERT_TRUE(file.run(tables::kOpenTable, tables::kModeReadDenyNone).ok());
    EXPECT_TRUE(file.walk([&](bool) { seen.push_back(mine.created()); }).ok());
  }
  EXPECT_EQ(seen, (std::vector<Stamp>{kHeader, {80001, 7}}));
  EXPECT_EQ(base::clip(base::textOf(mine.LASTNAME)), "Baker");  // the buffer outlives the handle as it was

  CardFile change(name, mine, FileKind::Change);
  EXPECT_EQ(change.declaration().keys.at(0).label, "CHG:CREATEDKEY");
}

TEST(CardFileHandle, TheWalkMarksTheHeaderAndStopsAtAFailedRead) {
  Scratch scratch;
  const std::string path = scratch.file("cards.qlt");
  MakeCardFile(path, kHeader, {{"Cole", {80001, 1}, {80001, 1}}, {"Dunn", {80001, 2}, {80001, 2}, true}});
  CardFile file(path);
  std::vector<std::string> visits;
  const auto visit = [&](bool header) {
    visits.push_back((header ? "header " : "") + std::string(base::clip(base::textOf(file.record().LASTNAME))));
  };
  EXPECT_EQ(file.walk(visit).code, tables::kFileNotOpen);  // nothing read from a closed file
  EXPECT_TRUE(visits.empty());
  ASSERT_TRUE(file.run(tables::kOpenTable, tables::kModeReadDenyNone).ok());
  EXPECT_TRUE(file.walk(visit).ok());
  EXPECT_EQ(visits, (std::vector<std::string>{"header ", "Cole", "Dunn"}));
}

TEST(CardFileHandle, ARolledBackTransactionLeavesNothingACommittedOneItsCards) {
  Scratch scratch;
  const std::string path = scratch.file("cards.qlt");
  MakeCardFile(path, kHeader, {});
  {
    CardFile file(path);
    ASSERT_TRUE(file.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok());
    ASSERT_TRUE(file.begin().ok());
    fill(file.record(), "Eady", {80001, 1});
    ASSERT_TRUE(file.run(tables::kAddRecord).ok());
    file.rollBack();
    ASSERT_TRUE(file.begin().ok());
    fill(file.record(), "Ford", {80001, 2});
    ASSERT_TRUE(file.run(tables::kAddRecord).ok());
    EXPECT_TRUE(file.commit().ok());
  }
  EXPECT_EQ(AllRecords(path), std::vector<std::string>{"Ford 80001:2 80001:2 "});
}

TEST(IsListed, ANameOrListingByCompanyListsACard) {
  struct Case {
    const char* last;
    const char* first;
    const char* company;
    unsigned char byCompany;
    bool listed;
  };
  // Listed by company with no company at all is still listed: the load
  // keeps such a card (it has no list text to show).
  const Case cases[] = {
      {"Gale", "", "", 0, true},  {"", "Hana", "", 0, true},   {"", "", "Ink Ltd", 1, true},
      {"", "", "", 1, true},      {"", "", "Ink Ltd", 0, false}, {"", "", "", 0, false},
  };
  for (const Case& c : cases) {
    CardRecord r;
    ClearRecord(r);
    base::assignFixed(r.LASTNAME, c.last);
    base::assignFixed(r.FIRSTNAME, c.first);
    base::assignFixed(r.COMPANY, c.company);
    r.LISTBYCOMPANY = c.byCompany;
    EXPECT_EQ(isListed(r), c.listed) << c.last << "|" << c.first << "|" << c.company << "|" << int(c.byCompany);
  }
}

}  // namespace
}  // namespace quillet::cards
