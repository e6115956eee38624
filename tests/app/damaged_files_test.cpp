// Damaged files never end the program. A card file chosen in Open or a
// change file chosen in Import Changes that meets a damaged page is refused
// with a message naming it as damaged: nothing is written, and the program
// stays on its own card file with the form's unsaved text. Damage met later
// in the open card file is reported and nothing more is written to it.
// A write stopped by a full disk says so.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "storage/os/dos_codes.h"
#include "storage/os/fault_file_system.h"
#include "support/card_file_app.h"
#include "support/file_damage.h"

namespace control = quillet::runtime::control;
namespace storage = quillet::storage;
namespace app = quillet::app;
namespace cards = quillet::cards;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;
using quillet::testing::PageDamages;
using quillet::testing::RandomDamage;
using quillet::testing::ReadFileBytes;
using quillet::testing::TestCard;
using quillet::testing::WriteFileBytes;

namespace {

// A disk whose reads fail once armed, as a failing sector does.
class FailingReads final : public storage::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::uint16_t readAt(storage::DosHandle handle, std::uint64_t position, void* buffer, std::size_t count,
                       std::size_t& done) override {
    if (armed) return storage::dos::kAccessDenied;
    return ForwardingFileSystem::readAt(handle, position, buffer, count, done);
  }
  bool armed = false;
};

// Installs a file layer for the scope.
class Installed {
 public:
  explicit Installed(storage::DosFileSystem* layer) : before_(storage::setFileSystem(layer)) {}
  ~Installed() { storage::setFileSystem(before_); }

 private:
  storage::DosFileSystem* before_;
};

class DamagedFilesTest : public CardFileApp {
 protected:
  void SetUp() override {
    CardFileApp::SetUp();
    // Another card file, of several pages, then the program's own.
    std::vector<TestCard> many;
    for (int i = 0; i < 400; ++i) many.emplace_back("Other" + std::to_string(i), "Card", "Company " + std::to_string(i));
    makeCardFile(many);
    other = ReadFileBytes(path);
    makeCardFile({{"Adams", "Ann"}, {"Baker", "Bob"}});
  }

  // `bytes` as the file `name` in the folder; its path.
  std::string place(const std::string& name, const std::string& bytes) {
    const std::string file = dir + "/" + name;
    WriteFileBytes(file, bytes);
    return file;
  }

  // The unsaved edit every test makes before the damage is met.
  void editForm() { rt.type(control::FirstNameEntry, "Annette"); }
  void expectFormKept() {
    rt.then([](ScriptedRuntime& r) { EXPECT_EQ(r.text(control::FirstNameEntry), "Annette"); });
  }
  void expectFormAndListKept() {
    expectFormKept();
    rt.then([](ScriptedRuntime& r) {
      EXPECT_EQ(r.rows(control::CardListBox), (std::vector<std::string>{"Adams, Ann", "Baker, Bob"}));
    });
  }

  // Each page damage of the other file as a file of its own, chosen in the
  // dialog of `item` in turn; their paths.
  std::vector<std::string> chooseEachDamage(const std::string& prefix, int item) {
    std::vector<std::string> files;
    for (const auto& damage : PageDamages()) {
      files.push_back(place(prefix + "-" + std::to_string(files.size()) + ".qlt", damage.apply(other)));
      rt.answerFileDialog(files.back()).answerMessageBox().click(item);
    }
    return files;
  }

  // Exit with the edit still in the form: its question is answered No.
  void exitDroppingTheEdit() { rt.answerMessageBox(quillet::runtime::ButtonNo).click(control::ExitItem); }

  // The boxes before the exit's question: one for each file, as `caption`
  // and `text` say; each file as it was.
  void expectRefusals(const std::vector<std::string>& files, const std::string& caption,
                      const std::function<std::string(const std::string&)>& text) {
    ASSERT_EQ(rt.messageBoxes().size(), files.size() + 1);
    EXPECT_EQ(rt.messageBoxes().back().text, "Save changes to this card?");
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(PageDamages()[i].name);
      EXPECT_EQ(rt.messageBoxes()[i].caption, caption);
      EXPECT_EQ(rt.messageBoxes()[i].text, text(files[i]));
      EXPECT_EQ(ReadFileBytes(files[i]), PageDamages()[i].apply(other));
    }
  }

  std::string other;  // the bytes of the other card file
};

