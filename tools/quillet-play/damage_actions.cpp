/*
 * Registers the damage-file action, which rewrites a file on disk in damaged form. checkDamage
 * looks only at the words while the script is loaded; damageFile reads the whole file, changes the
 * bytes in memory and writes them back when the line takes effect. Offsets are therefore held
 * against the file's size only in damageFile, which relies on the form checkDamage has accepted.
 */
#include "tools/quillet-play/damage_actions.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillet::play {

namespace {

// OFFSET as written: from the start, or from the end when negative.
bool parseOffset(const std::string& word, long long& out) {
  char* end = nullptr;
  out = std::strtoll(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0';
}

std::string checkDamage(Player&, const ScriptLine& l) {
  const std::string& how = l.words[1];
  long long n = 0;
  if (how != "cut" && how != "flip" && how != "zero") return "unknown damage: " + how + " (cut, flip or zero)";
  if (!parseOffset(l.words[2], n)) return "not an offset: " + l.words[2];
  // n is reused for the count, since the offset only had to parse. The size test comes first
  // because words[3] exists only with four words.
  if (how == "zero" && (l.words.size() != 4 || !parseOffset(l.words[3], n) || n <= 0))
    return "zero needs a count of bytes";
  if (how != "zero" && l.words.size() != 3) return how + " takes one offset";
  return "";
}

void damageFile(Player& p, const ScriptLine& l) {
  const std::string& path = l.words[0];
  std::vector<char> bytes;
  {
    // The block closes the input before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    if (!in) p.fail("damage-file: cannot read " + path);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  long long at = 0;
  parseOffset(l.words[2], at);
  const auto size = static_cast<long long>(bytes.size());
  // In a file of 100 bytes, -16 becomes 84, and a flip there just fits, as 84 + 16 is 100.
  if (at < 0) at += size;
  if (at < 0 || at > size) p.fail("damage-file: offset beyond the file's " + std::to_string(size) + " bytes");
  const std::string& how = l.words[1];
  if (how == "cut") {
    bytes.resize(static_cast<std::size_t>(at));
  } else {
    // flip: every bit of the 16 bytes at the offset; zero: COUNT bytes.
    const long long count = how == "flip" ? 16 : std::atoll(l.words[3].c_str());
    if (at + count > size) p.fail("damage-file: the bytes to damage run past the end");
    for (long long i = at; i < at + count; ++i) bytes[static_cast<std::size_t>(i)] = how == "flip" ? ~bytes[i] : 0;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) p.fail("damage-file: cannot write " + path);
}

}  // namespace

void AddDamageActions(std::map<std::string, ActionSpec>& t) {
  ActionSpec a;
  a.usage = "damage-file PATH cut|flip|zero OFFSET [COUNT]";
  a.description =
      "damage a file: cut it at OFFSET, flip the 16 bytes at OFFSET, or zero COUNT bytes there (OFFSET < 0: from "
      "the end)";
  a.minWords = 3;
  a.maxWords = 4;
  a.check = checkDamage;
  a.run = damageFile;
  t["damage-file"] = a;
}

}  // namespace quillet::play
