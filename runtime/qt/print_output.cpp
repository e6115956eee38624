/*
 * Draws print jobs through one painting routine, whatever the device: a PDF writer, a printer or a
 * preview. The shared layout works in points and is fed with text widths measured on the target
 * device; its places are then converted to device pixels. The print and preview dialogs add a
 * style chooser, whose current entry is copied into the job just before painting. The style chosen
 * goes back to the caller so that it can be offered again.
 */
#include "runtime/qt/print_output.h"

#include <QComboBox>
#include <QSaveFile>
#include <QFormLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include "runtime/print_layout.h"
#include "runtime/qt/control.h"
#include "runtime/qt/desktop_dialogs.h"
#include "runtime/qt/dialog_units.h"

#include <algorithm>

namespace quillet::runtime::qt {
namespace {

// Printed text: the program's pinned face at a size that reads on paper.
constexpr int kPrintPoints = 10;
constexpr double kPointsPerInch = 72;
constexpr double kFramePoints = 0.5;  // a hairline that still prints

QFont printFont(bool bold) {
  QFont font(QString::fromLatin1(kPinnedFace), kPrintPoints);
  font.setStyleHint(QFont::SansSerif);
  font.setBold(bold);
  return font;
}

// Widths in points, from the fonts as the device draws them.
class DeviceMetrics : public TextMetrics {
 public:
  // Qt measures in the device's pixels while the layout wants points. At 600 dots per inch one
  // pixel is 72 / 600 = 0.12 points, so a width of 500 pixels is reported as 60 points.
  explicit DeviceMetrics(QPaintDevice& device)
      : regular_(printFont(false), &device), bold_(printFont(true), &device),
        pointsPerPixel_(kPointsPerInch / device.logicalDpiX()) {}
  double width(std::string_view text, bool bold) const override {
    return (bold ? bold_ : regular_).horizontalAdvance(toQt(text)) * pointsPerPixel_;
  }
  // Bold lines get the regular font's spacing too, which keeps every line at one height.
  double lineHeight() const override { return regular_.lineSpacing() * pointsPerPixel_; }

 private:
  QFontMetricsF regular_, bold_;
  double pointsPerPixel_;
};

struct StyleName {
  PrintStyle style;
  const char* text;
};
constexpr StyleName kStyles[] = {
    {PrintStyle::Cards, "Cards"}, {PrintStyle::Phones, "Phone list"}, {PrintStyle::Labels, "Address labels"}};

// Each entry carries its PrintStyle as item data, so chosenStyle() depends neither on the wording
// nor on the order of the entries. A style absent from kStyles leaves the first entry chosen.
QComboBox* styleChooser(PrintStyle chosen, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("PrintStyle"));
  box->setAccessibleName(QStringLiteral("Print as"));
  for (const StyleName& s : kStyles) {
    box->addItem(QString::fromLatin1(s.text), int(s.style));
    if (s.style == chosen) box->setCurrentIndex(box->count() - 1);
  }
  return box;
}

PrintStyle chosenStyle(const QComboBox* box) { return PrintStyle(box->currentData().toInt()); }

}  // namespace

bool paintPrintJob(const PrintJob& job, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  DeviceMetrics metrics(device);
  // The layout measures in points from the paper's corner and keeps at
  // least the printer's own margins; the painter starts at the printable
  // area's corner and draws in device pixels.
  const QPageLayout layout = device.pageLayout();
  const QRectF paper = layout.fullRectPoints(), printable = layout.paintRectPoints();
  // One margin serves all four sides, so it has to be the widest of the printer's unprintable
  // strips and the default. With strips of 12, 12, 18 and 18 points and a smaller default, it
  // becomes 18.
  const double margin = std::max({PageFrame{}.margin, printable.left(), printable.top(),
                                  paper.width() - printable.right(), paper.height() - printable.bottom()});
  const std::vector<PrintPage> pages = layOutPrint(job, {paper.width(), paper.height(), margin}, metrics);
  // Fonts are sized for the device already: only places are scaled.
  const double scale = device.logicalDpiX() / kPointsPerInch;
  // Moves a place from the paper's corner to the printable area's corner, then scales it. At 600
  // dots per inch an item at x = 54 with 18 points unprintable on the left lands at (54 - 18) *
  // 600 / 72 = 300 pixels.
  auto place = [&](const PrintItem& item) {
    return QRectF((item.x - printable.left()) * scale, (item.y - printable.top()) * scale, item.width * scale,
                  item.height * scale);
  };
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // The first page is already open once the painter has begun, so three pages need two calls.
    // Asking before page 0 would put a blank sheet in front.
    if (page > 0 && !device.newPage()) return false;
    for (const PrintItem& item : pages[page].items) {
      if (item.kind == PrintItem::Kind::Frame) {
        painter.setPen(QPen(Qt::black, kFramePoints * scale));
        painter.drawRect(place(item));
        continue;
      }
      painter.setFont(printFont(item.bold));
      painter.drawText(place(item), Qt::AlignLeft | Qt::AlignTop, toQt(item.text));
    }
  }
  return painter.end();
}

