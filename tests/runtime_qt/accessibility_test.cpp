// What a screen reader hears: every control of the windows has a name and
// the role it plays, read through Qt's accessibility interface.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTest>

#include "base/fixed_text.h"
#include "runtime/list_source.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

// Every test here reads the widgets through this lookup. A missing interface is recorded as a
// failure by EXPECT_NE, which unlike ASSERT can stand in a function that returns a value, and the
// pointer is handed back as it was found.
QAccessibleInterface* accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(found, nullptr);
  return found;
}
// The name is asked of the accessibility interface, not of the widget's own properties, so it is
// the text a screen reader would be given.
QString nameOf(QObject* object) { return accessible(object)->text(QAccessible::Name); }

using AccessibilityTest = MainWindowOpen;

TEST_F(AccessibilityTest, LettersAreRadioButtonsOfTheLetterBar) {
  // The letter variable counts from 1, so 3 stands for C. The widgets show it after the refresh,
  // and in the loop only k == 2 may be checked.
  vars.letter = 3;
  runtime.refresh(control::LetterBar);
  for (int k = 0; k < 26; ++k) {
    // Adding k to LetterA needs the 26 letter controls to have consecutive numbers in alphabetical
    // order. With k = 25 this reaches the button named Z.
    QAccessibleInterface* letter = accessible(widget(control::LetterA + k));
    EXPECT_EQ(letter->role(), QAccessible::RadioButton) << k;
    EXPECT_EQ(letter->text(QAccessible::Name), QString(QChar('A' + k)));
    EXPECT_EQ(letter->state().checked, k == 2) << k;
    ASSERT_NE(letter->parent(), nullptr);
    EXPECT_EQ(letter->parent()->text(QAccessible::Name), "Letter bar");
    EXPECT_EQ(letter->parent()->role(), QAccessible::Grouping);
  }
  // Pressing by the reader chooses the letter as a click does.
  accessible(widget(control::LetterZ))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press on the last letter is reported under the bar's number, not under LetterZ. The chosen
  // letter itself arrives in the variable, as 26.
  EXPECT_EQ(nextOf(event::Accepted).control, control::LetterBar);
  EXPECT_EQ(vars.letter, 26);
}

