// Where an export's text goes.
//
// "-" is standard output, and so is a name of it such as /dev/stdout. A
// target that exists and takes a stream rather than being a file (a pipe,
// a terminal, /dev/null; links followed) is written straight, with nothing
// made beside it. Anything
// else is a file replaced whole (writeFileInPlace). A new file is never
// made in the kernel's own folders (devtmpfs, proc, sysfs and the like): a
// name such as /dev/stdout.vcf there is a stream mistyped, not a place for
// an address book.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet::interchange {

// The name that stands for standard input or output.
inline constexpr std::string_view kStandardStream = "-";

// True when the target is the program's standard output: "-", or a name
// of what standard output is (/dev/stdout, /proc/self/fd/1), even when
// that is a plain file the shell redirected it to.
bool isStandardOutput(const std::string& path);

// True for standard output and for an existing target that is no plain
// file or folder (pipe, character device, socket).
bool isStreamTarget(const std::string& path);

// The file system type of the mount that holds `folder` ("ext4",
// "devtmpfs" ...); empty when it cannot be told.
std::string fileSystemTypeOf(const std::string& folder);

// Why no new file or folder `path` may be made (its folder is one of the
// kernel's); empty when it may.
std::string newFileRefusal(const std::string& path);

// Writes the whole of `bytes` to the open file `fd`, going on after short
// writes and interrupts; false (errno set) when a write fails.
bool writeAll(int fd, std::string_view bytes);

// Writes `text` to `path` as above. False with `error` set ("Can't write
// PATH: ...", "Can't create PATH: ..."); a failed write to a file leaves
// the earlier file whole. `protectedFile` (the card file in use) is never
// replaced.
bool writeExport(const std::string& path, std::string_view text, const std::string& protectedFile,
                 std::string& error);

// Takes a piece of an export's text; false when it could not be written.
using ExportSink = std::function<bool(std::string_view piece)>;

// As writeExport, the text handed to `sink` by `produce` a piece at a time
// and written as it comes, never held whole. When `produce` answers false
// the export fails: with `error` set when the sink refused a piece, else
// empty (the producer says why); a file is then left as it was, while a
// stream keeps what it was given.
bool streamExport(const std::string& path, const std::string& protectedFile,
                  const std::function<bool(const ExportSink& sink)>& produce, std::string& error);

}  // namespace quillet::interchange
