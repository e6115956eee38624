// Print jobs on Qt's paint devices: the printer a print dialog chose, the
// preview's pages, or a PDF file. The layout comes from print_layout.h,
// measured with the printer's fonts.
#pragma once

#include <QString>
#include <string>

#include "runtime/print_job.h"

class QPagedPaintDevice;
class QWidget;

namespace quillet::runtime::qt {

// Paints `job` on `device`, a page at a time. False when the device could
// not be painted on.
bool paintPrintJob(const PrintJob& job, QPagedPaintDevice& device);

// Writes `job` as a PDF file at `path` (A4), through a file beside it
// renamed into place. False, with the reason in `error`, when it cannot be
// written.
bool printToPdf(const PrintJob& job, const QString& path, std::string& error);

// The print dialog over `parent` (printer or PDF file, and the style), then
// the print; or the preview, printable from there. `chosen` receives the
// style the user left chosen. False when cancelled.
bool showPrint(QWidget* parent, const PrintJob& job, PrintMode mode, PrintStyle& chosen);

}  // namespace quillet::runtime::qt
