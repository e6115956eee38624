// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
#pragma once

#include <string>

namespace quillet::dav::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `content` to file(name) with the given permissions.
  void write(const std::string& name, const std::string& content, unsigned mode = 0600) const;

 private:
  std::string path_;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int freeLoopbackPort();

// True when connecting to 127.0.0.1:`port` succeeds within `seconds`.
bool waitForPort(int port, double seconds);

// True when `program` is found on PATH.
bool onPath(const std::string& program);

}  // namespace quillet::dav::testing
