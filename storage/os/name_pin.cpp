/*
 * Stacks a layer on the file system in use that lets the layer below open or create a path, then
 * keeps a handle for the watched name only if it refers to the expected file.
 */
#include "storage/os/name_pin.h"

#include <filesystem>

namespace quillet::storage {

namespace {

std::string normalName(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

NamePin::NamePin(const std::string& name, const FileIdentity& identity)
    : ForwardingFileSystem(fileSystem()), name_(normalName(name)), identity_(identity) {
  previous_ = setFileSystem(this);
}

// Restores the saved layer whatever is installed now, so nested pins must be destroyed in reverse
// order of creation.
NamePin::~NamePin() { setFileSystem(previous_); }

std::uint16_t NamePin::open(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  return checked(path, ForwardingFileSystem::open(path, mode, handle), handle);
}

std::uint16_t NamePin::create(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  return checked(path, ForwardingFileSystem::create(path, mode, handle), handle);
}

std::uint16_t NamePin::checked(const std::string& path, std::uint16_t result, DosHandle& handle) {
  if (result != dos::kOk || normalName(path) != name_) return result;
  FileIdentity found;
  // A file that can't be identified is refused like a wrong one.
  if (identify(handle, found) == dos::kOk && found == identity_) return dos::kOk;
  (void)close(handle);
  handle = kNoHandle;
  return dos::kAccessDenied;
}

}  // namespace quillet::storage
