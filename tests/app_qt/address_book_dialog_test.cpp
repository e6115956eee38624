// The window's Import vCard/CSV: the real file dialog, a name typed into its
// name box, the import of that file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "support/program_run.h"

namespace quillet::app::testing {
namespace {

using runtime::qt::QtRuntime;

TEST(ImportAddressBookDialog, TheNameBoxStartsEmptyAndATypedNameIsImported) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-import-name-box";
  // An assertion that fails in the test body returns before the cleanup at the end, so a folder
  // left by such a run is cleared here first.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "quillet");
  // No profile is written in this home, so the first step has to create the card file itself with
  // New. Both variables must be set before the program runs and looks for its profile.
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  const std::string cards = (home / "cards.qlt").string();
  // The N line gives family name, then given name, which the list joins as "Lovelace, Ada". vCard
  // lines end in CR LF.
  std::ofstream(home / "book.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Lovelace\r\nN:Lovelace;Ada;;;\r\nEND:VCARD\r\n";

  ProgramRun program;
  // A marker that differs from the expected empty text: if the dialog never shows, the comparison
  // after the run fails instead of passing by accident.
  std::string startName = "(no dialog)";
  program.then([&](QtRuntime& rt) {
    rt.answerFileDialog(cards);
    pickMenuItem(rt, "NewFileItem");
  });
  program.then([&](QtRuntime& rt) {
    rt.setHeadlessDialogs(false);
    rt.answerMessageBox(runtime::ButtonOk);  // the import's summary
    // The dialog opens once the menu's event is handled: act when it shows.
    auto* poll = new QTimer(rt.windowWidget());
    // The pointer is copied because it is a local of this step, which may have returned when the
    // timer fires; startName belongs to the test body and outlives the run.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Deleted later, not at once, since the timer is still emitting the signal that runs this
      // handler.
      poll->deleteLater();
      auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(box, nullptr);
      startName = box->text().toStdString();
      // The typed name has no folder, so the dialog must stand in the one that holds book.vcf.
      dialog->setDirectory(QString::fromStdString(home.string()));
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("book.vcf"));
      saveScreenshot(dialog, "import_name_box");
      // Queued, so that the dialog closes only after this handler has returned.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll->start(10);
    pickMenuItem(rt, "ImportAddressBookItem");
  });
  std::vector<std::string> listed;
  program.then([&](QtRuntime& rt) {
    rt.setHeadlessDialogs(true);
    listed = rows(rt);
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  EXPECT_EQ(startName, "");
  EXPECT_EQ(listed, (std::vector<std::string>{"Lovelace, Ada"}));
  ASSERT_FALSE(program.runtime().shownMessages().empty());
  EXPECT_EQ(program.runtime().shownMessages().back().caption, "Import Complete");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
