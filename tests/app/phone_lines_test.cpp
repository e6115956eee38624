#include "app/phone_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/dispatch.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "support/scripted_app.h"

namespace app = quillet::app;
namespace control = quillet::runtime::control;
namespace key = quillet::runtime::key;
using quillet::runtime::ScriptedRuntime;
using quillet::base::clip;
using quillet::base::textOf;

namespace {

class PhoneLinesTest : public quillet::testing::ScriptedApp {
 protected:
  static void setPhones(std::string_view text) { quillet::base::assignFixed(app::App().QLT.PHONES, text); }
  static std::string phones() { return std::string(clip(textOf(app::App().QLT.PHONES))); }
  static std::string line(int i) { return std::string(clip(app::App().Phones.line(i))); }
  static int count() { return app::App().Phones.PhoneLineCount; }

  // Runs the main window without a card file (the open dialog at start is
  // cancelled) and the queued script.
  void runWindow() {
    rt.cancelFileDialog();
    app::MainProcedure();
  }
  // As runWindow, for a script that leaves typed phones in the blank form:
  // closing the window asks about them, and they are dropped.
  void runWindowDroppingTheTyping() {
    rt.answerMessageBox(quillet::runtime::ButtonNo);
    runWindow();
  }
};

TEST_F(PhoneLinesTest, SplitCutsLinesAndKeepsAtMostEleven) {
  // Leading blanks go from every line but the last; long lines are cut to
  // 20; the eleventh line takes the first 20 characters of the rest, so a
  // twelfth line and anything after them are dropped.
  std::string text = "  555-1234\r\n\r\n" + std::string(25, 'x') + "\r\n";
  for (int i = 4; i <= 10; ++i) text += "L" + std::to_string(i) + "\r\n";
  text += " eleventh line, longer than twenty\r\ntwelfth";
  setPhones(text);
  app::SplitPhoneLines();
  EXPECT_EQ(count(), 11);
  EXPECT_EQ(line(1), "555-1234");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), std::string(20, 'x'));
  EXPECT_EQ(line(10), "L10");
  EXPECT_EQ(line(11), " eleventh line, long");
  EXPECT_EQ(line(12), "");

  app::JoinPhoneLines();
  EXPECT_EQ(phones().substr(0, 14), "555-1234\r\n\r\nxx");
  EXPECT_EQ(phones().substr(phones().size() - 25), "L10\r\n eleventh line, long");
}

