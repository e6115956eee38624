// quillet-tool sample FILE N [--seed S]: adds N cards in one transaction,
// through the operations the program uses to save a card.
#include <cstdio>
#include <cstdlib>

#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"
#include "cards/sample_cards.h"

namespace quillet::tool {

namespace {

// strtoul stops at the first character it can't use, so the text is a number only when that stop
// is the terminator: "12" gives 12, "12x" fails. A leading minus is refused because strtoul would
// wrap it to a huge unsigned value.
bool parseNumber(const std::string& text, unsigned long& out) {
  char* end = nullptr;
  out = std::strtoul(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && text[0] != '-';
}

}  // namespace

int sampleCommand(const Arguments& args) {
  unsigned long count = 0, seed = 1;
  bool ok = (args.size() == 2 || (args.size() == 4 && args[2] == "--seed")) &&
            parseNumber(args[1], count) && (args.size() == 2 || parseNumber(args[3], seed));
  if (!ok) {
    std::fputs("usage: quillet-tool sample FILE N [--seed S]\n", stderr);
    return kUsage;
  }
  CardFile file(args[0]);
  if (!file.run(tables::kOpenTable, "Can't Open File", tables::kModeOpenDenyWrite)) return kFailed;
  // The table is already open here, so a failed begin has to close it before returning.
  if (!file.begin().ok()) {
    reportPosted("Can't Begin Transaction");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  cards::SampleCards cards(static_cast<uint32_t>(seed));
  bool added = true;
  // The first card that can't be added ends the loop, and the cards before it are then rolled back
  // with it.
  for (unsigned long i = 0; i < count && added; ++i) {
    cards.next(file.record());
    added = file.run(tables::kAddRecord, "Can't Add Card");
  }
  if (added) {
    added = file.commit().ok();
    if (!added) reportPosted("Can't Commit");
  } else {
    file.rollBack();
  }
  // Reached after commit and rollback alike; a failed close also makes the command fail, even when
  // the cards were committed.
  bool closed = file.run(tables::kCloseTable, "Can't Close File");
  return added && closed ? kDone : kFailed;
}

}  // namespace quillet::tool
