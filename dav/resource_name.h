// The name of a card's resource in an address book, made from its UID.
#pragma once

#include <string>
#include <string_view>

namespace quillet::dav {

// "UID.vcf" when the UID holds only characters that every server keeps in a
// file name as they are (A-Z a-z 0-9 - _ . @ +), does not begin with "." and
// is not too long. Otherwise the safe characters (others become "_"), cut
// short, followed by "-" and a hash of the whole UID, so that two UIDs that
// differ only in their unsafe characters still get two names. A UUID URN
// ("urn:uuid:...", the UIDs minted here) is named by its UUID alone. The same
// UID always gives the same name. A name that is taken all the same (UID "x"
// and "urn:uuid:x") is met by the If-None-Match of the card's first PUT.
std::string resourceNameForUid(std::string_view uid);

}  // namespace quillet::dav
