// Card files that cannot be loaded as asked: a failed Open says why and the
// program goes on with the card file in use; a card file the user may not
// write opens for reading with the commands that write off; New refuses a
// name that another user's link holds. Modes are faked by the fault layer
// (CI runs as root, which ignores them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app_state.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "storage/os/dos_file.h"
#include "storage/os/fault_file_system.h"
#include "support/card_file_app.h"
#include "tests/support/file_bytes.h"

namespace control = quillet::runtime::control;
namespace key = quillet::runtime::key;
namespace app = quillet::app;
namespace cards = quillet::cards;
namespace base = quillet::base;
namespace ui = quillet::ui;
namespace storage = quillet::storage;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;

namespace {

using FailedOpenTest = CardFileApp;

const std::string kTitle = "Quillet - A Personal Card File (";

// Open of a file that cannot be loaded: the box names it with the reason,
// and the card file in use stays loaded, titled, listed and writable.
TEST_F(FailedOpenTest, AFailedOpenSaysWhyAndKeepsTheFileInUse) {
  struct Case {
    const char* chosen;
    const char* reason;
  };
  const Case cases[] = {{"notes.qlt", "This is not a Quillet card file."},
                        {"gone.qlt", "There is no such file."},
                        {"gone", "There is no such file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    TearDown();
    SetUp();
    makeCardFile({{"Adams", "Ann"}, {"Baker", "Bob"}});
    std::ofstream(dir + "/notes.qlt") << "a text file\n";
    const std::size_t boxes = rt.messageBoxes().size(), dialogs = rt.fileDialogs().size();  // one runtime for all
    rt.answerFileDialog(dir + "/" + c.chosen).answerMessageBox().click(control::OpenFileItem);
    rt.then([&](ScriptedRuntime& r) {
      ASSERT_EQ(r.messageBoxes().size(), boxes + 1);
      EXPECT_EQ(r.messageBoxes()[boxes].caption, "Can't Open Quillet File");
      const std::string shown = std::string(c.chosen) == "gone" ? "gone.qlt" : c.chosen;
      EXPECT_EQ(r.messageBoxes()[boxes].text, dir + "/" + shown + "|" + c.reason);
      EXPECT_EQ(r.caption(0), kTitle + path + ")");
      EXPECT_EQ(base::clip(base::textOf(app::App().CardFileName)), path);
      EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Ann", "Baker, Bob"}));
      EXPECT_EQ(r.fileDialogs().size(), dialogs + 1);  // no dialog comes back by itself
    });
    // The file in use still takes a save.
    rt.enter(control::FirstNameEntry, "Annette").click(control::SaveCardItem).click(control::ExitItem);
    app::MainProcedure();
    EXPECT_EQ(rt.messageBoxes().size(), boxes + 1);
    ASSERT_EQ(live().size(), 2u);
    EXPECT_EQ(base::clip(base::textOf(live()[1].record.FIRSTNAME)), "Annette");
    EXPECT_EQ(rt.profile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey), path);
  }
}

// A card file the user may read but not write: it opens, its cards are
// listed, every command that writes is off and its key or posted event does
// nothing, and the deleted versions the load leaves out stay in the file.
// Save As gives a copy that takes writes again.
TEST_F(FailedOpenTest, AReadOnlyCardFileOpensForReading) {
  makeCardFile({{"Adams", "Ann"}, {"Baker", "Bob"}});
  // A first run saves an edit: the old version stays behind, deleted.
  rt.enter(control::FirstNameEntry, "Annette").click(control::SaveCardItem).click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(stored().size(), 3u);
  const std::string before = quillet::testing::FileBytes(path);

  app::ResetAppState();
  storage::ReadOnlyFilesFileSystem readOnly(storage::fileSystem(), {path});
  storage::DosFileSystem* previous = storage::setFileSystem(&readOnly);
  bool checked = false;
  rt.then([&](ScriptedRuntime& r) {
    checked = true;
    EXPECT_EQ(r.caption(0), kTitle + path + ")");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Annette", "Baker, Bob"}));
    for (int c : {control::NewButton, control::NewCardItem, control::DuplicateButton, control::DuplicateCardItem,
                  control::DeleteButton, control::DeleteCardItem, control::SaveButton, control::SaveCardItem,
                  control::ImportButton, control::ImportChangesItem, control::ExportButton,
                  control::ExportChangesItem, control::SetLastExportItem, control::ImportAddressBookItem})
      EXPECT_FALSE(r.enabled(c)) << c;
    for (int c : {control::OpenFileItem, control::NewFileItem, control::SaveFileAsItem, control::FindItem,
                  control::ExportAddressBookItem})
      EXPECT_TRUE(r.enabled(c)) << c;
  });
  // Typing does not bring Save back; Delete's key and a posted New do nothing.
  rt.enter(control::FirstNameEntry, "Ann").then([](ScriptedRuntime& r) {
    EXPECT_FALSE(r.enabled(control::SaveButton));
  });
  rt.pressKey(control::CardListBox, key::Delete).click(control::NewCardItem).then([this](ScriptedRuntime&) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Annette", "Baker, Bob"}));
  });
  // Save As makes a copy the user may write: the commands come back.
  const std::string copy = dir + "/copy.qlt";
  rt.answerMessageBox(quillet::runtime::ButtonNo);  // the typed name is dropped
  rt.answerFileDialog(copy).click(control::SaveFileAsItem).then([this](ScriptedRuntime& r) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Annette", "Baker, Bob"}));
    for (int c : {control::NewCardItem, control::DeleteButton, control::ExportChangesItem})
      EXPECT_TRUE(r.enabled(c)) << c;
  });
  rt.click(control::ExitItem);
  app::MainProcedure();
  storage::setFileSystem(previous);
  EXPECT_TRUE(checked);
  EXPECT_EQ(quillet::testing::FileBytes(path), before);
  EXPECT_EQ(stored().size(), 3u);
  path = copy;
  EXPECT_EQ(stored().size(), 2u);  // the copy's load purged the deleted version
  EXPECT_EQ(rt.profile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey), copy);
}

