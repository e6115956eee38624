// Writes contacts as vCard 4.0 or 3.0: UTF-8, lines folded at 75 octets
// and ended by CR LF.
//
// Besides the standard properties the writer adds two of its own so that a
// card comes back exactly: X-QUILLET-LIST-BY-COMPANY for a named card also
// listed by company, and X-QUILLET-CHANGED with the changed stamp's
// hundredths, which REV cannot carry. The UID is the card's own from its
// details, with X-QUILLET-CREATED naming its created stamp; a card without
// one has the UID that names the created stamp. A phone label of the
// user's own goes into an Apple-style group label. What the card's details
// keep is written back as the card still shows it (interchange/README.md).
#pragma once

#include <string>

#include "interchange/contact.h"
#include "interchange/kept_syntax.h"

namespace quillet::interchange {


// Appends one BEGIN:VCARD ... END:VCARD entry for `contact` to `out`.
void appendVCard(std::string& out, const Contact& contact, VCardVersion version);

}  // namespace quillet::interchange
