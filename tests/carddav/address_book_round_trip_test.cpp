// Address books that another client keeps on a CardDAV server (Radicale),
// brought into a card file and written back: PUT as that client would, GET,
// import, export as vCard 3.0, PUT each card back under the resource it came
// from. The server must still hold one resource per contact, each with every
// property it had, and importing what it holds again must add nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dav/carddav_client.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "interchange/content_line.h"
#include "interchange/text_codec.h"
#include "tests/dav/support/radicale_suite.h"
#include "tests/interchange/support/normalised_properties.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::dav::testing {
namespace {

using interchange::testing::entriesOf;
using interchange::testing::minus;
using interchange::testing::shown;

class AddressBookRoundTrip : public RadicaleSuite {
 protected:
  static void SetUpTestSuite() { startServer(); }
};

// The entries of a file, each as its own text from BEGIN to END.
std::vector<std::string> entryTexts(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = text.find("BEGIN:VCARD", at)) != std::string_view::npos;) {
    std::size_t end = text.find("END:VCARD", at);
    EXPECT_NE(end, std::string_view::npos) << "an entry without its END";
    if (end == std::string_view::npos) break;
    end += 9;
    if (text.substr(end, 2) == "\r\n") end += 2;
    else if (end < text.size() && text[end] == '\n') ++end;
    out.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// The one UID of a vCard, empty when it has none.
std::string uidOf(std::string_view vcard) {
  const std::vector<interchange::testing::Entry> entries = entriesOf(vcard);
  EXPECT_EQ(entries.size(), 1u);
  if (entries.size() != 1) return {};
  for (const std::string& p : entries[0].properties)
    if (p.starts_with(".UID:")) return p.substr(5);
  return {};
}

// An entry with a UID line after its VERSION.
std::string withUidLine(std::string entry, const std::string& uid) {
  const std::size_t version = entry.find("VERSION:");
  const std::size_t next = entry.find('\n', version);
  return entry.insert(next + 1, "UID:" + uid + "\r\n");
}

// What DAVx5 puts for a contact of Android's 2.1 export: the same properties
// as 3.0, quoted-printable undone (a line break escaped), bare types and
// BASE64 written as 3.0 has them, and a UID of its own.
std::string asAndroidClientPutsIt(std::string_view entry, const std::string& uid) {
  std::vector<interchange::LogicalLine> lines;
  EXPECT_FALSE(interchange::unfoldLines(entry, lines));
  std::string out;
  for (const interchange::LogicalLine& l : lines) {
    std::optional<interchange::ContentLine> c = interchange::parseContentLine(l);
    if (!c) {
      ADD_FAILURE() << "line " << l.line << ": " << l.text;
      continue;
    }
    if (c->name == "VERSION") {
      interchange::appendFolded(out, "VERSION:3.0");
      interchange::appendFolded(out, "UID:" + uid);
      continue;
    }
    if (c->hasValue("ENCODING", "QUOTED-PRINTABLE")) {
      std::string decoded = interchange::decodeQuotedPrintable(c->value), escaped;
      for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') continue;
        escaped += decoded[i] == '\n' || decoded[i] == '\r' ? std::string("\\n") : std::string(1, decoded[i]);
      }
      c->value = escaped;
    }
    std::erase_if(c->parameters, [](const interchange::Parameter& p) {
      return p.name == "CHARSET" || (p.name == "ENCODING" && p.values == std::vector<std::string>{"QUOTED-PRINTABLE"});
    });
    for (interchange::Parameter& p : c->parameters)
      if (p.name == "ENCODING" && p.values == std::vector<std::string>{"BASE64"}) p.values = {"b"};
    interchange::appendFolded(out, interchange::contentLineText(*c));
  }
  return out;
}

// How a client names and writes the `index`th entry of its address book.
struct Put {
  std::string name;
  std::string vcard;
};
using ClientPut = std::function<Put(const std::string& entry, std::size_t index)>;

// Apple's and Thunderbird's clients name a resource by the contact's UID.
Put namedByUid(const std::string& entry, std::size_t) { return {uidOf(entry) + ".vcf", entry}; }

struct Source {
  const char* fixture;
  const char* book;
  ClientPut put;
} const kSources[] = {
    // Google names its resources by an id of its own, which is the UID too.
    {"rich/google.vcf", "google",
     [](const std::string& entry, std::size_t i) {
       const std::string id = "c" + std::to_string(i) + "7f3a91e0d2b4c65";
       return Put{id, withUidLine(entry, id)};
     }},
    {"rich/apple.vcf", "apple", namedByUid},
    {"rich/thunderbird.vcf", "thunderbird", namedByUid},
    {"rich/android.vcf", "android",
     [](const std::string& entry, std::size_t i) {
       const std::string uuid = "0f8e2d6c-4b1a-4c3e-9d7f-00000000000" + std::to_string(i);
       return Put{uuid + ".vcf", asAndroidClientPutsIt(entry, uuid)};
     }},
};

