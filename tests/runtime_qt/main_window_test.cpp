// The main window built by the Qt runtime: layout, menus and shortcuts,
// the card form's limits, the list box's keys, the letter bar and tabs.
#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

#include "base/fixed_text.h"
#include "runtime/qt/dialog_units.h"
#include "runtime/qt/help_window.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {


// Works the main window with key presses, mouse clicks and runtime calls, and checks the result in
// three places: the widgets, the queue of loop events and the bound fields in vars. Data runs both
// ways: refresh brings vars to the screen, while store, or a command that stores first, brings
// typed text back. Focus changes queue events as well, so many tests call drain before the action
// they are about. After that next() looks at the head of the queue, and nextOf() at the first
// event of one kind.
std::string field(std::span<const char> f) { return std::string(base::clip(base::textOf(f))); }

// Types any text, one key press per character (QTest's own only knows ASCII).
void typeText(QWidget* w, const QString& text) {
  // Each character goes through the entry's limit on its own, as in real typing. sendEvent
  // delivers at once, so the text is in place when this returns. The key code is unknown on
  // purpose: only the event's text carries the character.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

class MainWindowTest : public MainWindowOpen {
 protected:
  // Taken from the window's own font at each call, so expected positions follow the face in use
  // instead of fixed pixels.
  DialogUnits units() const { return DialogUnits(runtime.windowWidget()->font()); }
};

// The table is in dialog units, not pixels; du.rect turns each row into the pixel rectangle that
// the control must fill exactly.
TEST_F(MainWindowTest, ControlsLieWhereTheLayoutPutsThem) {
  struct Case { int control; int x, y, w, h; };
  const Case cases[] = {
      {control::LogoImage, 367, 26, 18, 18},   {control::LastNameEntry, 204, 64, 90, 12},
      {control::FirstNameEntry, 319, 64, 67, 12}, {control::CategoryCombo, 204, 94, 90, 12},
      {control::ContentsBox, 159, 115, 140, 94}, {control::PhoneBox, 304, 115, 87, 94},
      {control::CardListBox, 9, 37, 145, 171},  {control::ShowAllButton, 159, 37, 20, 18},
      {control::ExportButton, 337, 37, 20, 18}, {control::LetterA, 19, 20, 13, 13},
      {control::LetterZ, 344, 20, 13, 13},
  };
  const DialogUnits du = units();
  // The area that holds the entries is the origin of the layout. mapTo gives right positions also
  // for controls that sit deeper inside another widget.
  QWidget* client = widget(control::LastNameEntry)->parentWidget();
  for (const Case& c : cases) {
    QWidget* w = widget(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    EXPECT_EQ(QRect(w->mapTo(client, QPoint()), w->size()), du.rect(c.x, c.y, c.w, c.h)) << c.control;
    EXPECT_TRUE(w->isVisible()) << c.control;
  }
  EXPECT_EQ(client->size(), QSize(du.x(402), du.y(230)));
  // The pinned face measures as a real font, not as missing-glyph boxes.
  EXPECT_GT(du.averageWidth(), 4.0);
  EXPECT_LT(du.averageWidth(), 9.0);
}

TEST_F(MainWindowTest, DialogUnitsRoundToNearest) {
  // Four horizontal units are one average character width and eight vertical units one character
  // height: x(2) is 2 * 6.5 / 4 = 3.25, and y(12) is 12 * 13 / 8 = 19.5. A half goes up.
  DialogUnits du(6.5, 13);
  EXPECT_EQ(du.x(4), 7);   // 6.5
  EXPECT_EQ(du.x(2), 3);   // 3.25
  EXPECT_EQ(du.y(3), 5);   // 4.875
  EXPECT_EQ(du.y(12), 20); // 19.5
}

TEST_F(MainWindowTest, MenuItemsRaiseTheirNumbersAndShowKeyNames) {
  auto* bar = runtime.windowWidget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList menus;
  for (QAction* a : bar->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Card", "&Help"}));

  // Every key is drawn in the platform's one form, whatever the caption
  // holds after a tab.
  QStyleOptionMenuItem option;
  struct Peek : QMenu {
    using QMenu::initStyleOption;
  };
  // initStyleOption is protected in QMenu, and Peek only makes its name public. The pointer's type
  // still belongs to QMenu, so it can be called on any menu without a cast, and being virtual it
  // runs the runtime's own version.
  auto styleOption = &Peek::initStyleOption;  // dispatches to the menu's own
  struct Drawn { const char* item; const char* menu; const char* text; };
  for (const Drawn& d : {Drawn{"NewCardItem", "CardMenu", "&New\tCtrl+N"},
                         Drawn{"DeleteCardItem", "CardMenu", "&Delete\tCtrl+D"},
                         Drawn{"SaveCardItem", "CardMenu", "&Save\tCtrl+S"},
                         Drawn{"OpenFileItem", "FileMenu", "&Open Quillet File ...\tCtrl+O"},
                         Drawn{"PrintItem", "FileMenu", "&Print...\tCtrl+P"},
                         Drawn{"PrintPreviewItem", "FileMenu", "Print P&review..."}}) {
    (widgetNamed<QMenu>(d.menu)->*styleOption)(&option, widgetNamed<QAction>(d.item));
    EXPECT_EQ(option.text, d.text) << d.item;
  }
  // Within a menu each item has a letter of its own.
  for (const char* menu : {"FileMenu", "CardMenu", "HelpMenu"}) {
    // Maps each letter, in upper case, to the caption that claimed it, so a clash can name both
    // items.
    QMap<QChar, QString> letters;
    for (QAction* a : widgetNamed<QMenu>(menu)->actions()) {
      const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
      // Passes over separators and captions without a letter, and keeps at(amp + 1) inside the
      // text.
      if (amp < 0 || amp + 1 >= a->text().size()) continue;
      const QChar letter = a->text().at(amp + 1).toUpper();
      EXPECT_FALSE(letters.contains(letter)) << menu << ": " << a->text().toStdString() << " and "
                                             << letters.value(letter).toStdString();
      letters.insert(letter, a->text());
    }
  }
  for (const char* menu : {"FileMenu", "CardMenu"}) {
    QMenu* shown = widgetNamed<QMenu>(menu);
    // popup returns at once, where exec would wait for the user and the test would hang.
    shown->popup(runtime.windowWidget()->mapToGlobal(QPoint(0, 0)));
    saveScreenshot(shown, std::string("menu_") + menu);
    shown->hide();
  }
  // Only the drawn text is brought into the one form; caption() gives back exactly what was set.
  runtime.setCaption(control::NewCardItem, "&New\tCtrl N");
  (widgetNamed<QMenu>("CardMenu")->*styleOption)(&option, widgetNamed<QAction>("NewCardItem"));
  EXPECT_EQ(option.text, "&New\tCtrl+N");
  EXPECT_EQ(runtime.caption(control::NewCardItem), "&New\tCtrl N");
  struct Case { const char* name; int control; };
  for (const Case& c : {Case{"NewFileItem", 2}, Case{"SetLastExportItem", 7}, Case{"ExitItem", 8},
                        Case{"DeleteCardItem", 12}, Case{"FindItem", 15}, Case{"CoolStuffItem", 17},
                        Case{"AboutItem", 18}, Case{"ImportAddressBookItem", 567},
                        Case{"ExportAddressBookItem", 568}, Case{"PrintItem", 569},
                        Case{"PrintPreviewItem", 570}}) {
    // A trigger does no more than queue its event, so the test can go on even after ExitItem.
    // next() must find that event at the head: an extra one from an earlier item would show up as
    // a mismatch here.
    widgetNamed<QAction>(c.name)->trigger();
    EXPECT_EQ(next(), (LoopEvent{event::Accepted, c.control})) << c.name;
  }
  // Standard actions never reach the loop.
  widgetNamed<QAction>("HelpContentsItem")->trigger();
  EXPECT_EQ(runtime.queuedEvents(), 0u);
}

TEST_F(MainWindowTest, AltLettersOpenMenusFirstThenMoveToPrompts) {
  QWidget* window = runtime.windowWidget();
  // Starts in a text box, where a plain "f" would be typed, to show that the Alt letters work from
  // there.
  widget(control::ContentsBox)->setFocus();
  QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);  // "&File", not "&First:"
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "FileMenu");
  QTest::keyClick(popup, Qt::Key_Escape);
  QTest::keyClick(popup, Qt::Key_Escape);
  // Goes to whatever holds the focus once the menu has closed, as a real key press would.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);  // "Ca&tegory:"
  EXPECT_EQ(QApplication::focusWidget(), widget(control::CategoryCombo));
  EXPECT_EQ(runtime.caption(control::LastNamePrompt), "&Last Name:");
  // "&Card" takes Alt+C: the prompt promises no key it does not have.
  auto* company = widgetNamed<QLabel>("CompanyPrompt");
  EXPECT_EQ(company->text(), "Company:");
  // A label's Alt letter works through its buddy, so without one nothing competes with the menu
  // for Alt+C.
  EXPECT_EQ(company->buddy(), nullptr);
}

// Closing a dialog must bring back each control's own state rather than enable them all. The save
// button is the counter-check: enabled before, it has to be enabled after.
TEST_F(MainWindowTest, DisabledControlsStayDisabledAcrossADialog) {
  runtime.disable(control::UndoButton);
  runtime.disable(control::UndoItem);
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kAboutDialog, {}));
  activate();
  runtime.closeWindow();
  activate();
  EXPECT_FALSE(widget(control::UndoButton)->isEnabled());
  EXPECT_FALSE(widgetNamed<QAction>("UndoItem")->isEnabled());
  EXPECT_TRUE(widget(control::SaveButton)->isEnabled());
}

