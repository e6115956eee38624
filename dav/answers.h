// What the client operations share in reading an answer: the status of a
// transport failure or an HTTP code, a 207 body as a Multistatus, a URL given
// by the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dav/dav_status.h"
#include "dav/http_client.h"
#include "dav/multistatus.h"
#include "dav/url.h"

namespace quillet::dav {

// The transport's failure, or the outcome of the answer's code.
DavStatus answerStatus(const HttpResponse& response);

// The multistatus of a 207 answer; otherwise (another code, bad XML) nothing,
// with `status` saying why.
std::optional<Multistatus> readMultistatus(const HttpResponse& response, DavStatus& status);

// The caller's URL, or nothing with a BadUrl `status`.
std::optional<Url> callerUrl(std::string_view text, DavStatus& status);

// `text` without surrounding white space.
std::string trimmedCopy(std::string_view text);

}  // namespace quillet::dav
