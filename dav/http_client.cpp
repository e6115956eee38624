/*
 * Sends HTTP requests over one curl handle and follows redirects itself. For each hop, send checks
 * that the password may travel there, makes a fresh Exchange and calls once; curl's callbacks fill
 * the Exchange, and once turns its flags and curl's result into a transport status. A redirect
 * then has to pass mayMove before the loop goes on. The handle and its error buffer are shared by
 * all requests of a client, so one client must not send from two threads at the same time.
 */
#include "dav/http_client.h"

#include <chrono>
#include <curl/curl.h>

#include "base/ascii.h"

namespace quillet::dav {
namespace {

// An address book of 10,000 cards of 2 KB each answers a full multiget in
// about 20 MB; anything past this limit is taken for a broken server rather
// than kept in memory.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024 * 1024;
// Servers chain a few redirects (well-known name, then principal); more than
// this is a loop.
constexpr int kMaxRedirects = 8;

// Other 3xx codes, such as 304, are handed to the caller as they are.
bool isRedirect(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// Curl's process-wide set-up, done once before the first handle.
void initCurlOnce() {
  // A local static is initialised once even when several threads create their first client
  // together.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Curl hands over header lines with their line ending, so CR and LF go too.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// What the callbacks gather during one hop. It must be new for each hop, or the body of a redirect
// would stand before the real answer. `options` has to be set before the transfer, as onProgress
// reads it.
struct Exchange {
  const ConnectionOptions* options = nullptr;
  std::string body;
  std::string etag;
  std::string contentType;
  std::string location;
  bool tooLarge = false;
  // Our own stall watch: curl's low-speed limit averages over a window of
  // several seconds, so a server that hangs after the request went out is
  // noticed late. Curl calls the progress function at least once a second.
  std::int64_t bytesMoved = 0;
  // The clock starts before the connection is made, so connecting counts as well. With the
  // defaults the connect limit of 10 seconds ends such a wait before the stall limit of 20.
  std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
  bool stalled = false;
};

// Curl may deliver the body in many pieces. Returning fewer bytes than it handed over makes it
// stop with a write error; `tooLarge` lets once name the real reason.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  if (exchange.body.size() + bytes > kMaxAnswerBytes) {
    exchange.tooLarge = true;
    return 0;
  }
  exchange.body.append(data, bytes);
  return bytes;
}

// Curl calls this with one header line at a time, the status line and the closing empty line
// included.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // a new answer (after a 100 Continue): forget the last one's headers
    exchange.etag.clear();
    exchange.contentType.clear();
    exchange.location.clear();
  }
  const std::size_t colon = line.find(':');
  // Lines without a colon hold no header, yet their full size must be returned or curl would abort
  // the transfer.
  if (colon == std::string_view::npos) return size * count;
  const std::string name = base::lowerAscii(line.substr(0, colon));
  const std::string value(trimmed(line.substr(colon + 1)));
  if (name == "etag")
    exchange.etag = value;
  else if (name == "content-type")
    exchange.contentType = value;
  else if (name == "location")
    exchange.location = value;
  return size * count;
}

// Any return value but 0 makes curl abort the transfer.
int onProgress(void* user, curl_off_t toReceive, curl_off_t received, curl_off_t toSend, curl_off_t sent) {
  auto& exchange = *static_cast<Exchange*>(user);
  const auto now = std::chrono::steady_clock::now();
  // Bytes in either direction count as movement. With a limit of 20 seconds and the last byte seen
  // at second 5, the first call at or after second 25 gives up.
  if (sent + received != exchange.bytesMoved) {
    exchange.bytesMoved = sent + received;
    exchange.lastMoved = now;
  } else if (now - exchange.lastMoved >= std::chrono::seconds(exchange.options->stallTimeoutSeconds)) {
    exchange.stalled = true;
    return 1;
  }
  // Without a caller's callback the stall watch above still runs.
  if (!exchange.options->progress) return 0;
  return exchange.options->progress(TransferProgress{sent, toSend, received, toReceive}) ? 0 : 1;
}

// A stall and an oversized body also end in curl errors, but once tests its flags first, so an
// abort that arrives here is the caller's cancel.
DavOutcome outcomeForCurl(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return DavOutcome::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT: return DavOutcome::TimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return DavOutcome::ConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR: return DavOutcome::TlsFailed;
    case CURLE_ABORTED_BY_CALLBACK: return DavOutcome::Cancelled;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return DavOutcome::BadUrl;
    // Curl codes not listed are reported as ConnectFailed; curl's own text still goes into the
    // message.
    default: return DavOutcome::ConnectFailed;
  }
}

// Basic authentication puts the password in every request; unencrypted it
// may only go to this machine.
bool credentialsSafeFor(const ConnectionOptions& options, const Url& url) {
  // With no user there is no password to protect, so plain HTTP is allowed to any host.
  return options.user.empty() || url.scheme == "https" || isLoopbackHost(url.host);
}

// An answer made up here, with no body or headers; `url` is the hop at which the request ended.
HttpResponse failure(DavOutcome outcome, int code, std::string message, const Url& url) {
  HttpResponse response;
  response.transport = {outcome, code, std::move(message)};
  response.finalUrl = url;
  return response;
}

}  // namespace

