// The UID of a card made here: "urn:uuid:" and a random (version 4) UUID
// from the system's random source, minted once and kept in the card's
// details.
#pragma once

#include <string>
#include <string_view>

namespace quillet::cards {

inline constexpr std::string_view kMintedUidPrefix = "urn:uuid:";

// A fresh UID. Ends the program with a fatal report when the system's
// random source fails, since a UID from a weaker source could repeat.
std::string MintUid();

}  // namespace quillet::cards
