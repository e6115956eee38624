// Address books read from a file a piece at a time give what the same text
// held whole gives, wherever the pieces end: inside a CR LF, a folded or
// quoted-printable vCard line, a quoted CSV field with line breaks, a UTF-8
// sequence or the byte order mark.
#include "interchange/byte_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "interchange/csv_contacts.h"
#include "interchange/vcard_reader.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

namespace fs = std::filesystem;

using testing::fixture;

// Every field a reader fills, one contact a line.
std::string described(const ReadResult& r) {
  // Errors and passed-over entries go in with their line numbers, so a reader that miscounts lines
  // at a piece boundary differs here even when its contacts are right.
  std::ostringstream out;
  out << "read " << r.read << "\n";
  if (r.error) out << "error at " << r.error->line << ": " << r.error->text << "\n";
  for (const Problem& p : r.passedOver) out << "passed over at " << p.line << ": " << p.text << "\n";
  for (const Contact& c : r.contacts) {
    out << c.line << " [" << c.lastName << "|" << c.firstName << "|" << c.company << "|" << c.formattedName << "|"
        << c.listByCompany << "|" << c.note << "|";
    for (const Phone& p : c.phones) out << p.label << "=" << p.number << ";";
    for (const std::string& s : c.categories) out << s << ";";
    for (const std::string& s : c.extras) out << s << ";";
    // A missing stamp prints as -1, which keeps it apart from a time of 0. Only the time of a
    // stamp is printed, not its date.
    out << (c.created ? c.created->time : -1) << "|" << (c.changed ? c.changed->time : -1) << "]\n";
  }
  return out.str();
}

// Takes the text through a real file and descriptor, so that ByteSource has to refill every
// pieceBytes bytes. The file name holds the process id, which keeps test processes running side by
// side apart.
template <typename Read>
ReadResult readFromFile(const std::string& text, std::size_t pieceBytes, Read read) {
  const fs::path path = fs::temp_directory_path() / ("quillet-byte-source-" + std::to_string(getpid()));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading.
  std::ofstream(path, std::ios::binary) << text;
  const int fd = ::open(path.c_str(), O_RDONLY);
  ReadResult result;
  ByteSource in(fd, pieceBytes);
  CollectingSink sink(result);
  // The sink fills result while the reader runs; the reader's own error comes back as its return
  // value and has to be stored beside it.
  result.error = read(in, sink);
  ::close(fd);
  fs::remove(path);
  return result;
}

TEST(ByteSource, FilesReadInPiecesGiveWhatTheWholeTextGives) {
  // The byte order mark stands in a literal of its own because a hex escape takes in every hex
  // digit that follows: joined to BEGIN, \xBF would run on into "BE".
  const std::string awkwardVCard =
      "\xEF\xBB\xBF"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xC3\xBCller;J\xC3\xB6rg\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:first=0D=0A=\r\nsecond\r\n"
      "FN:A name folded\r\n  over two lines\r\nTEL;CELL:555\rEND:VCARD\n"
      "BEGIN:VCARD\r\nFN:Never ended\r\n"
      "BEGIN:VCARD\nFN:Last\nEND:VCARD";
  const std::string awkwardCsv =
      "\xEF\xBB\xBF"
      "Last Name;Notes;Phones\r\nSmith;\"two\r\nlines; \"\"quoted\"\"\";\"Work: 1\r\nHome: 2\"\r\n"
      "M\xC3\xBCller;lone\rCR\n;;\r\n"
      "A;B;C;D\r\nLast;row";
  const struct {
    const char* what;
    std::string text;
    bool vcard;
  } cases[] = {
      {"awkward vCard", awkwardVCard, true},
      {"awkward CSV", awkwardCsv, false},
      {"vCard of Apple Contacts", fixture("apple_contacts.vcf"), true},
      {"vCard of Google", fixture("google_contacts.vcf"), true},
      {"CSV of Outlook", fixture("outlook.csv"), false},
      {"CSV with a quote never closed", "Last Name,Notes\r\nA,\"open\r\nB,x\r\n", false},
      {"CSV that is not UTF-8", "Last Name\r\nA\r\n\"Two\r\nM\xFCller\"\r\n", false},
      {"vCard with text outside", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nstray\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult whole = c.vcard ? readVCards(c.text) : readCsvContacts(c.text);
    // Without this, two readers that both gave nothing would compare equal and the case would
    // prove nothing.
    EXPECT_TRUE(whole.read > 0 || whole.error);
    // Pieces of one byte put a boundary between every two bytes; 64 KB holds each text written out
    // above in a single piece.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u << 10}) {
      // The lambdas pick the overload that takes a source and a sink; the bare name of an
      // overloaded function could not be deduced as Read.
      const ReadResult pieces =
          c.vcard ? readFromFile(c.text, piece, [](ByteSource& in, ContactSink& s) { return readVCards(in, s); })
                  : readFromFile(c.text, piece, [](ByteSource& in, ContactSink& s) { return readCsvContacts(in, s); });
      EXPECT_EQ(described(pieces), described(whole)) << "pieces of " << piece;
    }
  }
}

TEST(ByteSource, ALineLongerThanTheLimitIsCutAndSaysSo) {
  const std::string text = std::string(10, 'a') + "\r\nshort\n";
  // With pieces of 4 the first piece is exactly as long as the limit, and the third, "aa" with CR
  // LF, ends with the line.
  for (std::size_t piece : {1u, 4u, 64u << 10}) {
    const fs::path path = fs::temp_directory_path() / ("quillet-long-line-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ByteSource in(fd, piece);
    std::string line;
    bool tooLong = false;
    ASSERT_TRUE(in.readLine(line, 4, tooLong));
    EXPECT_EQ(line, "aaaa");
    EXPECT_TRUE(tooLong);
    // Both are reset so that the next checks show what the second call itself set.
    line.clear();
    tooLong = false;
    ASSERT_TRUE(in.readLine(line, 4, tooLong));
    EXPECT_EQ(line, "shor");
    EXPECT_TRUE(tooLong);
    // The six letters cut from the first line do not come back as a line, and the final line break
    // starts no empty one.
    EXPECT_FALSE(in.readLine(line, 4, tooLong));
    ::close(fd);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace quillet::interchange
