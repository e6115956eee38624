/*
 * Composes each card from fixed word lists by random draws: the texts first, then the two stamps,
 * and last the list keys. The draws share one generator, so a draw added, dropped or moved, or a
 * list made longer, shifts what later cards get from the same seed. Used created stamps are
 * remembered per SampleCards object, so they are unique only among the cards of that object.
 */
#include "cards/sample_cards.h"

#include <array>
#include <string>

#include "base/fixed_text.h"
#include "clock/standard_date.h"

namespace quillet::cards {

namespace {

// pick() is given the list's size, so an entry can be added without other changes. Lengths count
// in UTF-8 bytes: the ü takes two of the field's 30.
constexpr std::array kLastNames = {
    "Smith",   "Johnson", "Williams", "Brown",    "Jones",   "Garcia",  "Miller",  "Davis",
    "Müller",  "Schmidt", "Martin",   "Bernard",  "Dubois",  "Rossi",   "Bianchi", "Novak",
    "Kowalski", "Nielsen", "Andersson", "O'Brien", "Murphy", "Tanaka",  "Suzuki",  "Kim",
    "Nguyen",  "Silva",   "Santos",   "van der Berg", "Fitzgerald-Hamilton", "Lee", "Walker", "Young"};
constexpr std::array kFirstNames = {
    "James", "Mary",   "John",  "Patricia", "Robert", "Jennifer", "Michael", "Linda",
    "Anna",  "Lukas",  "Sofia", "Jörg",     "Élodie", "Marco",    "Giulia",  "Jan",
    "Aiko",  "Hiroshi", "Min-jun", "Lan",   "João",   "Beatriz",  "Sean",    "Siobhan"};
constexpr std::array kCompanies = {
    "Acme Corporation", "Northwind Traders", "Blue Harbor Logistics", "Greenfield Farms",
    "Stellar Dental",   "City Library",      "Oakridge Builders",     "Bright Spark Electric",
    "Café Lumière",     "Pine & Partners",   "Riverside Clinic",      "Summit Accounting"};
constexpr std::array kCategories = {"Family", "Friends", "Work", "Doctors", "Trades", "Club"};
constexpr std::array kStreets = {"Main Street", "Oak Avenue", "Harbour Road", "Station Lane",
                                 "Market Square", "Elm Close", "Hillside Drive"};
constexpr std::array kTowns = {"Springfield", "Riverton", "Lakeside", "Fairview", "Kingsbridge"};
constexpr std::array kPhoneKinds = {"Home", "Work", "Mobile", "Fax"};
constexpr std::array kNotes = {"Birthday in spring.", "Prefers e-mail.", "Met at the conference.",
                               "Call after six.", "Owes me a book.", "Neighbour of the Browns."};

// N comes from the array itself, so the whole field is passed on whatever its size.
template <size_t N>
void setText(char (&field)[N], std::string_view value) {
  base::assignFixed(std::span<char>(field, N), value);
}

// Built as text so that leading zeros stay: a count of 3 can give 042.
std::string digits(std::mt19937& random, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + random() % 10);
  return s;
}

}  // namespace

cards::Stamp SampleCards::stampBetween(int fromYear, int toYear) {
  int32_t first = clock::standardDate(fromYear, 1, 1);
  int32_t last = clock::standardDate(toYear, 12, 31);
  // The + 1 lets the last day be drawn: for 2012 alone, last - first is 365 and pick(366) gives 0
  // to 365.
  int32_t date = first + pick(last - first + 1);
  int32_t time = clock::standardTime(8 + pick(12), pick(60), pick(60), pick(100));
  return {date, time};
}

void SampleCards::next(cards::CardRecord& r) {
  cards::ClearRecord(r);
  bool person = !chance(15);  // some cards are a company alone
  if (person) {
    setText(r.LASTNAME, kLastNames[pick(kLastNames.size())]);
    if (!chance(10)) setText(r.FIRSTNAME, kFirstNames[pick(kFirstNames.size())]);
  }
  if (!person || chance(45)) {
    setText(r.COMPANY, kCompanies[pick(kCompanies.size())]);
    // A card without a name needs the 1, or isListed() would be false for it.
    r.LISTBYCOMPANY = (!person || chance(50)) ? 1 : 0;
  }
  if (!chance(20)) setText(r.CATEGORY, kCategories[pick(kCategories.size())]);

  std::string phones;
  for (int lines = 1 + pick(3), i = 0; i < lines; ++i) {
    if (!phones.empty()) phones += "\r\n";
    phones += std::string(kPhoneKinds[pick(kPhoneKinds.size())]) + ": (" + digits(random_, 3) + ") " +
              digits(random_, 3) + "-" + digits(random_, 4);
  }
  // Three lines of at most 22 bytes and two line breaks make 70, within the field's 200.
  setText(r.PHONES, phones);
  std::string contents = std::to_string(1 + pick(200)) + " " + kStreets[pick(kStreets.size())] + "\r\n" +
                         kTowns[pick(kTowns.size())] + " " + digits(random_, 5);
  if (chance(60)) contents += "\r\n" + std::string(kNotes[pick(kNotes.size())]);
  setText(r.CONTENTS, contents);

  cards::Stamp created = stampBetween(2012, 2025);
  while (!created_.insert(created).second) ++created.time;  // one identity per card
  // Copied only once the loop above has settled created, so an unchanged card carries two equal
  // stamps.
  cards::Stamp changed = created;
  if (chance(60)) {
    changed = stampBetween(2012, 2026);
    // A draw before the creation is raised to it, so changed never precedes created.
    if (changed < created) changed = created;
  }
  r.setCreated(created);
  r.setChanged(changed);
  cards::BuildListKeys(r);
}

}  // namespace quillet::cards