// Curl keeps the address of `errors`, so this object must stay in place while the handle is in
// use; the client holds it by pointer.
struct HttpClient::Impl {
  ConnectionOptions options;
  CURL* handle = nullptr;
  char errors[CURL_ERROR_SIZE] = {};

  HttpResponse once(const HttpRequest& request, Exchange& exchange);
};

HttpClient::HttpClient(ConnectionOptions options) : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->options = std::move(options);
  // This may give null; send checks for it and reports the failure.
  impl_->handle = curl_easy_init();
}

HttpClient::~HttpClient() {
  if (impl_->handle) curl_easy_cleanup(impl_->handle);
}

// Performs a single hop and does not follow redirects. `exchange` receives the headers and body;
// the response gets the code, the URL and the transport status.
HttpResponse HttpClient::Impl::once(const HttpRequest& request, Exchange& exchange) {
  HttpResponse response;
  response.finalUrl = request.url;
  // Clears the options of the last request, or its method and body would carry over into this one.
  // Curl keeps open connections across a reset, so they can be used again.
  curl_easy_reset(handle);
  const std::string url = request.url.toString();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Left to send, so that the password and origin checks run before each hop.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quillet CardDAV");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host being asked.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
  // A proxy's own loopback is not ours: this machine's servers are reached directly.
  if (isLoopbackHost(request.url.host)) curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
  if (!options.user.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, options.user.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, options.password.c_str());
  }
  if (request.method == "GET") {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // A request without a body (DELETE) sends none; a PUT of an empty text still sends its length.
    if (!request.body.empty() || request.method == "PUT") {
      // Curl does not copy this data; `request` outlives the transfer, so the pointer stays valid.
      // The explicit size lets the body hold null bytes.
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
  }
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
  // Curl copies each line, so the temporary string may go, but the list itself must live until the
  // transfer is over and is freed after it.
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  // Curl does not call the progress function unless this is switched off, and the stall watch
  // depends on it.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  // Curl does not fill the buffer for every error, so an older message could otherwise be shown
  // for this one.
  errors[0] = '\0';
  const CURLcode result = curl_easy_perform(handle);
  curl_slist_free_all(headers);
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  response.code = static_cast<int>(code);
  // The flags go before curl's result, which would only say that a callback stopped the transfer.
  // The code stays 0 when no answer came.
  if (exchange.stalled) {
    response.transport = {
        DavOutcome::TimedOut, 0,
        request.url.host + " sent nothing for " + std::to_string(options.stallTimeoutSeconds) + " seconds"};
  } else if (exchange.tooLarge) {
    response.transport = {DavOutcome::BadResponse, response.code, "The server's answer is larger than 64 MB"};
  } else if (result != CURLE_OK) {
    const std::string detail = errors[0] ? errors : curl_easy_strerror(result);
    response.transport = {outcomeForCurl(result), 0, "No answer from " + request.url.host + ": " + detail};
  }
  return response;
}

// Within one origin nobody is asked; elsewhere a missing callback means no. Discovery also uses
// this for hrefs that lead to another host.
bool HttpClient::mayMove(const Url& from, const Url& to) const {
  return sameOrigin(from, to) || (impl_->options.acceptRedirect && impl_->options.acceptRedirect(to.toString()));
}

HttpResponse HttpClient::send(const HttpRequest& first) {
  if (!impl_->handle) return failure(DavOutcome::ConnectFailed, 0, "The HTTP library could not start", first.url);
  HttpRequest request = first;
  for (int hop = 0;; ++hop) {
    // Checked on every hop, because an accepted redirect may lead from https to http.
    if (!credentialsSafeFor(impl_->options, request.url)) {
      return failure(DavOutcome::InsecureRefused, 0,
                     "The password is not sent unencrypted to " + request.url.host + "; use an https:// URL",
                     request.url);
    }
    Exchange exchange;
    exchange.options = &impl_->options;
    HttpResponse response = impl_->once(request, exchange);
    // A redirect code without a Location has nowhere to go and is returned as the answer.
    if (!response.transport.ok() || !isRedirect(response.code) || exchange.location.empty()) {
      response.body = std::move(exchange.body);
      response.etag = std::move(exchange.etag);
      response.contentType = std::move(exchange.contentType);
      return response;
    }
    // Location may be relative; it is resolved against this hop's URL, not the first one.
    std::optional<Url> next = resolveHref(request.url, exchange.location);
    if (!next)
      return failure(DavOutcome::BadResponse, response.code, "The server redirected to an unusable URL", request.url);
    // Eight redirects are followed, so at most nine requests go out. Tested before mayMove, so the
    // caller is not asked about a move that will not happen.
    if (hop == kMaxRedirects)
      return failure(DavOutcome::RedirectRefused, response.code, "The server redirected too many times", request.url);
    if (!mayMove(request.url, *next)) {
      return failure(DavOutcome::RedirectRefused, response.code,
                     "The server redirected to another host, " + next->origin(), request.url);
    }
    // The other codes keep method and body, so a redirected PROPFIND is still a PROPFIND at the
    // new place.
    if (response.code == 303) {  // "see other" asks for a GET of the new place
      request.method = "GET";
      request.body.clear();
    }
    // The headers stay as they were, so a condition such as If-Match goes along to the new URL.
    request.url = std::move(*next);
  }
}

}  // namespace quillet::dav
