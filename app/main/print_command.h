// quillet --print CARDFILE OUT.pdf [--category NAME] [--style cards|phones|labels]:
// the cards of a card file (of one category) printed to a PDF file, as the
// Print command prints them, without a window.
#pragma once

#include <optional>
#include <string>

#include "runtime/print_job.h"

namespace quillet::program {

struct PrintRequest {
  std::string cardFile, pdf;
  std::optional<std::string> category;
  runtime::PrintStyle style = runtime::PrintStyle::Cards;
};

// True when the command line asks for a print (its first argument is --print).
bool AsksForPrint(int argc, char** argv);

// The request the arguments after "--print" make; the usage status when
// they are wrong, with the reason and the usage on standard error.
std::optional<PrintRequest> ReadPrintRequest(int argc, char** argv, int& status);

// Writes the PDF file (the application needs a QGuiApplication). 0, or 1
// with the reason on standard error when the card file cannot be read or
// the PDF file written.
int RunPrint(const PrintRequest& request);

}  // namespace quillet::program
