// Damage found in a file is an error of the operation that met it: posted
// as 90 "File Is Damaged", the file takes no further write and only the
// operations that end its use still run on it; an open cut short by damage
// gives the file back.
#include <gtest/gtest.h>

#include <fstream>

#include "support/people_table.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tests/app/support/file_damage.h"

namespace quillet::tables::testing {
namespace {

using quillet::testing::PageDamages;
using quillet::testing::ReadFileBytes;
using quillet::testing::WriteFileBytes;

class DamagedFile : public ::testing::Test {
 protected:
  // A closed file of `count` people; its bytes.
  std::string make(int count) {
    PeopleTable t(path);
    t.createWith(count);
    t.op(kCloseTable);
    EXPECT_EQ(posted(), 0);
    return ReadFileBytes(path);
  }

  ScratchFolder folder;
  std::string path = folder.file("people.KSF");
};

TEST_F(DamagedFile, AnOpenThatMeetsDamagePostsItAndGivesTheFileBack) {
  const std::string sound = make(3);
  for (const auto& damage : PageDamages()) {
    SCOPED_TRACE(damage.name);
    const std::string damaged = damage.apply(sound);
    WriteFileBytes(path, damaged);
    PeopleTable t(path);
    t.op(kOpenTable, kModeOpenDenyWrite);
    EXPECT_EQ(posted(), kFileDamaged);
    EXPECT_EQ(errorText(), "File Is Damaged");
    EXPECT_EQ(findTableState(t.declaration), nullptr);
    EXPECT_EQ(ReadFileBytes(path), damaged);
    // Nothing of the damaged file stayed open: the sound one opens.
    WriteFileBytes(path, sound);
    t.op(kOpenTable, kModeOpenDenyWrite);
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(t.op(kRecordCount), 3);
    t.op(kCloseTable);
  }
}

TEST_F(DamagedFile, DamageMetLaterRefusesEveryOperationButTheClose) {
  const std::string sound = make(3000);
  PeopleTable t(path);
  t.op(kOpenTable, kModeOpenDenyWrite);
  ASSERT_EQ(posted(), 0);
  // Behind the open file's back, a page it has not read yet is zeroed.
  const std::string damaged = PageDamages().back().apply(sound);
  ASSERT_EQ(damaged.size(), sound.size());
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
  }
  t.ids(kNameKey);
  EXPECT_EQ(posted(), kFileDamaged);
  t.set(9001, "After");
  const std::pair<uint16_t, const char*> refused[] = {
      {kAddRecord, "add"}, {kRecordCount, "count"}, {kSetRecordOrder, "set"}, {kFlushTable, "flush"}};
  for (const auto& [code, name] : refused) {
    t.op(code);
    EXPECT_EQ(posted(), kFileDamaged) << name;
  }
  t.op(kCloseTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(ReadFileBytes(path), damaged);
}

// VALIDATEFILE reads every page: damage that the open does not meet is
// found, and the file is closed again either way.
TEST_F(DamagedFile, ValidateFileFindsDamageBeyondWhatTheOpenReads) {
  const std::string sound = make(3000);
  PeopleTable t(path);
  t.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), 0);
  WriteFileBytes(path, PageDamages().back().apply(sound));
  t.op(kOpenTable, kModeOpenDenyWrite);
  ASSERT_EQ(posted(), 0) << "the open itself met the damage";
  t.op(kCloseTable);
  t.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), kFileDamaged);
  EXPECT_EQ(findTableState(t.declaration), nullptr);
  EXPECT_EQ(ReadFileBytes(path), PageDamages().back().apply(sound));
}

}  // namespace
}  // namespace quillet::tables::testing
