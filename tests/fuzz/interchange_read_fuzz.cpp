// Address book files from the fuzzer, read as vCard (first byte even) or
// CSV (odd). Whatever the input, the readers answer contacts, passed-over
// entries or an error, never read out of bounds; every card made from a
// contact holds UTF-8 text cut on character boundaries, and written with
// its details as a vCard (4.0 or 3.0, by the last byte) and read again
// gives the same card, whose details written again give the same vCard;
// written as a CSV row and read again it gives the same card.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/csv_contacts.h"
#include "interchange/text_codec.h"
#include "interchange/vcard_reader.h"
#include "interchange/vcard_writer.h"

using namespace quillet::interchange;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

template <std::size_t N>
void requireUtf8(const char (&field)[N]) {
  require(!quillet::base::invalidUtf8At(std::string_view(field, N)));
}

void checkCard(const quillet::cards::CardRecord& r) {
  requireUtf8(r.LASTNAME);
  requireUtf8(r.FIRSTNAME);
  requireUtf8(r.COMPANY);
  requireUtf8(r.PHONES);
  requireUtf8(r.CATEGORY);
  requireUtf8(r.CONTENTS);
  requireUtf8(r.NAMEKEY);
  requireUtf8(r.COMPANYKEY);
}

std::string sortedLines(std::string_view vcard) {
  std::vector<LogicalLine> lines;
  unfoldLines(vcard, lines);
  std::vector<std::string> texts;
  for (LogicalLine& l : lines) texts.push_back(std::move(l.text));
  std::sort(texts.begin(), texts.end());
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ReadResult read = data[0] % 2 == 0 ? readVCards(text) : readCsvContacts(text);
  require(read.read >= static_cast<int>(read.contacts.size() + read.passedOver.size()));
  // The readers hand entries over as they read them; an error refuses the
  // whole file, those included, so the import stores none of them.
  if (read.error) return 0;
  for (const Contact& c : read.contacts) {
    MappedCard m = cardFromContact(c);
    checkCard(m.record);
    if (!m.listed) continue;
    // Stamped as the import stamps a card (1 January 2025, noon).
    m.record.setCreated({81819, 4320001});
    m.record.setChanged(m.record.created());
    const VCardVersion version = data[size - 1] % 2 ? VCardVersion::V30 : VCardVersion::V40;
    std::string again;
    appendVCard(again, contactFromCard(m.record, m.details), version);
    const ReadResult back = readVCards(again);
    require(!back.error && back.contacts.size() == 1);
    require(back.contacts[0].created == m.record.created() || !m.details.uid.empty());
    MappedCard copy = cardFromContact(back.contacts[0]);
    copy.record.setCreated(m.record.created());
    copy.record.setChanged(m.record.changed());
    require(copy.record == m.record);
    // The kept properties are in the written version's syntax now: from
    // here on a round trip writes the same properties (two alike may trade
    // places).
    std::string twice;
    appendVCard(twice, contactFromCard(copy.record, copy.details), version);
    twice = sortedLines(twice);
    again = sortedLines(again);
    require(twice == again);

    std::string csv;
    appendCsvHeader(csv);
    appendCsvContact(csv, contactFromCard(m.record));
    const ReadResult rows = readCsvContacts(csv);
    require(!rows.error && rows.contacts.size() == 1);
    require(rows.contacts[0].created == m.record.created());
    MappedCard row = cardFromContact(rows.contacts[0]);
    row.record.setCreated(m.record.created());
    row.record.setChanged(m.record.changed());
    require(row.record == m.record);
  }
  return 0;
}
