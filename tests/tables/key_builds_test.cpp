/*
 * Drives index builds through table operations and driver command strings, then checks the error
 * posted and the entries that result. The fixture gives its tests a fresh six-person table with
 * one extra key that stays unbuilt until a test supplies its components. The checkpoint test works
 * without the fixture: it installs a storage backend whose files pass each call on to real ones
 * but note the progress marks a rebuild writes. Errors are read with posted() right after the
 * operation they belong to.
 */
#include <gtest/gtest.h>

#include "support/people_table.h"
#include "support/storage_backend_wrapper.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_format.h"

namespace quillet::tables::testing {
namespace {

// Holds only while SetUp appends its key behind the ones PeopleTable declares; another key
// declared there would shift it.
constexpr int kDynamicKey = 2;

// The page storage with every file reporting many modified pages, so that
// a rebuild checkpoints after each entry; the marks the checkpoints write
// for key 0 are kept.
class CheckpointingFile : public PhysicalFile {
 public:
  // Takes over the real file but only refers to the marks, so their owner must outlive this
  // object.
  CheckpointingFile(std::unique_ptr<PhysicalFile> real, std::vector<uint32_t>& marks)
      : real_(std::move(real)), marks_(marks) {}
  std::optional<StoredRecord> findExact(const Bytes& k) override { return real_->findExact(k); }
  std::optional<StoredRecord> findNext(const Bytes& k) override { return real_->findNext(k); }
  std::optional<StoredRecord> findPrevious(const Bytes& k) override { return real_->findPrevious(k); }
  void insert(const Bytes& key, const Bytes& data) override {
    // A counter entry has its kind in key byte 4 and the key's number in byte 5; the mark is the
    // low-byte-first number in data bytes 4 to 7, so 4, 0, 0, 0 reads as 4. The top byte is
    // widened to unsigned before the shift, since in an int a value of 128 or more would reach the
    // sign bit.
    if (key.size() == kCounterKeySize && key[4] == kKindCounter && key[5] == 0 && data.size() == 8)
      marks_.push_back(data[4] | data[5] << 8 | data[6] << 16 | uint32_t{data[7]} << 24);
    real_->insert(key, data);
  }
  bool erase(const Bytes& key) override { return real_->erase(key); }
  uint32_t nextId() override { return real_->nextId(); }
  uint16_t flush() override { return real_->flush(); }
  void enterSharedMode() override { real_->enterSharedMode(); }
  void enterExclusiveMode() override { real_->enterExclusiveMode(); }
  size_t modifiedPages() const override { return 40; }
  // Only the page count is inflated; memory is reported as none.
  size_t modifiedMemory() const override { return 0; }
  uint16_t open(const std::string& n, const std::string& o, uint16_t m) override {
    return real_->open(n, o, m);
  }
  void close() override { real_->close(); }
  uint16_t remove() override { return real_->remove(); }
  void truncateToData() override { real_->truncateToData(); }
  void release() override { real_->release(); }
  void setIdCounter(uint32_t v) override { real_->setIdCounter(v); }
  void discardChanges() override { real_->discardChanges(); }
  bool lockRecord(uint32_t id) override { return real_->lockRecord(id); }
  void unlockRecord(uint32_t id) override { real_->unlockRecord(id); }
  void joinTransaction() override { real_->joinTransaction(); }

 private:
  std::unique_ptr<PhysicalFile> real_;
  std::vector<uint32_t>& marks_;
};

class CheckpointingBackend : public StorageBackendWrapper {
 public:
  std::unique_ptr<PhysicalFile> makeFile() override {
    return std::make_unique<CheckpointingFile>(real().makeFile(), marks);
  }
  // Every file made here adds to this one list in the order of writing, and it stays readable
  // after the table has let its file go.
  std::vector<uint32_t> marks;
};

class KeyBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyDeclaration dynamic;
    dynamic.label = "PPL:BYANY";
    dynamic.index = true;  // no components: built on demand
    // The key has to be in the declaration before createWith, which creates the file from it.
    t.declaration.keys.push_back(dynamic);
    t.createWith(6);  // ages 21..26
    ASSERT_EQ(posted(), 0);
  }
  void TearDown() override { t.op(kCloseTable); }

  // Takes the answer off the evaluation stack as well, so that a later command does not pop an
  // older one; callers that only want the error ignore the result.
  std::string command(const std::string& text) {
    t.op(kSendCommand, text);
    return popText();
  }

  ScratchFolder folder;
  // Declared after the folder because its path comes from it, and so destroyed before the folder
  // is.
  PeopleTable t{folder.file("people")};
};

