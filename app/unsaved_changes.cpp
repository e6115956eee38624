#include "app/unsaved_changes.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_editing.h"
#include "app/command_states.h"
#include "app/field_text.h"
#include "app/phone_lines.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

constexpr std::string_view kQuestion = "Save changes to this card?";
constexpr std::string_view kCaption = "Quillet";

// The phone text as entering the phone box tidies it. The tidying works on
// the record buffer and the line work area, which are given back.
std::string tidiedPhones(const char (&phones)[sizeof(cards::CardRecord::PHONES)]) {
  AppState& s = App();
  const cards::CardRecord buffer = s.QLT;
  const PhoneLineArea area = s.Phones;
  std::memcpy(s.QLT.PHONES, phones, sizeof s.QLT.PHONES);
  SplitPhoneLines();
  TrimPhoneLines();
  JoinPhoneLines();
  std::string tidied(view(s.QLT.PHONES));
  s.QLT = buffer;
  s.Phones = area;
  return tidied;
}

// The form's fields say what the shown card says, allowing for the
// program's own proposal and tidying.
bool sameAsShown(const cards::CardRecord& form, const cards::CardRecord& shown) {
  if (view(form.LASTNAME) != view(shown.LASTNAME) || view(form.FIRSTNAME) != view(shown.FIRSTNAME) ||
      view(form.COMPANY) != view(shown.COMPANY) || view(form.CATEGORY) != view(shown.CATEGORY) ||
      (form.LISTBYCOMPANY != 0) != (shown.LISTBYCOMPANY != 0))
    return false;
  const bool contents =
      view(form.CONTENTS) == view(shown.CONTENTS) ||
      (isBlank(view(shown.CONTENTS)) &&
       view(form.CONTENTS) == base::fixedText(ProposedContents(form), sizeof form.CONTENTS));
  return contents && (view(form.PHONES) == view(shown.PHONES) || view(form.PHONES) == tidiedPhones(shown.PHONES));
}

// The buffer holds the card the form shows: after a delete it holds the
// deleted card until another is shown, and that one has nothing to save.
bool cardInForm(const AppState& s) {
  return s.QLT.DELETED == 0 || (s.PendingNewCard != 0 && s.PendingNewCard == s.CurrentPosition);
}

void dropChanges() {
  AppState& s = App();
  s.QLT = s.ShownCopy;
  s.CardChanged = 0;
  SetSaveCommands(false);
  for (int c = control::LastNameEntry; c <= control::PhoneBox; ++c) Runtime().refresh(c);
}

// Yes: the card is saved as the Save command saves it. A card that would
// be listed nowhere is refused as Save refuses a stored one, here before
// Save would drop a new one with what was typed.
bool saveChanges() {
  AppState& s = App();
  if (!WouldBeListed(s.QLT)) {
    ReportCardListedNowhere();
    return false;
  }
  SaveCardCommand();
  return !HasUnsavedChanges();  // a failed save leaves the edits in the form
}

enum class Outcome { NothingToAsk, Saved, Dropped, Kept };

Outcome ask() {
  if (!HasUnsavedChanges()) return Outcome::NothingToAsk;
  const runtime::MessageButton answer =
      Runtime().messageBox(kQuestion, kCaption, runtime::MessageIcon::Question,
                           runtime::ButtonYes | runtime::ButtonNo | runtime::ButtonCancel);
  if (answer == runtime::ButtonYes) return saveChanges() ? Outcome::Saved : Outcome::Kept;
  if (answer == runtime::ButtonNo) {
    dropChanges();
    return Outcome::Dropped;
  }
  return Outcome::Kept;
}

// Selects the tab captioned `caption`, if one is.
void selectTabCaptioned(const std::string& caption) {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  for (int tab = control::AllTab; tab <= control::AllTab + s.CategoryList.count(); ++tab)
    if (rt.caption(tab) == caption) return rt.select(tab);
  if (s.FindTabShown && rt.caption(s.FindTab) == caption) rt.select(s.FindTab);
}

}  // namespace

bool HasUnsavedChanges() {
  const AppState& s = App();
  // Only a field the user entered since the card was shown takes typing;
  // a save or a shown card ends the editing.
  return s.CardChanged == 1 && cardInForm(s) && !sameAsShown(s.QLT, s.ShownCopy);
}

bool AskToSaveChanges() { return ask() != Outcome::Kept; }

bool AskToSaveChangesBeforeTabChange() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  const int chosen = rt.choice(control::TabSheet) + control::AllTab - 1;
  if (chosen == s.CurrentTab || !HasUnsavedChanges()) return true;
  const std::string caption = rt.caption(chosen);
  // While the box asks and the save runs, the sheet shows the card's tab.
  rt.select(s.CurrentTab);
  if (!AskToSaveChanges()) return false;
  selectTabCaptioned(caption);
  return true;
}

bool AskToSaveChangesBeforeLetter(std::int32_t shownLetter) {
  AppState& s = App();
  if (!HasUnsavedChanges()) return true;
  const std::int32_t chosen = s.LetterChoice;
  s.LetterChoice = shownLetter;
  Runtime().refresh(control::LetterBar);
  if (!AskToSaveChanges()) return false;
  s.LetterChoice = chosen;  // the save showed the saved card's letter
  Runtime().refresh(control::LetterBar);
  return true;
}

bool AskToSaveChangesBeforeUndo() {
  if (App().UndoList.count() == 0) return true;  // nothing to undo: nothing replaces the card
  const Outcome outcome = ask();
  return outcome == Outcome::NothingToAsk || outcome == Outcome::Dropped;
}

}  // namespace quillet::app
