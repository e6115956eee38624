// quillet-tool list FILE: the live cards in list order, one line per list
// entry (under the name, and under the company for cards listed by it),
// with the card's category after a tab.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/fixed_text.h"
#include "cards/listed.h"
#include "locale/collation.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

struct Entry {
  std::string text;  // the list key without its trailing blanks, which the order ignores
  std::string category;
};

void addEntry(std::vector<Entry>& entries, std::string_view key, std::string_view category) {
  if (base::isBlank(key)) return;
  entries.push_back({clipped(key), std::string(category)});
}

}  // namespace

int listCommand(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool list FILE\n", stderr);
    return kUsage;
  }
  CardFile file(args[0]);
  if (!file.openForReading("Can't Open File")) return kFailed;
  std::vector<Entry> entries;
  const cards::Outcome walked = file.walk([&](bool header) {
    const cards::CardRecord& r = file.record();
    // The first record is the file's header, never a card. What the
    // program's load keeps and lists: each stored list text not blank.
    if (header || r.DELETED != 0 || !cards::isListed(r)) return;
    std::string category = clipped(r.CATEGORY);
    addEntry(entries, std::string_view(r.NAMEKEY, sizeof r.NAMEKEY), category);
    addEntry(entries, std::string_view(r.COMPANYKEY, sizeof r.COMPANYKEY), category);
  });
  if (!walked.ok()) {
    reportPosted("Can't Read File");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  // The window's order: the user's collation (LC_COLLATE).
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return locale::userCollation().less(a.text, b.text); });
  for (const Entry& e : entries) {
    if (e.category.empty())
      std::printf("%s\n", e.text.c_str());
    else
      std::printf("%s\t%s\n", e.text.c_str(), e.category.c_str());
  }
  return file.run(tables::kCloseTable, "Can't Close File") ? kDone : kFailed;
}

}  // namespace quillet::tool
