// The outcome of an HTTP status and the message made of a server's answer.
#include "dav/dav_status.h"

#include <gtest/gtest.h>

namespace quillet::dav {
namespace {

TEST(DavStatus, EachStatusHasItsOutcome) {
  struct Case {
    int code;
    DavOutcome outcome;
  };
  const Case cases[] = {{200, DavOutcome::Ok},
                        {201, DavOutcome::Ok},
                        {204, DavOutcome::Ok},
                        {207, DavOutcome::Ok},
                        {401, DavOutcome::AuthenticationFailed},
                        {403, DavOutcome::Forbidden},
                        {404, DavOutcome::NotFound},
                        {410, DavOutcome::NotFound},
                        {412, DavOutcome::PreconditionFailed},
                        {409, DavOutcome::HttpError},
                        {500, DavOutcome::HttpError},
                        {302, DavOutcome::HttpError}};
  for (const Case& c : cases) EXPECT_EQ(outcomeForHttpStatus(c.code), c.outcome) << c.code;
}

TEST(DavStatus, TheMessageHoldsTheServersWordsOnOneShortLine) {
  const DavStatus html = statusFromAnswer(
      507, "<html>\r\n<head><title>507</title></head><body>\n<p>Quota\texceeded</p>\x01</body></html>");
  EXPECT_EQ(html.outcome, DavOutcome::HttpError);
  EXPECT_EQ(html.httpStatus, 507);
  EXPECT_EQ(html.message, "The server answered 507: 507 Quota exceeded");

  EXPECT_EQ(statusFromAnswer(500, "").message, "The server answered 500");
  EXPECT_TRUE(statusFromAnswer(201, "Created").message.empty());

  const std::string longBody(1000, 'x');
  const std::string message = statusFromAnswer(500, "\xC3\xA9" + longBody).message;
  EXPECT_LT(message.size(), 260u);
  EXPECT_TRUE(message.ends_with("..."));
}

}  // namespace
}  // namespace quillet::dav
