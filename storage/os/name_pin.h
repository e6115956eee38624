// Holds a file name to one file while the engine opens it by name.
//
// A file made under a hidden name in a folder that others may write to can
// be swapped (removed and replaced by a link to someone's card file) between
// its creation and the engine's open of the name. While a NamePin lives, it
// sits on top of the file layer, and an open of the pinned name that
// reaches any file other than the pinned one is closed again and refused
// with 5, before anything is read or written.
#pragma once

#include <string>

#include "storage/os/dos_file.h"
#include "storage/os/fault_file_system.h"

namespace quillet::storage {

class NamePin final : public ForwardingFileSystem {
 public:
  // Pins `name` to the file `identity` and installs the pin as the layer in use.
  NamePin(const std::string& name, const FileIdentity& identity);
  // Puts the layer that was in use back.
  ~NamePin() override;
  NamePin(const NamePin&) = delete;
  NamePin& operator=(const NamePin&) = delete;

  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override;

 private:
  std::uint16_t checked(const std::string& path, std::uint16_t result, DosHandle& handle);

  std::string name_;
  FileIdentity identity_;
  DosFileSystem* previous_;
};

}  // namespace quillet::storage
