/*
 * Prints a card file to PDF in three steps: AsksForPrint recognises the request, ReadPrintRequest
 * parses it and RunPrint carries it out. RunPrint reads the cards through the shared application
 * state, where each card-file call posts its outcome for LastError. Its failures all go through
 * `failed`, which writes the reason and gives status 1.
 */
#include "app/main/print_command.h"

#include <QString>
#include <cstdio>
#include <string_view>

#include "app/app_state.h"
#include "app/error_state.h"
#include "app/print_cards.h"
#include "app/table_calls.h"
#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cli/program_help.h"
#include "cli/standard_options.h"
#include "runtime/qt/print_output.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::program {

namespace {

constexpr std::string_view kPrintOption = "--print";

int failed(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "quillet: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

}  // namespace

// The string_view operand makes this a comparison of text, not of pointers.
bool AsksForPrint(int argc, char** argv) { return argc > 1 && argv[1] == kPrintOption; }

std::optional<PrintRequest> ReadPrintRequest(int argc, char** argv, int& status) {
  // Sets the caller's status and returns the empty result in one step; a good request leaves
  // `status` untouched.
  auto refuse = [&status](const std::string& reason) {
    status = cli::usageError(cli::kProgramHelp, reason);
    return std::nullopt;
  };
  PrintRequest request;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool valued = arg == "--category" || arg == "--style";
    // Must come before the branches below: their ++i would otherwise step to argv[argc], a null
    // pointer.
    if (valued && i + 1 >= argc) return refuse(std::string(arg) + " needs a value");
    if (arg == "--category") {
      request.category = argv[++i];
    } else if (arg == "--style") {
      const std::optional<runtime::PrintStyle> style = runtime::printStyleNamed(argv[++i]);
      // The index has already moved on, so argv[i] is the rejected value itself.
      if (!style) return refuse("--style is cards, phones or labels, not " + std::string(argv[i]));
      request.style = *style;
    } else if (arg.starts_with('-') && arg.size() > 1) {
      return refuse("unknown option " + std::string(arg));
    } else {
      // A lone "-" also lands here and counts as a file name.
      files.emplace_back(arg);
    }
  }
  // Options may stand before, between or after the two names; only the order of the names matters.
  if (files.size() != 2) return refuse("--print takes a card file and a PDF file");
  request.cardFile = files[0];
  request.pdf = files[1];
  return request;
}

int RunPrint(const PrintRequest& request) {
  app::AppState& s = app::App();
  if (request.cardFile.size() > sizeof s.CardFileName) return failed(request.cardFile, "the name is too long");
  base::assignFixed(s.CardFileName, cards::NameToOpen(request.cardFile));
  // Read only, and beside a running program that has the file open.
  (void)app::CardFileCall(tables::kOpenTable, tables::kModeReadDenyNone);
  // Read before the closing call, which posts an outcome of its own over this one.
  if (app::LastError().code != 0) return failed(request.cardFile, app::LastError().text);
  std::string error;
  std::optional<runtime::PrintJob> job = app::CardFilePrintJob(s.CardFile, s.QLT, request.cardFile, request.category, error);
  (void)app::CardFileCall(tables::kCloseTable);
  // Tested only after the close, so the card file is closed whether or not a job was made.
  if (!job) return failed(request.cardFile, error);
  // The job is built without the requested style, so it must be set before printing.
  job->style = request.style;
  if (!runtime::qt::printToPdf(*job, QString::fromStdString(request.pdf), error)) return failed(request.pdf, error);
  return 0;
}

}  // namespace quillet::program
