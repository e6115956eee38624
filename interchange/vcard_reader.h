// Reads vCard 2.1, 3.0 and 4.0 files into contacts.
//
// Each BEGIN:VCARD ... END:VCARD is one contact. A broken entry (a line
// that is no property, text that is not UTF-8 in a version that requires
// it, an unknown character set, a missing END) is passed over with the
// line it begins on; a file that holds no vCard at all, text outside the
// entries or a line longer than kMaxLineBytes is an error.
#pragma once

#include <string_view>

#include "interchange/byte_source.h"
#include "interchange/contact.h"

namespace quillet::interchange {

// Reads entry after entry from `in`, handing each to `sink`; an error
// refuses the whole file (entries handed over before it included).
std::optional<Problem> readVCards(ByteSource& in, ContactSink& sink);

// The whole of `text`, collected.
ReadResult readVCards(std::string_view text);

}  // namespace quillet::interchange
