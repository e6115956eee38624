// Which file a write that replaces `path` may replace.
//
// The new file goes into the folder of the file it replaces and is renamed
// over it, so a link at `path` would be replaced by a plain file, or, if
// followed, would let whoever planted it choose the file that is replaced.
// The rule: a link is followed only when it is the user's own and leads to
// the user's own file (or to no file yet), every link on the way included;
// the file it reaches is then replaced where it lies and the link stays, as
// a profile linked from a dotfiles folder expects. Any other link, and
// anything that is not a plain file, is refused.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::storage {

struct ReplaceTarget {
  std::string path;     // the file to replace (links resolved); may not exist yet
  std::string refusal;  // why `path` may not be replaced, when the answer is not 0
};

// 0 with `target.path` set, or a DOS code (5 for a refused link or a file
// that is no plain file, with `target.refusal` saying which: "PATH: it is a
// link that belongs to another user").
[[nodiscard]] std::uint16_t resolveReplaceTarget(const std::string& path, ReplaceTarget& target);

// The folder of `path` ("." for a bare name, "/" for a file in the root).
std::string folderOf(const std::string& path);

}  // namespace quillet::storage
