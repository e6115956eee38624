// Processes that share files while they change them: a reader checking a
// file while a writer commits, a writer killed at random moments, and two
// writers committing the same two files in opposite orders.
//
// The file goes through numbered generations; each commit moves it to the
// next one, freeing, moving and filling pages of every size. Whatever a
// reader sees must be one whole generation, never a mix or a damaged tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/support/ksftool_input.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

using Records = std::map<std::string, std::string>;

const std::string kGenerationKey = "gen";

Records generation(int g) {
  Records r{{kGenerationKey, std::to_string(g)}};
  const int sizes[] = {20, 900, 4000, 9000, 14500, 15000};
  for (int j = 0; j < 6; ++j) {
    if ((g + j) % 3 == 0) continue;
    r["r" + std::to_string(j)] = noise(sizes[(g * 5 + j) % 6], static_cast<unsigned>(g * 8 + j));
  }
  return r;
}

// The lines that take generation g - 1 to g, ending in a commit.
std::string stepTo(int g) {
  const Records before = g > 0 ? generation(g - 1) : Records{};
  const Records after = generation(g);
  std::string lines;
  for (const auto& [key, data] : before)
    if (after.count(key) == 0) lines += delLine(key);
  for (const auto& [key, data] : after) lines += putLine(key, data);
  return lines + "flush\n";
}

std::string steps(int from, int to) {
  std::string lines;
  for (int g = from; g <= to; ++g) lines += stepTo(g);
  return lines;
}

std::string dumpText(const Records& records) {
  std::string out;
  for (const auto& [key, data] : records) out += hexOf(key) + " " + hexOf(data) + "\n";
  return out;
}

// The generation a dump shows, or -1 when it shows none of them whole.
int generationIn(const std::string& dump) {
  const std::string prefix = hexOf(kGenerationKey) + " ";
  const auto at = dump.find(prefix);
  if (at == std::string::npos || (at != 0 && dump[at - 1] != '\n')) return -1;
  const auto end = dump.find('\n', at);
  const std::string hex = dump.substr(at + prefix.size(), end - at - prefix.size());
  std::string digits;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) digits += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  const int g = std::stoi(digits);
  return dump == dumpText(generation(g)) ? g : -1;
}

void expectCheckOk(const std::string& file, const std::string& where) {
  const RunResult check = ksftool({"check", file});
  EXPECT_EQ(check.status, 0) << where << ": " << check.out << check.err;
}

TEST(KsftoolConcurrencyTest, ReaderLoopingOverCheckWhileAWriterCommitsSeesWholeGenerations) {
  Scratch dir;
  const std::string file = dir.file("shared.ksf");
  constexpr int kLast = 60;
  ASSERT_EQ(ksftool({"apply", file}, stepTo(0)).status, 0);
  RunningTool writer({"apply", file}, steps(1, kLast));
  int seen = 0;
  int reads = 0;
  while (writer.running() && !::testing::Test::HasFailure()) {
    expectCheckOk(file, "read " + std::to_string(reads));
    const int g = generationIn(dumpInProcess(file));
    EXPECT_GE(g, seen) << "read " << reads << ": not a whole generation, or an older one";
    seen = std::max(seen, g);
    ++reads;
  }
  EXPECT_EQ(writer.wait().status, 0);
  EXPECT_EQ(generationIn(dumpInProcess(file)), kLast);
  std::printf("%d reads during the commits\n", reads);
}

TEST(KsftoolConcurrencyTest, WriterKilledAtRandomMomentsLeavesTheLastCommittedGeneration) {
  Scratch dir;
  const std::string file = dir.file("killed.ksf");
  ASSERT_EQ(ksftool({"apply", file}, stepTo(0)).status, 0);
  std::mt19937 rng(std::random_device{}());
  int g = 0;
  for (int round = 0; round < 12 && !::testing::Test::HasFailure(); ++round) {
    {
      RunningTool writer({"apply", file}, steps(g + 1, g + 15));
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
      writer.kill();
    }
    const std::string where = "round " + std::to_string(round);
    const int readerSees = generationIn(dumpInProcess(file));
    ASSERT_GE(readerSees, g) << where << ": the reader sees no whole generation";
    ASSERT_EQ(ksftool({"apply", file}, "").status, 0) << where;  // a writer recovers
    ASSERT_EQ(generationIn(dumpInProcess(file)), readerSees) << where << ": recovered to another state";
    expectCheckOk(file, where);
    g = readerSees;
  }
}

TEST(KsftoolConcurrencyTest, TwoWritersCommittingTwoFilesInOppositeOrdersBothFinish) {
  Scratch dir;
  const std::string x = dir.file("x.ksf"), y = dir.file("y.ksf"), tcf = dir.file("t.tcf");
  // Each writer commits its own records to both files, ten times.
  auto input = [](const std::string& who) {
    std::string lines;
    for (int i = 0; i < 10; ++i) {
      for (int f = 0; f < 2; ++f)
        lines += "file " + std::to_string(f) + "\n" + putLine(who + std::to_string(i), noise(3000, i));
      lines += "flush\n";
    }
    return lines;
  };
  RunningTool first({"apply", "--mode", "142", "--tcf", tcf, x, y}, input("a"));
  RunningTool second({"apply", "--mode", "142", "--tcf", tcf, y, x}, input("b"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((first.running() || second.running()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  first.kill();  // one still waiting by now waits for ever
  second.kill();
  const RunResult a = first.wait(), b = second.wait();
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  for (const std::string& f : {x, y}) {
    const std::string dump = dumpInProcess(f);
    for (const char* who : {"a9", "b9"})
      EXPECT_NE(dump.find(hexOf(who) + " "), std::string::npos) << f << " lacks " << who;
  }
}

}  // namespace
}  // namespace quillet::tools_test
