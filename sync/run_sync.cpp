/*
 * Runs one sync between a card file and a server address book. Syncer::run reads both sides, plans
 * the steps, fetches new resources and pairs them with unsynced local cards by UID, then carries
 * the steps out in chunks, one card file transaction each. Errors travel two ways: failed records
 * a server error, after which the steps already done are still committed, while local also sets
 * localError_, which makes transaction roll back. The new sync token is stored only with the last
 * chunk, so an unfinished sync starts again from the old one.
 */
#include "sync/run_sync.h"

#include <map>
#include <optional>
#include <set>

#include "base/fixed_text.h"
#include "cards/card_uid.h"
#include "interchange/server_card.h"
#include "sync/card_writes.h"
#include "sync/conflict_rule.h"
#include "sync/local_cards.h"
#include "sync/server_side.h"
#include "interchange/card_file_scan.h"

namespace quillet::sync {
namespace {

// How often one card's write meets a server that changed it again since it
// was fetched, before the sync gives up on it.
constexpr int kResolveAttempts = 3;

std::string cardName(const cards::CardRecord& card) {
  std::string name(base::clip(base::textOf(card.NAMEKEY)));
  return name.empty() ? std::string(base::clip(base::textOf(card.COMPANYKEY))) : name;
}

// No default case, so that a compiler can warn when a Step has no name.
const char* stepName(Step step) {
  switch (step) {
    case Step::PullNew: return "add here";
    case Step::PullChanged: return "change here";
    case Step::PushNew: return "add on the server";
    case Step::PushChanged: return "change on the server";
    case Step::DeleteOnServer: return "delete on the server";
    case Step::DeleteHere: return "delete here";
    case Step::Resolve: return "decide between both versions of";
    case Step::Forget: return "forget the deletion of";
  }
  return "";
}

class Syncer {
 public:
  Syncer(cards::CardFile& file, cards::DetailsFile& details, dav::CardDavClient& client, const SyncSettings& settings,
         SyncOutcome& out)
      : file_(file), details_(details), client_(client), settings_(settings), out_(out), writes_(file, details) {}

  bool run() {
    cards::AddressBookState book;
    if (!local(details_.readAddressBook(book), "Can't Read Card Details")) return false;
    // The stored server states belong to one book, so another URL is refused; an empty one means
    // that no book has been named yet.
    if (!book.url.empty() && book.url != settings_.bookUrl)
      return failed("this card file is kept in step with " + book.url + ", not " + settings_.bookUrl);
    std::vector<LocalCard> cards;
    if (!local(readLocalCards(file_, details_, cards), "Can't Read Card File")) return false;
    // A card from before UIDs, not loaded since, gets its UID now: it names
    // the card's resource, and is kept with the card's first server state.
    for (LocalCard& card : cards)
      if (card.uid.empty() && !card.tombstone) minted_[card.created] = card.uid = cards::MintUid();
    ServerSide side = readServerSide(client_, settings_.bookUrl, book.syncToken);
    if (!side.status.ok()) return failed(side.status.message);
    std::vector<PlannedStep> steps = planSync(cards, side.listing);
    // Pairing needs the UIDs, and these are inside the card texts, so the new resources are
    // fetched first. A dry run comes after both and so lists the paired plan.
    if (!fetchNew(steps)) return false;
    pairByUid(cards, steps);
    if (settings_.dryRun) return list(steps);
    if (!local(writes_.start(), "Can't Read Card File")) return false;
    const std::size_t chunk = std::max<std::size_t>(1, settings_.stepsPerTransaction);
    // The from == 0 test lets the loop run once for an empty plan, so the book and the new token
    // are stored even then. With 25 steps and chunks of 10 the ranges are [0, 10), [10, 20) and
    // [20, 25), and only the last gets the new token.
    for (std::size_t from = 0; from == 0 || from < steps.size(); from += chunk) {
      const std::size_t to = std::min(steps.size(), from + chunk);
      const bool last = to == steps.size();
      if (!transaction(steps, from, to, last ? side.syncToken : book.syncToken)) return false;
    }
    return true;
  }

 private:
  // --- before any write

  // The new resources' texts, and what they are as cards.
  bool fetchNew(const std::vector<PlannedStep>& steps) {
    std::vector<std::string> names;
    for (const PlannedStep& s : steps)
      if (s.step == Step::PullNew) names.push_back(s.resource);
    return fetch(names);
  }