TEST_F(KeyBuilds, DynamicAndFilteredIndexes) {
  // Leading blanks and letter case do not matter, and the minus sorts descending: ages 26 down to
  // 21 give ids 6 down to 1.
  t.op(kBuildDynamicIndex, " -ppl:age", kDynamicKey);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.ids(kDynamicKey), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kDynamicKey), 6);

  // A filtered build takes its components from the stack and the filter as its argument.
  pushText("PPL:AGE");
  t.op(kBuildFilteredIndex, "age > 22 and not (name = 'Person 5')", kDynamicKey);
  ASSERT_EQ(posted(), 0);
  // Ages above 22 are ids 3 to 6, and the name test drops 5.
  EXPECT_EQ(t.ids(kDynamicKey), (std::vector<int32_t>{3, 4, 6}));
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kDynamicKey), 3);

  t.op(kBuildDynamicIndex, "PPL:NOSUCH", kDynamicKey);
  EXPECT_EQ(posted(), 76);
  pushText("PPL:AGE");
  t.op(kBuildFilteredIndex, "age >", kDynamicKey);
  EXPECT_EQ(posted(), 76);
  t.op(kBuildDynamicIndex, "PPL:AGE", kIdKey);  // a stored key keeps its components
  EXPECT_EQ(posted(), 76);
}

TEST_F(KeyBuilds, AppendsAreIndexedByTheRebuild) {
  t.set(7, "Appended");
  t.op(kAppendRecord);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 6);  // keys untouched by an append
  t.op(kRebuildKeys);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 7);
  EXPECT_EQ(t.ids(kIdKey), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));

  // An appended duplicate: the rebuild refuses it and counts the rest.
  t.set(3, "Again");
  // Eight records have now been put in, but ids stay unique in this key, so seven entries remain.
  t.op(kAppendRecord);
  t.op(kRebuildKeys);
  EXPECT_EQ(posted(), 40);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 7);
}

TEST(KeyBuildCheckpoints, AMarkNeverClaimsRecordsNotYetIndexed) {
  CheckpointingBackend backend;
  // Must come before the table is created, so that its file is made by this backend.
  setFileBackend(&backend);
  {
    ScratchFolder folder;
    PeopleTable t(folder.file("people"));
    t.createWith(2);
    for (int32_t id : {9, 8, 7}) {  // records 4, 5, 6 (the table took number 1), in reverse key order
      t.set(id, "Appended");
      t.op(kAppendRecord);
    }
    // Drops the marks written while creating and appending; only those of the rebuild count.
    backend.marks.clear();
    t.op(kRebuildKey, 0, kIdKey);
    EXPECT_EQ(posted(), 0);
    // Without any mark the loop below would pass unseen and back() would have nothing to return.
    ASSERT_FALSE(backend.marks.empty());
    // In key order id 7 goes in first, and that is record 6. A mark moved past it then would claim
    // records 4 and 5, still to be indexed, so each mark but the last has to stay at 4.
    for (size_t i = 0; i + 1 < backend.marks.size(); ++i)
      EXPECT_EQ(backend.marks[i], 4u) << "checkpoint " << i;  // the batch began at record 4
    EXPECT_EQ(backend.marks.back(), 0u);
    EXPECT_EQ(t.ids(kIdKey), (std::vector<int32_t>{1, 2, 7, 8, 9}));
    t.op(kCloseTable);
  }
  // The table is closed and gone by the end of the block above; only then may the backend it used
  // be taken away.
  setFileBackend(nullptr);
}

TEST_F(KeyBuilds, FullBuildCommand) {
  EXPECT_EQ(command("FULLBUILD"), "OFF");
  // Setting the switch answers with its previous value, hence OFF here.
  EXPECT_EQ(command("FULLBUILD=ON"), "OFF");
  EXPECT_EQ(command("FULLBUILD"), "ON");
  t.op(kRebuildKey, 0, kIdKey);
  EXPECT_EQ(posted(), 0);
  // One rebuild uses the switch up.
  EXPECT_EQ(command("FULLBUILD"), "OFF");
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 6);
}

TEST_F(KeyBuilds, DriverCommands) {
  EXPECT_EQ(command("REGISTER"), "KESTROVE");
  EXPECT_EQ(command("anything"), "");
  command("FREEFILE");
  EXPECT_EQ(posted(), 52);
  command("IMPORTFILE");
  EXPECT_EQ(posted(), 37);

  PeopleTable other(folder.file("people\\!zeta"));
  other.op(kCreateTable);
  // Each answer is the name after the one given: an empty name starts the walk and an empty answer
  // ends it.
  EXPECT_EQ(command("PNM="), "UNNAMED");
  EXPECT_EQ(command("PNM=UNNAMED"), "ZETA");
  EXPECT_EQ(command("PNM=ZETA"), "");

  EXPECT_EQ(command("PNM=UNNAMED"), "ZETA");  // IMPORTFILE left the open table as it was

  PeopleTable closed(folder.file("people"));
  // The extra key is copied too, so that this declaration matches the file until a field size is
  // altered below.
  closed.declaration.keys = t.declaration.keys;
  closed.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), 0);
  closed.declaration.layout.fields[1].elementSize = 18;
  closed.op(kSendCommand, std::string("FREEFILE"));  // the next operation sees the change
  closed.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), 47);
}

}  // namespace
}  // namespace quillet::tables::testing
