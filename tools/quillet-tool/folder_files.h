// The files of one folder replaced in a run, each whole: written unnamed
// (O_TMPFILE) and committed to disk, then given its name (a new file) or
// renamed over the old one, so that a crash leaves each file old or new.
// The folder itself is committed once, at the end, rather than after every
// file, and no file is ever looked for by a scan of the folder: a run over
// thousands of files stays linear.
//
// One run at a time per folder: the run holds a lock on the folder, and
// removes at its start the hidden files a killed run left between naming
// a file and renaming it. A file's name is never followed as a link: a
// link in its place is itself replaced.
#pragma once

#include <string>
#include <string_view>

namespace quillet::tool {

class FolderFiles {
 public:
  FolderFiles() = default;
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;
  ~FolderFiles();

  // Opens and locks `folder`. False with `error` set ("Can't write FOLDER:
  // ...", another run holding it among the reasons).
  bool open(const std::string& folder, std::string& error);
  // Makes or replaces the file `name` (no '/') with `bytes`; a replaced
  // file keeps its mode bits.
  bool replace(const std::string& name, std::string_view bytes, std::string& error);
  bool remove(const std::string& name, std::string& error);
  // Commits the folder's names to disk and lets it go.
  bool finish(std::string& error);

 private:
  void removeLeftovers();
  bool failed(const std::string& what, std::string& error) const;

  std::string folder_;
  int fd_ = -1;
};

}  // namespace quillet::tool
