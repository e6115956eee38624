/*
 * Shares physical files between their users through one list, counting uses. attachFile finds a
 * file by name or opens it, and releaseFile closes it with the last use. Entries are handed out as
 * pointers, which stay valid while other entries come and go because the list never moves them.
 */
#include "tables/open_files.h"

#include <list>

#include "tables/char_settings.h"
#include "tables/error_codes.h"
#include "tables/process_state.h"

namespace quillet::tables {

namespace {

// New entries go to the front, as the list is searched from there.
std::list<OpenFile>& openFiles() { return processState().openFiles; }

// Compares addresses without reading through entry, so a pointer whose entry has been removed can
// be passed.
std::list<OpenFile>::iterator find(const OpenFile* entry) {
  auto& files = openFiles();
  for (auto it = files.begin(); it != files.end(); ++it)
    if (&*it == entry) return it;
  return files.end();
}

}  // namespace

uint16_t attachFile(const std::string& name, const std::string& owner, uint16_t mode,
                    OpenFile*& out) {
  // For a file already open, owner and mode are not looked at.
  out = findOpenFile(name);
  if (out == nullptr) {
    std::unique_ptr<PhysicalFile> file = fileBackend().makeFile();
    // The entry joins the list only after a successful open.
    if (uint16_t rc = file->open(name, owner, mode)) return rc;
    openFiles().push_front(OpenFile{name, std::move(file), 0});
    out = &openFiles().front();
  }
  ++out->uses;
  return kOk;
}

void releaseFile(OpenFile* entry) {
  auto it = find(entry);
  if (it == openFiles().end()) return;
  if (--it->uses > 0) {
    it->file->release();
    return;
  }
  it->file->close();
  openFiles().erase(it);
}

OpenFile* openFileOf(const RecordStore* store) {
  for (OpenFile& f : openFiles())
    if (f.file.get() == store) return &f;
  return nullptr;
}

OpenFile* findOpenFile(const std::string& name) {
  for (OpenFile& f : openFiles())
    if (collatingCompare(f.name, name) == 0) return &f;
  return nullptr;
}

uint16_t removeFile(OpenFile* entry) {
  auto it = find(entry);
  if (it == openFiles().end()) return kOk;
  uint16_t rc = it->file->remove();
  openFiles().erase(it);
  return rc;
}

}  // namespace quillet::tables