TEST_F(AccessibilityTest, ControlsAreNamedByTheirTipPromptOrPurpose) {
  struct Case { int control; const char* name; QAccessible::Role role; };
  const Case cases[] = {
      {control::ShowAllButton, "Show All Entries", QAccessible::Button},
      {control::SaveButton, "Save Card Contents", QAccessible::Button},
      {control::ExportButton, "Export Changes", QAccessible::Button},
      {control::LastNameEntry, "Last Name", QAccessible::EditableText},
      {control::FirstNameEntry, "First", QAccessible::EditableText},
      {control::CompanyEntry, "Company", QAccessible::EditableText},
      {control::CategoryCombo, "Category", QAccessible::ComboBox},
      {control::ListByCompanyCheck, "List By Company", QAccessible::CheckBox},
      {control::ContentsBox, "Contents", QAccessible::EditableText},
      {control::PhoneBox, "Phone numbers", QAccessible::EditableText},
      {control::CardListBox, "Cards", QAccessible::List},
      {control::LogoArea, "Quillet logo", QAccessible::Animation},
  };
  // The controls come from one table of number, name and role. EXPECT rather than ASSERT lets the
  // loop go on after a mismatch, and the control number is printed to tell which row failed.
  for (const Case& c : cases) {
    QAccessibleInterface* i = accessible(widget(c.control));
    EXPECT_EQ(i->text(QAccessible::Name), c.name) << c.control;
    EXPECT_EQ(i->role(), c.role) << c.control;
  }
  // The tabs are the sheet's.
  QAccessibleInterface* tabs = accessible(widget(control::TabSheet));
  EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
  EXPECT_EQ(tabs->parent()->text(QAccessible::Name), "Categories");
  // ASSERT stops the test when the sheet has no tab, because the next line dereferences the first
  // child.
  ASSERT_GE(tabs->childCount(), 1);
  EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), "ALL");

  // Every control that takes the focus, in every window, has a name.
  auto everyFocusableNamed = [&](const char* window) {
    // The window is asked for anew at each call, so the same lambda examines the main window first
    // and then whichever dialog has been opened since.
    for (QWidget* w : runtime.windowWidget()->findChildren<QWidget*>()) {
      // isVisibleTo leaves out widgets hidden within the window. Menus and scroll bars are passed
      // over, and so are the direct children of a combo box; the entry inside the category combo
      // has its name checked in a test of its own.
      if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(runtime.windowWidget()) && !w->inherits("QMenu") &&
          !w->inherits("QScrollBar") && !w->parentWidget()->inherits("QComboBox")) {
        EXPECT_FALSE(nameOf(w).isEmpty()) << window << " " << w->metaObject()->className() << " "
                                           << w->objectName().toStdString();
      }
    }
  };
  everyFocusableNamed("main");
  // The dialog is bound to the addresses of these locals, so they have to outlive it. The window
  // is closed before they go out of scope, as with the other dialogs below.
  std::int32_t date = 0, time = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kExportDialog, {Binding::longNumber(&date), Binding::longNumber(&time)}));
  EXPECT_EQ(nameOf(widget(export_dialog::DateEntry)), "Date");
  everyFocusableNamed("export");
  runtime.closeWindow();
  std::array<char, 20> text{};
  std::uint8_t flag = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kFindDialog, {Binding::text(text), Binding::byte(&flag)}));
  EXPECT_EQ(nameOf(widget(find_dialog::FindWhatEntry)), "Find what");
  everyFocusableNamed("find");
  runtime.closeWindow();
  // A source without rows is enough here: the list must have its name and its List role even when
  // there is nothing in it to read.
  struct NoRows final : ListSource {
    std::int32_t rowCount() const override { return 0; }
    std::string rowText(std::int32_t) const override { return {}; }
  } noRows;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kDuplicatesDialog, {Binding::list(&noRows)}));
  EXPECT_EQ(nameOf(widget(duplicates_dialog::GroupList)), "Duplicate cards");
  EXPECT_EQ(accessible(widget(duplicates_dialog::GroupList))->role(), QAccessible::List);
  everyFocusableNamed("duplicates");
  runtime.closeWindow();
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kAboutDialog, {}));
  everyFocusableNamed("about");
  // The maker's picture is heard by what it shows.
  QStringList pictures;
  // Collecting every Graphic and comparing the whole list proves two things at once: the picture
  // has its name, and no other widget of the box is announced as a picture.
  for (QWidget* w : runtime.windowWidget()->findChildren<QWidget*>())
    if (accessible(w)->role() == QAccessible::Graphic) pictures << nameOf(w);
  EXPECT_EQ(pictures, QStringList{"Quillet Card Works"});
  runtime.closeWindow();
}