  bool fetch(const std::vector<std::string>& names) {
    std::vector<std::string> wanted;
    // Texts fetched earlier are reused, so a new resource that pairing turned into a Resolve is
    // not asked for again.
    for (const std::string& name : names)
      if (!fetched_.count(name)) wanted.push_back(name);
    if (wanted.empty()) return true;
    dav::MultigetResult got = client_.multiget(settings_.bookUrl, wanted);
    if (!got.status.ok()) return failed(got.status.message);
    for (dav::CardResource& r : got.cards) fetched_[r.name] = std::move(r);
    return true;
  }

  // A card never synced and a new resource of its UID are one contact: the
  // card's push becomes a decision between the two, and the resource is no
  // new card.
  void pairByUid(const std::vector<LocalCard>& cards, std::vector<PlannedStep>& steps) {
    std::map<std::string, std::string> uids;
    for (const PlannedStep& s : steps)
      if (s.step == Step::PullNew) uids[s.resource] = interchange::readServerCard(fetched_[s.resource].vcard).uid;
    std::map<cards::Stamp, std::string> paired;
    for (auto& [created, resource] : matchByUid(cards, uids)) paired[created] = resource;
    std::map<std::string, std::string> etags;
    std::set<std::string> taken;
    for (const PlannedStep& s : steps)
      if (s.step == Step::PullNew) etags[s.resource] = s.etag;
    for (PlannedStep& s : steps) {
      const auto pair = paired.find(s.created);
      if (s.step != Step::PushNew || pair == paired.end()) continue;
      // The step takes the server's resource name and etag in place of the name planned for the
      // card's own push, so later writes go to the resource that exists.
      s = {Step::Resolve, s.created, pair->second, etags[pair->second]};
      taken.insert(pair->second);
    }
    // Only resources whose push was rewritten lose their pull; a match without a PushNew step
    // leaves the pull in the plan.
    std::erase_if(steps, [&](const PlannedStep& s) { return s.step == Step::PullNew && taken.count(s.resource); });
  }

  bool list(const std::vector<PlannedStep>& steps) {
    for (const PlannedStep& s : steps) {
      std::string what = s.resource;
      // A new pull has no card here yet, so only its resource name can be shown.
      if (s.step != Step::PullNew) {
        std::optional<cards::CardRecord> card;
        if (!local(writes_.live(s.created, card), "Can't Read Card File")) return false;
        if (card) what = cardName(*card) + " (" + s.resource + ")";
      }
      out_.summary.planned.push_back(std::string(stepName(s.step)) + " " + what);
    }
    return true;
  }

  // --- the steps

  bool transaction(const std::vector<PlannedStep>& steps, std::size_t from, std::size_t to,
                   const std::string& token) {
    // Changed resources are fetched per chunk and before begin, so no transaction is open during
    // this request and a failure here has nothing to roll back.
    std::vector<std::string> names;
    for (std::size_t i = from; i < to; ++i)
      if (steps[i].step == Step::PullChanged || steps[i].step == Step::Resolve) names.push_back(steps[i].resource);
    if (!fetch(names)) return false;
    if (!local(file_.begin(), "Can't Begin Transaction")) return false;
    bool stopped = false;
    for (std::size_t i = from; i < to && !stopped; ++i) {
      // Asked before each step with its index in the whole plan; a cancel commits the steps done
      // before it.
      if (settings_.progress && !settings_.progress(i, steps.size())) {
        out_.error = "cancelled";
        stopped = true;
      } else if (!step(steps[i])) {
        stopped = true;
      }
      // Looked at whatever step returned, since push returns true after a failed live, which
      // leaves card empty.
      if (!localError_.empty()) {
        file_.rollBack();
        return failed(localError_);
      }
    }
    // The book is named from the first transaction on, so that the server
    // states written are known to be its; the token moves only when every
    // step is done.
    if (!local(details_.putAddressBook({settings_.bookUrl, stopped ? keptToken() : token}), "Can't Store Card Details") ||
        !local(file_.commit(), "Can't Commit Sync")) {
      file_.rollBack();
      return failed(localError_);
    }
    return !stopped;
  }

  // The token to store when the steps stopped early: the one already there, so that the next sync
  // asks the server from the same point again. When it can't be read, an empty token is stored.
  std::string keptToken() {
    cards::AddressBookState book;
    if (!details_.readAddressBook(book).ok()) return {};
    return book.syncToken;
  }

