#include "interchange/card_export.h"

#include <algorithm>
#include <vector>

#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/listed.h"
#include "interchange/card_file_scan.h"
#include "interchange/card_mapping.h"
#include "interchange/csv_contacts.h"
#include "interchange/vcard_writer.h"
#include "locale/collation.h"

namespace quillet::interchange {

namespace {

struct Listed {
  std::string text;  // the card's first list text
  cards::CardRecord card;
};

// The card list's order: whole list keys by the user's collation.
bool before(std::string_view a, std::string_view b) { return locale::userCollation().less(a, b); }

// The card's first row in the card list, or nothing for a card listed nowhere.
std::optional<std::string> firstListText(const cards::CardRecord& r) {
  std::optional<std::string> first;
  for (std::string_view key : {base::textOf(r.NAMEKEY), base::textOf(r.COMPANYKEY)}) {
    if (base::isBlank(key)) continue;
    std::string text(key);
    if (!first || before(text, *first)) first = text;
  }
  return first;
}

}  // namespace

bool listedCards(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                 std::vector<cards::CardRecord>& listed, std::string& error) {
  std::vector<Listed> cards;
  const bool scanned = scanCardFile(
      cardFile,
      [&](std::uint32_t record, bool header) {
        if (header || buffer.DELETED != 0) return;
        if (choice.category && base::clip(base::textOf(buffer.CATEGORY)) != base::clip(*choice.category)) return;
        if (choice.records && !choice.records->contains(record)) return;
        if (!cards::isListed(buffer)) return;  // what the load keeps
        if (std::optional<std::string> text = firstListText(buffer)) cards.push_back({*text, buffer});
      },
      error);
  if (!scanned) return false;
  std::stable_sort(cards.begin(), cards.end(),
                   [](const Listed& a, const Listed& b) { return before(a.text, b.text); });
  listed.clear();
  for (Listed& l : cards) listed.push_back(l.card);
  return true;
}

ExportOutcome exportCards(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                          const ExportChoice& choice) {
  ExportOutcome out;
  std::vector<cards::CardRecord> cards;
  if (!listedCards(cardFile.declaration(), cardFile.record(), choice, cards, out.error)) return out;

  if (format == ExportFormat::Csv) appendCsvHeader(out.text);
  cards::CardDetails kept;
  for (const cards::CardRecord& card : cards) {
    if (!details.read(card.created(), kept).ok()) {
      out.error = postedFailure("Can't Read Card Details");
      return out;
    }
    const Contact c = contactFromCard(card, kept);
    if (format == ExportFormat::Csv)
      appendCsvContact(out.text, c);
    else
      appendVCard(out.text, c, format == ExportFormat::VCard40 ? VCardVersion::V40 : VCardVersion::V30);
  }
  out.exported = static_cast<int>(cards.size());
  out.ok = true;
  return out;
}

}  // namespace quillet::interchange
