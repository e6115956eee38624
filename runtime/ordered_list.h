// In-memory ordered lists: entries of fixed fields kept in the order they
// were added or inserted, addressed by 1-based positions, with one entry
// buffer through which entries are added, read and written back.
//
// Invariants: position() is 0 or names the entry last read, added or put;
// a failed operation changes neither the buffer nor position(). Text fields
// (char arrays) compare byte by byte as unsigned bytes, numbers numerically.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/list_source.h"

namespace quillet::runtime {

// Error code of a read, write or delete at a position that holds no entry,
// and of a search that finds nothing ("Entry Not Found").
inline constexpr int kEntryNotFound = 30;

namespace detail {

template <typename Field>
std::strong_ordering compareField(const Field& a, const Field& b) {
  if constexpr (std::is_array_v<Field> || requires { a.data(); a.size(); }) {
    int c = std::memcmp(&a, &b, sizeof(Field));
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  } else {
    return a <=> b;
  }
}

template <typename Field>
bool fieldLess(const Field& a, const Field& b) {
  return compareField(a, b) < 0;
}

}  // namespace detail

template <typename Entry>
class OrderedList : public ListSource {
  static_assert(std::is_trivially_copyable_v<Entry>, "list entries are plain fixed fields");

 public:
  // `shown` gives the line a list box shows for an entry; lists that are
  // never shown need none.
  using ShownText = std::string (*)(const Entry&);
  explicit OrderedList(ShownText shown = nullptr) : shown_(shown) { clearBuffer(); }

  Entry& buffer() { return buffer_; }
  const Entry& buffer() const { return buffer_; }
  // All fields of the buffer zero (text fields are blanked by the caller's
  // own clear where blanks matter).
  void clearBuffer() { std::memset(static_cast<void*>(&buffer_), 0, sizeof(Entry)); }

  std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }
  std::int32_t position() const { return position_; }

  // Appends the buffer as the last entry.
  void add() {
    entries_.push_back(buffer_);
    position_ = count();
  }

  // Inserts the buffer in ascending order of `field`, after every entry
  // whose field is equal to or less than the buffer's. `less` orders two
  // fields; by default text fields compare as bytes.
  template <typename Field, typename Less>
  void addSorted(Field Entry::*field, Less less) {
    auto at = std::upper_bound(entries_.begin(), entries_.end(), buffer_,
                               [&](const Entry& a, const Entry& b) { return less(a.*field, b.*field); });
    position_ = static_cast<std::int32_t>(at - entries_.begin()) + 1;
    entries_.insert(at, buffer_);
  }
  template <typename Field>
  void addSorted(Field Entry::*field) {
    addSorted(field, detail::fieldLess<Field>);
  }

  // Sorts the entries in ascending order of `field`, equal ones keeping the
  // order they were added in: the order addSorted() would have made one
  // entry at a time, in n log n instead of n^2 moves. position() becomes 0.
  template <typename Field, typename Less>
  void sortStable(Field Entry::*field, Less less) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const Entry& a, const Entry& b) { return less(a.*field, b.*field); });
    position_ = 0;
  }
  template <typename Field>
  void sortStable(Field Entry::*field) {
    sortStable(field, detail::fieldLess<Field>);
  }
  // The same order as sortStable(field, less) when `keyOf(a) < keyOf(b)`
  // (as byte strings) exactly when less(a, b): each entry's key is made
  // once, for orders that are dear to compare.
  template <typename Field, typename KeyOf>
  void sortStableByKey(Field Entry::*field, KeyOf keyOf) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) keys.emplace_back(keyOf(entries_[i].*field), i);
    std::sort(keys.begin(), keys.end());  // the index breaks ties: stable
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (const auto& k : keys) sorted.push_back(entries_[k.second]);
    entries_ = std::move(sorted);
    position_ = 0;
  }

  // Copies the entry at `position` into the buffer.
  [[nodiscard]] int get(std::int32_t position) {
    if (!holds(position)) return kEntryNotFound;
    buffer_ = entries_[position - 1];
    position_ = position;
    return 0;
  }

  // Reads the first entry whose `field` equals the buffer's.
  template <typename Field>
  [[nodiscard]] int find(Field Entry::*field) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (detail::compareField(entries_[i].*field, buffer_.*field) == 0) {
        buffer_ = entries_[i];
        position_ = static_cast<std::int32_t>(i) + 1;
        return 0;
      }
    }
    return kEntryNotFound;
  }

  // Writes the buffer back over the entry at position().
  [[nodiscard]] int put() {
    if (!holds(position_)) return kEntryNotFound;
    entries_[position_ - 1] = buffer_;
    return 0;
  }

  // Deletes the entry at `position`; the entry after it takes its position.
  [[nodiscard]] int remove(std::int32_t position) {
    if (!holds(position)) return kEntryNotFound;
    entries_.erase(entries_.begin() + (position - 1));
    position_ = position;
    return 0;
  }
  [[nodiscard]] int remove() { return remove(position_); }

  // Empties the list.
  void free() {
    entries_.clear();
    position_ = 0;
  }

  // Read-only access for callers that only look (1-based, unchecked).
  const Entry& at(std::int32_t position) const { return entries_[position - 1]; }

  std::int32_t rowCount() const override { return count(); }
  std::string rowText(std::int32_t row) const override {
    if (!shown_ || !holds(row)) return {};
    return shown_(entries_[row - 1]);
  }

 private:
  bool holds(std::int32_t position) const { return position >= 1 && position <= count(); }

  ShownText shown_;
  Entry buffer_;
  std::vector<Entry> entries_;
  std::int32_t position_ = 0;
};

}  // namespace quillet::runtime
