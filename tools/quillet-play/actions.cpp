// The action language of quillet-play: one row per action word.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "tools/quillet-play/card_files.h"
#include "tools/quillet-play/damage_actions.h"
#include "tools/quillet-play/player.h"

namespace quillet::play {

namespace {

using runtime::ScriptedRuntime;

// Accepts 0, so callers that count from 1 test that themselves. The empty test is needed because
// strtol leaves end on the terminator of an empty text, which would otherwise pass as 0. `out` is
// written even when the answer is false.
bool parseCount(const std::string& text, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= 0;
}

// The text after the first `skip` words of the line's rest.
std::string textAfter(const ScriptLine& line, std::size_t skip) {
  // For "NAME some text" and skip 1, `at` goes from 0 to the space at 4, and the text starts at 5.
  // Spaces before a skipped word are passed over, but only one space after it is dropped, so
  // further ones belong to the text. When no space follows the word the result is empty, which is
  // how "enter NAME" clears a control.
  std::size_t at = 0;
  const std::string& r = line.rest;
  for (std::size_t i = 0; i < skip; ++i) {
    at = r.find_first_not_of(' ', at);
    at = r.find(' ', at);
    if (at == std::string::npos) return {};
  }
  return r.substr(at + 1);
}

// "\n" stands for a line break (CR LF), "\t" for a tab, "\\" for a backslash.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // The increment consumes the escaped character, so the second backslash of "\\" does not start
    // another escape. Any other character stands for itself: "\x" gives "x".
    char c = text[++i];
    if (c == 'n') out += "\r\n";
    else if (c == 't') out += '\t';
    else out += c;
  }
  return out;
}

// Uses the lookup result without testing it, so each action that calls this must have checkControl
// in its check, directly or through checkControlAndCount.
int controlNumber(const std::string& name) { return Player::findControl(name)->number; }

// An empty answer means the line is good; any other text is the reason it is refused. All the
// check functions keep to this.
std::string checkControl(Player&, const ScriptLine& line) {
  if (!Player::findControl(line.words[0])) return "no control named " + line.words[0] + " in any window";
  return {};
}

std::string checkControlAndCount(Player& p, const ScriptLine& line) {
  // The control is looked at first, so a line with both a wrong name and a wrong number is
  // reported for the name.
  if (std::string e = checkControl(p, line); !e.empty()) return e;
  long n = 0;
  if (!parseCount(line.words[1], n) || n < 1) return "a row is a number from 1: " + line.words[1];
  return {};
}

std::string checkOptionalCount(Player&, const ScriptLine& line) {
  long n = 0;
  // No word at all is good and leaves the default to the action; a word that is present must be a
  // number from 1.
  if (!line.words.empty() && (!parseCount(line.words[0], n) || n < 1)) return "not a count: " + line.words[0];
  return {};
}

// Both the check and the run of "key" read this map, so a name the check accepted is sure to be
// found by at().
const std::map<std::string, int>& keyNames() {
  static const std::map<std::string, int> names = {{"Insert", runtime::key::Insert},
                                                   {"Delete", runtime::key::Delete},
                                                   {"Enter", runtime::key::Enter},
                                                   {"Escape", runtime::key::Escape},
                                                   {"DoubleClick", runtime::key::MouseLeft2}};
  return names;
}

// Shared by the check and the run of "answer-box" in the same way as keyNames, so a button needs
// adding only here and in the description text.
const std::map<std::string, runtime::MessageButton>& buttonNames() {
  static const std::map<std::string, runtime::MessageButton> names = {
      {"OK", runtime::ButtonOk},       {"Yes", runtime::ButtonYes},       {"No", runtime::ButtonNo},
      {"Abort", runtime::ButtonAbort}, {"Retry", runtime::ButtonRetry},   {"Ignore", runtime::ButtonIgnore},
      {"Cancel", runtime::ButtonCancel}};
  return names;
}

