// The order of list texts: the collation of a locale (ICU), on UTF-8 text
// with trailing blanks dropped, so that fixed fields of any width compare
// as the texts they hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillet::locale {

class Collation {
 public:
  // The collation of `localeId` ("" for the root order, which a locale
  // naming no language gets too), Latin letters before every other script.
  // A locale ICU does not know falls back to the root order.
  explicit Collation(const std::string& localeId);
  ~Collation();
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  // <0, 0 or >0 in the full order: letters, then accents, then case; texts
  // equal in all of these compare by their bytes, so the order is total.
  int compare(std::string_view a, std::string_view b) const;
  bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

  // Bytes that compare (as unsigned bytes, shorter first) as compare() does
  // the texts: made once per text, they sort a long list without running
  // the collation for every comparison.
  std::string sortKey(std::string_view text) const;

  // Letters alone decide: "Äbc" and "abc" are equal here. The letter bar
  // compares a list text with its letter this way.
  int comparePrimary(std::string_view a, std::string_view b) const;

  // Bytes that are equal exactly when comparePrimary finds two texts
  // equal: "Zoë Müller" and "ZOE MULLER" give one key. For buckets of
  // texts that are one name to a reader.
  std::string primaryKey(std::string_view text) const;

 private:
  struct Collators;
  std::unique_ptr<Collators> collators_;
};

// The collation of the user's locale (LC_COLLATE), made on first use.
const Collation& userCollation();

}  // namespace quillet::locale
