/*
 * Shows a modal message box and translates between the program's button bits and Qt's standard
 * buttons in both directions. One table serves both ways: it builds the set of buttons to show,
 * then turns the pressed one back into the program's value. The caller gets a single button even
 * when the box was closed without pressing one.
 */
#include <QMessageBox>

#include "runtime/qt/control.h"
#include "runtime/qt/desktop_dialogs.h"

namespace quillet::runtime::qt {
namespace {

struct ButtonPair {
  MessageButton ours;
  QMessageBox::StandardButton qt;
};

// The order counts: the first shown entry becomes the default button when the caller's default is
// not among those shown.
constexpr ButtonPair kButtons[] = {
    {ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},     {ButtonNo, QMessageBox::No},
    {ButtonAbort, QMessageBox::Abort},   {ButtonRetry, QMessageBox::Retry}, {ButtonIgnore, QMessageBox::Ignore},
    {ButtonCancel, QMessageBox::Cancel},
};

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageButton showMessageBox(QWidget* parent, std::string_view text, std::string_view caption,
                             MessageIcon icon, unsigned buttons, unsigned defaultButton) {
  QMessageBox box(parent);
  box.setIcon(qtIcon(icon));
  box.setWindowTitle(toQt(caption));
  box.setTextFormat(Qt::PlainText);
  // The program's texts mark a line break with '|'.
  box.setText(toQt(text).replace(QLatin1Char('|'), QLatin1Char('\n')));
  if (buttons == 0) buttons = ButtonOk;
  QMessageBox::StandardButtons shown;
  QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
  for (const ButtonPair& pair : kButtons) {
    if (!(buttons & pair.ours)) continue;
    shown |= pair.qt;
    // With Yes and No shown and No as default, Yes is taken first and No then replaces it; with a
    // default of 0, Yes stays.
    if (byDefault == QMessageBox::NoButton || pair.ours == defaultButton) byDefault = pair.qt;
  }
  box.setStandardButtons(shown);
  box.setDefaultButton(byDefault);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  QMessageBox::StandardButton pressed = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
  for (const ButtonPair& pair : kButtons)
    if (pair.qt == pressed) return pair.ours;
  // Closed by the frame or Escape: the way out the box offers.
  for (MessageButton out : {ButtonCancel, ButtonNo, ButtonOk})
    if (buttons & out) return out;
  // Reached for sets such as Abort, Retry and Ignore. The expression keeps the lowest set bit, for
  // example binary 0110 gives 0010.
  return MessageButton(buttons & -buttons);
}

}  // namespace quillet::runtime::qt
