// A whole file that replaces another all at once: it is written to a new
// file in the target's folder, committed to disk, renamed over the target
// and the folder committed, so that the target holds the old contents or
// the new ones, never a part. Every step goes through the file layer
// (storage/os/dos_file.h), where the fault layers can fail it.
//
// The new file is never a link and never a file that was there before: it
// is made without a name (O_TMPFILE) where the file system can, and named
// only once complete; otherwise, and for a file that the engine writes by
// name (whose name goes into the transaction control file), it is made
// under a hidden name, ".NAME.quillet-XXXXXX", created exclusively without
// following links. A writer holds its file open until it is done, so the
// next writer to the same target, which removes such hidden files left by a
// killed one, passes over the files of a writer still at work.
//
// States: begun (new file, target untouched) -> committed (target replaced)
// or abandoned (new file removed, target untouched).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/os/dos_file.h"

namespace quillet::storage {

class ReplacementFile {
 public:
  enum class Kind {
    kWritten,       // filled by write(): unnamed until complete where possible
    kNamedForEngine  // filled by the engine through temporaryName()
  };

  explicit ReplacementFile(DosFileSystem& fs = fileSystem()) : fs_(fs) {}
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { abandon(); }

  // Resolves `target` (storage/os/replace_target.h), removes what killed
  // writers to it left behind, and makes the new file. 0 or a DOS code.
  // The new file takes the target's mode bits, or `newFileBits` when there
  // is no target yet (by default 0666 less the umask).
  [[nodiscard]] std::uint16_t begin(const std::string& target, Kind kind = Kind::kWritten,
                                    std::optional<std::uint32_t> newFileBits = std::nullopt);
  // Appends `bytes`; 39 when the disk is full.
  [[nodiscard]] std::uint16_t write(std::string_view bytes);
  // Commits the new file to disk and puts it in the target's place. On a
  // failure the target is left as it was and the new file removed.
  [[nodiscard]] std::uint16_t commit();
  // Removes the new file; the target stays as it was.
  void abandon();

  // The file replaced (links resolved once begun), and the hidden name of the new file
  // (empty while it has none).
  const std::string& targetPath() const { return target_; }
  const std::string& temporaryName() const { return temporary_; }
  // The identity of the new file; 0 or a DOS code.
  [[nodiscard]] std::uint16_t identify(FileIdentity& identity) { return fs_.identify(handle_, identity); }
  // Why begin() refused the target ("PATH: it is a link that belongs to
  // another user"); empty when it did not.
  const std::string& refusal() const { return refusal_; }
  // "PATH: " and what a failure code means here: the refusal, or the
  // code's meaning ("the disk is full", ...).
  std::string failureText(std::uint16_t code) const;

 private:
  std::uint16_t makeNamed(std::uint8_t mode, std::uint32_t permissions);
  std::uint16_t nameUnnamed();
  void removeLeftovers() const;
  void release();

  DosFileSystem& fs_;
  Kind kind_ = Kind::kWritten;
  DosHandle handle_ = kNoHandle;
  std::string target_;
  std::string temporary_;
  std::string refusal_;
  std::uint64_t written_ = 0;
};

// Replaces the whole of `target` by `bytes`; 0 or a DOS code, with `error`
// set on a failure to "Can't create PATH: ..." (the new file could not be
// made) or "Can't write PATH: ..." (a refused target, a failed write).
[[nodiscard]] std::uint16_t replaceWholeFile(const std::string& target, std::string_view bytes,
                                             std::string& error,
                                             std::optional<std::uint32_t> newFileBits = std::nullopt);

// The hidden names of new files for `target` begin with this, followed by
// six letters or digits.
std::string temporaryPrefixFor(const std::string& target);

// Copies a closed file to `to`, 16 KiB at a time, as a whole-file
// replacement: an existing target is replaced only by a complete, committed
// copy, and is left as it was when the copy fails or `to` is a link the
// user may not replace (5).
[[nodiscard]] std::uint16_t copyFile(DosFileSystem& fs, const std::string& from,
                                     const std::string& to);

}  // namespace quillet::storage
