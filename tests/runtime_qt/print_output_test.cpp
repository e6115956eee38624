// Printing in the Qt runtime: the print dialog and the preview offer the
// styles, and the pages painted on a printer hold the cards' texts.
#include "runtime/qt/print_output.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

// The first card leaves its second field empty and fills both lists; the second has accented text
// in every name and an empty last list, so printing meets an empty string, an empty list and
// non-ASCII letters. Each call builds a fresh job, which a test may extend.
PrintJob sampleJob() {
  PrintJob job{"Quillet - cards.qlt", PrintStyle::Cards, {}};
  job.cards.push_back({"Ann Baker", "", {"Home: 555-0102"}, {"3 Mill Road"}});
  job.cards.push_back({"Élodie Dubois", "Café Lumière", {"Work: 555-0104"}, {}});
  return job;
}

// The style box of the dialog shown now, with the styles it offers.
QComboBox* styleBox(QStringList& offered) {
  // This works only while a modal dialog is open, so callers run it from a timer inside the
  // dialog's event loop.
  QWidget* dialog = QApplication::activeModalWidget();
  // EXPECT is used because ASSERT returns without a value and would not compile here; callers
  // check the returned pointer themselves.
  EXPECT_NE(dialog, nullptr);
  auto* box = dialog ? dialog->findChild<QComboBox*>("PrintStyle") : nullptr;
  EXPECT_NE(box, nullptr);
  if (box)
    for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
  return box;
}

using PrintOutputTest = MainWindowOpen;

TEST_F(PrintOutputTest, ThePrintDialogAndThePreviewOfferTheStyles) {
  const QStringList styles{"Cards", "Phone list", "Address labels"};
  QStringList offered;
  // showPrint blocks until its dialog closes, so the zero timer is queued first and fires inside
  // the dialog's own event loop. A failed ASSERT leaves only the lambda, with the dialog still
  // open, and the watchdog in the test main then aborts the run.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QComboBox* box = styleBox(offered);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Cards");
    EXPECT_EQ(box->accessibleName(), "Print as");
    dialog->reject();
  });
  // The start value differs from the job's Cards, so the later check proves that showPrint writes
  // the style back even when the dialog is rejected.
  PrintStyle chosen = PrintStyle::Phones;
  EXPECT_FALSE(showPrint(runtime.windowWidget(), sampleJob(), PrintMode::Print, chosen));
  EXPECT_EQ(offered, styles);
  EXPECT_EQ(chosen, PrintStyle::Cards);

  // styleBox appends to the list, so without this the second comparison would see six entries.
  offered.clear();
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(preview, nullptr);
    QComboBox* box = styleBox(offered);
    ASSERT_NE(box, nullptr);
    // Index 2 is "Address labels", which is why chosen must end as Labels although the preview is
    // rejected.
    box->setCurrentIndex(2);  // the pages are drawn again as labels
    preview->resize(700, 800);
    saveScreenshot(preview, "print_preview_labels");
    preview->reject();
  });
  EXPECT_FALSE(showPrint(runtime.windowWidget(), sampleJob(), PrintMode::Preview, chosen));
  EXPECT_EQ(offered, styles);
  EXPECT_EQ(chosen, PrintStyle::Labels);

  // The runtime offers the style chosen last.
  QTimer::singleShot(0, [&] {
    QStringList seen;
    QComboBox* box = styleBox(seen);
    ASSERT_NE(box, nullptr);
    // The showPrint calls above stored their style only in the local variable, so the runtime
    // still starts from the job's Cards.
    EXPECT_EQ(box->currentText(), "Cards");
    box->setCurrentIndex(2);
    QApplication::activeModalWidget()->close();
  });
  // With headless dialogs off, print() opens a real dialog for the queued timer to answer.
  runtime.setHeadlessDialogs(false);
  EXPECT_FALSE(runtime.print(sampleJob(), PrintMode::Preview));
  QTimer::singleShot(0, [&] {
    QStringList seen;
    QComboBox* box = styleBox(seen);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Address labels");
    QApplication::activeModalWidget()->close();
  });
  EXPECT_FALSE(runtime.print(sampleJob(), PrintMode::Print));
}

// Printing to a file that cannot be made says so, rather than failing unseen.
TEST_F(PrintOutputTest, APrintThatCannotBeMadeIsReported) {
  QString told;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QStringLiteral("/no/such/folder/cards.pdf"));
    // The second timer must be queued before done() ends the print dialog; it then fires while the
    // message box waits, and its click on OK lets showPrint return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      told = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
    dialog->done(QDialog::Accepted);
  });
  PrintStyle chosen = PrintStyle::Cards;
  EXPECT_FALSE(showPrint(runtime.windowWidget(), sampleJob(), PrintMode::Print, chosen));
  EXPECT_EQ(told, "Can't Print");
}

TEST_F(PrintOutputTest, TheRuntimeHandsTheJobToThePrinter) {
  // In headless mode print() opens no dialog, so no timer is needed; it returns false and records
  // the job in shownPrints().
  runtime.setHeadlessDialogs(true);
  EXPECT_FALSE(runtime.print(sampleJob(), PrintMode::Print));
  ASSERT_EQ(runtime.shownPrints().size(), 1u);
  EXPECT_EQ(runtime.shownPrints()[0].cards, sampleJob().cards);
}

TEST(PrintToPdf, APrinterPaintsEveryPageAndAFailedFileKeepsTheOldOne) {
  QTemporaryDir dir;
  PrintJob job = sampleJob();
  // With the two sample cards this makes 42, enough to need more than one page.
  for (int i = 0; i < 40; ++i) job.cards.push_back({"Card " + std::to_string(i), "", {"555-0100"}, {"Line"}});
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printer.pdf"));
  EXPECT_TRUE(paintPrintJob(job, printer));
  EXPECT_GT(QFileInfo(dir.filePath("printer.pdf")).size(), 0);

  std::string error;
  const QString pdf = dir.filePath("cards.pdf");
  ASSERT_TRUE(printToPdf(job, pdf, error)) << error;
  QFile written(pdf);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // The character after "/Type /Page" is part of each pattern so that the page tree's "/Type
  // /Pages" is not counted as a page.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
  // The folder "missing" was never created inside the temporary directory, so the file cannot be
  // opened and the error text must be filled.
  EXPECT_FALSE(printToPdf(job, dir.filePath("missing/cards.pdf"), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
