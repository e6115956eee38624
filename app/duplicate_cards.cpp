#include "app/duplicate_cards.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_details.h"
#include "app/card_editing.h"
#include "app/card_list.h"
#include "app/card_records.h"
#include "app/field_text.h"
#include "app/find.h"
#include "app/main_procedure.h"
#include "app/undo_list.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/now.h"
#include "interchange/card_merge.h"
#include "interchange/duplicates.h"
#include "locale/collation.h"
#include "locale/phone_layout.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/list_source.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/transactions.h"

namespace quillet::app {

namespace control = runtime::control;
namespace dialog = runtime::duplicates_dialog;
namespace event = runtime::event;

namespace {

constexpr std::string_view kTitle = "Find Duplicate Cards";

// A group as the dialog lists it: the record positions, the kept card's
// first, and the row's text.
struct ListedGroup {
  std::vector<std::int32_t> positions;
  std::string row;
};

class GroupRows final : public runtime::ListSource {
 public:
  explicit GroupRows(const std::vector<ListedGroup>& groups) : groups_(groups) {}
  std::int32_t rowCount() const override { return static_cast<std::int32_t>(groups_.size()); }
  std::string rowText(std::int32_t row) const override {
    return row >= 1 && row <= rowCount() ? groups_[static_cast<std::size_t>(row - 1)].row : std::string();
  }

 private:
  const std::vector<ListedGroup>& groups_;
};

std::string_view listText(const cards::CardRecord& r) {
  return isBlank(view(r.NAMEKEY)) ? base::clip(view(r.COMPANYKEY)) : base::clip(view(r.NAMEKEY));
}

// The groups of the live, listed cards of the file, in record order fed to
// the finder. False when the scan failed (reported).
bool findGroups(std::vector<ListedGroup>& out) {
  AppState& s = App();
  interchange::DuplicateFinder finder(locale::userCollation(), locale::phoneRegion());
  std::vector<std::int32_t> positions;
  std::vector<std::string> texts;
  CardFileCall(tables::kSetRecordOrder);
  CardFileCall(tables::kNextRecord);  // the header record
  while (LastError().code == 0) {
    CardFileCall(tables::kNextRecord);
    if (LastError().code != 0) break;
    const cards::CardRecord& r = s.QLT;
    if (r.DELETED != 0 || listText(r).empty()) continue;
    cards::CardDetails details;
    if (!ReadCardDetails(r.created(), details)) {
      (void)ReadCardAt(s.CurrentPosition);
      ReportFailure("Can't Read Card Details");
      return false;
    }
    finder.add(r, details);
    positions.push_back(CurrentRecordPosition());
    texts.emplace_back(listText(r));
  }
  const bool ended = LastError().code == tables::kRecordNotAvailable;
  (void)ReadCardAt(s.CurrentPosition);  // the buffer holds the card shown again
  if (!ended) {
    ReportFailure("Can't Read Card File");
    return false;
  }
  out.clear();
  for (const interchange::DuplicateGroup& g : finder.groups()) {
    ListedGroup listed;
    for (const std::size_t card : g.cards) {
      listed.positions.push_back(positions[card]);
      listed.row += (listed.row.empty() ? "" : " + ") + texts[card];
    }
    listed.row += "  (" + interchange::reasonText(g) + ")";
    out.push_back(std::move(listed));
  }
  return true;
}

// A failed write of a merge: nothing of it stays.
bool abandonMerge(const char* message) {
  PostedError failure = LastError();
  if (tables::transactionActive()) tables::rollBackTransactions();
  (void)ReadCardAt(App().CurrentPosition);
  PostError(failure.code, failure.text);
  ReportFailure(message);
  return false;
}

// The dialog over `groups`: Merge merges the selected group and takes it
// off the list, Close (or closing the window) ends it. The merges written,
// in order, for the lists to take once the main window is current again.
std::vector<MergedCards> RunDuplicatesDialog(std::vector<ListedGroup>& groups) {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  std::vector<MergedCards> merges;
  GroupRows rows(groups);
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kDuplicatesDialog, {runtime::Binding::list(&rows)}))
    return merges;
  if (s.CardFileReadOnly) rt.disable(dialog::MergeButton);
  rt.select(dialog::GroupList, 1);
  runtime::LoopEvent e;
  while (rt.eventLoopPass(e)) {
    const bool merge = e.event == event::Accepted && e.control == dialog::MergeButton;
    const std::int32_t row = rt.choice(dialog::GroupList);
    MergedCards done;
    if (merge && !s.CardFileReadOnly && row >= 1 && row <= rows.rowCount() &&
        MergeCards(groups[static_cast<std::size_t>(row - 1)].positions, done)) {
      merges.push_back(std::move(done));
      // A group holds every card its keys reach: the others stay as they are.
      groups.erase(groups.begin() + (row - 1));
      rt.refresh(dialog::GroupList);
      if (groups.empty()) {
        rt.disable(dialog::MergeButton);
        rt.select(dialog::CloseButton);
      } else {
        rt.select(dialog::GroupList, std::min(row, rows.rowCount()));
      }
    }
    if ((e.event == event::Accepted && e.control == dialog::CloseButton) || e.event == event::CloseWindow)
      rt.endLoop();
  }
  rt.closeWindow();
  return merges;
}

}  // namespace