TEST_F(DamagedFilesTest, OpenRefusesADamagedCardFileAndStaysOnItsOwn) {
  editForm();
  std::vector<std::string> files = chooseEachDamage("damaged", control::OpenFileItem);
  expectFormAndListKept();
  exitDroppingTheEdit();
  app::MainProcedure();

  expectRefusals(files, "Can't Open Quillet File", [](const std::string& file) {
    return file + ": the file is damaged.|Nothing was read from it or written to it.";
  });
  EXPECT_EQ(rt.profile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey), path);
}

TEST_F(DamagedFilesTest, ImportRefusesADamagedChangeFileAndWritesNothing) {
  const std::string before = ReadFileBytes(path);
  editForm();
  std::vector<std::string> files = chooseEachDamage("changes", control::ImportChangesItem);
  expectFormAndListKept();
  exitDroppingTheEdit();
  app::MainProcedure();

  expectRefusals(files, "Can't Open Import File", [](const std::string&) { return "          File Is Damaged"; });
  EXPECT_EQ(live().size(), 2u);
  EXPECT_EQ(ReadFileBytes(path), before);
}

// Any damage, in a file imported and then opened: each is refused or read,
// and the program goes on to its end. A process end fails the test run.
TEST_F(DamagedFilesTest, SeededDamageNeverEndsTheProgram) {
  constexpr std::uint32_t kSeeds = 40;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const std::string file = place("random-" + std::to_string(seed) + ".qlt", RandomDamage(other, seed));
    rt.answerFileDialog(file).answerMessageBox().answerMessageBox().click(control::ImportChangesItem);
    rt.answerFileDialog(file).answerMessageBox().click(control::OpenFileItem);
  }
  bool ended = false;
  rt.then([&](ScriptedRuntime&) { ended = true; });
  rt.click(control::ExitItem);
  app::MainProcedure();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(rt.fatalErrors().empty());
  for (const auto& box : rt.messageBoxes())
    EXPECT_TRUE(box.caption.rfind("Can't", 0) == 0 || box.caption == "Import Complete") << box.caption;
}

TEST_F(DamagedFilesTest, DamageMetLaterInTheCardFileIsReportedAndNothingMoreIsWritten) {
  FailingReads disk(storage::fileSystem());
  Installed layer(&disk);
  std::string loaded;
  editForm();
  rt.then([&](ScriptedRuntime&) {
    loaded = ReadFileBytes(path);
    disk.armed = true;
  });
  rt.answerMessageBox().click(control::SaveButton);
  rt.then([&](ScriptedRuntime&) { disk.armed = false; });
  // The disk reads again, but the file found damaged takes no write.
  rt.answerMessageBox().click(control::SaveButton);
  expectFormKept();
  exitDroppingTheEdit();
  app::MainProcedure();

  ASSERT_EQ(rt.messageBoxes().size(), 3u);
  for (const auto& box : std::vector(rt.messageBoxes().begin(), rt.messageBoxes().end() - 1)) {
    EXPECT_EQ(box.caption.rfind("Can't", 0), 0u) << box.caption;
    EXPECT_EQ(box.text, "          File Is Damaged");
  }
  EXPECT_EQ(ReadFileBytes(path), loaded);
}

TEST_F(DamagedFilesTest, ASaveStoppedByAFullDiskSaysSo) {
  std::unique_ptr<storage::FullDiskFileSystem> full;
  std::unique_ptr<Installed> layer;
  editForm();
  rt.then([&](ScriptedRuntime&) {
    full = std::make_unique<storage::FullDiskFileSystem>(storage::fileSystem(), 1, true);
    layer = std::make_unique<Installed>(full.get());
  });
  rt.answerMessageBox().click(control::SaveButton);
  expectFormAndListKept();
  rt.then([&](ScriptedRuntime&) { layer.reset(); });
  exitDroppingTheEdit();
  app::MainProcedure();

  ASSERT_EQ(rt.messageBoxes().size(), 2u);
  EXPECT_EQ(rt.messageBoxes()[0].caption, "Can't Commit Saved Card");
  EXPECT_EQ(rt.messageBoxes()[0].text, "          Access Denied: disk full");
}

}  // namespace
