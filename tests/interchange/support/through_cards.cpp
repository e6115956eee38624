/*
 * Takes every contact through a card record and back, reporting as test failures whatever the
 * mapping had to cut or drop.
 */
#include "tests/interchange/support/through_cards.h"

#include <gtest/gtest.h>

#include "interchange/card_mapping.h"
#include "interchange/vcard_reader.h"

namespace quillet::interchange::testing {

std::string throughCards(std::string_view text, VCardVersion version,
                         const std::function<void(cards::CardRecord&)>& edit) {
  const ReadResult read = readVCards(text);
  EXPECT_FALSE(read.error);
  for (const Problem& p : read.passedOver) ADD_FAILURE() << "line " << p.line << ": " << p.text;
  std::string out;
  for (const Contact& c : read.contacts) {
    MappedCard m = cardFromContact(c);
    EXPECT_TRUE(m.cut.empty()) << c.formattedName << ": " << m.cut.size() << " fields cut";
    EXPECT_TRUE(m.notKept.empty()) << c.formattedName << ": " << m.notKept.size() << " properties not kept";
    m.record.setCreated({81819, 4320001});
    // A contact without a change stamp gets the same fixed one as its creation, so the output does
    // not depend on the clock.
    m.record.setChanged(c.changed.value_or(cards::Stamp{81819, 4320001}));
    // The edit touches only the record; the details still describe the contact as it was read.
    if (edit) edit(m.record);
    appendVCard(out, contactFromCard(m.record, m.details), version);
  }
  return out;
}

}  // namespace quillet::interchange::testing
