// Runs the tests inside a QApplication on the offscreen platform (unless
// another one is chosen), with the program's pinned font.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A test left waiting in a dialog nobody answers fails loudly instead of
// hanging the run.
class Watchdog : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    if (!armed_) {
      timer_.setSingleShot(true);
      timer_.callOnTimeout([this] {
        std::fprintf(stderr, "%s still running after 60 s: waiting for input?\n", name_.c_str());
        std::abort();
      });
      armed_ = true;
    }
    timer_.start(60000);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { timer_.stop(); }

  QTimer timer_;
  bool armed_ = false;
  std::string name_;
};

}  // namespace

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
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  int result = RUN_ALL_TESTS();
  QDir(QString::fromStdString(config)).removeRecursively();
  return result;
}