// Every resource of the book, by name.
std::map<std::string, CardResource> everyResource(CardDavClient& client, const std::string& book) {
  const EtagListing listing = client.listEtags(book);
  EXPECT_TRUE(listing.status.ok()) << listing.status.message;
  std::vector<std::string> names;
  for (const ResourceEtag& r : listing.resources) names.push_back(r.name);
  const MultigetResult got = client.multiget(book, names);
  EXPECT_TRUE(got.status.ok()) << got.status.message;
  std::map<std::string, CardResource> out;
  for (const CardResource& card : got.cards) {
    EXPECT_TRUE(card.status.ok()) << card.name << ": " << card.status.message;
    out[card.name] = card;
  }
  return out;
}

std::string allCards(const std::map<std::string, CardResource>& resources) {
  std::string out;
  for (const auto& [name, card] : resources) out += card.vcard;
  return out;
}

std::vector<std::string> namesOf(const std::map<std::string, CardResource>& resources) {
  std::vector<std::string> out;
  for (const auto& [name, card] : resources) out.push_back(name);
  return out;
}

TEST_F(AddressBookRoundTrip, EverySourceComesBackAsOneResourceAContactWithEveryProperty) {
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.fixture);
    CardDavClient client(userOptions());
    const std::string book = makeBook(source.book);
    const std::vector<std::string> entries = entryTexts(quillet::testing::fixture(source.fixture));
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Put put = source.put(entries[i], i);
      const WriteResult made = client.create(book, put.name, put.vcard);
      ASSERT_TRUE(made.status.ok()) << put.name << ": " << made.status.message << "\n" << put.vcard;
    }
    const std::map<std::string, CardResource> held = everyResource(client, book);
    ASSERT_EQ(held.size(), entries.size());
    std::map<std::string, std::string> nameOfUid;
    for (const auto& [name, card] : held) nameOfUid[uidOf(card.vcard)] = name;

    quillet::testing::TestCardFile file;
    const interchange::ImportOutcome in = interchange::importText(
        allCards(held), interchange::FileFormat::VCard, file.handle(), file.details, {81819, 4320001});
    ASSERT_TRUE(in.ok) << in.error;
    EXPECT_EQ(in.summary.added, static_cast<int>(entries.size())) << interchange::summaryText(in.summary);
    const interchange::ExportOutcome out =
        interchange::exportCards(file.handle(), file.details, interchange::ExportFormat::VCard30);
    ASSERT_TRUE(out.ok) << out.error;

    // Each exported card goes back over the resource that has its UID; a
    // UID the server does not know would be a second contact.
    const std::vector<std::string> exported = entryTexts(out.text);
    EXPECT_EQ(exported.size(), entries.size());
    for (const std::string& card : exported) {
      const auto it = nameOfUid.find(uidOf(card));
      if (it == nameOfUid.end()) {
        ADD_FAILURE() << "a card with a UID the server does not hold:\n" << card;
        continue;
      }
      const WriteResult written = client.update(book, it->second, card, held.at(it->second).etag);
      EXPECT_TRUE(written.status.ok()) << it->second << ": " << written.status.message << "\n" << card;
    }

    const std::map<std::string, CardResource> back = everyResource(client, book);
    EXPECT_EQ(namesOf(back), namesOf(held));
    for (const auto& [name, card] : held) {
      if (!back.contains(name)) continue;
      const auto before = entriesOf(card.vcard), after = entriesOf(back.at(name).vcard);
      ASSERT_EQ(before.size(), 1u);
      ASSERT_EQ(after.size(), 1u);
      // A company's card may gain the N every vCard has and the mark that
      // lists it by company; nothing else.
      std::multiset<std::string> added = minus(after[0].properties, before[0].properties);
      std::erase_if(added, [](const std::string& p) {
        return p.starts_with(".N:") || p.starts_with(".X-ABSHOWAS:COMPANY");
      });
      const std::multiset<std::string> lost = minus(before[0].properties, after[0].properties);
      EXPECT_TRUE(lost.empty() && added.empty()) << name << "\nlost:\n" << shown(lost) << "added:\n"
                                                 << shown(added) << "now on the server:\n" << back.at(name).vcard;
      if (before[0].rev) EXPECT_EQ(after[0].rev, before[0].rev) << name;
    }

    // What the server holds now, and what it held first, are the cards
    // already in the file.
    for (const std::string& again : {allCards(back), allCards(held)}) {
      const interchange::ImportOutcome second = interchange::importText(
          again, interchange::FileFormat::VCard, file.handle(), file.details, {81819, 4330001});
      ASSERT_TRUE(second.ok) << second.error;
      EXPECT_EQ(second.summary.added, 0) << interchange::summaryText(second.summary);
      EXPECT_EQ(second.summary.updated, 0) << interchange::summaryText(second.summary);
    }
  }
}

}  // namespace
}  // namespace quillet::dav::testing
