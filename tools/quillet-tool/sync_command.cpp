// quillet-tool sync CARDFILE [URL] [--user NAME] [--password-file FILE]
//   [--ca-file FILE] [--follow-redirect] [--dry-run] [--merge-duplicates]
// Keeps a card file in step with a CardDAV address book: the same sync the
// window runs. The URL (the server's, or the address book's) is needed the
// first time only; the address book found is kept in the card file's
// details. The password comes from the file or QUILLET_DAV_PASSWORD, never
// from the command line, and nothing of it is printed. A card file another
// program has open is refused by its open (32) before the server is asked.
// With --merge-duplicates, the first sync merges each group of probable
// duplicates that holds a card from the server and one from here, and a
// second sync sends the merged cards.
#include <cstdio>
#include <optional>
#include <string>

#include "cards/details_file.h"
#include "cards/now.h"
#include "dav/carddav_client.h"
#include "dav/password_source.h"
#include "locale/collation.h"
#include "locale/phone_layout.h"
#include "sync/first_sync_merge.h"
#include "sync/run_sync.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"
#include "tools/quillet-tool/exit_status.h"

namespace quillet::tool {
namespace {

constexpr const char* kUsageText =
    "usage: quillet-tool sync CARDFILE [URL] [--user NAME] [--password-file FILE] [--ca-file FILE] "
    "[--follow-redirect] [--dry-run] [--merge-duplicates]\n";


// How long the server may send nothing before the sync gives up on it.
constexpr long kStallSeconds = 120;

struct SyncArguments {
  std::string cardFile;
  std::string url;
  std::string user;
  std::optional<std::string> passwordFile;
  std::string caFile;
  bool followRedirect = false;
  bool dryRun = false;
  bool mergeDuplicates = false;
};

int usage(const std::string& why) {
  std::fprintf(stderr, "quillet-tool sync: %s\n%s", why.c_str(), kUsageText);
  return kUsage;
}

int failed(const std::string& why) {
  std::fprintf(stderr, "quillet-tool sync: %s\n", why.c_str());
  return kFailed;
}

// Nothing when the words are a sync's; otherwise why not.
std::optional<std::string> parse(const std::vector<std::string>& args, SyncArguments& out) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const auto value = [&](std::string& into) -> std::optional<std::string> {
      if (i + 1 == args.size()) return word + " needs a value";
      into = args[++i];
      return std::nullopt;
    };
    std::optional<std::string> problem;
    if (word == "--user") problem = value(out.user);
    else if (word == "--password-file") problem = value(out.passwordFile.emplace());
    else if (word == "--ca-file") problem = value(out.caFile);
    else if (word == "--follow-redirect") out.followRedirect = true;
    else if (word == "--dry-run") out.dryRun = true;
    else if (word == "--merge-duplicates") out.mergeDuplicates = true;
    else if (word == "--password" || word.rfind("--password=", 0) == 0)
      return "a password is never taken from the command line: use --password-file FILE or " +
             std::string(dav::kPasswordVariable);
    else if (word.rfind("--", 0) == 0) return "unknown option " + word;
    else positional.push_back(word);
    if (problem) return problem;
  }
  if (positional.empty()) return "no card file given";
  if (positional.size() > 2) return "too many arguments";
  out.cardFile = positional[0];
  if (positional.size() == 2) out.url = positional[1];
  if (out.passwordFile && out.user.empty()) return "--password-file needs --user";
  if (out.mergeDuplicates && out.dryRun) return "--merge-duplicates merges what a first sync brings: not with --dry-run";
  return std::nullopt;
}

// The address book `url` names: itself, or the only one the server's
// discovery finds there.
std::optional<std::string> findBook(dav::CardDavClient& client, const std::string& url, std::string& book) {
  const dav::Discovery found = client.discover(url);
  if (!found.status.ok()) return found.status.message;
  for (const dav::AddressBook& b : found.books)
    if (b.url == url) return book = b.url, std::nullopt;
  if (found.books.size() == 1) return book = found.books.front().url, std::nullopt;
  if (found.books.empty()) return "no address book found at " + url;
  std::string names = "several address books at " + url + "; name one:";
  for (const dav::AddressBook& b : found.books)
    names += "\n  " + b.url + (b.displayName.empty() ? "" : " (" + b.displayName + ")");
  return names;
}

