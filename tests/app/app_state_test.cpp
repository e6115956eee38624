// The application state is the whole of the program's state: a reset
// (a second run in the same process) starts from nothing.
#include "app/app_state.h"

#include <gtest/gtest.h>

#include "app/address_books.h"
#include "app/error_state.h"
#include "tests/app/support/scripted_app.h"

namespace quillet::testing {
namespace {

class AppStateTest : public ScriptedApp {};

TEST_F(AppStateTest, ResetForgetsTheLastPostedError) {
  app::PostError(30);
  ASSERT_EQ(app::LastError().code, 30);
  ASSERT_FALSE(app::LastError().text.empty());
  app::ResetAppState();
  EXPECT_EQ(app::LastError().code, 0);
  EXPECT_EQ(app::LastError().text, "");
}

// The address book dialogs offer the book chosen last, within one run only;
// the first one offers no name.
TEST_F(AppStateTest, AddressBookDialogsOfferTheBookChosenLastInThisRunOnly) {
  const std::string book = "/nonexistent-folder/book.vcf";
  rt.answerFileDialog(book).answerMessageBox().cancelFileDialog().cancelFileDialog();
  app::ImportAddressBook();  // the book cannot be read: a message, nothing imported
  app::ExportAddressBook();
  app::ResetAppState();
  app::ImportAddressBook();
  ASSERT_EQ(rt.fileDialogs().size(), 3u);
  EXPECT_EQ(rt.fileDialogs()[0].initialName, "");
  EXPECT_EQ(rt.fileDialogs()[1].initialName, book);
  EXPECT_EQ(rt.fileDialogs()[2].initialName, "");
  ASSERT_EQ(rt.messageBoxes().size(), 1u);
  EXPECT_EQ(rt.messageBoxes()[0].caption, "Can't Import Address Book");
}

}  // namespace
}  // namespace quillet::testing
