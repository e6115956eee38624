// Loading a card file that another program holds open: the user learns
// why it cannot be opened. The change dialogs after Save As.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/app_state.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "support/card_file_app.h"
#include "tests/support/card_file_fixture.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace control = quillet::runtime::control;
namespace tables = quillet::tables;
namespace app = quillet::app;
namespace base = quillet::base;
namespace ui = quillet::ui;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;

namespace {

// Another process that holds the card file open as the program does (reads
// and writes, writes denied to others) until it is let go.
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      quillet::testing::TestFile other(path);
      char opened = other.op(tables::kOpenTable, tables::kModeOpenDenyWrite) == 0 ? 1 : 0;
      (void)!write(ready[1], &opened, 1);
      (void)!read(release[0], &opened, 1);  // until the test lets go
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char opened = 0;
    holding_ = read(ready[0], &opened, 1) == 1 && opened == 1;
    close(ready[0]);
  }
  ~OtherCopy() {
    close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

using CardFileCommandsTest = CardFileApp;

TEST_F(CardFileCommandsTest, ACardFileInUseIsNamedAsSuch) {
  makeCardFile({{"Baker", "Ann"}});
  {
    OtherCopy other(path);
    ASSERT_TRUE(other.holding());
    rt.answerMessageBox();
    rt.cancelFileDialog();
    rt.click(control::ExitItem);
    app::MainProcedure();
    ASSERT_EQ(rt.messageBoxes().size(), 1u);
    EXPECT_EQ(rt.messageBoxes()[0].caption, "Can't Open Quillet File");
    EXPECT_EQ(rt.messageBoxes()[0].text, path + "|is in use by another copy of Quillet or by another program.|"
                                                "Close it there, or open another card file.");
    // Then the user may choose another card file.
    EXPECT_EQ(rt.fileDialogs().size(), 1u);
  }
  // Once the other copy lets go, the file opens without a word.
  app::ResetAppState();
  rt.then([this](ScriptedRuntime&) { EXPECT_EQ(rows(), (std::vector<std::string>{"Baker, Ann"})); });
  rt.click(control::ExitItem);
  app::MainProcedure();
  EXPECT_EQ(rt.messageBoxes().size(), 1u);
  EXPECT_EQ(rt.fileDialogs().size(), 1u);
}

// Save As leaves the copy's name where the change dialogs take their first
// name from: they propose no name rather than the card file itself.
TEST_F(CardFileCommandsTest, ChangeDialogsAfterSaveAsDoNotProposeTheCardFile) {
  makeCardFile({{"Baker", "Ann"}});
  const std::string copy = dir + "/copy.qlt";
  rt.answerFileDialog(copy).click(control::SaveFileAsItem);
  rt.cancelFileDialog().click(control::ExportChangesItem);
  rt.answerFileDialog(dir + "/changes.qlt").answerMessageBox().click(control::ExportChangesItem);
  rt.cancelFileDialog().click(control::ExportChangesItem);
  rt.click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(rt.fileDialogs().size(), 4u);
  EXPECT_EQ(rt.fileDialogs()[1].initialName, "");
  EXPECT_EQ(rt.fileDialogs()[2].initialName, "");
  // A change file chosen before is proposed again.
  EXPECT_EQ(rt.fileDialogs()[3].initialName, dir + "/changes.qlt");
}

// Root, as CI runs, ignores modes: "another user" is an unprivileged owner.
constexpr uid_t kOtherUser = 65534;

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A change file name or a Save As name that is a link another user planted
// to the user's other card file: refused with a message, and the file the
// link leads to keeps every card.
TEST_F(CardFileCommandsTest, ExportAndSaveAsRefuseALinkPlantedByAnotherUser) {
  makeCardFile({{"Baker", "Ann"}, {"Cole", "Ben"}});
  const std::string laptop = dir + "/laptop.qlt";
  std::filesystem::copy_file(path, laptop);
  const std::string laptopBytes = bytesOf(laptop);
  for (const char* name : {"changes.qlt", "copy.qlt"}) {
    const std::string link = dir + "/" + name;
    std::filesystem::create_symlink(laptop, link);
    if (::lchown(link.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "files cannot be given away here";
  }
  rt.answerFileDialog(dir + "/changes.qlt").answerMessageBox().click(control::ExportChangesItem);
  rt.answerFileDialog(dir + "/copy.qlt").answerMessageBox().click(control::SaveFileAsItem);
  rt.then([this](ScriptedRuntime&) { EXPECT_EQ(rows(), (std::vector<std::string>{"Baker, Ann", "Cole, Ben"})); });
  rt.click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(rt.messageBoxes().size(), 2u);
  EXPECT_EQ(rt.messageBoxes()[0].caption, "Can't Create Export File");
  EXPECT_NE(rt.messageBoxes()[0].text.find("is a link that belongs to another user"), std::string::npos)
      << rt.messageBoxes()[0].text;
  EXPECT_EQ(rt.messageBoxes()[1].caption, "Can't Copy Quillet");
  EXPECT_EQ(bytesOf(laptop), laptopBytes);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/changes.qlt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/copy.qlt"));
}

// New given a name without extension makes NAME.qlt: the replace question
// names that file, Enter's answer is No, and No shows the dialog again
// without touching the file. A NAME.KSF beside it is no file New makes.
TEST_F(CardFileCommandsTest, NewAsksAboutTheCompletedNameWithNoAsItsDefault) {
  makeCardFile({{"Baker", "Ann"}});
  std::filesystem::rename(path, dir + "/laptop.qlt");
  std::filesystem::copy_file(dir + "/laptop.qlt", dir + "/laptop.KSF");
  makeCardFile({{"Cole", "Cy"}});  // cards.qlt, the card file in use
  rt.answerFileDialog(dir + "/laptop").answerMessageBox(quillet::runtime::ButtonNo).cancelFileDialog();
  rt.click(control::NewFileItem).click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(rt.messageBoxes().size(), 1u);
  EXPECT_EQ(rt.messageBoxes()[0].text, "laptop.qlt already exists.|Do you want to replace it?");
  EXPECT_EQ(rt.messageBoxes()[0].defaultButton, quillet::runtime::ButtonNo);
  EXPECT_EQ(rt.fileDialogs().size(), 2u);
  EXPECT_EQ(base::clip(base::textOf(app::App().CardFileName)), path);
  path = dir + "/laptop.qlt";
  ASSERT_EQ(live().size(), 1u);
  EXPECT_EQ(live()[0].last(), "Baker");
}

// Every file dialog lists both kinds of card file: the .qlt files the
// program makes and the .KSF files of earlier versions.
TEST_F(CardFileCommandsTest, EveryFileDialogListsQltAndKsfFiles) {
  makeCardFile({{"Baker", "Ann"}});
  for (int item : {control::NewFileItem, control::OpenFileItem, control::SaveFileAsItem, control::ExportChangesItem,
                   control::ImportChangesItem})
    rt.cancelFileDialog().click(item);
  rt.click(control::ExitItem);
  app::MainProcedure();
  ASSERT_EQ(rt.fileDialogs().size(), 5u);
  for (const auto& dialog : rt.fileDialogs()) EXPECT_EQ(dialog.filter, "Quillet|*.qlt;*.KSF|ALL|*.*") << dialog.title;
}

}  // namespace
