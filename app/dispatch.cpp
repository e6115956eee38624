/*
 * Sends an event of the main loop to at most one handler, found by searching a constant table from
 * the top. Dispatch first drops accepted commands that a read-only card file refuses;
 * MatchDispatch then finds the row, and its action runs. Actions take no arguments, so a handler
 * is not given the event that started it. Leaving by the menu and closing the window both ask
 * about unsaved changes first, but act on opposite answers.
 */
#include "app/dispatch.h"

#include "app/app_runtime.h"
#include "app/command_states.h"
#include "app/handlers.h"
#include "app/logo_animation.h"
#include "app/unsaved_changes.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;
namespace event = runtime::event;

namespace {

// Zero means any event in the event column only. In first it marks a window event, and in
// alsoControl it means there is no second control.
constexpr int kAny = 0;

// Control ranges include both ends and follow the control numbers, so renumbering the controls
// between LastNameEntry and ListByCompanyCheck changes which of them start editing. A row for a
// command that writes is not refused for a read-only file by anything in this table: its controls
// must also be in the list behind RefusedForReadingOnly.
constexpr DispatchRow kRows[] = {
    {event::LoseFocus, 0, 0, 0, PauseAnimation, "PauseAnimation"},
    {event::GainFocus, 0, 0, 0, ResumeAnimation, "ResumeAnimation"},
    {event::Timer, 0, 0, 0, AdvanceAnimation, "AdvanceAnimation"},
    {event::CloseWindow, 0, 0, 0, CloseMainWindow, "CloseMainWindow"},
    {event::Accepted, control::LogoArea, control::LogoArea, 0, ToggleAnimation, "ToggleAnimation"},
    {event::NewSelection, control::TabSheet, control::TabSheet, 0, TabChanged, "TabChanged"},
    {event::Accepted, control::ShowAllButton, control::ShowAllButton, 0, ShowAll, "ShowAll"},
    {event::Accepted, control::LetterBar, control::LetterBar, 0, LetterChosen, "LetterChosen"},
    {event::NewSelection, control::CardListBox, control::CardListBox, 0, ListNewSelection, "ListNewSelection"},
    {event::AlertKey, control::CardListBox, control::CardListBox, 0, ListAlertKey, "ListAlertKey"},
    {event::Accepted, control::NewFileItem, control::NewFileItem, 0, NewCardFile, "NewCardFile"},
    {event::Accepted, control::OpenFileItem, control::OpenFileItem, 0, OpenCardFile, "OpenCardFile"},
    {event::Accepted, control::SaveFileAsItem, control::SaveFileAsItem, 0, SaveCardFileAs, "SaveCardFileAs"},
    {event::Accepted, control::ImportChangesItem, control::ImportChangesItem, control::ImportButton, ImportChangesCommand,
     "ImportChangesCommand"},
    {event::Accepted, control::ExportChangesItem, control::ExportChangesItem, control::ExportButton, ExportChangesCommand,
     "ExportChangesCommand"},
    {event::Accepted, control::SetLastExportItem, control::SetLastExportItem, 0, LastExportDialog, "LastExportDialog"},
    {event::Accepted, control::ImportAddressBookItem, control::ImportAddressBookItem, 0, ImportAddressBook,
     "ImportAddressBook"},
    {event::Accepted, control::ExportAddressBookItem, control::ExportAddressBookItem, 0, ExportAddressBook,
     "ExportAddressBook"},
    {event::Accepted, control::FindDuplicatesItem, control::FindDuplicatesItem, 0, FindDuplicateCards,
     "FindDuplicateCards"},
    {event::Accepted, control::PrintItem, control::PrintItem, 0, PrintCards, "PrintCards"},
    {event::Accepted, control::PrintPreviewItem, control::PrintPreviewItem, 0, PrintPreview, "PrintPreview"},
    {kAny, control::ExitItem, control::ExitItem, 0, ExitProgram, "ExitProgram"},
    {event::Accepted, control::NewCardItem, control::NewCardItem, control::NewButton, NewCard, "NewCard"},
    {event::Accepted, control::DuplicateCardItem, control::DuplicateCardItem, control::DuplicateButton,
     DuplicateCard, "DuplicateCard"},
    {event::Accepted, control::DeleteCardItem, control::DeleteCardItem, control::DeleteButton, DeleteCard,
     "DeleteCard"},
    {event::Accepted, control::SaveCardItem, control::SaveCardItem, control::SaveButton, SaveCardCommand,
     "SaveCardCommand"},
    {event::Accepted, control::UndoItem, control::UndoItem, control::UndoButton, UndoCommand, "UndoCommand"},
    {event::Accepted, control::FindItem, control::FindItem, control::FindButton, FindCommand, "FindCommand"},
    {kAny, control::CoolStuffItem, control::CoolStuffItem, 0, ShowCoolStuff, "ShowCoolStuff"},
    {kAny, control::AboutItem, control::AboutItem, 0, AboutDialog, "AboutDialog"},
    {event::Selected, control::LastNameEntry, control::ListByCompanyCheck, 0, CardEditingStarts, "CardEditingStarts"},
    {event::Selected, control::CategoryCombo, control::CategoryCombo, 0, CardEditingStarts, "CardEditingStarts"},
    {event::Selected, control::ContentsBox, control::ContentsBox, 0,
     [] {
       // Both steps share one action because only the first matching row runs; a second row for
       // ContentsBox with the same event would never be reached.
       CardEditingStarts();
       ContentsProposal();
     },
     "CardEditingStarts+ContentsProposal"},
    {event::Selected, control::PhoneBox, control::PhoneBox, 0, PhoneBoxGotFocus, "PhoneBoxGotFocus"},
    {event::Accepted, control::PhoneBox, control::PhoneBox, 0, PhoneBoxAccepted, "PhoneBoxAccepted"},
    {event::PreAlertKey, control::PhoneBox, control::PhoneBox, 0, PhoneBoxPreAlert, "PhoneBoxPreAlert"},
};

bool matches(const DispatchRow& row, const runtime::LoopEvent& e) {
  if (row.event != kAny && row.event != e.event) return false;
  if (row.first == 0) return e.control == 0;  // a window event
  // An accepted ExportButton lies outside its row's range of ExportChangesItem alone and matches
  // through alsoControl. The test for zero keeps an event with control 0 from matching rows that
  // have no second control.
  return (e.control >= row.first && e.control <= row.last) || (row.alsoControl != 0 && e.control == row.alsoControl);
}

}  // namespace

std::span<const DispatchRow> DispatchTable() { return kRows; }

// The result points into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const DispatchRow* MatchDispatch(const runtime::LoopEvent& event) {
  for (const DispatchRow& row : kRows)
    if (matches(row, event)) return &row;
  return nullptr;
}

void Dispatch(const runtime::LoopEvent& event) {
  // This comes before the search so that a refused command never reaches its handler, even if its
  // event arrives while the control is disabled. Only accepted events are tested, which is the
  // event that the rows of all the writing commands use.
  if (event.event == event::Accepted && RefusedForReadingOnly(event.control)) return;
  if (const DispatchRow* row = MatchDispatch(event)) row->action();
}

void ExitProgram() {
  // A false answer leaves the loop running and the window as it is.
  if (AskToSaveChanges()) Runtime().endLoop();
}

void CloseMainWindow() {
  // Here the window's own handling of the event does the closing, so nothing is done when the
  // answer is true; a false answer has to suppress that handling to keep the window open.
  if (!AskToSaveChanges()) Runtime().suppressDefault();
}

void ShowCoolStuff() { Runtime().help("~CoolStuff"); }

}  // namespace quillet::app