// An action on a named control of the current window.
ActionSpec controlAction(std::string usage, std::string description,
                         void (*act)(ScriptedRuntime&, int, const ScriptLine&)) {
  ActionSpec a;
  a.usage = std::move(usage);
  a.description = std::move(description);
  a.timing = Timing::User;
  a.minWords = 1;
  // The usage string decides the word limit: with "TEXT" in it, as in "type NAME TEXT", the line
  // may go on for up to 1000 words, otherwise only the name is allowed. Rewording a usage can
  // therefore change what is accepted. Actions with a second fixed word raise the limits
  // themselves afterwards.
  a.maxWords = a.usage.find("TEXT") != std::string::npos ? 1000 : 1;
  a.check = checkControl;
  // checkControl only shows that the name exists in some window, so requireWindow is called before
  // the control is acted on. `act` is a plain function pointer: it is copied into the closure, and
  // the lambdas passed in cannot capture anything.
  a.run = [act](Player& p, const ScriptLine& line) {
    p.requireWindow(line.words[0]);
    act(p.rt(), controlNumber(line.words[0]), line);
  };
  return a;
}

// For actions that need nothing from the script line: `act` gets only the runtime. Word limits and
// check stay at the ActionSpec defaults unless the caller changes them.
ActionSpec windowAction(std::string usage, std::string description, void (*act)(ScriptedRuntime&)) {
  ActionSpec a;
  a.usage = std::move(usage);
  a.description = std::move(description);
  a.timing = Timing::User;
  a.run = [act](Player& p, const ScriptLine&) { act(p.rt()); };
  return a;
}