// A text box has uses of its own for many Ctrl keys, so each of the five shortcuts is tried from
// each of five controls. All must reach the menu item's event, whichever control has the focus.
TEST_F(MainWindowTest, ShortcutsActFromAnyControl) {
  struct Key { Qt::Key key; int item; };
  const Key keys[] = {{Qt::Key_N, control::NewCardItem}, {Qt::Key_D, control::DeleteCardItem},
                      {Qt::Key_S, control::SaveCardItem}, {Qt::Key_F, control::FindItem},
                      {Qt::Key_Q, control::ExitItem}};
  for (int control : {control::ContentsBox, control::LastNameEntry, control::CardListBox,
                      control::CategoryCombo, control::PhoneBox}) {
    widget(control)->setFocus();
    // Moving the focus queues events of its own; they must not be taken for the answer to a key.
    drain();
    for (const Key& k : keys) {
      // The key goes to the focus widget, not to widget(control), since an editable combo box can
      // pass the focus to the line edit inside it.
      QTest::keyClick(QApplication::focusWidget(), k.key, Qt::ControlModifier);
      EXPECT_EQ(nextOf(event::Accepted), (LoopEvent{event::Accepted, k.item})) << control << " " << k.item;
    }
  }
  // Ctrl+Z takes back the last operation; inside a text it takes back the typing.
  widget(control::CardListBox)->setFocus();
  QTest::keyClick(widget(control::CardListBox), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(nextOf(event::Accepted), (LoopEvent{event::Accepted, control::UndoItem}));
  auto* last = static_cast<QLineEdit*>(widget(control::LastNameEntry));
  last->setFocus();
  QTest::keyClicks(last, "Smith");
  // The entry takes this key for itself before the menu's shortcut can have it. One press takes
  // back the whole word, as letters typed in a row undo as one step.
  QTest::keyClick(last, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(last->text(), "");
  for (const LoopEvent& e : drain()) EXPECT_NE(e.control, control::UndoItem);
  // F1 opens the help contents; the buttons' tips name their keys.
  runtime.setHelpFile("Quillet.hlp");
  // Needs the help file set just above; without one, F1 would open nothing and helpWindow() would
  // stay null.
  QTest::keyClick(widget(control::CardListBox), Qt::Key_F1);
  ASSERT_NE(runtime.helpWindow(), nullptr);
  EXPECT_EQ(runtime.helpWindow()->shownFile(), "help/contents.html");
  EXPECT_EQ(widget(control::FindButton)->toolTip(), "Find Matching Cards (Ctrl+F)");
  EXPECT_EQ(widget(control::UndoButton)->toolTip(), "Undo Last Operation (Ctrl+Z)");
}

TEST_F(MainWindowTest, EntriesTakeNoMoreThanTheirPictureAllows) {
  // Limits count UTF-8 bytes, not characters. "Chez Madame Jensens " is 20 bytes and "Smørrebr" 9,
  // as "ø" takes two; the next "ø" would make 31 in a field of 30. The "d" after it would fit but
  // is refused as well, so that the entry holds an unbroken start. In the category, 5 + 9 = 14 of
  // 15 bytes leave one byte unused for the same reason.
  struct Case { int control; std::string typed; std::string kept; };
  const Case cases[] = {
      {control::LastNameEntry, std::string(35, 'x'), std::string(30, 'x')},
      {control::CategoryCombo, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      // Twenty bytes hold ten two-byte characters, never half of one.
      {control::FirstNameEntry, "ééééééééééééé", "éééééééééé"},
      // What does not fit fills the entry: it holds the start of what was typed.
      {control::CompanyEntry, "Chez Madame Jensens Smørrebrød", "Chez Madame Jensens Smørrebr"},
      {control::CategoryCombo, "DanskSmørrebrød", "DanskSmørrebr"},
  };
  for (const Case& c : cases) {
    QWidget* w = widget(c.control);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    // A combo box is tested through the line edit inside it, so one loop serves both kinds of
    // entry.
    if (!edit) edit = static_cast<QComboBox*>(w)->lineEdit();
    edit->setFocus();
    edit->clear();
    typeText(edit, QString::fromStdString(c.typed));
    EXPECT_EQ(edit->text().toStdString(), c.kept) << c.control;
  }
  // Room made again takes what is typed.
  auto* company = static_cast<QLineEdit*>(widget(control::CompanyEntry));
  // Backspace takes the entry from 29 bytes to 28, and "rs" fills it to exactly 30. A refusal must
  // therefore not last once there is room again.
  QTest::keyClick(company, Qt::Key_Backspace);
  QTest::keyClicks(company, "rs");
  EXPECT_EQ(company->text().toStdString(), "Chez Madame Jensens Smørrebrs");
  // A paste keeps what fits at the cursor and the text around it.
  runtime.refresh(control::CompanyEntry);
  company->setText("Acme");
  company->setCursorPosition(0);
  // "Acme" takes 4 of the 30 bytes, so 26 of the 40 letters go in before it and the old text is
  // not pushed out.
  company->insert(QString::fromStdString(std::string(40, 'y')));
  EXPECT_EQ(company->text().toStdString(), std::string(26, 'y') + "Acme");
  // Stores all controls at once; the category holds the text of its last case in the table.
  runtime.store(kAllControls);
  EXPECT_EQ(field(vars.lastName), std::string(30, 'x'));
  EXPECT_EQ(field(vars.firstName), "éééééééééé");
  EXPECT_EQ(field(vars.category), "DanskSmørrebr");
}

// Positions start at 1, include both ends and count bytes as the field stores them. In "ééab" the
// two accented letters take bytes 1 to 4, so 5 to 6 is "ab".
TEST_F(MainWindowTest, PositionsCountBytesOfTheField) {
  base::assignFixed(vars.lastName, "ééab");
  base::assignFixed(vars.phones, "12\r\n3é4");
  runtime.refresh(kAllControls);
  runtime.select(control::LastNameEntry, 5, 6);
  EXPECT_EQ(static_cast<QLineEdit*>(widget(control::LastNameEntry))->selectedText(), "ab");

  auto* phones = static_cast<QPlainTextEdit*>(widget(control::PhoneBox));
  // The line break counts as two bytes in the field: "3" is byte 5, "é" bytes 6 and 7, "4" byte 8.
  // The widget holds the break as one character, so byte 6 becomes cursor position 4.
  runtime.select(control::PhoneBox, 6, 8);
  EXPECT_EQ(phones->textCursor().selectedText(), "é4");
  runtime.select(control::PhoneBox, 6);
  EXPECT_EQ(phones->textCursor().position(), 4);
}

TEST_F(MainWindowTest, TextBoxesHoldWhatTheirFieldHolds) {
  auto* phones = static_cast<QPlainTextEdit*>(widget(control::PhoneBox));
  phones->setFocus();
  // Eight digits and a two-byte break make ten bytes a line. Thirty lines would be 300 bytes, well
  // past the 200 of the field, so the box must stop taking text on the way.
  for (int line = 0; line < 30; ++line) {
    QTest::keyClicks(phones, "12345678");
    QTest::keyClick(phones, Qt::Key_Return);
    runtime.postEvent(event::Timer, 0);
    drain();  // the break comes with the pass after the pre-alert
  }
  runtime.store(control::PhoneBox);
  std::string stored(vars.phones.data(), vars.phones.size());
  EXPECT_EQ(stored.size(), 200u);
  // Full at a character that does not fit: nothing after it is taken.
  auto* contents = static_cast<QPlainTextEdit*>(widget(control::ContentsBox));
  contents->setFocus();
  // 391 and the nine bytes of "Smørrebr" come to 400, and there the box stops, between two
  // characters and not inside one.
  typeText(contents, QString(391, 'x') + "Smørrebrød");
  EXPECT_EQ(contents->toPlainText(), QString(391, 'x') + "Smørrebr");
  EXPECT_EQ(stored.substr(0, 10), "12345678\r\n");
  // Each break is one character in the widget but two bytes in the field, so the breaks are added
  // once more before comparing with 200.
  EXPECT_LE(phones->toPlainText().toUtf8().size() + phones->toPlainText().count('\n'), 200);
  // Wrapping, no scroll bars.
  EXPECT_EQ(phones->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(phones->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(phones->font().bold());
}

TEST_F(MainWindowTest, ListBoxKeysRaiseAlertsAndClicksSelect) {
  for (const char* name : {"Adams, Ann", "Baker, Bob", "Clark, Cy"}) vars.addRow(vars.cards, name);
  runtime.refresh(control::CardListBox);
  auto* list = static_cast<QListView*>(widget(control::CardListBox));
  EXPECT_TRUE(list->font().bold());
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Rows count from 1 here while the list's model counts from 0: row 2 is "Baker, Bob", and model
  // index 2 below is choice 3.
  runtime.select(control::CardListBox, 2);
  drain();
  EXPECT_EQ(runtime.choice(control::CardListBox), 2);

  struct Case { Qt::Key key; int code; };
  for (const Case& c : {Case{Qt::Key_Return, key::Enter}, Case{Qt::Key_Insert, key::Insert},
                        Case{Qt::Key_Delete, key::Delete}}) {
    // next() takes the very first event, so a key may raise nothing ahead of its alert. The event
    // names only the list; which key it was has to be read from keyCode().
    QTest::keyClick(list, c.key);
    EXPECT_EQ(next(), (LoopEvent{event::AlertKey, control::CardListBox}));
    EXPECT_EQ(runtime.keyCode(), c.code);
  }
  // visualRect is in the viewport's coordinates, so the clicks go to the viewport and not to the
  // list.
  QRect third = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(nextOf(event::NewSelection).control, control::CardListBox);
  EXPECT_EQ(runtime.choice(control::CardListBox), 3);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(nextOf(event::AlertKey).control, control::CardListBox);
  EXPECT_EQ(runtime.keyCode(), key::MouseLeft2);
  // Programmatic selection raises no new-selection event.
  runtime.select(control::CardListBox, 1);
  // Without this rule a program that selects a row while handling a selection would set off its
  // own handler again.
  for (const LoopEvent& e : drain()) EXPECT_NE(e.event, event::NewSelection);
}

TEST_F(MainWindowTest, LongListLinesEndInAnEllipsisAtTheRightEdge) {
  vars.addRow(vars.cards, "Wolfeschlegelsteinhausenberg, Hubert (Blue Harbor)");
  vars.addRow(vars.cards, "Short, Ann");
  runtime.refresh(control::CardListBox);
  auto* list = static_cast<QListView*>(widget(control::CardListBox));
  // The model keeps the whole line. Shortening happens only in painting, so nothing is lost from
  // the data.
  EXPECT_EQ(list->model()->index(0, 0).data().toString().trimmed().toStdString(),
            "Wolfeschlegelsteinhausenberg, Hubert (Blue Harbor)");
  EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
  EXPECT_FALSE(list->wordWrap());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  // A row drawn in the list's width against the same row drawn wide and
  // cropped to that width: a line cut without a sign looks the same in
  // both, a line ending in an ellipsis does not; a short row is the same.
  auto drawn = [&](int row, int width, int cropTo) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.rect = QRect(0, 0, width, list->visualRect(list->model()->index(row, 0)).height());
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A new image holds undefined pixels; the white ground makes two drawings equal wherever
    // nothing was painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
    return image.copy(0, 0, cropTo, image.height());
  };
  const int width = list->viewport()->width();
  // The comparison means something only if the line is really too wide for the list, so the test
  // stops here if the font makes it fit.
  ASSERT_GT(QFontMetrics(list->font()).horizontalAdvance(list->model()->index(0, 0).data().toString()), width);
  EXPECT_NE(drawn(0, width, width), drawn(0, width * 4, width));
  EXPECT_EQ(drawn(1, width, width), drawn(1, width * 4, width));
  saveScreenshot(list, "card_list_long_line");
}

// The bar is one control made of many buttons: the event carries the bar's number, and which
// letter was clicked is found in vars.letter. Letters count from 1, so LetterA + 2 gives 3.
TEST_F(MainWindowTest, LetterBarIsBoundToLetterChoice) {
  auto* c = static_cast<QToolButton*>(widget(control::LetterA + 2));
  EXPECT_TRUE(c->text().isEmpty());
  EXPECT_FALSE(c->icon().isNull());
  QTest::mouseClick(c, Qt::LeftButton);
  EXPECT_EQ(nextOf(event::Accepted), (LoopEvent{event::Accepted, control::LetterBar}));
  EXPECT_EQ(vars.letter, 3);
  // The other direction: refresh presses the button that the variable names and releases the one
  // clicked before.
  vars.letter = 26;
  runtime.refresh(control::LetterBar);
  EXPECT_TRUE(static_cast<QToolButton*>(widget(control::LetterZ))->isChecked());
  EXPECT_FALSE(c->isChecked());
  EXPECT_EQ(runtime.choice(control::LetterBar), 26);
}

TEST_F(MainWindowTest, ButtonsStoreTheFormBeforeTheirEvent) {
  auto* last = static_cast<QLineEdit*>(widget(control::LastNameEntry));
  last->setFocus();
  QTest::keyClicks(last, "Smith");
  auto* check = static_cast<QCheckBox*>(widget(control::ListByCompanyCheck));
  QTest::mouseClick(check, Qt::LeftButton);
  drain();
  // The keys go straight to the entry, wherever the focus is. Typing alone stores nothing, so the
  // field still holds the text from the last store.
  QTest::keyClicks(last, "son");
  EXPECT_EQ(field(vars.lastName), "Smith");  // stored when the check was entered
  QTest::mouseClick(widget(control::SaveButton), Qt::LeftButton);
  // The program reads the fields when it gets this event, so the store has to be done before the
  // event is handed out.
  EXPECT_EQ(nextOf(event::Accepted), (LoopEvent{event::Accepted, control::SaveButton}));
  EXPECT_EQ(field(vars.lastName), "Smithson");
  EXPECT_EQ(vars.listByCompany, 1);
  EXPECT_EQ(static_cast<QWidget*>(widget(control::SaveButton))->toolTip(), "Save Card Contents (Ctrl+S)");

  // A menu command leaves the focus in the box: the text is stored, and the
  // box reports no change of its own.
  auto* phones = widget(control::PhoneBox);
  phones->setFocus();
  drain();
  QTest::keyClicks(phones, "5551234");
  widgetNamed<QAction>("SaveCardItem")->trigger();
  // The whole queue is compared, not just its first event: a change reported for the phone box
  // would make the program handle the same edit twice.
  EXPECT_EQ(drain(), (std::vector<LoopEvent>{{event::Accepted, control::SaveCardItem}}));
  EXPECT_EQ(field(vars.phones), "5551234");
}

// A tab and the window's close leave the focus in the box the user typed
// into: the program sees the typing all the same.
TEST_F(MainWindowTest, TabsAndClosingStoreTheFormBeforeTheirEvent) {
  runtime.createTab(control::FirstAddedTab, control::TabSheet);
  runtime.setCaption(control::FirstAddedTab, "Work");
  // A new tab stays hidden until it is shown, and the user can click only a tab that is shown.
  runtime.show(control::FirstAddedTab);
  auto* last = static_cast<QLineEdit*>(widget(control::LastNameEntry));
  last->setFocus();
  drain();
  QTest::keyClicks(last, "Smithson");
  // Changes the tab without moving the focus, so no leaving of the entry can do the storing; the
  // tab change has to do it.
  widgetNamed<QTabBar>("TabSheetBar")->setCurrentIndex(1);  // as the user's click does
  EXPECT_EQ(nextOf(event::NewSelection).control, control::TabSheet);
  EXPECT_EQ(field(vars.lastName), "Smithson");

  QTest::keyClicks(last, "s");
  // The close is only asked for: it comes as an event, with the typed "s" already stored for the
  // program to act on.
  runtime.windowWidget()->close();
  EXPECT_EQ(nextOf(event::CloseWindow).control, 0);
  EXPECT_EQ(field(vars.lastName), "Smithsons");
}

TEST_F(MainWindowTest, LeavingAnEditedControlReportsItButSwitchingWindowsDoesNot) {
  auto* last = static_cast<QLineEdit*>(widget(control::LastNameEntry));
  last->setFocus();
  drain();
  QTest::keyClicks(last, "Jones");
  QTest::keyClick(last, Qt::Key_Tab);
  std::vector<LoopEvent> events = drain();
  // Two events are read by index below. Their order matters: the program hears that the old entry
  // is done before it hears of the new one.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], (LoopEvent{event::Accepted, control::LastNameEntry}));
  EXPECT_EQ(events[1].event, event::Selected);
  EXPECT_EQ(field(vars.lastName), "Jones");

  auto* phones = widget(control::PhoneBox);
  phones->setFocus();
  drain();
  QTest::keyClicks(phones, "555");
  // The dialog is bound to these two variables, so they have to outlive it.
  std::array<char, 20> text{};
  std::uint8_t flag = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kFindDialog, {Binding::text(text), Binding::byte(&flag)}));
  activate();
  runtime.closeWindow();
  activate();
  // The phone box loses the focus to the dialog with unreported typing in it. That is no end of
  // editing, so no Accepted may come, neither on opening nor on closing.
  for (const LoopEvent& e : drain()) EXPECT_NE(e.event, event::Accepted) << e.control;
}

TEST_F(MainWindowTest, EnteringAControlRaisesGotFocus) {
  QTest::mouseClick(widget(control::CompanyEntry), Qt::LeftButton);
  // Makes sure that the focus moves whether or not the simulated click has moved it; a second
  // setFocus on the focus widget does nothing.
  widget(control::CompanyEntry)->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(nextOf(event::Selected).control, control::CompanyEntry);
}

TEST_F(MainWindowTest, ComboDropDownListsTheBoundListInSixRows) {
  for (const char* name : {"Family", "Friends", "Work", "Doctors", "School", "Club", "Shops", "Trades"})
    vars.addRow(vars.categories, name);
  base::assignFixed(vars.category, "Work");
  runtime.refresh(control::CategoryCombo);
  auto* combo = static_cast<QComboBox*>(widget(control::CategoryCombo));
  EXPECT_EQ(combo->maxVisibleItems(), 6);
  // Stops on a wrong count, since the checks below read rows of this list.
  ASSERT_EQ(combo->count(), 8);
  EXPECT_EQ(combo->itemText(1), "Friends");
  EXPECT_EQ(combo->lineEdit()->text(), "Work");
  combo->setFocus();
  drain();
  combo->showPopup();
  // The open drop-down shows six rows and scrolls to the others.
  QAbstractItemView* view = combo->view();
  // Exactly six full rows: a taller or shorter drop-down would show part of a seventh row or cut
  // the sixth.
  EXPECT_EQ(view->viewport()->height(), 6 * view->sizeHintForRow(0));
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Return);
  EXPECT_EQ(nextOf(event::NewSelection).control, control::CategoryCombo);
  // Picking a row writes the field without a call to store. Only the first four characters are
  // compared, because the field has a fixed length and more may follow them.
  EXPECT_NE(std::string(vars.category.data(), 4), "Work");
}

TEST_F(MainWindowTest, TheWindowReportsLosingAndRegainingTheFocus) {
  std::array<char, 20> text{};
  std::uint8_t flag = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kFindDialog, {Binding::text(text), Binding::byte(&flag)}));
  activate();
  // Clears the queue while the dialog is open, yet the main window's LoseFocus must still turn up
  // after the dialog has closed, ahead of its GainFocus.
  drain();
  runtime.closeWindow();
  activate();
  std::vector<int> kinds;
  for (const LoopEvent& e : drain())
    if (e.event == event::LoseFocus || e.event == event::GainFocus) kinds.push_back(e.event);
  EXPECT_EQ(kinds, (std::vector<int>{event::LoseFocus, event::GainFocus}));
}

