// The names of the files of a vCard folder (one .vcf per card, as
// vdirsyncer and khard keep an address book): a card's file is named from
// its UID, and the export's list of the files it wrote is kept in the
// folder beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace quillet::tool {

// The file name of the card with `uid`: the UID itself when it holds only
// letters, digits and ". - + @" (and does not start with "."), otherwise
// the UID with every other byte, and "_" itself, written as "_XX" (its hex
// value), so that two UIDs never share a name. A name that would pass
// kMostNameBytes is "_u" and the UID's digest instead ("_u" is no escape,
// so no UID written out meets it). Always ends in ".vcf".
std::string fileNameOfUid(std::string_view uid);

// Longer names are digests: most file systems take 255 bytes.
inline constexpr std::size_t kMostNameBytes = 200;

// A 64-bit FNV-1a digest as 16 hex digits: tells a file changed since it
// was written, not a guard against anyone's intent.
std::string digestOf(std::string_view bytes);

// The folder's list of the files the export wrote and the digest of what
// it wrote into each, so that a later export removes only files of its own
// that nobody changed since.
inline constexpr std::string_view kExportListName = ".quillet-export";

using ExportList = std::map<std::string, std::string>;  // file name -> digest

// "NAME<TAB>DIGEST" lines; a line of another shape is passed over.
ExportList readExportList(const std::string& text);
std::string exportListText(const ExportList& list);

}  // namespace quillet::tool
