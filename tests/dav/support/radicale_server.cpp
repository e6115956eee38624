#include "tests/dav/support/radicale_server.h"

#include <cstdio>
#include <fstream>
#include <signal.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillet::dav::testing {
namespace {

// Radicale answers in about a second on this machine; a loaded machine
// running the suite in parallel gets ample room.
constexpr double kStartSeconds = 20;

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// htpasswd reads the password from its input (-i), never from its arguments.
bool writeHtpasswd(const std::string& file) {
  const std::string command = "htpasswd -c -i -m '" + file + "' " + RadicaleServer::kUser + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) return false;
  std::fputs(RadicaleServer::kPassword, pipe);
  std::fputs("\n", pipe);
  return pclose(pipe) == 0;
}

}  // namespace

bool RadicaleServer::installed() { return onPath("radicale"); }

RadicaleServer::RadicaleServer(RadicaleSettings settings) : settings_(std::move(settings)) {
  port_ = freeLoopbackPort();
  std::vector<std::string> args = {"radicale",
                                   "--config",
                                   "",
                                   "--server-hosts",
                                   "127.0.0.1:" + std::to_string(port_),
                                   "--storage-filesystem-folder",
                                   storageFolder(),
                                   "--logging-level",
                                   "warning"};
  if (settings_.authenticate) {
    // Apache's MD5 (apr1), as htpasswd -m writes it: Radicale 3.1 reads it
    // through python3-passlib, which it depends on, where bcrypt would need
    // python3-bcrypt, which Debian does not pull in.
    if (!writeHtpasswd(folder_.file("users"))) {
      failure_ = "htpasswd (apache2-utils) could not write the password file";
      return;
    }
    args.insert(args.end(), {"--auth-type", "htpasswd", "--auth-htpasswd-filename", folder_.file("users"),
                             "--auth-htpasswd-encryption", "md5", "--auth-delay", "0"});
  } else {
    args.insert(args.end(), {"--auth-type", "none"});
  }
  if (!settings_.certificateFile.empty()) {
    args.insert(args.end(), {"--server-ssl", "True", "--server-certificate", settings_.certificateFile, "--server-key",
                             settings_.keyFile});
  }
  if (settings_.maxContentLength > 0)
    args.insert(args.end(), {"--server-max-content-length", std::to_string(settings_.maxContentLength)});
  const std::string log = folder_.file("radicale.log");
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test program that crashes leaves no server behind
    std::freopen(log.c_str(), "w", stdout);
    std::freopen(log.c_str(), "a", stderr);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("radicale", argv.data());
    _exit(127);
  }
  if (pid_ < 0 || !waitForPort(port_, kStartSeconds))
    failure_ = "radicale did not answer on port " + std::to_string(port_) + ":\n" + fileText(log);
}

RadicaleServer::~RadicaleServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string RadicaleServer::baseUrl() const {
  return std::string(settings_.certificateFile.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace quillet::dav::testing