// A window that cannot be seen wakes nobody: its timer stands still while
// it is hidden or minimized, keeps its interval, and runs once shown.
TEST_F(MainWindowTest, TheTimerStandsStillWhileTheWindowIsHiddenOrMinimized) {
  QWidget* window = runtime.windowWidget();
  // The steps below mean something only if the timer runs to begin with, so both its interval and
  // its state are checked first.
  ASSERT_EQ(runtime.timer(), 20);
  ASSERT_TRUE(runtime.timerRunning());
  // Two ways out of sight with one way back: showNormal shows a hidden window and also restores a
  // minimized one. Each round ends with the timer running, which the next one needs.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"hidden", [window] { window->hide(); }},
      {"minimized", [window] { window->showMinimized(); }},
  };
  for (const auto& [state, leave] : steps) {
    SCOPED_TRACE(state);
    leave();
    EXPECT_FALSE(runtime.timerRunning());
    runtime.setTimer(20);  // set again while not seen: still standing
    EXPECT_FALSE(runtime.timerRunning());
    EXPECT_EQ(runtime.timer(), 20);
    window->showNormal();
    EXPECT_TRUE(runtime.timerRunning());
  }
  // Interval 0 means off, and this is kept apart from standing still: only a timer that has an
  // interval comes back with the window.
  runtime.setTimer(0);
  window->hide();
  window->showNormal();
  EXPECT_FALSE(runtime.timerRunning());  // showing starts no timer that is off
}