// Root, as CI runs, ignores modes: "another user" is an unprivileged owner.
constexpr uid_t kOtherUser = 65534;

// New onto a name that is a link: another user's link to the user's other
// card file is refused (the replace question answered Yes), the file it
// leads to keeps its cards and the program stays on its file; the user's
// own link to the user's own file is followed, the file it reaches becomes
// an empty card file and the link stays. (Typed with its extension, the
// name is the one the dialog asked about: no question of the program's.)
TEST_F(FailedOpenTest, NewFollowsOnlyTheUsersOwnLinks) {
  makeCardFile({{"Baker", "Ann"}});
  const std::string laptop = dir + "/laptop.qlt";
  std::filesystem::rename(path, laptop);
  const std::string laptopBytes = quillet::testing::FileBytes(laptop);
  makeCardFile({{"Cole", "Cy"}});
  const std::string planted = dir + "/new.qlt", mine = dir + "/mine.qlt";
  std::filesystem::create_symlink(laptop, planted);
  std::filesystem::create_symlink(laptop, mine);
  if (::lchown(planted.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "files cannot be given away here";
  rt.answerFileDialog(dir + "/new").answerMessageBox(quillet::runtime::ButtonYes).answerMessageBox();
  rt.click(control::NewFileItem).then([&](ScriptedRuntime& r) {
    EXPECT_EQ(r.caption(0), kTitle + path + ")");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Cole, Cy"}));
    EXPECT_EQ(quillet::testing::FileBytes(laptop), laptopBytes);
  });
  rt.answerFileDialog(mine).click(control::NewFileItem).then([&](ScriptedRuntime& r) {
    EXPECT_EQ(r.caption(0), kTitle + mine + ")");
    EXPECT_TRUE(rows().empty());
  });
  rt.click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(rt.messageBoxes().size(), 2u);
  EXPECT_EQ(rt.messageBoxes()[0].text, "new.qlt already exists.|Do you want to replace it?");
  EXPECT_EQ(rt.messageBoxes()[1].caption, "Can't Create File");
  EXPECT_NE(rt.messageBoxes()[1].text.find("is a link that belongs to another user"), std::string::npos)
      << rt.messageBoxes()[1].text;
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_TRUE(std::filesystem::is_symlink(mine));
  EXPECT_NE(quillet::testing::FileBytes(laptop), laptopBytes);
  path = laptop;
  EXPECT_TRUE(stored().empty());
}

}  // namespace