// The counts on standard output; what was passed over or refused, as
// notes on standard error.
void printSummary(const sync::SyncSummary& summary, bool dryRun) {
  sync::SyncSummary counts = summary;
  counts.passedOver.clear();
  counts.refused.clear();
  std::fputs(sync::summaryText(counts, dryRun).c_str(), stdout);
  for (const std::string& line : summary.passedOver)
    std::fprintf(stderr, "quillet-tool sync: no card, left on the server: %s\n", line.c_str());
  for (const std::string& line : summary.refused)
    std::fprintf(stderr, "quillet-tool sync: refused by the server, sent again next time: %s\n", line.c_str());
}

}  // namespace

int syncCommand(const Arguments& args) {
  SyncArguments a;
  if (std::optional<std::string> problem = parse(args, a)) return usage(*problem);

  dav::ConnectionOptions options;
  // A server may think long before the first byte of a large book's
  // listing (Radicale, 10,000 cards read the first time: over 20 s); a
  // server that hangs is still given up on within minutes.
  options.stallTimeoutSeconds = kStallSeconds;
  options.user = a.user;
  options.caFile = a.caFile;
  if (a.followRedirect) options.acceptRedirect = [](std::string_view) { return true; };
  if (!a.user.empty()) {
    const dav::PasswordSource password = dav::choosePassword(a.passwordFile, dav::passwordFromEnvironment());
    if (!password.ok) return failed(password.error);
    options.password = password.password;
  }

  CardFile file(a.cardFile);
  if (!file.run(tables::kOpenTable, "Can't Open Card File", a.dryRun ? tables::kModeReadDenyWrite
                                                                     : tables::kModeOpenDenyWrite))
    return kFailed;
  cards::DetailsFile details(file.declaration());
  if (!details.open(!a.dryRun).ok()) {
    reportPosted("Can't Open Card Details");
    return kFailed;
  }
  cards::AddressBookState kept;
  if (!details.readAddressBook(kept).ok()) {
    reportPosted("Can't Read Card Details");
    return kFailed;
  }
  if (kept.url.empty() && a.url.empty()) return usage("no URL: the first sync of a card file names the server");
  if (a.mergeDuplicates && !kept.url.empty())
    return usage("--merge-duplicates is for the first sync of a card file; this one syncs with " + kept.url);

  dav::CardDavClient client(std::move(options));
  sync::SyncSettings settings;
  settings.bookUrl = kept.url;
  if (settings.bookUrl.empty() || (a.url != kept.url && !a.url.empty())) {
    if (std::optional<std::string> problem = findBook(client, a.url, settings.bookUrl)) return failed(*problem);
  }
  settings.now = cards::now();
  settings.dryRun = a.dryRun;
  sync::SyncOutcome outcome = sync::runSync(file, details, client, settings);
  printSummary(outcome.summary, a.dryRun);
  std::vector<std::string> merged;
  if (outcome.ok && a.mergeDuplicates) {
    if (!sync::mergeFirstSyncDuplicates(file, details, outcome.pulled, locale::userCollation(), locale::phoneRegion(),
                                        cards::now(), merged)
             .ok()) {
      reportPosted("Can't Merge Cards");
      return kFailed;
    }
    if (!merged.empty()) {
      std::puts("Merged as one person (kept <- merged into it):");
      for (const std::string& line : merged) std::printf("  %s\n", line.c_str());
      settings.now = cards::now();
      outcome = sync::runSync(file, details, client, settings);
      printSummary(outcome.summary, false);
    }
  }
  details.release();
  const bool closed = file.run(tables::kCloseTable, "Can't Close File");
  if (!outcome.ok) return failed(outcome.error);
  if (!closed) return kFailed;
  return outcome.summary.passedOver.empty() && outcome.summary.refused.empty() ? kDone : kPassedOver;
}

}  // namespace quillet::tool
