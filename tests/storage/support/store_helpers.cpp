/*
 * Wraps the engine's record calls in string keys and values, so that tests need not build nodes
 * themselves. Single records are found through a probe record that has only a key, while records
 * steps through the whole file with findNext. OpenFile ties a StorageFile to a scope, and closed_
 * tells its destructor whether there is still something to close.
 */
#include "tests/storage/support/store_helpers.h"

#include <span>

#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage::testing {

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

OpenFile::~OpenFile() { close(); }

int OpenFile::open(const std::string& path, std::uint16_t mode, const char* password) {
  return openStorageFile(file_, path.c_str(), password, mode);
}

void OpenFile::close() {
  if (closed_) return;
  // Set before the close, so that a second close() or the destructor returns at once. abandon()
  // sets this flag alone, which is how it skips closeStorageFile.
  closed_ = true;
  closeStorageFile(file_);
}

void OpenFile::abandon() { closed_ = true; }

void put(StorageFile& file, const std::string& key, const std::string& data) {
  // Erasing first turns the insert into a replace, so one key never has two records.
  erase(file, key);
  insertRecord(file, makeRecord(bytesOf(key), bytesOf(data)));
}

void erase(StorageFile& file, const std::string& key) {
  RecordPtr probe(makeRecord(bytesOf(key)));
  deleteRecord(file, findExact(file, *probe));
}

std::optional<std::string> get(StorageFile& file, const std::string& key) {
  RecordPtr probe(makeRecord(bytesOf(key)));
  const RecordNode* found = findExact(file, *probe);
  if (found == nullptr) return std::nullopt;
  return text(found->data());
}

std::map<std::string, std::string> records(StorageFile& file) {
  std::map<std::string, std::string> out;
  if (file.header.changeCounter() == 0) return out;
  RecordPtr key(newRecord(0, 0));
  for (const RecordNode* n = findNext(file, *key); n != nullptr; n = findNext(file, *key)) {
    out[text(n->key())] = text(n->data());
    key.reset(keyCopy(*n));
  }
  return out;
}

std::map<std::string, std::string> recordsOf(const std::string& path) {
  OpenFile reader;
  // A failed open gives an empty map, the same answer as a file without records.
  if (reader.open(path, kReader) != 0) return {};
  return records(*reader);
}

}  // namespace quillet::storage::testing