// Builds the whole table keyed by action word. Assigning into the map copies the spec, so each one
// must be complete before it is stored; later changes to the local variable would not reach the
// table.
std::map<std::string, ActionSpec> makeActions() {
  std::map<std::string, ActionSpec> t;

  // --- The user ---------------------------------------------------------
  t["click"] = controlAction("click NAME", "press a button, choose a menu item or click a region",
                             [](ScriptedRuntime& r, int c, const ScriptLine&) { r.click(c); });
  // The text is cut from the line's rest, not joined from its words, so runs of spaces inside it
  // are kept; escapes are resolved afterwards.
  t["type"] = controlAction("type NAME TEXT", "focus the control (its got-focus handler runs), then replace its text (not stored yet)",
                            [](ScriptedRuntime& r, int c, const ScriptLine& l) { r.type(c, unescape(textAfter(l, 1))); });
  t["enter"] = controlAction("enter NAME TEXT", "type, then leave the control: stored, accepted",
                             [](ScriptedRuntime& r, int c, const ScriptLine& l) { r.enter(c, unescape(textAfter(l, 1))); });
  t["focus"] = controlAction("focus NAME", "move the focus into the control",
                             [](ScriptedRuntime& r, int c, const ScriptLine&) { r.focus(c); });
  t["toggle"] = controlAction("toggle NAME", "tick or clear a check box",
                              [](ScriptedRuntime& r, int c, const ScriptLine&) { r.toggle(c); });

  ActionSpec row = controlAction("row NAME N", "choose row N (from 1) of a list box",
                                 [](ScriptedRuntime& r, int c, const ScriptLine& l) {
                                   // atoi reports no errors; checkControlAndCount is what
                                   // establishes that the word is a number from 1.
                                   r.chooseRow(c, std::atoi(l.words[1].c_str()));
                                 });
  // controlAction allowed one word because the usage has no "TEXT"; the row number makes it
  // exactly two, which also makes words[1] present for the check and the run.
  row.minWords = row.maxWords = 2;
  row.check = checkControlAndCount;
  t["row"] = row;

  ActionSpec pick = controlAction("pick NAME N", "pick row N of a combo box's drop-down",
                                  [](ScriptedRuntime& r, int c, const ScriptLine& l) {
                                    r.chooseFromDropDown(c, std::atoi(l.words[1].c_str()));
                                  });
  // Two words and the check with a count, for the same reasons as "row".
  pick.minWords = pick.maxWords = 2;
  pick.check = checkControlAndCount;
  t["pick"] = pick;

  ActionSpec key = controlAction("key NAME KEY", "press KEY (Insert, Delete, Enter, Escape, DoubleClick) in the control",
                                 [](ScriptedRuntime& r, int c, const ScriptLine& l) {
                                   r.pressKey(c, keyNames().at(l.words[1]));
                                 });
  key.minWords = key.maxWords = 2;
  // Replaces the plain checkControl, so it has to call it itself before looking at the key name.
  key.check = [](Player& p, const ScriptLine& l) -> std::string {
    if (std::string e = checkControl(p, l); !e.empty()) return e;
    return keyNames().count(l.words[1]) ? "" : "unknown key " + l.words[1];
  };
  t["key"] = key;

  ActionSpec tab;
  tab.usage = "tab N";
  tab.description = "choose the N-th tab (from 1) of the main window's tab sheet";
  tab.timing = Timing::User;
  tab.minWords = tab.maxWords = 1;
  tab.check = [](Player&, const ScriptLine& l) -> std::string {
    long n = 0;
    return parseCount(l.words[0], n) && n >= 1 ? "" : "a tab is a number from 1: " + l.words[0];
  };
  tab.run = [](Player& p, const ScriptLine& l) {
    // The script names no control here, so the tab sheet's own name is given to requireWindow.
    p.requireWindow("TabSheet");
    p.rt().chooseTab(runtime::control::TabSheet, std::atoi(l.words[0].c_str()));
  };
  t["tab"] = tab;

  ActionSpec letter;
  letter.usage = "letter X";
  letter.description = "choose letter X (A to Z) of the letter bar";
  letter.timing = Timing::User;
  letter.minWords = letter.maxWords = 1;
  letter.check = [](Player&, const ScriptLine& l) -> std::string {
    const std::string& w = l.words[0];
    // Exactly one byte in the range A to Z; the run depends on this for its arithmetic.
    return w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z' ? "" : "a letter is one of A to Z: " + w;
  };
  letter.run = [](Player& p, const ScriptLine& l) {
    p.requireWindow("LetterBar");
    // The control number is the distance from A added to LetterA, so "C" is LetterA + 2. This
    // needs the letter controls to be numbered without gaps in alphabetical order.
    p.rt().chooseRadio(runtime::control::LetterA + (l.words[0][0] - 'A'));
  };
  t["letter"] = letter;

  ActionSpec shortcut;
  shortcut.usage = "shortcut KEYS";
  shortcut.description = "press a menu item's key, for example Ctrl+N";
  shortcut.timing = Timing::User;
  shortcut.minWords = shortcut.maxWords = 1;
  shortcut.run = [](Player& p, const ScriptLine& l) { p.rt().shortcut(l.words[0]); };
  t["shortcut"] = shortcut;

  // The empty function is only a filler: windowAction's `act` never sees the script line, so the
  // count could not reach it. The run set below replaces it, with "tick" giving 1 and "tick 3"
  // giving 3.
  ActionSpec tick = windowAction("tick [N]", "let the window's timer run out once (N times)",
                                 [](ScriptedRuntime&) {});
  tick.maxWords = 1;
  tick.check = checkOptionalCount;
  tick.run = [](Player& p, const ScriptLine& l) { p.rt().tick(l.words.empty() ? 1 : std::atoi(l.words[0].c_str())); };
  t["tick"] = tick;

  t["lose-focus"] = windowAction("lose-focus", "the window loses the focus (another program is chosen)",
                                 [](ScriptedRuntime& r) { r.loseFocus(); });
  t["gain-focus"] = windowAction("gain-focus", "the window gets the focus back",
                                 [](ScriptedRuntime& r) { r.gainFocus(); });
  t["minimize"] = windowAction("minimize", "the user minimizes the window: its timer stands still",
                               [](ScriptedRuntime& r) { r.minimize(); });
  t["restore"] = windowAction("restore", "the minimized window is shown again",
                              [](ScriptedRuntime& r) { r.restore(); });
  t["close"] = windowAction("close", "close the current window by its system menu",
                            [](ScriptedRuntime& r) { r.closeWindowByUser(); });

  // --- Answers of the dialogs to come -------------------------------------
  ActionSpec answerFile;
  // Timing is left at its default from here through "write-file", unlike the user's actions above,
  // which set Timing::User.
  answerFile.usage = "answer-file PATH";
  answerFile.description = "the next file dialog chooses PATH (the rest of the line)";
  answerFile.minWords = 1;
  // A path may contain spaces, so many words are allowed and the run takes the whole rest of the
  // line instead of words[0].
  answerFile.maxWords = 1000;
  answerFile.run = [](Player& p, const ScriptLine& l) { p.rt().answerFileDialog(l.rest); };
  t["answer-file"] = answerFile;

  ActionSpec cancelFile;
  cancelFile.usage = "cancel-file";
  cancelFile.description = "the next file dialog is cancelled";
  cancelFile.run = [](Player& p, const ScriptLine&) { p.rt().cancelFileDialog(); };
  t["cancel-file"] = cancelFile;

  ActionSpec answerBox;
  answerBox.usage = "answer-box BUTTON";
  answerBox.description = "the next message box is closed with BUTTON (OK, Yes, No, Cancel, Abort, Retry, Ignore)";
  answerBox.minWords = answerBox.maxWords = 1;
  answerBox.check = [](Player&, const ScriptLine& l) -> std::string {
    // Names are matched exactly, upper and lower case included: "OK" is known, "ok" is not.
    return buttonNames().count(l.words[0]) ? "" : "unknown button " + l.words[0];
  };
  answerBox.run = [](Player& p, const ScriptLine& l) { p.rt().answerMessageBox(buttonNames().at(l.words[0])); };
  t["answer-box"] = answerBox;

  // --- The world around the program ---------------------------------------
  ActionSpec clock;
  clock.usage = "clock YYYY-MM-DD HH:MM:SS";
  clock.description = "the date and time of day the program sees from now on";
  clock.minWords = clock.maxWords = 2;
  clock.check = [](Player&, const ScriptLine& l) -> std::string {
    clock::LocalMoment m;
    // Catches anything after the seconds. A good line converts exactly 6 items; "09:30:00x" as the
    // time converts 7 and "09:30" only 5, and both are refused.
    char tail = 0;
    std::string both = l.words[0] + " " + l.words[1];
    int n = std::sscanf(both.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &m.date.year, &m.date.month, &m.date.day,
                        &m.time.hour, &m.time.minute, &m.time.second, &tail);
    bool ok = n == 6 && m.date.month >= 1 && m.date.month <= 12 && m.date.day >= 1 && m.date.day <= 31 &&
              m.time.hour < 24 && m.time.minute < 60 && m.time.second < 60;
    return ok ? "" : "not a date and time: " + both;
  };
  clock.run = [](Player& p, const ScriptLine& l) {
    // The check keeps nothing of what it parsed, so the same text is read again. The result of
    // sscanf can be ignored here because the check already required all six numbers.
    clock::LocalMoment m;
    std::string both = l.words[0] + " " + l.words[1];
    std::sscanf(both.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &m.date.year, &m.date.month, &m.date.day, &m.time.hour,
                &m.time.minute, &m.time.second);
    p.setClock(m);
  };
  t["clock"] = clock;

  ActionSpec profile;
  profile.usage = "profile [VALUE]";
  profile.description = "the profile entry naming the card file (the rest of the line; none: blank)";
  // With no words the rest of the line is empty, and the entry is set to a blank value, not
  // removed.
  profile.maxWords = 1000;
  profile.run = [](Player& p, const ScriptLine& l) {
    p.rt().setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, l.rest);
  };
  t["profile"] = profile;

  ActionSpec startWith;
  startWith.usage = "start-with PATH";
  startWith.description = "the next start of the program is \"quillet PATH\" (the rest of the line)";
  startWith.minWords = 1;
  startWith.maxWords = 1000;
  startWith.run = [](Player& p, const ScriptLine& l) { p.startWith(l.rest); };
  t["start-with"] = startWith;

  ActionSpec writeFile;
  writeFile.usage = "write-file PATH TEXT";
  writeFile.description = "a plain file PATH holding TEXT (\\n: a line break), made or replaced";
  writeFile.minWords = 1;
  writeFile.maxWords = 1000;
  writeFile.run = [](Player& p, const ScriptLine& l) {
    // PATH is a single word here, since the text follows it. Binary mode writes the CR LF pairs
    // made by unescape just as they are.
    std::FILE* f = std::fopen(l.words[0].c_str(), "wb");
    const std::string text = unescape(textAfter(l, 1));
    // The order matters: a null file is caught before fwrite can use it, and fclose comes last
    // because buffered data may fail to reach the disk only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
      p.fail("write-file: cannot write " + l.words[0]);
  };
  t["write-file"] = writeFile;

  ActionSpec show;
  show.usage = "show";
  show.description = "print the current window's state (see below)";
  show.timing = Timing::Checkpoint;
  // Passes on the script line's number along with the player, which the other printing actions do
  // not need.
  show.run = [](Player& p, const ScriptLine& l) { PrintShow(p, l.number); };
  t["show"] = show;

  ActionSpec profileShown;
  profileShown.usage = "show-profile";
  profileShown.description = "print the profile entry: \"profile: VALUE\" or \"profile: none\"";
  profileShown.timing = Timing::Checkpoint;
  profileShown.run = [](Player& p, const ScriptLine&) {
    auto v = p.rt().profile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey);
    // An entry that exists but is blank prints nothing after the colon, so it can be told from
    // "none".
    std::fprintf(p.out(), "profile: %s\n", v ? v->c_str() : "none");
  };
  t["show-profile"] = profileShown;

  ActionSpec selection;
  selection.usage = "selection NAME";
  selection.description = "print a text control's selection: NAME: START-END \"TEXT\" (1-based bytes)";
  selection.timing = Timing::Checkpoint;
  selection.minWords = selection.maxWords = 1;
  selection.check = checkControl;
  selection.run = [](Player& p, const ScriptLine& l) {
    int c = controlNumber(l.words[0]);
    std::int32_t start = p.rt().selectionStart(c), end = p.rt().selectionEnd(c);
    std::string text = p.rt().text(c);
    // Start and end count from 1 and both belong to the selection: 2 to 4 in "Hello" becomes
    // substr(1, 3), "ell". The tests keep substr inside the text, and an end before the start
    // gives an empty string.
    std::string marked = start >= 1 && end >= start && std::size_t(end) <= text.size()
                             ? text.substr(std::size_t(start) - 1, std::size_t(end - start) + 1)
                             : std::string();
    std::fprintf(p.out(), "%s: %d-%d \"%s\"\n", l.words[0].c_str(), start, end, marked.c_str());
  };
  t["selection"] = selection;

  // These fill the same map after the rows above. AddCardFileActions assigns by word, so reusing a
  // word there would replace the earlier row without notice.
  AddCardFileActions(t);
  AddDamageActions(t);
  return t;
}

}  // namespace

const std::map<std::string, ActionSpec>& Actions() {
  // Built once, on the first call, and then kept until the program ends, so callers may hold on to
  // the reference or to pointers into the map.
  static const std::map<std::string, ActionSpec> table = makeActions();
  return table;
}

}  // namespace quillet::play
