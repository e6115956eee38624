/*
 * Checks the window descriptions the program is built on, and the parser that reads such
 * descriptions from text. The first tests look up the program's own description by name and pin
 * its windows, controls, positions and bound values, so a change to the layout has to be made here
 * as well. The last two feed small texts straight to the parser, for the exact error messages and
 * for quoting. Controls are found by number or by name, and parents are referred to by name.
 */
#include "ui/window_description.h"

#include <gtest/gtest.h>

#include <algorithm>

using quillet::ui::BindKind;
using quillet::ui::ControlKind;
using quillet::ui::DescriptionFile;
using quillet::ui::WindowDescription;

namespace {

const DescriptionFile& program() {
  const DescriptionFile* file = quillet::ui::windowDescription("quillet$quillet");
  EXPECT_NE(file, nullptr);
  return *file;
}

// Counting by kind notices an extra or missing control that a lookup by number would not.
int countKind(const WindowDescription& w, ControlKind kind) {
  return static_cast<int>(std::count_if(w.controls.begin(), w.controls.end(),
                                        [kind](const auto& c) { return c.kind == kind; }));
}

}  // namespace

TEST(WindowDescription, ProgramDescriptionHasItsWindows) {
  const DescriptionFile& file = program();
  EXPECT_EQ(file.name, "quillet$quillet");
  ASSERT_EQ(file.windows.size(), 5u);
  for (const char* name : {"DISPLAYQUILLET$WINDOW", "SETLASTEXPORT$EXPORT", "GETFINDSTRING$FIND", "ABOUTQUILLET$ABOUT",
                           "FINDDUPLICATES$DUPLICATES"})
    EXPECT_NE(file.window(name), nullptr) << name;
  EXPECT_EQ(quillet::ui::windowDescription("other$thing"), nullptr);
}

TEST(WindowDescription, MainWindowLayout) {
  // The tests below use fixed control numbers, so renumbering a control breaks them even when the
  // window looks the same.
  const WindowDescription& w = *program().window("DISPLAYQUILLET$WINDOW");
  EXPECT_EQ(w.width, 402);
  EXPECT_EQ(w.height, 230);
  EXPECT_EQ(w.timer, 20);
  EXPECT_EQ(w.font.face, "MS Sans Serif");
  EXPECT_EQ(w.font.points, 8);
  EXPECT_TRUE(w.title.empty());
  EXPECT_FALSE(w.systemModal);

  EXPECT_EQ(countKind(w, ControlKind::Menu), 3);
  EXPECT_EQ(countKind(w, ControlKind::Item), 22);
  EXPECT_EQ(countKind(w, ControlKind::Separator), 5);
  EXPECT_EQ(countKind(w, ControlKind::Radio), 26);
  EXPECT_EQ(countKind(w, ControlKind::Button), 9);
  // Every numbered control from 1 to 22 and 522 to 571 is there.
  for (int n = 1; n <= 22; ++n) EXPECT_NE(w.control(n), nullptr) << n;
  for (int n = 522; n <= 571; ++n) EXPECT_NE(w.control(n), nullptr) << n;
  EXPECT_EQ(w.control(567)->parent, "FileMenu");

  const auto* item = w.control(10);
  EXPECT_EQ(item->text, "&New");
  EXPECT_EQ(item->shortcut, "Ctrl+N");
  EXPECT_EQ(item->parent, "CardMenu");
  EXPECT_EQ(w.controlNamed("HelpSearchItem")->action, "helpsearch");
  // Beyond its layout size the list takes a third of the extra width.
  EXPECT_TRUE(w.resizable);
  // A share holds the part of the extra width, then the part of the extra height. With 90 units
  // more width the list grows by 30 and control 566 moves right by 60, while all extra height goes
  // to the list.
  EXPECT_EQ(w.control(558)->grow, (quillet::ui::Share{1.0 / 3, 1}));
  EXPECT_EQ(w.control(566)->move, (quillet::ui::Share{2.0 / 3, 0}));

  // The letters take numbers 523 to 548 in order, 13 units apart: the last, k = 25, is number 548
  // at x = 344 with "Z.ICO".
  for (int k = 0; k < 26; ++k) {
    const auto* radio = w.control(523 + k);
    // Has to stop the test, since the lines after it read through the pointer.
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->x, 19 + 13 * k);
    EXPECT_EQ(radio->y, 20);
    EXPECT_EQ(radio->icon, std::string(1, static_cast<char>('A' + k)) + ".ICO");
    EXPECT_EQ(radio->parent, "LetterBar");
  }

  const auto* list = w.control(558);
  EXPECT_EQ(list->kind, ControlKind::List);
  EXPECT_EQ(list->x, 9);
  EXPECT_EQ(list->y, 37);
  // Width and height are optional values. One that is not set means the natural size, as with the
  // width of control 559 below.
  EXPECT_EQ(*list->width, 145);
  EXPECT_EQ(*list->height, 171);
  EXPECT_EQ(list->format, "[16607L(2)]");
  EXPECT_TRUE(list->font.bold);
  // Vectors compare element by element, so the order of the keys in the description counts too.
  EXPECT_EQ(list->alertKeys, (std::vector<int>{5, 13, 46, 45}));
  EXPECT_EQ(w.control(566)->preAlertKeys, std::vector<int>{13});
  EXPECT_EQ(w.control(553)->tip, "Save Card Contents");
  EXPECT_FALSE(w.control(559)->width.has_value());
  EXPECT_EQ(*w.control(559)->height, 12);
  EXPECT_EQ(w.control(19)->picture, "QUILLET.ICO");

  // Bound values in layout order: tab sheet, letter bar, list, the form.
  std::vector<std::pair<BindKind, int>> slots;
  for (const auto& s : w.bindSlots()) slots.emplace_back(s.kind, s.size);
  // Only text slots carry a size; the other kinds give 0. The order is part of the check, because
  // a bound value is matched here by its place in the list and not by a control number.
  std::vector<std::pair<BindKind, int>> expected = {
      {BindKind::Short, 0},   {BindKind::Long, 0},    {BindKind::List, 0},  {BindKind::Text, 30},
      {BindKind::Text, 20},   {BindKind::Text, 30},   {BindKind::Byte, 0},  {BindKind::Text, 15},
      {BindKind::List, 0},    {BindKind::Text, 400},  {BindKind::Text, 200}};
  EXPECT_EQ(slots, expected);
}

