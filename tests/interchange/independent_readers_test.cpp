// Quillet's vCard exports read by other programs' parsers, python3-vobject
// and Perl's Text::vCard: each reads every field of the export of a source
// file as it reads the source file itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/interchange/support/through_cards.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using Card = std::multiset<std::string>;

struct Reader {
  const char* name;
  const char* check;   // a command that fails when the reader is missing
  const char* script;  // under tests/interchange/readers
  const char* run;     // the interpreter
  bool readsV40;       // Text::vCard reads 3.0 only: an unescaped ";" ends its values
  bool readsDataUris;  // vobject reads 4.0 but cuts a "data:" URI at its comma
};

// Neither reads 2.1's quoted-printable soft line breaks.
const Reader kReaders[] = {
    {"python3-vobject", "/usr/bin/python3 -c 'import vobject' 2>/dev/null", "read_vobject.py", "/usr/bin/python3",
     true, false},
    {"Text::vCard", "perl -MText::vCard::Addressbook -e 1 2>/dev/null", "read_text_vcard.pl", "perl", false, true},
};

struct Source {
  const char* name;
  bool v40;  // else 3.0, or 2.1 when `v21`
  bool v21;
};
const Source kSources[] = {
    {"rich/google.vcf", false, false},
    {"rich/apple.vcf", false, false},
    {"rich/thunderbird.vcf", true, false},
    {"rich/android.vcf", false, true},
};

// The reader's output; nothing when it could not read the file.
std::optional<std::string> output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// The cards as the reader prints them.
std::optional<std::vector<Card>> readBy(const Reader& reader, const std::string& path) {
  const std::optional<std::string> read =
      output(std::string(reader.run) + " " + QUILLET_SOURCE_DIR + "/tests/interchange/readers/" + reader.script +
             " '" + path + "'");
  if (!read) return std::nullopt;
  const std::string& text = *read;
  std::vector<Card> cards;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "BEGIN") cards.emplace_back();
    else if (line != "END" && !cards.empty()) cards.back().insert(line);
  }
  return cards;
}

std::string shown(const Card& card) {
  std::string out;
  for (const std::string& l : card) out += "  " + l.substr(0, 120) + "\n";
  return out;
}

Card minus(const Card& a, const Card& b) {
  Card out = a;
  for (const std::string& l : b)
    if (auto it = out.find(l); it != out.end()) out.erase(it);
  return out;
}

TEST(IndependentReaders, ReadEveryFieldOfAnExportAsInItsSource) {
  quillet::testing::Scratch scratch;
  for (const Reader& reader : kReaders) {
    if (std::system(reader.check) != 0) {
      std::printf("%s is not installed (scripts/setup.sh installs it): not checked\n", reader.name);
      continue;
    }
    for (const Source& src : kSources) {
      const char* name = src.name;
      const std::string source = quillet::testing::fixture(name);
      const std::string sourcePath = scratch.file("source.vcf");
      std::ofstream(sourcePath, std::ios::binary) << source;
      // A source in a version the reader does not read is held against
      // the reader's view of its 3.0 export.
      const bool readsSource = !src.v21 && (!src.v40 || reader.readsV40);
      std::optional<std::vector<Card>> before;
      if (readsSource) {
        before = readBy(reader, sourcePath);
        ASSERT_TRUE(before) << reader.name << " cannot read " << name;
      }
      for (VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
        if (version == VCardVersion::V40 && !reader.readsV40) continue;
        const std::string exportPath = scratch.file("export.vcf");
        std::ofstream(exportPath, std::ios::binary) << testing::throughCards(source, version);
        std::optional<std::vector<Card>> after = readBy(reader, exportPath);
        ASSERT_TRUE(after) << reader.name << " cannot read the export of " << name;
        if (!before) {
          before = after;
          continue;
        }
        ASSERT_EQ(after->size(), before->size()) << reader.name << " " << name;
        if (version == VCardVersion::V40 && !reader.readsDataUris)
          for (std::vector<Card>* cards : {&*before, &*after})
            for (Card& card : *cards) std::erase_if(card, [](const std::string& l) { return l.starts_with("PHOTO:"); });
        for (std::size_t i = 0; i < before->size(); ++i) {
          // A company's card gains the N every vCard has, and its mark.
          Card added = minus((*after)[i], (*before)[i]);
          std::erase_if(added, [](const std::string& l) {
            return l == "N:|||||" || l == "KIND:org" || l == "X-ABSHOWAS:COMPANY";
          });
          const Card lost = minus((*before)[i], (*after)[i]);
          EXPECT_TRUE(lost.empty() && added.empty())
              << reader.name << " reading " << name << " entry " << i
              << (version == VCardVersion::V40 ? " as 4.0" : " as 3.0") << "\nlost:\n"
              << shown(lost) << "added:\n" << shown(added);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillet::interchange
