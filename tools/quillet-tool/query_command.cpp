// quillet-tool query [CARDFILE] TEXT: the e-mail addresses of the cards
// whose name, company or address holds TEXT, in the mail readers' query
// form (mutt's query_command): a line saying what was searched, then
// "address<TAB>name<TAB>other" lines; exit status 1 when nothing matched.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_file_names.h"
#include "cards/listed.h"
#include "cards/profile_entry.h"
#include "interchange/contents_emails.h"
#include "locale/case_fold.h"
#include "locale/collation.h"
#include "runtime/profile_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

struct Match {
  std::string order;  // the card's list text: the list's order
  std::string address;
  std::string name;
  std::string other;
};

// A column holds no tab or line break of its own.
std::string column(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

bool holds(std::string_view text, std::string_view wanted) {
  return wanted.empty() || locale::findIgnoringCase(text, wanted).has_value();
}

// The card's addresses when it matches `text`, none otherwise.
std::vector<Match> matchesOf(const cards::CardRecord& r, std::string_view text) {
  const std::vector<interchange::ContentsEmail> emails = interchange::contentsEmails(clipped(r.CONTENTS));
  if (emails.empty()) return {};
  const std::string first = clipped(r.FIRSTNAME), last = clipped(r.LASTNAME), company = clipped(r.COMPANY);
  std::string name = first.empty() || last.empty() ? first + last : first + " " + last;
  bool found = holds(name, text) || holds(company, text);
  for (const interchange::ContentsEmail& e : emails) found = found || holds(e.address, text);
  if (!found) return {};
  if (name.empty()) name = company;
  const std::string category = clipped(r.CATEGORY);
  const std::string nameKey = clipped(r.NAMEKEY);
  const std::string order = nameKey.empty() ? clipped(r.COMPANYKEY) : nameKey;
  std::vector<Match> out;
  for (const interchange::ContentsEmail& e : emails)
    out.push_back({order, column(e.address), column(name), column(e.label.empty() ? category : e.label)});
  return out;
}

// The card file the program has in use, from its profile.
std::optional<std::string> profileCardFile() {
  std::string named = runtime::readProfileString(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, "");
  if (!named.empty()) return named;
  std::fprintf(stderr, "quillet-tool: no card file given, and %s names none\n",
               runtime::profilePath(cards::kProfileFile).c_str());
  return std::nullopt;
}

}  // namespace

int queryCommand(const Arguments& args) {
  if (args.empty() || args.size() > 2) {
    std::fputs("usage: quillet-tool query [CARDFILE] TEXT\n", stderr);
    return kUsage;
  }
  const std::string text = args.back();
  const std::optional<std::string> path = args.size() == 2 ? args[0] : profileCardFile();
  if (!path) return kFailed;
  const std::string searched = cards::NameToOpen(*path);
  // Read only and denying nothing: the program may have the file open.
  CardFile file(searched);
  if (!file.run(tables::kOpenTable, "Can't Open File", tables::kModeReadDenyNone)) return kFailed;
  std::vector<Match> matches;
  const cards::Outcome walked = file.walk([&](bool header) {
    const cards::CardRecord& r = file.record();
    if (header || r.DELETED != 0 || !cards::isListed(r)) return;
    for (Match& m : matchesOf(r, text)) matches.push_back(std::move(m));
  });
  if (!walked.ok()) {
    reportPosted("Can't Read File");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  if (!file.run(tables::kCloseTable, "Can't Close File")) return kFailed;
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match& a, const Match& b) { return locale::userCollation().less(a.order, b.order); });
  if (matches.empty()) {
    std::printf("Searching Quillet card file %s ... no matches\n", searched.c_str());
    return kFailed;
  }
  std::printf("Searching Quillet card file %s ... %zu %s\n", searched.c_str(), matches.size(),
              matches.size() == 1 ? "match" : "matches");
  for (const Match& m : matches) std::printf("%s\t%s\t%s\n", m.address.c_str(), m.name.c_str(), m.other.c_str());
  return kDone;
}

}  // namespace quillet::tool