TEST(WindowDescription, Dialogs) {
  const auto& file = program();
  const WindowDescription& exportDialog = *file.window("SETLASTEXPORT$EXPORT");
  EXPECT_EQ(exportDialog.title, "Set Last Export Date and Time");
  EXPECT_TRUE(exportDialog.systemModal);
  EXPECT_EQ(exportDialog.control(5)->kind, ControlKind::String);  // the stored stamp, in words
  EXPECT_EQ(exportDialog.control(1)->picture, "d1");
  EXPECT_EQ(exportDialog.control(2)->picture, "t1");
  EXPECT_TRUE(exportDialog.control(3)->isDefault);
  EXPECT_EQ(exportDialog.bindSlots().size(), 2u);

  const WindowDescription& find = *file.window("GETFINDSTRING$FIND");
  EXPECT_EQ(find.title, "Find Matching Card Entries");
  EXPECT_EQ(find.control(1)->x, 47);
  EXPECT_EQ(find.control(1)->binds[0].size, 20);
  EXPECT_EQ(find.control(2)->text, "&Ignore Upper/Lower Case");
  EXPECT_EQ(find.control(4)->x, 119);

  const WindowDescription& about = *file.window("ABOUTQUILLET$ABOUT");
  EXPECT_EQ(about.width, 244);
  EXPECT_EQ(about.height, 137);
  EXPECT_EQ(about.control(1)->text, "OK");
  // Unlike control 3 of the export dialog, this button is not marked as the default.
  EXPECT_FALSE(about.control(1)->isDefault);
  EXPECT_TRUE(about.bindSlots().empty());
}

TEST(WindowDescription, RejectsBadText) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Line numbers count from 1 and name the line where the fault shows, so a control number used
  // twice is reported at its second use. A share above 1 (3/2) or with a zero divisor (1/0) is
  // refused, as are a text bind of size 0 and a size with one number. Empty text has no line to
  // name.
  const Case cases[] = {
      {"window W size=1,2\n", "line 1: no description line first"},
      {"description d$d\nwindow W\nbutton no=x\n", "line 3: bad attribute no"},
      {"description d$d\nwindow W\nbutton no=1\nbutton no=1\n", "line 4: control number used twice"},
      {"description d$d\nwindow W\nradio in=Nowhere\n", "line 3: unknown parent Nowhere"},
      {"description d$d\nwindow W\nstring text=\"open\n", "line 3: unterminated text"},
      {"description d$d\nwindow W\nwidget no=1\n", "line 3: unknown line widget"},
      {"description d$d\nwindow W\nentry bind=text0\n", "line 3: bad attribute bind"},
      {"description d$d\nwindow W size=1\n", "line 2: bad window attribute size"},
      {"description d$d\nwindow W\nlist grow=3/2,0\n", "line 3: bad attribute grow"},
      {"description d$d\nwindow W\nlist move=1/0,0\n", "line 3: bad attribute move"},
      {"", "no description line"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so a message left from the case before cannot make this one
    // pass.
    std::string error;
    EXPECT_FALSE(quillet::ui::parseWindowDescription(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(WindowDescription, QuotedTextsKeepEscapes) {
  auto file = quillet::ui::parseWindowDescription(
      "description d$d\r\n# comment\nwindow W title=\"A \\\"B\\\" \\\\ C\"\nstring at=1,2 size=natural,natural\n");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->windows[0].title, "A \"B\" \\ C");
  const auto& s = file->windows[0].controls[0];
  EXPECT_FALSE(s.width.has_value());
  EXPECT_FALSE(s.height.has_value());
  EXPECT_TRUE(s.hasPosition);
}
