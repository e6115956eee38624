// Reading the servers' WebDAV XML: any prefixes, properties only from 2xx
// propstats, per-response status, the sync token, and refusals of what is not
// a multistatus or would expand entities. The request bodies come back
// through the same parser.
#include "dav/multistatus.h"

#include <gtest/gtest.h>

#include "dav/request_bodies.h"

namespace quillet::dav {
namespace {

// Feeds literal XML strings to parseMultistatus, statusLineCode and isDavErrorWith and compares
// the results, so no server takes part. A parsed answer is read from the outside in: first the
// token and the number of responses, then each response's href and status, then its properties
// looked up by namespace and name. The refusal test passes on only if each bad input gives both no
// result and a reason. The last test goes the other way: it builds request bodies and searches
// their text for the escaped form.
TEST(Multistatus, ReadsResponsesWhateverThePrefixes) {
  const std::string body =
      "<?xml version='1.0'?>\n"
      "<x:multistatus xmlns:x='DAV:' xmlns:card='urn:ietf:params:xml:ns:carddav'>\n"
      " <x:sync-token> http://s/sync/7 </x:sync-token>\n"
      " <x:response><x:href> /book/a.vcf </x:href>\n"
      "  <x:propstat><x:prop><x:getetag>\"e1\"</x:getetag><card:address-data>BEGIN:VCARD\r\nEND:VCARD\r\n"
      "</card:address-data></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>\n"
      "  <x:propstat><x:prop><x:displayname/></x:prop><x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>\n"
      " </x:response>\n"
      " <response xmlns='DAV:'><href>/book/gone.vcf</href><status>HTTP/1.1 404 Not Found</status></response>\n"
      " <x:response><x:href>/book/</x:href><x:propstat><x:prop><x:resourcetype><x:collection/><card:addressbook/>"
      "</x:resourcetype></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>\n"
      "</x:multistatus>";
  const std::optional<Multistatus> parsed = parseMultistatus(body);
  // This has to stop the test on failure, because the lines below dereference the optional.
  ASSERT_TRUE(parsed);
  // The body has a blank on each side of the token, so the equality also shows that the text is
  // trimmed.
  EXPECT_EQ(parsed->syncToken, "http://s/sync/7");
  ASSERT_EQ(parsed->responses.size(), 3u);

  const DavResponse& card = parsed->responses[0];
  EXPECT_EQ(card.href, "/book/a.vcf");
  // Zero stands for no status on the response itself. This one carries statuses only inside its
  // propstats, while gone.vcf below has its own and reports 404.
  EXPECT_EQ(card.status, 0);
  // The double quotes belong to the ETag value and must survive parsing.
  EXPECT_EQ(card.propertyText(kDavNamespace, "getetag"), "\"e1\"");
  // The body holds CRLF line ends, but an XML parser turns each into a single LF, so the card text
  // comes back with LF only.
  EXPECT_EQ(card.propertyText(kCardDavNamespace, "address-data"), "BEGIN:VCARD\nEND:VCARD\n");
  EXPECT_FALSE(card.propertyText(kDavNamespace, "displayname")) << "a 404 propstat is not a property";

  EXPECT_EQ(parsed->responses[1].href, "/book/gone.vcf");
  EXPECT_EQ(parsed->responses[1].status, 404);

  const XmlElement* type = parsed->responses[2].property(kDavNamespace, "resourcetype");
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->child(kCardDavNamespace, "addressbook"));
  EXPECT_FALSE(type->child(kDavNamespace, "addressbook")) << "names match with their namespace";
}

TEST(Multistatus, RefusesWhatIsNotAMultistatus) {
  // Each level multiplies by ten: a is 10 characters, b is 100, and c would put 1000 into the
  // href.
  const std::string billionLaughs =
      "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
      "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]>"
      "<multistatus xmlns='DAV:'><response><href>&c;</href></response></multistatus>";
  // One entity of a single character is refused as well, so the rule does not depend on how large
  // the expansion grows.
  const std::string declared =
      "<?xml version='1.0'?><!DOCTYPE multistatus [<!ENTITY e 'x'>]>"
      "<multistatus xmlns='DAV:'><response><href>&e;</href></response></multistatus>";
  // The last entry has the right element name but no DAV: namespace, which is enough to refuse it.
  // The views point into the two strings above, which must outlive the loop.
  const std::string_view answers[] = {billionLaughs,
                                      declared,
                                      "",
                                      "not xml",
                                      "<multistatus xmlns='DAV:'><response>",
                                      "<html><body>Login</body></html>",
                                      "<multistatus><response/></multistatus>"};
  for (std::string_view bad : answers) {
    // Declared inside the loop so that a reason left by an earlier input cannot satisfy the check
    // for this one.
    std::string reason;
    EXPECT_FALSE(parseMultistatus(bad, &reason)) << bad;
    EXPECT_FALSE(reason.empty());
  }
}

TEST(Multistatus, StatusLinesAndPreconditionErrors) {
  EXPECT_EQ(statusLineCode("HTTP/1.1 200 OK"), 200);
  EXPECT_EQ(statusLineCode("HTTP/1.0 507 Insufficient Storage"), 507);
  // A code of four digits gives 0 and is not cut down to 200.
  for (std::string_view bad : {"", "200 OK", "HTTP/1.1", "HTTP/1.1 2000", "HTTP/1.1 abc"})
    EXPECT_EQ(statusLineCode(bad), 0) << bad;

  EXPECT_TRUE(
      isDavErrorWith("<D:error xmlns:D='DAV:'><D:valid-sync-token/></D:error>", kDavNamespace, "valid-sync-token"));
  // A well-formed DAV error that names another condition must not match.
  EXPECT_FALSE(isDavErrorWith("<error xmlns='DAV:'><number-of-matches-within-limits/></error>", kDavNamespace,
                              "valid-sync-token"));
  EXPECT_FALSE(isDavErrorWith("Forbidden", kDavNamespace, "valid-sync-token"));
}

TEST(Multistatus, RequestBodiesAreWellFormedAndEscapeTheCallersText) {
  const std::string body = multigetBody({"/book/a&b.vcf", "/book/<x>.vcf"}, {{kDavNamespace, "getetag"}});
  EXPECT_NE(body.find("<d:href>/book/a&amp;b.vcf</d:href>"), std::string::npos) << body;
  EXPECT_NE(body.find("<d:href>/book/&lt;x&gt;.vcf</d:href>"), std::string::npos) << body;
  EXPECT_NE(syncCollectionBody("tok\"en<", {}).find("<d:sync-token>tok&quot;en&lt;</d:sync-token>"), std::string::npos);
  // An empty token still writes the element, as an empty one; that is the form of a first sync.
  EXPECT_NE(syncCollectionBody("", {}).find("<d:sync-token/>"), std::string::npos);
  EXPECT_NE(makeAddressBookBody("Tom & Jerry").find("<d:displayname>Tom &amp; Jerry</d:displayname>"),
            std::string::npos);
}

}  // namespace
}  // namespace quillet::dav
