/*
 * Reads and writes the vCard resources of one address book. Each operation first turns the
 * caller's URL into a Url, then sends its request through http_ (multiget sends one per batch),
 * and returns early with the reason in the status when either step fails. Answers that list
 * resources go through readMultistatus, and responseMember maps their hrefs to the names callers
 * use. Both create and update go through put and differ in the condition header. ETags and sync
 * tokens are not kept here between calls: the caller stores them and passes them back.
 */
#include "dav/carddav_client.h"

#include <map>

#include "dav/answers.h"
#include "dav/http_client.h"
#include "dav/request_bodies.h"

namespace quillet::dav {
namespace {

constexpr std::string_view kXmlType = "application/xml; charset=utf-8";
constexpr std::string_view kVcardType = "text/vcard; charset=utf-8";

// listEtags asks for the resource type along with the ETag so that isCollection can tell
// sub-collections from cards.
const PropertyName kEtag{kDavNamespace, "getetag"};
const PropertyName kResourceType{kDavNamespace, "resourcetype"};
const PropertyName kAddressData{kCardDavNamespace, "address-data"};

// A response that carries no resourcetype counts as a plain resource.
bool isCollection(const DavResponse& response) {
  const XmlElement* type = response.property(kDavNamespace, "resourcetype");
  return type && type->child(kDavNamespace, "collection");
}

// The member name of a response's href inside the collection the answer came
// from; nothing for the collection itself and for anything outside it. Only
// the path counts: a server behind a proxy may write absolute hrefs with its
// own inside name, and every later request goes to the caller's URL anyway.
std::optional<std::string> responseMember(const HttpResponse& answer, const DavResponse& response) {
  // The base is the URL that finally answered, after redirects, because a relative href is
  // relative to that place and not to the URL first asked.
  const std::optional<Url> href = resolveHref(answer.finalUrl, response.href);
  if (!href) return std::nullopt;
  return memberName(answer.finalUrl.path, href->path);
}

// A missing ETag and a blank one both come back as an empty string, so callers need a single test.
// Trimming matters because XML text may be surrounded by indentation.
std::string etagOf(const DavResponse& response) {
  return trimmedCopy(response.propertyText(kDavNamespace, "getetag").value_or(""));
}

// One resource of a multiget answer; a response without the card's text (a
// 404 for it, or a server that left it out) is the missing card.
CardResource cardFrom(const DavResponse& response, const std::string& name) {
  CardResource card;
  card.name = name;
  const std::optional<std::string> data = response.propertyText(kCardDavNamespace, "address-data");
  // Either the response failed or its text is missing. A 507 keeps its code and becomes HttpError;
  // a 200 without address-data is reported as 404, NotFound.
  if (response.status >= 300 || !data) {
    const int code = response.status >= 300 ? response.status : 404;
    card.status = {outcomeForHttpStatus(code), code, "The server did not send " + name};
    return card;
  }
  card.etag = etagOf(response);
  card.vcard = *data;
  return card;
}

// A change or deletion needs the ETag the caller last saw; without one the
// condition cannot be stated, which the caller meets as it meets a 412: by
// fetching the server's card.
DavStatus noEtag(std::string_view name) {
  // The HTTP status is 0 because this refusal is made before a request is sent.
  return {DavOutcome::PreconditionFailed, 0, "No ETag is known for " + std::string(name) + "; fetch it first"};
}

}  // namespace

// Versions are compared as exact text, so "3" does not match "3.0".
bool AddressBook::supportsVersion(std::string_view version) const {
  for (const std::string& v : vcardVersions)
    if (v == version) return true;
  return false;
}

// The header only declares HttpClient, so the constructor and destructor stand here, where the
// type is complete and unique_ptr can delete it.
CardDavClient::CardDavClient(ConnectionOptions options) : http_(std::make_unique<HttpClient>(std::move(options))) {}

CardDavClient::~CardDavClient() = default;

// Sends one WebDAV request; a transport failure comes back inside the response. An empty `depth`
// leaves the Depth header out, as MKCOL needs.
HttpResponse CardDavClient::davRequest(const std::string& method, const Url& url, std::string_view depth,
                                       std::string body) {
  HttpRequest request{method, url, {}, std::move(body)};
  if (!depth.empty()) request.headers.emplace_back("Depth", std::string(depth));
  // Tests request.body and not `body`, which was moved from two lines above.
  if (!request.body.empty()) request.headers.emplace_back("Content-Type", std::string(kXmlType));
  return http_->send(request);
}

EtagListing CardDavClient::listEtags(std::string_view bookUrl) {
  EtagListing listing;
  const std::optional<Url> url = callerUrl(bookUrl, listing.status);
  if (!url) return listing;
  // Depth 1 covers the collection and its direct members. The collection's own entry is dropped
  // below, as responseMember gives it no name.
  const HttpResponse answer = davRequest("PROPFIND", *url, "1", propfindBody({kEtag, kResourceType}));
  const std::optional<Multistatus> multistatus = readMultistatus(answer, listing.status);
  if (!multistatus) return listing;
  for (const DavResponse& response : multistatus->responses) {
    std::optional<std::string> name = responseMember(answer, response);
    // A resource without an ETag is left out: the caller could not compare it later, and update
    // and remove refuse an empty ETag.
    if (!name || isCollection(response) || etagOf(response).empty()) continue;
    listing.resources.push_back({std::move(*name), etagOf(response)});
  }
  return listing;
}

SyncChanges CardDavClient::syncCollection(std::string_view bookUrl, std::string_view syncToken) {
  SyncChanges changes;
  const std::optional<Url> url = callerUrl(bookUrl, changes.status);
  if (!url) return changes;
  const HttpResponse answer = davRequest("REPORT", *url, "0", syncCollectionBody(syncToken, {kEtag}));
  // This has to come before readMultistatus, which would report a 403 of this kind as an ordinary
  // failure, and the caller would not learn that it must start again with a full listing.
  if (answer.transport.ok() && answer.code >= 400 && answer.code < 500 &&
      isDavErrorWith(answer.body, kDavNamespace, "valid-sync-token")) {
    changes.status = {DavOutcome::InvalidSyncToken, answer.code, "The server no longer knows the sync token"};
    return changes;
  }
  const std::optional<Multistatus> multistatus = readMultistatus(answer, changes.status);
  if (!multistatus) return changes;
  // Taken from a truncated answer too, since the next call needs this token to fetch the rest.
  changes.syncToken = multistatus->syncToken;
  for (const DavResponse& response : multistatus->responses) {
    const std::optional<Url> href = resolveHref(answer.finalUrl, response.href);
    // Checked before the name is worked out: the 507 stands on the collection itself, which has no
    // member name and is skipped just below.
    if (href && response.status == 507 && samePath(href->path, answer.finalUrl.path)) changes.truncated = true;
    std::optional<std::string> name = responseMember(answer, response);
    if (!name) continue;
    // In a sync answer a 404 marks a member as removed. It carries no ETag, so it must be sorted
    // out before the ETag test.
    if (response.status == 404)
      changes.removed.push_back(std::move(*name));
    else if (!isCollection(response) && !etagOf(response).empty())
      changes.changed.push_back({std::move(*name), etagOf(response)});
  }
  return changes;
}

// Fetches in batches, collects the cards by name, then lists them in the order asked. With 250
// names and a batch of 100, the requests cover 0 to 99, 100 to 199 and 200 to 249. An empty
// `names` sends nothing and gives an empty, successful result.
MultigetResult CardDavClient::multiget(std::string_view bookUrl, const std::vector<std::string>& names,
                                       std::size_t batchSize) {
  MultigetResult result;
  const std::optional<Url> url = callerUrl(bookUrl, result.status);
  if (!url) return result;
  std::map<std::string, CardResource> found;
  // A batch size of 0 would leave `start` where it is and loop forever, so the step is at least 1.
  const std::size_t step = std::max<std::size_t>(batchSize, 1);
  for (std::size_t start = 0; start < names.size(); start += step) {
    const std::size_t end = std::min(names.size(), start + step);
    std::vector<std::string> hrefs;
    for (std::size_t i = start; i < end; ++i) hrefs.push_back(memberUrl(*url, names[i]).path);
    const HttpResponse answer = davRequest("REPORT", *url, "1", multigetBody(hrefs, {kEtag, kAddressData}));
    const std::optional<Multistatus> multistatus = readMultistatus(answer, result.status);
    // One failed batch ends the call and drops what earlier batches brought. `cards` matches
    // `names` one to one only when the overall status is ok.
    if (!multistatus) return result;
    for (const DavResponse& response : multistatus->responses) {
      std::optional<std::string> name = responseMember(answer, response);
      if (name) found[*name] = cardFrom(response, *name);
    }
  }
  // Servers may answer in another order or leave names out, so the result is built from `names`.
  // Cards are copied, not moved, because a name asked for twice must get its card both times.
  for (const std::string& name : names) {
    auto it = found.find(name);
    if (it != found.end()) {
      result.cards.push_back(it->second);
    } else {
      result.cards.push_back({{DavOutcome::NotFound, 404, "The server did not send " + name}, name, {}, {}});
    }
  }
  return result;
}

CardResource CardDavClient::get(std::string_view bookUrl, std::string_view name) {
  CardResource card;
  card.name = std::string(name);
  const std::optional<Url> url = callerUrl(bookUrl, card.status);
  if (!url) return card;
  HttpResponse answer = http_->send({"GET", memberUrl(*url, name), {{"Accept", "text/vcard"}}, {}});
  // Here the ETag comes from the answer's header, not from a property. It and the body are taken
  // only on success, so an error page does not end up as a card.
  card.status = answerStatus(answer);
  if (!card.status.ok()) return card;
  card.etag = std::move(answer.etag);
  card.vcard = std::move(answer.body);
  return card;
}

// `condition` is a header name and value. The server checks it as part of the write, so a change
// made by someone else in between gives a 412 and is not overwritten.
WriteResult CardDavClient::put(std::string_view bookUrl, std::string_view name, std::string_view vcard,
                               std::pair<std::string, std::string> condition) {
  WriteResult result;
  const std::optional<Url> url = callerUrl(bookUrl, result.status);
  if (!url) return result;
  HttpRequest request{"PUT", memberUrl(*url, name), {{"Content-Type", std::string(kVcardType)}}, std::string(vcard)};
  request.headers.push_back(std::move(condition));
  HttpResponse answer = http_->send(request);
  result.status = answerStatus(answer);
  if (result.status.ok()) result.etag = std::move(answer.etag);
  return result;
}

WriteResult CardDavClient::create(std::string_view bookUrl, std::string_view name, std::string_view vcard) {
  // The star matches any existing resource, so the PUT succeeds only while the name is free.
  return put(bookUrl, name, vcard, {"If-None-Match", "*"});
}

WriteResult CardDavClient::update(std::string_view bookUrl, std::string_view name, std::string_view vcard,
                                  std::string_view etag) {
  if (etag.empty()) return {noEtag(name), {}};
  // The ETag goes back as the caller gives it, quotes included; the server compares it with its
  // own.
  return put(bookUrl, name, vcard, {"If-Match", std::string(etag)});
}

DavStatus CardDavClient::remove(std::string_view bookUrl, std::string_view name, std::string_view etag) {
  if (etag.empty()) return noEtag(name);
  DavStatus status;
  const std::optional<Url> url = callerUrl(bookUrl, status);
  if (!url) return status;
  // A card that is already gone gives NotFound, not success; the caller decides whether that
  // matters.
  return answerStatus(http_->send({"DELETE", memberUrl(*url, name), {{"If-Match", std::string(etag)}}, {}}));
}

}  // namespace quillet::dav
