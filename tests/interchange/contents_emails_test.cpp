// The addresses found in a card's contents: the labelled lines imports
// write, and lines that are clearly an address and nothing more.
#include "interchange/contents_emails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::interchange {
namespace {

TEST(ContentsEmails, LabelledLinesAndAddressesAloneGiveTheirAddressWithItsType) {
  struct Case {
    const char* contents;
    std::vector<ContentsEmail> want;
  };
  const Case cases[] = {
      {"Email: a@b.example", {{"a@b.example", ""}}},
      {"Email (Home): a@b.example\r\nEmail (Work): c@d.example", {{"a@b.example", "Home"}, {"c@d.example", "Work"}}},
      {"E-mail Address: a@b.example\nE-mail 2 Address: c@d.example", {{"a@b.example", ""}, {"c@d.example", ""}}},
      {"E-mail (* Home): a@b.example", {{"a@b.example", "Home"}}},
      {"email: mailto:a@b.example\rEMAIL: Anna <c@d.example>", {{"a@b.example", ""}, {"c@d.example", ""}}},
      {"Met at the fair\r\n  zoë@müller.example  ", {{"zoë@müller.example", ""}}},
      // One address once, the first line's type kept.
      {"Email (Home): A@B.example\r\na@b.example", {{"A@B.example", "Home"}}},
      // Not an address, or not an e-mail line.
      {"Web: http://user@host.example/\r\nwrite to ned@ the office\r\nned @ home.example\r\n"
       "a@localhost\r\na@b..example\r\n.a@b.example\r\na@-b.example\r\na@b@c.example\r\nEmail: none\r\n"
       "Emails (Home): a@b.example\r\n<a@b.example>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const std::vector<ContentsEmail> got = contentsEmails(c.contents);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].address, c.want[i].address);
      EXPECT_EQ(got[i].label, c.want[i].label);
    }
  }
}

}  // namespace
}  // namespace quillet::interchange
