// quillet-play [--fault PLAN] SCRIPT: runs the program on the scripted runtime, headless,
// from a script of user actions; "show" lines print the window's state.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/standard_options.h"
#include "storage/os/fault_file_system.h"
#include "tools/quillet-play/player.h"

namespace quillet::play {

// Builds the text from the Actions() table, so an action added there shows up here with its own
// usage and description. Each action is listed under its timing; only the parts around the lists
// are written by hand.
std::string HelpText() {
  std::string out =
      "quillet-play - run Quillet headless from a script of user actions\n"
      "\n"
      "usage: quillet-play [--fault PLAN] SCRIPT\n"
      "       quillet-play --help | --version\n"
      "\n"
      "Runs Quillet's own main procedure on a headless scripted window runtime.\n"
      "The script holds one action per line; blank lines and lines starting\n"
      "with # are skipped. Controls are named as in the window description\n"
      "(LastNameEntry, CardListBox, NewFileItem, FindOkButton ...) and must be\n"
      "in the current window. Paths are taken as written, relative ones from\n"
      "the working directory. In texts, \\n is a line break, \\t a tab, \\\\ a\n"
      "backslash.\n"
      "\n"
      "User actions, taken in order, each once the program waits for the user:\n";
  // Goes through the whole table for one timing. The map keeps its words sorted, so each section
  // comes out in that order.
  auto list = [&out](Timing timing) {
    for (const auto& [word, entry] : Actions()) {
      if (entry.timing != timing) continue;
      std::string usage = "  " + entry.usage;
      // Descriptions start after 30 characters. A shorter usage is padded up to there; that of
      // damage-file, 47 characters with its indent, keeps a line to itself and the description
      // follows below, indented by 30 spaces.
      if (usage.size() < 30) usage.resize(30, ' ');
      else usage += "\n" + std::string(30, ' ');
      out += usage + entry.description + "\n";
    }
  };
  list(Timing::User);
  out +=
      "\n"
      "Answers, the world and card files. Before the first user action or\n"
      "checkpoint these take effect at once, before the program starts (so they\n"
      "serve the start-up); after it, at their point of the script. Dialog\n"
      "answers are queued: put them before the action whose dialog they answer.\n";
  list(Timing::Setup);
  out +=
      "\n"
      "Checkpoints, at their point of the script:\n";
  list(Timing::Checkpoint);
  // restart has no row in Actions(): Player::load and Player::run handle the word themselves, so
  // the lists above cannot produce its entry.
  out +=
      "  restart                     the user has closed the program; it starts\n"
      "                              again with the profile as it was left\n"
      "\n"
      "The clock stands at 2025-01-06 09:00:00 until a clock line moves it.\n"
      "When the script is used up the user closes the window and the program\n"
      "ends.\n"
      "\n"
      "show prints, for the current window, in this order:\n"
      "  --- WINDOWNAME\n"
      "  title: \"TEXT\"\n"
      "  then each control in layout order:\n"
      "    SHEET: ALL [Selected] Other          its tabs, the selected one in brackets\n"
      "    LIST: N row(s)                        then one line per row, \"  > \" marks the\n"
      "                                          selected row, \"    \" the others\n"
      "    OPTIONGROUP: RADIONAME | none         the chosen radio (LetterBar: LetterM)\n"
      "    ENTRY: \"TEXT\"                         entries and text boxes (\\n = line break)\n"
      "    COMBO: \"TEXT\" (drop-down: \"A\" \"B\")   with its drop-down rows, if any\n"
      "    CHECK: on | off\n"
      "  disabled: NAME ... | none             buttons and menu items not enabled\n"
      "  focus: NAME | none\n"
      "  then what was shown since the last show:\n"
      "  box \"CAPTION\": \"TEXT\"                 each message box\n"
      "  file-dialog open|save \"TITLE\" [hint \"TEXT\"] -> \"PATH\" | cancelled\n"
      "\n"
      "--fault PLAN puts a fault into the file layer: power-cut:N ends the\n"
      "process at its N-th positioned write (exit status 75), write-cache:N:SEED\n"
      "does so and loses or tears writes not yet committed to disk,\n"
      "full-disk:N and full-disk-once:N make the N-th write stop short (an N of\n"
      "0 only counts). Output is then written unbuffered, and the number of\n"
      "writes is printed on standard error at the end: \"writes: N\".\n"
      "\n"
      "Exit status: 0 when the script ran; 2 for an unknown action, a wrong line,\n"
      "a control that does not exist or is not in the current window, a dialog\n"
      "with no answer queued, a line left when the program has ended, or\n"
      "anything else a user could not do, with the line number on standard\n"
      "error.\n";
  return out;
}

}  // namespace quillet::play

// Takes the options, reads the whole script into memory, installs the fault plan if one is given,
// then loads and runs the script with a Player. Wrong arguments return through usageError; a
// problem in the script ends the process inside Player::fail with status 2.
int main(int argc, char** argv) {
  const std::string help = quillet::play::HelpText();
  if (const auto status = quillet::cli::answerHelpOrVersion(help, argc, argv)) return *status;
  quillet::storage::FaultPlan plan;
  // Index of the script in argv: 1, or 3 behind --fault and its plan. For "quillet-play --fault
  // power-cut:5 demo" argc is 4, and 4 - 3 leaves exactly the one script wanted.
  int first = 1;
  if (argc >= 2 && std::string_view(argv[1]) == "--fault") {
    if (argc < 3 || !quillet::storage::parseFaultPlan(argv[2], plan))
      return quillet::cli::usageError(help, "--fault takes a plan: power-cut:N, write-cache:N:SEED, full-disk:N "
                                            "or full-disk-once:N");
    first = 3;
  }
  const bool faulted = first == 3;
  if (argc - first != 1)
    return quillet::cli::usageError(help, argc - first < 1 ? "no script given" : "one script at a time");
  const char* script = argv[first];
  if (script[0] == '-') return quillet::cli::usageError(help, std::string("unknown option ") + script);
  // Binary mode hands over line ends as they stand; Player::load drops the carriage return of a
  // CRLF line.
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "quillet-play: cannot read %s\n", script);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // A power cut ends the process at once: what was printed before it stays.
  const quillet::storage::ForwardingFileSystem* layer = nullptr;
  if (faulted) {
    // setvbuf has to come before the first output to stdout, and the plan before the Player runs,
    // so that the layer is in place for the whole run.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    layer = quillet::storage::installFaultPlan(plan);
  }
  quillet::play::Player player(script, stdout);
  // There is no result to test here: a wrong line goes to fail, which does not return, so run
  // starts only after every line has passed.
  player.load(text.str());
  const int status = player.run();
  // Reached only when run returns, as fail leaves by _Exit. quillet-soak picks the number out of
  // this line to choose the write at which its fault strikes.
  if (layer != nullptr) std::fprintf(stderr, "writes: %llu\n", static_cast<unsigned long long>(layer->writes()));
  return status;
}