bool printToPdf(const PrintJob& job, const QString& path, std::string& error) {
  // Written beside the target and renamed over it: a failed print leaves
  // an older file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = fromQt(file.errorString());
    return false;
  }
  {
    // The inner block destroys the PDF writer before the file is committed, so nothing refers to
    // the file any more when it is renamed.
    QPdfWriter pdf(&file);
    pdf.setTitle(toQt(job.title));
    pdf.setCreator(QStringLiteral("Quillet"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // With no margins on the device, the printable area is the whole paper and the layout's own
    // margin alone decides.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (!paintPrintJob(job, pdf)) {
      file.cancelWriting();
      error = "the pages could not be drawn";
      return false;
    }
  }
  if (file.commit()) return true;
  error = fromQt(file.errorString());
  return false;
}

// Both modes set `chosen` from the chooser, also when the user cancels; the return value tells
// whether to count the job as printed.
bool showPrint(QWidget* parent, const PrintJob& job, PrintMode mode, PrintStyle& chosen) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(toQt(job.title));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  PrintJob shown = job;
  if (mode == PrintMode::Print) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto* options = new QWidget;
    // Qt uses the widget's window title as the caption of the tab.
    options->setWindowTitle(QStringLiteral("Cards"));
    auto* form = new QFormLayout(options);
    QComboBox* style = styleChooser(job.style, options);
    form->addRow(QStringLiteral("Print &as:"), style);
    // The dialog takes ownership of the tab widget, and with it of the form and the chooser.
    dialog.setOptionTabs({options});
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read before the test for acceptance, so that a cancelled dialog still reports the style.
    chosen = chosenStyle(style);
    if (!accepted) return false;
    shown.style = chosen;
    if (paintPrintJob(shown, printer)) return true;
    // A printer or file that cannot be started would otherwise fail unseen.
    showMessageBox(parent, "The printer could not take the pages.|Check the printer, or the file printed to.",
                   "Can't Print", MessageIcon::Exclamation, ButtonOk);
    return false;
  }
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(QStringLiteral("Print Preview"));
  QComboBox* style = styleChooser(job.style, &preview);
  // First in the tool bar, where a narrow window does not hide it.
  if (auto* bar = preview.findChild<QToolBar*>()) {
    // A null action makes insertWidget() append, so an empty tool bar works too. Inserting each
    // widget before the same action keeps them in the order written: label, chooser, separator.
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    auto* label = new QLabel(QStringLiteral("Print &as: "), bar);
    label->setBuddy(style);
    bar->insertWidget(first, label);
    bar->insertWidget(first, style);
    bar->insertSeparator(first);
  }
  // Runs for every drawing of the preview and for printing from it, so both follow the chooser's
  // current style. The captured locals outlive the connection because exec() returns before they
  // go.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
    shown.style = chosenStyle(style);
    paintPrintJob(shown, *target);
  });
  // A new style changes the layout and perhaps the page count; updatePreview() makes the preview
  // request its pages again through the handler above.
  QObject::connect(style, &QComboBox::currentIndexChanged, &preview, [&preview] {
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) widget->updatePreview();
  });
  const bool printed = preview.exec() == QDialog::Accepted;
  chosen = chosenStyle(style);
  return printed;
}

}  // namespace quillet::runtime::qt