TEST_F(MainWindowTest, TabsStayOnOneRow) {
  auto* bar = widgetNamed<QTabBar>("TabSheetBar");
  ASSERT_NE(bar, nullptr);
  // Measured with the one "ALL" tab in place; a bar that broke into rows would grow taller as the
  // 30 others come in.
  const int height = bar->height();
  for (int i = 0; i < 30; ++i) {
    runtime.createTab(control::FirstAddedTab + i, control::TabSheet);
    runtime.setCaption(control::FirstAddedTab + i, "CATEGORY" + std::to_string(i));
    runtime.show(control::FirstAddedTab + i);
  }
  EXPECT_EQ(bar->count(), 31);
  EXPECT_EQ(bar->height(), height);
  EXPECT_TRUE(bar->usesScrollButtons());
  EXPECT_EQ(runtime.caption(control::FirstAddedTab + 4), "CATEGORY4");
  // A category's "&" is shown as typed, not taken as a mnemonic.
  runtime.setCaption(control::FirstAddedTab, "R&D");
  // Qt takes a single "&" in a tab's text as the mark of an Alt letter, so it is doubled for the
  // bar, and caption() turns it back.
  EXPECT_EQ(bar->tabText(1), "R&&D");
  EXPECT_EQ(runtime.caption(control::FirstAddedTab), "R&D");

  // "ALL" is tab 1, so the second added tab is choice 3. A selection made by the program queues no
  // event, while the user's click further down does.
  runtime.select(control::FirstAddedTab + 1);
  EXPECT_EQ(runtime.choice(control::TabSheet), 3);
  EXPECT_EQ(runtime.queuedEvents(), 0u);
  bar->setCurrentIndex(0);  // as the user's click does
  EXPECT_EQ(nextOf(event::NewSelection).control, control::TabSheet);
  // Both ends are included: numbers 0 to 29 past the first are the 30 added tabs, and only "ALL"
  // is left.
  runtime.destroy(control::FirstAddedTab, control::FirstAddedTab + 29);
  EXPECT_EQ(bar->count(), 1);
  // A tab made again under a number in use replaces the old one.
  runtime.createTab(control::FirstAddedTab, control::TabSheet);
  runtime.createTab(control::FirstAddedTab, control::TabSheet);
  EXPECT_EQ(bar->count(), 2);
  EXPECT_FALSE(bar->isTabVisible(1));  // new tabs wait to be shown
  runtime.destroy(control::FirstAddedTab);
  EXPECT_EQ(runtime.caption(control::AllTab), "ALL");
  saveScreenshot(runtime.windowWidget(), "main_window");
}

