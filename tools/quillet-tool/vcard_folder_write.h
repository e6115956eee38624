// Writing the cards as a vCard folder, one .vcf file per card named from
// its UID (vcard_folder_names.h), for vdirsyncer and khard.
//
// Each file is replaced whole (folder_files.h), so a crash
// leaves every file old or new, never a part. A file that already holds
// what the card gives is not written again, so a sync sees only what
// changed. The file of a card that is gone is removed when this export
// wrote it and nobody changed it since (its digest in the folder's export
// list); one changed since is kept, named, and left to the user from then
// on. Files the export never wrote are never touched.
// The list is written last: a crash before it leaves a file or two kept
// that a later export would have removed, never one removed wrongly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::tool {

struct FolderExport {
  int written = 0;
  int unchanged = 0;
  int removed = 0;
  std::vector<std::string> kept;  // files of cards that are gone, kept: changed since they were written
};

// Writes each BEGIN:VCARD ... END:VCARD entry of `vcards` (as the vCard
// writer makes them, each with a UID) to its file in `folder`, made when
// missing (its parent must exist). A file named as `protectedFile` (the
// card file, should it lie there under such a name) is refused before
// anything is written. False with `error` set; the files written before the
// failure are whole.
bool writeVCardFolder(const std::string& folder, std::string_view vcards, const std::string& protectedFile,
                      FolderExport& result, std::string& error);

// The entries of a writer's text with the UID of each (unfolded), in order.
struct VCardEntry {
  std::string_view text;
  std::string uid;  // empty when the entry has none
};
std::vector<VCardEntry> vcardEntries(std::string_view vcards);

}  // namespace quillet::tool