  // False when the sync stops here: a server error (out_.error) or a local
  // one (localError_).
  bool step(const PlannedStep& s) {
    switch (s.step) {
      case Step::PullNew: return pullNew(s);
      case Step::PullChanged: return pullChanged(s.created, s.resource, s.etag);
      case Step::PushNew: return push(s.created, s.resource, {});
      case Step::PushChanged: return push(s.created, s.resource, s.etag);
      case Step::DeleteOnServer: return deleteOnServer(s);
      case Step::DeleteHere:
        if (!forget(s.created, true)) return false;
        ++out_.summary.deletedHere;
        return true;
      case Step::Resolve: return resolve(s.created, s.resource, s.etag, kResolveAttempts);
      case Step::Forget: return forget(s.created, false);
    }
    return true;
  }

  bool pullNew(const PlannedStep& s) {
    const dav::CardResource& r = fetched_[s.resource];
    if (r.status.outcome == dav::DavOutcome::NotFound) return true;  // gone again meanwhile
    if (!r.status.ok()) return failed(r.status.message);
    const interchange::ServerCard server = interchange::readServerCard(r.vcard);
    if (!readable(s.resource, server)) return true;
    // The server card's own created stamp is kept if it is free; otherwise a free one is found,
    // since the stamp is the card's key here.
    const cards::Stamp created = writes_.claimStamp(server.created, settings_.now);
    // The etag that came with the text is preferred to the listed one, as it names the version
    // actually read.
    if (!keepServerVersion(created, false, server, s.resource, r.etag.empty() ? s.etag : r.etag)) return false;
    out_.pulled.insert(created);
    ++out_.summary.pulledNew;
    return true;
  }

  bool pullChanged(cards::Stamp created, const std::string& resource, const std::string& etag) {
    const dav::CardResource& r = fetched_[resource];
    if (r.status.outcome == dav::DavOutcome::NotFound) {
      // The resource is gone from the server, so the card here is deleted as in a DeleteHere step.
      if (!forget(created, true)) return false;
      ++out_.summary.deletedHere;
      return true;
    }
    if (!r.status.ok()) return failed(r.status.message);
    const interchange::ServerCard server = interchange::readServerCard(r.vcard);
    if (!readable(resource, server)) return true;
    if (!keepServerVersion(created, true, server, resource, r.etag.empty() ? etag : r.etag)) return false;
    ++out_.summary.pulledChanged;
    return true;
  }

  // `etag` empty: a first PUT (If-None-Match); otherwise If-Match it.
  bool push(cards::Stamp created, const std::string& resource, const std::string& etag) {
    std::optional<cards::CardRecord> card;
    cards::CardDetails details;
    // A card that is no longer live has nothing to send, so the step counts as done.
    if (!local(writes_.live(created, card), "Can't Read Card File") || !card) return !card;
    if (!readDetails(created, details)) return false;
    const std::string text = interchange::serverCardText(*card, details, settings_.version);
    dav::WriteResult w = etag.empty() ? client_.create(settings_.bookUrl, resource, text)
                                      : client_.update(settings_.bookUrl, resource, text, etag);
    if (w.status.outcome == dav::DavOutcome::NotFound && !etag.empty())
      w = client_.create(settings_.bookUrl, resource, text);  // deleted there meanwhile: the edit wins
    // The write just refused counts as the first attempt: refetchAndResolve hands 3 - 1 = 2 to
    // resolve, which can write twice more before 0 ends the sync.
    if (w.status.outcome == dav::DavOutcome::PreconditionFailed) return refetchAndResolve(created, resource, kResolveAttempts);
    if (refusedCard(w.status)) return refused(*card, resource, w.status);
    if (!w.status.ok()) return failed(w.status.message);
    if (!keepSynced(created, *card, details, resource, w.etag)) return false;
    ++(etag.empty() ? out_.summary.pushedNew : out_.summary.pushedChanged);
    return true;
  }

  bool deleteOnServer(const PlannedStep& s) {
    const dav::DavStatus removed = client_.remove(settings_.bookUrl, s.resource, s.etag);
    if (removed.outcome == dav::DavOutcome::PreconditionFailed) {
      // Changed there since: the edit wins and the card comes back.
      if (!refetch(s.resource)) return false;
      // The tombstone's stamp is used again: its details row supplies the UID if the server card
      // has none, retire finds no live card, and the server's version is added as live.
      return pullChanged(s.created, s.resource, fetched_[s.resource].etag);
    }
    if (!removed.ok() && removed.outcome != dav::DavOutcome::NotFound) return failed(removed.message);
    if (!forget(s.created, false)) return false;
    ++out_.summary.deletedOnServer;
    return true;
  }

