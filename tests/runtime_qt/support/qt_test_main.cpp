// Runs the tests inside a QApplication on the offscreen platform (unless
// another one is chosen), with the program's pinned font.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    std::string dir = "/tmp/quillet-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir.c_str());
  }
  // Profiles written by tests never touch the user's own.
  std::string config = "/tmp/quillet-test-config-" + std::to_string(getpid());
  qputenv("XDG_CONFIG_HOME", config.c_str());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  QDir(QString::fromStdString(config)).removeRecursively();
  return result;
}