TEST_F(PhoneLinesTest, SplitEndsLinesAtEveryBreakAndDropsATwelfth) {
  // A lone carriage return or line feed breaks the line as the separator
  // does; the eleventh line ends at its break, and what follows is dropped.
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += (i > 1 ? "\r\n" : "") + std::string("L") + std::to_string(i);
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::string joined;
  };
  const Case cases[] = {
      {"555-1234\rhome", {"555-1234", "home"}, "555-1234\r\nhome"},
      {"a\nb\r\nc", {"a", "b", "c"}, "a\r\nb\r\nc"},
      {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb"},
      {"a\r\r\nb\r", {"a", "", "b", ""}, "a\r\n\r\nb\r\n"},
      {eleven + "\r\ntwelfth\r\nthirteenth",
       {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"},
       eleven},
      {eleven + "\rtwelfth", {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"}, eleven},
  };
  for (const Case& c : cases) {
    setPhones(c.text);
    app::SplitPhoneLines();
    ASSERT_EQ(count(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 1; i <= count(); ++i) EXPECT_EQ(line(i), c.lines[i - 1]) << c.text << " line " << i;
    app::JoinPhoneLines();
    EXPECT_EQ(phones(), c.joined) << c.text;
  }
}

TEST_F(PhoneLinesTest, TrimDropsOnlyTrailingBlankLines) {
  setPhones("a\r\n\r\nb\r\n   \r\n\r\n");
  app::SplitPhoneLines();
  EXPECT_EQ(count(), 6);
  app::TrimPhoneLines();
  EXPECT_EQ(count(), 3);
  app::JoinPhoneLines();
  EXPECT_EQ(phones(), "a\r\n\r\nb");

  setPhones("");
  app::SplitPhoneLines();
  app::TrimPhoneLines();
  EXPECT_EQ(count(), 0);
  app::JoinPhoneLines();
  EXPECT_EQ(phones(), "");
}

TEST_F(PhoneLinesTest, FormatLaysOutBareNumbersOnly) {
  struct Case {
    const char* line;
    const char* formatted;
    int cursorMove;
  };
  const Case cases[] = {
      {"5551234", "555-1234", 1},
      {"0123456", "012-3456", 1},
      {"6175551234", "(617) 555-1234", 4},
      {"16175551234", "1 (617) 555-1234", 5},
      {"555-1234", "555-1234", 0},      // not a bare number
      {"55512345", "55512345", 0},      // 8 digits: no layout
      {"555123", "555123", 0},
      {"555 1234", "555 1234", 0},
      {"fax 5551234", "fax 5551234", 0},
      {"+555123", "055-5123", 1},       // a signed number of 7 characters
      {"1234.56", "000-1234", 1},       // its whole part is laid out
  };
  for (const Case& c : cases) {
    setPhones(c.line);
    app::SplitPhoneLines();
    app::App().Phones.PhoneCursor = 100;
    app::FormatPhoneNumbers();
    EXPECT_EQ(line(1), c.formatted) << c.line;
    EXPECT_EQ(app::App().Phones.PhoneCursor, 100 + c.cursorMove) << c.line;
  }
}

TEST_F(PhoneLinesTest, LayoutsNeverPushTypedTextOutOfTheField) {
  // 196 characters: the first layout fits, the last would end past 200.
  std::string text = "5551234";
  for (int i = 0; i < 8; ++i) text += "\r\n" + std::string(20, 'x');
  text += "\r\n16175551234";
  setPhones(text);
  app::SplitPhoneLines();
  app::App().Phones.PhoneCursor = 1;
  app::FormatPhoneNumbers();
  app::JoinPhoneLines();
  EXPECT_EQ(phones(), "555-1234" + text.substr(7));
}

TEST_F(PhoneLinesTest, CursorMovesForLayoutsBeforeIt) {
  // Two 7-digit lines above the cursor move it two places; a bare number
  // below it does not.
  setPhones("5551234\r\n5556789\r\nhome\r\n5550000");
  app::SplitPhoneLines();
  app::App().Phones.PhoneCursor = 23;  // at the end of "home"
  app::FormatPhoneNumbers();
  EXPECT_EQ(app::App().Phones.PhoneCursor, 25);
  app::JoinPhoneLines();
  EXPECT_EQ(phones(), "555-1234\r\n555-6789\r\nhome\r\n555-0000");
}

TEST_F(PhoneLinesTest, EnterLaysOutTheNumberAndBreaksTheLineAfterIt) {
  rt.type(control::PhoneBox, "5551234").pressKey(control::PhoneBox, key::Enter).then([](ScriptedRuntime& r) {
    EXPECT_EQ(r.text(control::PhoneBox), "555-1234\r\n");
    EXPECT_EQ(r.selectionStart(control::PhoneBox), 11);  // on the new, empty line
  });
  rt.type(control::PhoneBox, "home\r\n5551234\r\n6175551234\r\nwork")
      .then([](ScriptedRuntime& r) {
        r.select(control::PhoneBox, 5);  // after "home", above two bare numbers
      })
      .pressKey(control::PhoneBox, key::Enter)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.text(control::PhoneBox), "home\r\n\r\n555-1234\r\n(617) 555-1234\r\nwork");
        EXPECT_EQ(r.selectionStart(control::PhoneBox), 7);
      });
  runWindowDroppingTheTyping();
}

TEST_F(PhoneLinesTest, EnterWithElevenLinesLeavesTheTextAsTyped) {
  // Eleven lines stored, a twelfth typed: splitting would drop it, so Enter
  // lays nothing out and only breaks the line.
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += "a" + std::to_string(i) + "\r\n";
  const std::string typed = eleven + "5551234";
  eleven.resize(eleven.size() - 2);
  rt.enter(control::PhoneBox, eleven)
      .type(control::PhoneBox, typed)
      .pressKey(control::PhoneBox, key::Enter)
      .then([&](ScriptedRuntime& r) { EXPECT_EQ(r.text(control::PhoneBox), typed + "\r\n"); });
  runWindowDroppingTheTyping();
}

TEST_F(PhoneLinesTest, LeavingTheBoxKeepsElevenLinesWithoutLoneBreaks) {
  std::string typed = "home\r5551234";
  for (int i = 3; i <= 11; ++i) typed += "\r\nL" + std::to_string(i);
  typed += "\r\ntwelfth";
  rt.type(control::PhoneBox, typed).focus(control::ContentsBox).then([](ScriptedRuntime& r) {
    std::string kept = "home\r\n555-1234";
    for (int i = 3; i <= 11; ++i) kept += "\r\nL" + std::to_string(i);
    EXPECT_EQ(r.text(control::PhoneBox), kept);
    EXPECT_EQ(phones(), kept);
  });
  runWindowDroppingTheTyping();
}

TEST_F(PhoneLinesTest, EnteringAndLeavingTheBoxTidiesTheText) {
  rt.then([](ScriptedRuntime&) { setPhones("  5551234\r\n" + std::string(25, 'y') + "\r\n\r\n\r\n"); })
      .focus(control::PhoneBox)
      .then([](ScriptedRuntime& r) {
        // Entering tidies, but lays out no number.
        EXPECT_EQ(r.text(control::PhoneBox), "5551234\r\n" + std::string(20, 'y'));
      })
      .type(control::PhoneBox, "5551234\r\n6175551234\r\n\r\n")
      .focus(control::ContentsBox)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.text(control::PhoneBox), "555-1234\r\n(617) 555-1234");
        EXPECT_EQ(phones(), "555-1234\r\n(617) 555-1234");
      });
  runWindowDroppingTheTyping();
}

}  // namespace