  bool refetch(const std::string& resource) {
    fetched_[resource] = client_.get(settings_.bookUrl, resource);
    const dav::CardResource& r = fetched_[resource];
    // A missing resource is a result for the callers to handle, not an error.
    return r.status.ok() || r.status.outcome == dav::DavOutcome::NotFound || failed(r.status.message);
  }

  bool refetchAndResolve(cards::Stamp created, const std::string& resource, int attempts) {
    if (!refetch(resource)) return false;
    return resolve(created, resource, fetched_[resource].etag, attempts - 1);
  }

  // A card changed on both sides: an equal card settles quietly; otherwise
  // the later version stays and the other is the card's older version.
  bool resolve(cards::Stamp created, const std::string& resource, const std::string& etag, int attempts) {
    if (attempts <= 0) return failed(resource + " changes on the server again each time it is written");
    const dav::CardResource& r = fetched_[resource];
    // Deleted on the server while edited here: the edit wins and creates the resource again.
    if (r.status.outcome == dav::DavOutcome::NotFound) return push(created, resource, {});
    if (!r.status.ok()) return failed(r.status.message);
    const std::string serverEtag = r.etag.empty() ? etag : r.etag;
    const interchange::ServerCard server = interchange::readServerCard(r.vcard);
    if (!readable(resource, server)) return true;
    std::optional<cards::CardRecord> card;
    cards::CardDetails details;
    if (!local(writes_.live(created, card), "Can't Read Card File")) return false;
    if (!card) return pullChanged(created, resource, serverEtag);
    if (!readDetails(created, details)) return false;
    cards::CardRecord theirs = serverRecord(server, created);
    cards::CardDetails theirDetails = server.mapped.details;
    // The UID is part of the digest, so it is made equal first; otherwise cards that differ only
    // there would count as a conflict.
    theirDetails.uid = details.uid;
    // Equal contents need no write to either card version, only the new server state.
    if (cardDigest(theirs, theirDetails) == cardDigest(*card, details))
      return keepSynced(created, *card, details, resource, serverEtag);

    // server.changed is passed without a fallback, so a server card without a stamp loses;
    // serverRecord's use of now only fills the record.
    const ConflictDecision decision = resolveConflict(card->changed(), server.changed, settings_.now);
    const std::string name = cardName(*card);
    if (decision.serverClockAhead) out_.summary.clockProblems.push_back(name + " (" + resource + ")");
    if (decision.serverWins) {
      if (!keepServerVersion(created, true, server, resource, serverEtag)) return false;
      out_.summary.conflicts.push_back(name + ": the server's version kept, this card file's is its older version");
      return true;
    }
    const std::string text = interchange::serverCardText(*card, details, settings_.version);
    const dav::WriteResult w = client_.update(settings_.bookUrl, resource, text, serverEtag);
    if (w.status.outcome == dav::DavOutcome::PreconditionFailed) return refetchAndResolve(created, resource, attempts);
    if (refusedCard(w.status)) return refused(*card, resource, w.status);
    if (!w.status.ok()) return failed(w.status.message);
    // Added only after the server took the write, since a refused attempt would otherwise leave
    // one older version per retry. It shares the live card's created stamp and is told apart by
    // DELETED.
    theirs.DELETED = 1;
    if (!local(writes_.add(theirs), "Can't Add Older Version")) return false;
    if (!keepSynced(created, *card, details, resource, w.etag)) return false;
    out_.summary.conflicts.push_back(name + ": this card file's version kept, the server's is its older version");
    return true;
  }

  // --- the card file's writes

  cards::CardRecord serverRecord(const interchange::ServerCard& server, cards::Stamp created) const {
    cards::CardRecord record = server.mapped.record;
    record.setCreated(created);
    record.setChanged(server.changed.value_or(settings_.now));
    record.DELETED = 0;
    return record;
  }

  // The card's details, with the UID given to it by this sync when it had none.
  bool readDetails(cards::Stamp created, cards::CardDetails& details) {
    if (!local(writes_.details(created, details), "Can't Read Card Details")) return false;
    // Takes the UID that run minted, since the card's resource is named by it; a fresh one is the
    // fallback for a card that run minted none for.
    if (details.uid.empty()) {
      const auto minted = minted_.find(created);
      details.uid = minted != minted_.end() ? minted->second : cards::MintUid();
    }
    return true;
  }

