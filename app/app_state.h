// The application state shared by all handlers: the two record buffers,
// the module variables, the in-memory lists and the last posted error,
// alive for the whole run. It is the whole of the program's state (the
// installed window runtime aside), so ResetAppState starts a run afresh.
// Everything is zero or blank at start.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "app/list_entries.h"
#include "app/phone_line_area.h"
#include "app/posted_error.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::app {

// File names hold a full path: a name the user chose is never cut.
inline constexpr std::size_t kFileNameLength = PATH_MAX;

// Which list the card list box shows.
enum class ListChoice : std::uint8_t { CardList, ShownList };

struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  cards::CardRecord QLT;  // card record buffer, bound to the card form
  cards::CardRecord CHG;  // change record buffer, also a scratch copy of a card

  char CardFileName[kFileNameLength];
  char ChangeFileName[kFileNameLength];
  char AddressBookName[kFileNameLength];  // the address book chosen last, offered again by both dialogs
  // The card file is open for reading only (the user may not write it):
  // the commands that write are off.
  bool CardFileReadOnly = false;
  ListChoice CurrentList = ListChoice::CardList;
  char CurrentCategory[15];
  std::int16_t CurrentTab = 0;
  std::int16_t FindTab = 0;
  bool FindTabShown = false;  // the find-result tab is on the sheet (FindTab outlives it)
  std::int32_t CurrentPosition = 0;
  char CurrentText[kListTextSize];
  std::uint8_t CurrentKind = 0;
  cards::CardRecord ShownCopy;
  std::uint8_t CardChanged = 0;
  std::int32_t PendingNewCard = 0;  // record position; 32-bit like every position
  // The list row the user clicked while the shown card had changes: its
  // card's position (0 = none) and its kind, since rows of equal text are
  // of different cards and a card listed twice has one position.
  std::int32_t ReselectPosition = 0;
  std::uint8_t ReselectKind = 0;
  std::int32_t LetterChoice = 0;
  std::int32_t LastExportDate = 0;
  std::int32_t LastExportTime = 0;
  std::int32_t HeaderPosition = 0;
  char FindText[20];
  std::uint8_t IgnoreCase = 0;
  std::uint8_t AnimationStep = 0;
  std::int16_t TabSheetValue = 0;  // bound to the tab sheet; set from it before each refresh
  PhoneLineArea Phones{};

  CardListType CardList{CardEntryLine};
  ShownListType ShownList{ShownEntryLine};
  CategoryListType CategoryList{CategoryEntryLine};
  UndoListType UndoList;
  // While a load builds the lists, entries are appended and sorted once at
  // the end: inserting each in order would move entries n^2 times.
  bool BuildingListsInBulk = false;

  PostedError LastPosted;  // what LastError() gives

  // The change file over ChangeFileName and CHG, the card file over
  // CardFileName and QLT: handles over the buffers above, closing their file
  // when the state goes (a test that runs the program again), card file first.
  cards::CardFile ChangeFileHandle{ChangeFileName, CHG, cards::FileKind::Change};
  cards::CardFile CardFileHandle{CardFileName, QLT};
  tables::TableDeclaration& CardFile = CardFileHandle.declaration();
  tables::TableDeclaration& ChangeFile = ChangeFileHandle.declaration();
  // The card file's details (cards/details_file.h), attached at each load.
  cards::DetailsFile Details;
  // The kept card's details before each merge on the undo stack, newest
  // last: its Undo puts them back (the merge rewrote them under the kept
  // card's created stamp, which the old version shares).
  std::vector<cards::CardDetails> DetailsBeforeMerge;
};

// Calls `f` with the list the card list box shows (CardList or ShownList);
// both have the Position, Text and Kind fields.
template <typename F>
decltype(auto) WithCurrentList(AppState& s, F&& f) {
  if (s.CurrentList == ListChoice::CardList) return f(s.CardList);
  return f(s.ShownList);
}

// True while the "ALL" tab is shown (CurrentCategory is "ALL").
bool ShowingAllCards(const AppState& s);

// The one application state.
AppState& App();

// Back to the state at start (for tests that run the program more than once).
void ResetAppState();

}  // namespace quillet::app
