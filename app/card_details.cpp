/*
 * Runs the details file calls through posted(), which records each outcome as the last error and
 * turns it into a bool. OpenCardDetails comes first, since it attaches the file the others use.
 */
#include "app/card_details.h"

#include "app/app_state.h"
#include "app/error_state.h"
#include "app/main_procedure.h"
#include "cards/card_uid.h"
#include "cards/details_settle.h"
#include "tables/error_state.h"

namespace quillet::app {

namespace {

// Success is posted too, with empty text, so an earlier failure does not linger.
bool posted(const cards::Outcome& out) {
  PostError(out.code, out.ok() ? std::string() : tables::errorText());
  return out.ok();
}

}  // namespace

void OpenCardDetails() {
  AppState& s = App();
  s.Details.attach(s.CardFile);
  if (posted(s.Details.open(!s.CardFileReadOnly))) return;
  ReportFailure("Can't Open Card Details");
  s.CardFileReadOnly = true;
}

void CloseCardDetails() { App().Details.release(); }

bool SettleCardDetails(const std::vector<cards::Stamp>& live) {
  cards::SettledDetails settled;
  return posted(cards::SettleDetails(App().Details, live, settled));
}

bool GiveCardUid(cards::Stamp created) {
  cards::DetailsFile& details = App().Details;
  cards::CardDetails kept;
  if (!posted(details.read(created, kept))) return false;
  // A card that already has a UID causes no write.
  if (!kept.uid.empty()) return true;
  // Filled into the details just read, because put replaces them all.
  kept.uid = cards::MintUid();
  return posted(details.put(created, kept));
}

bool ReadCardDetails(cards::Stamp created, cards::CardDetails& details) {
  return posted(App().Details.read(created, details));
}

bool PutCardDetails(cards::Stamp created, const cards::CardDetails& details) {
  return posted(App().Details.put(created, details));
}

}  // namespace quillet::app