  // The server's version becomes the card's live one (the live one, if
  // any, its older version), with the server state of `etag`.
  bool keepServerVersion(cards::Stamp created, bool known, const interchange::ServerCard& server,
                         const std::string& resource, const std::string& etag) {
    cards::CardDetails stored;
    // A card new here has no row and no live version; stored then stays empty.
    if (known) {
      if (!local(writes_.details(created, stored), "Can't Read Card Details")) return false;
      // Retired before the add, because live finds a card by stamp and DELETED 0, and two such
      // records would share that key.
      if (!local(writes_.retire(created), "Can't Rewrite Card")) return false;
    }
    const cards::CardRecord record = serverRecord(server, created);
    if (!local(writes_.add(record), "Can't Add Card")) return false;
    cards::CardDetails details = server.mapped.details;
    // The server's UID comes first, then the one kept here, then a new one; it is settled before
    // the digest, which covers it.
    if (details.uid.empty()) details.uid = stored.uid.empty() ? cards::MintUid() : stored.uid;
    details.server = {resource, etag, cardDigest(record, details)};
    return local(writes_.putDetails(created, details), "Can't Store Card Details");
  }

  // The card as it is here is what the server holds under `etag` (empty:
  // the server sent none, so it is asked).
  bool keepSynced(cards::Stamp created, const cards::CardRecord& card, cards::CardDetails details,
                  const std::string& resource, std::string etag) {
    if (etag.empty()) {
      const dav::CardResource r = client_.get(settings_.bookUrl, resource);
      if (!r.status.ok()) return failed(r.status.message);
      etag = r.etag;
    }
    details.tombstone = false;
    // The digest kept here is what readLocalCards compares next time, so a card left alone is then
    // reported as unchanged.
    details.server = {resource, etag, cardDigest(card, details)};
    return local(writes_.putDetails(created, details), "Can't Store Card Details");
  }

  // The card's row goes (and, with `deleteCard`, the live card becomes a
  // deleted version).
  bool forget(cards::Stamp created, bool deleteCard) {
    if (deleteCard && !local(writes_.retire(created), "Can't Delete Card")) return false;
    // Empty details have no server resource, so readLocalCards no longer reports a tombstone for
    // this stamp.
    return local(writes_.putDetails(created, {}), "Can't Store Card Details");
  }

  // The server answered for this one card (too large, a UID it holds
  // under another name, not allowed): the sync goes on without it.
  static bool refusedCard(const dav::DavStatus& status) {
    const bool answeredForTheCard = status.outcome == dav::DavOutcome::HttpError ||
                                    status.outcome == dav::DavOutcome::Forbidden;
    // With an HttpError outcome, a 413 is held against this card alone, while a 503 stops the
    // sync.
    return answeredForTheCard && status.httpStatus >= 400 && status.httpStatus < 500;
  }

  bool refused(const cards::CardRecord& card, const std::string& resource, const dav::DavStatus& status) {
    out_.summary.refused.push_back(cardName(card) + " (" + resource + "): " + status.message);
    // Returns true so that the sync goes on; without a new server state the card still counts as
    // changed next time.
    return true;
  }

  bool readable(const std::string& resource, const interchange::ServerCard& server) {
    if (server.problem.empty()) return true;
    out_.summary.passedOver.push_back(resource + ": " + server.problem);
    return false;
  }

  // A failure passed through here inside a step stops the whole sync: transaction sees localError_
  // and undoes the chunk, while chunks committed earlier stay.
  bool local(cards::Outcome outcome, std::string_view what) {
    if (outcome.ok()) return true;
    localError_ = interchange::postedFailure(what);
    out_.error = localError_;
    return false;
  }

  bool failed(std::string error) {
    out_.error = std::move(error);
    return false;
  }

  cards::CardFile& file_;
  cards::DetailsFile& details_;
  dav::CardDavClient& client_;
  const SyncSettings& settings_;
  SyncOutcome& out_;
  CardWrites writes_;
  std::map<cards::Stamp, std::string> minted_;  // UIDs given by this sync
  // By resource name. A std::map keeps references valid as entries are added, and the steps hold
  // such references across requests.
  std::map<std::string, dav::CardResource> fetched_;
  std::string localError_;
};

}  // namespace

SyncOutcome runSync(cards::CardFile& cardFile, cards::DetailsFile& details, dav::CardDavClient& client,
                    const SyncSettings& settings) {
  // out is filled through a reference, so a failed sync also returns its error and the summary of
  // what it did.
  SyncOutcome out;
  Syncer syncer(cardFile, details, client, settings, out);
  out.ok = syncer.run();
  return out;
}

}  // namespace quillet::sync
