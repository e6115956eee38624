// quillet-tool duplicates CARDFILE: the groups of cards that are probably
// one person, a paragraph each: the reason, then the cards' list texts, the
// card a merge keeps first.
#include <cstdio>
#include <string>
#include <vector>

#include "cards/details_file.h"
#include "cards/listed.h"
#include "interchange/duplicates.h"
#include "locale/collation.h"
#include "locale/phone_layout.h"
#include "tables/operation_codes.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

int duplicatesCommand(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool duplicates CARDFILE\n", stderr);
    return kUsage;
  }
  CardFile file(args[0]);
  if (!file.openForReading("Can't Open File")) return kFailed;
  cards::DetailsFile details(file.declaration());
  // From here on the card file is open, so each way out closes it. An error is reported before the
  // close, which may post one of its own.
  if (!details.open(false).ok()) {
    reportPosted("Can't Open Card Details");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  interchange::DuplicateFinder finder(locale::userCollation(), locale::phoneRegion());
  std::vector<std::string> texts;
  cards::Outcome readDetails;
  const cards::Outcome walked = file.walk([&](bool header) {
    const cards::CardRecord& r = file.record();
    // The callback returns nothing and so cannot end the walk; after a failed details read it
    // skips the remaining cards instead.
    if (header || r.DELETED != 0 || !cards::isListed(r) || !readDetails.ok()) return;
    cards::CardDetails d;
    readDetails = details.read(r.created(), d);
    finder.add(r, d);
    // One text is added for each card given to the finder, in the same order, so that the card
    // numbers in a group index texts directly. A card with a blank name is shown by its company.
    texts.push_back(clipped(r.NAMEKEY).empty() ? clipped(r.COMPANYKEY) : clipped(r.NAMEKEY));
  });
  details.release();
  if (!walked.ok() || !readDetails.ok()) {
    reportPosted(walked.ok() ? "Can't Read Card Details" : "Can't Read File");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  // Puts an empty line between groups but none before the first.
  bool first = true;
  for (const interchange::DuplicateGroup& g : finder.groups()) {
    std::printf("%s%s\n", first ? "" : "\n", interchange::reasonText(g).c_str());
    for (const std::size_t card : g.cards) std::printf("  %s\n", texts[card].c_str());
    first = false;
  }
  // A failed close makes the command fail even though the groups are already printed.
  return file.run(tables::kCloseTable, "Can't Close File") ? kDone : kFailed;
}

}  // namespace quillet::tool