bool MergeCards(const std::vector<std::int32_t>& positions, MergedCards& done) {
  AppState& s = App();
  std::vector<interchange::CardAndDetails> group;
  for (const std::int32_t p : positions) {
    if (!ReadCardAt(p)) return abandonMerge("Can't Read Card to Merge");
    if (s.QLT.DELETED != 0) {  // changed since the list was made
      PostError(tables::kRecordNotAvailable);
      return abandonMerge("Can't Read Card to Merge");
    }
    group.push_back({s.QLT, {}});
    if (!ReadCardDetails(s.QLT.created(), group.back().details)) return abandonMerge("Can't Read Card Details");
  }
  interchange::CardAndDetails merged = interchange::mergeCards(group, locale::userCollation(), locale::phoneRegion());

  BeginCardFileTransaction(cards::kLockSeconds);
  if (LastError().code != 0) return abandonMerge("Can't Merge Cards");
  for (const std::int32_t p : positions) {
    if (!ReadCardAt(p)) return abandonMerge("Can't Merge Cards");
    s.QLT.DELETED = 1;
    if (!RewriteCard()) return abandonMerge("Can't Merge Cards");
  }
  s.QLT = merged.record;
  s.QLT.DELETED = 0;
  s.QLT.setChanged(cards::now());
  if (!AddCard()) return abandonMerge("Can't Add Merged Card");
  const std::int32_t saved = CurrentRecordPosition();
  if (!PutCardDetails(merged.record.created(), merged.details)) return abandonMerge("Can't Merge Card Details");
  CommitTransaction();
  if (LastError().code != 0) return abandonMerge("Can't Commit Merged Cards");
  done = {positions, saved, group[0].record, group[0].details};
  return true;
}

void ListMergedCards(const MergedCards& done) {
  AppState& s = App();
  // The group's rows go, the merged card's come.
  const bool onResultTab = ShowingFindResults();
  for (const std::int32_t p : done.positions)
    if (ReadCardAt(p)) RemoveCardEntries();
  if (ReadCardAt(done.saved)) {
    AddCardEntries();
    AddCategory();
  }
  RefreshShownRows(onResultTab);

  // Undo: the cards merged away, then the kept card's save.
  UndoEntry entry{};
  for (std::size_t i = 1; i < done.positions.size(); ++i) {
    entry.Op = kUndoMergedAway;
    entry.NewPosition = done.positions[i];
    PushUndo(entry);
  }
  entry.Op = kUndoMerge;
  entry.Kind = isBlank(view(done.kept.NAMEKEY)) ? 2 : 1;
  base::assignFixed(entry.Text, listText(done.kept));
  entry.OldPosition = done.positions[0];
  entry.NewPosition = done.saved;
  PushUndo(entry);
  s.DetailsBeforeMerge.push_back(done.keptDetails);

  s.CurrentPosition = done.saved;
  s.CurrentKind = isBlank(view(s.QLT.NAMEKEY)) ? 2 : 1;
  base::assignFixed(s.CurrentText, listText(s.QLT));
  s.ReselectPosition = 0;
}

void FindDuplicateCards() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  if (!AskToSaveChanges()) return;
  // A new card left blank is no card to merge: it goes, as its New.
  if (const std::int32_t pending = s.PendingNewCard; pending != 0) {
    DiscardPendingNewCard();
    ForgetUndoOfNewCard(pending);
    rt.refresh(control::CardListBox);
    if (rt.choice(control::CardListBox) == 0 && s.CardList.count() > 0) rt.select(control::CardListBox, 1);
    ShowSelectedCard();
  }
  std::vector<ListedGroup> groups;
  if (!findGroups(groups)) return;
  if (groups.empty()) {
    rt.messageBox("No Duplicate Cards Were Found", kTitle, runtime::MessageIcon::None, runtime::ButtonOk);
    return;
  }
  const std::vector<MergedCards> merges = RunDuplicatesDialog(groups);
  if (merges.empty()) return;
  // The main window is current again: the lists and Undo take the merges,
  // and the last merged card is shown, selected by its own row.
  for (const MergedCards& done : merges) ListMergedCards(done);
  rt.refresh(control::CardListBox);
  ReselectCard();
  ShowSelectedCard();
  rt.select(control::CardListBox);
}

}  // namespace quillet::app