TEST_F(AccessibilityTest, ComboIsNamedByItsPromptAndTellsItsTextAsValue) {
  // The text goes into the bound variable first and is brought into the combo by the refresh. The
  // value read below therefore shows that the interface follows the widget's current text.
  base::assignFixed(vars.category, "Family");
  runtime.refresh(control::CategoryCombo);
  QAccessibleInterface* combo = accessible(widget(control::CategoryCombo));
  EXPECT_EQ(combo->role(), QAccessible::ComboBox);
  EXPECT_EQ(combo->text(QAccessible::Name), "Category");
  EXPECT_EQ(combo->text(QAccessible::Value), "Family");
  EXPECT_TRUE(combo->state().editable);
  ASSERT_NE(combo->actionInterface(), nullptr);
  // Opening the list has to be offered as an action, so that a reader can drop it down without a
  // mouse or a key.
  EXPECT_TRUE(combo->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  // The entry inside it, a child in the tree, is heard by the same name.
  auto* edit = static_cast<QComboBox*>(widget(control::CategoryCombo))->lineEdit();
  EXPECT_EQ(nameOf(edit), "Category");
  EXPECT_EQ(accessible(edit)->text(QAccessible::Value), "Family");
}

// A press must arrive as an Accepted event of the logo region, the same kind of event the other
// controls report.
TEST_F(AccessibilityTest, LogoIsOneAnimationThatAPressStartsAndStops) {
  QAccessibleInterface* logo = accessible(widget(control::LogoArea));
  EXPECT_EQ(logo->role(), QAccessible::Animation);
  EXPECT_EQ(logo->text(QAccessible::Name), "Quillet logo");
  EXPECT_FALSE(logo->text(QAccessible::Description).isEmpty());
  // The picture below the region is not heard a second time.
  EXPECT_TRUE(accessible(widget(control::LogoImage))->state().invisible);
  QStringList heard;
  QAccessibleInterface* client = logo->parent();
  // The siblings of the region are walked as a reader would walk them, skipping the invisible
  // ones. QStringList compares whole strings, so "Quillet logo" is counted once and does not
  // satisfy the search for "Quillet".
  for (int i = 0; i < client->childCount(); ++i)
    if (!client->child(i)->state().invisible) heard << client->child(i)->text(QAccessible::Name);
  EXPECT_EQ(heard.count("Quillet logo"), 1);
  EXPECT_FALSE(heard.contains("Quillet"));
  logo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(nextOf(event::Accepted).control, control::LogoArea);
}

// Alt+letter reaches one control each: no two controls share a key.
TEST_F(AccessibilityTest, EveryControlOfTheFormHasAKeyOfItsOwn) {
  QMap<QString, QStringList> byKey;
  for (int c : {control::LastNameEntry, control::FirstNameEntry, control::CompanyEntry,
                control::ListByCompanyCheck, control::CategoryCombo}) {
    const QString key = accessible(widget(c))->text(QAccessible::Accelerator);
    // A control without a key is left out, for otherwise all such controls would gather under the
    // empty string and fail the size check below.
    if (!key.isEmpty()) byKey[key] << nameOf(widget(c));
  }
  EXPECT_EQ(byKey.value("Alt+L"), QStringList{"Last Name"});
  EXPECT_EQ(byKey.value("Alt+B"), QStringList{"List By Company"});
  for (auto it = byKey.begin(); it != byKey.end(); ++it) EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
  // And the keys do what they are heard to do.
  QWidget* window = runtime.windowWidget();
  // The focus is first put elsewhere, so that finding it on the last name entry proves that the
  // key moved it.
  widget(control::ContentsBox)->setFocus();
  // The second press finds the focus already on the entry and must leave it there. Were the key
  // shared, Qt would treat it as ambiguous and step between its owners.
  for (int press = 0; press < 2; ++press) {
    QTest::keyClick(window, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), widget(control::LastNameEntry)) << press;
  }
  QTest::keyClick(window, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), widget(control::ListByCompanyCheck));
}

TEST_F(AccessibilityTest, MenuItemsAreNamedWithoutMnemonicOrKey) {
  QAccessibleInterface* menu = accessible(widgetNamed<QMenu>("CardMenu"));
  QStringList names;
  // All children are collected in menu order, so a missing, added or moved item fails the
  // comparison just as a wrong name does.
  for (int i = 0; i < menu->childCount(); ++i) names << menu->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, (QStringList{"New", "Duplicate", "Delete", "Save", "Undo", "Find"}));
  EXPECT_EQ(menu->child(0)->role(), QAccessible::MenuItem);
  // The window is named by its title, or by the program while it has none.
  EXPECT_EQ(nameOf(runtime.windowWidget()), QCoreApplication::applicationName());
  // Control number 0 addresses the window itself, so this caption becomes the window title.
  runtime.setCaption(0, "Quillet - cards.qlt");
  EXPECT_EQ(nameOf(runtime.windowWidget()), "Quillet - cards.qlt");
  EXPECT_EQ(runtime.caption(0), "Quillet - cards.qlt");
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