TEST_F(MainWindowTest, ShowsACardAsTheUserSeesIt) {
  for (const char* name : {"Adams, Ann", "Baker, Bob", "Baker Plumbing", "Clark, Cy", "Duval, Dora",
                           "Evans, Eve", "Ford, Fred", "Grant, Gil"})
    vars.addRow(vars.cards, name);
  for (const char* name : {"Family", "Friends", "Work"}) vars.addRow(vars.categories, name);
  base::assignFixed(vars.lastName, "Baker");
  base::assignFixed(vars.firstName, "Bob");
  base::assignFixed(vars.company, "Baker Plumbing");
  vars.listByCompany = 1;
  base::assignFixed(vars.category, "Work");
  base::assignFixed(vars.contents, "Fixed the kitchen sink in May. Ask about the boiler before winter comes.");
  base::assignFixed(vars.phones, "(555) 123-4567\r\n555-9876");
  vars.letter = 2;
  // Assigning to vars changes nothing on the screen; this one call brings all of it, lists and
  // letter bar included, into the window.
  runtime.refresh(kAllControls);
  for (int i = 0; i < 3; ++i) {
    runtime.createTab(control::FirstAddedTab + i, control::TabSheet);
    // Rows of a bound list count from 1, so tab i takes row i + 1.
    runtime.setCaption(control::FirstAddedTab + i, base::textOf(vars.categories.at(i + 1).text));
    runtime.show(control::FirstAddedTab + i);
  }
  runtime.setCaption(0, "Quillet - cards.qlt");
  runtime.select(control::CardListBox, 2);
  drain();
  // The tab row is as wide as its tabs: each shown whole.
  auto* bar = widgetNamed<QTabBar>("TabSheetBar");
  // Tab 3 is the last of four, counting "ALL". right() is the last pixel inside the tab, so it may
  // be at most the bar's width less one.
  EXPECT_LE(bar->tabRect(3).right(), bar->width() - 1);
  EXPECT_EQ(static_cast<QPlainTextEdit*>(widget(control::PhoneBox))->toPlainText(), "(555) 123-4567\n555-9876");
  EXPECT_TRUE(static_cast<QCheckBox*>(widget(control::ListByCompanyCheck))->isChecked());
  saveScreenshot(runtime.windowWidget(), "main_window_with_card");
}

TEST_F(MainWindowTest, FrameCloseEndsTheLoop) {
  // The frame's close button is a request to the program: the window stays visible and the event
  // is queued.
  runtime.windowWidget()->close();
  EXPECT_TRUE(runtime.windowWidget()->isVisible());
  EXPECT_EQ(nextOf(event::CloseWindow).control, 0);
  LoopEvent event;
  // Once the close event has been taken, the next pass returns false, which is how the program's
  // loop learns to end.
  EXPECT_FALSE(runtime.eventLoopPass(event));
}

TEST_F(MainWindowTest, TheTimerTicksAndTheWindowShowsItsIcon) {
  runtime.setTimer(1);
  LoopEvent event;
  do {
    // Other events may come before the first tick, so passes go on until it does. The check inside
    // leaves the test if the loop ends early, instead of going round for ever.
    ASSERT_TRUE(runtime.eventLoopPass(event));
  } while (event.event != event::Timer);
  runtime.setTimer(0);
  runtime.setWindowIcon("~Quillet.ico");
  EXPECT_FALSE(runtime.windowWidget()->windowIcon().isNull());
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
