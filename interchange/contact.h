// A contact as the readers and writers see it: what an address book entry
// holds, between the file formats and the card record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::interchange {

// One telephone number with its display label ("Work Fax", "Mobile", or
// empty for none).
struct Phone {
  std::string label;
  std::string number;
  friend bool operator==(const Phone&, const Phone&) = default;
};

struct Contact {
  std::string lastName;
  std::string firstName;
  std::string company;
  std::string formattedName;  // the full name as the source wrote it
  bool listByCompany = false;
  std::vector<Phone> phones;
  std::vector<std::string> categories;
  std::string note;                 // line breaks as "\n"
  std::vector<std::string> extras;  // readable "Label: value" lines for the contents
  std::optional<cards::Stamp> created;
  std::optional<cards::Stamp> changed;
  // The entry's UID and what the card's fields cannot hold.
  cards::CardDetails details;
  // Properties the reader could not keep, named for the import's summary.
  std::vector<std::string> notKept;
  // A group vCard (KIND:group, Apple's X-ADDRESSBOOKSERVER-KIND:group) is
  // no card: "group" here, and its members' UIDs as written ("urn:uuid:...").
  std::string kind;
  std::vector<std::string> members;
  int line = 0;  // first line of the entry in its file
};

// A problem with one entry of a file, or with the whole file.
struct Problem {
  int line = 0;
  std::string text;
};

// Where a reader hands each entry as soon as it is read, in file order.
class ContactSink {
 public:
  virtual ~ContactSink() = default;
  // False stops the reading: the receiver has failed.
  virtual bool contact(Contact&& contact) = 0;
  virtual void passedOver(Problem&& problem) = 0;
};

// What a reader gives when it collects the whole file: the entries it could read, the entries it passed over
// with the reason, or an error that makes the whole file unusable.
struct ReadResult {
  std::vector<Contact> contacts;
  std::vector<Problem> passedOver;
  std::optional<Problem> error;
  int read = 0;  // entries seen, passed over ones included
};

// Collects what a reader hands over into a ReadResult.
class CollectingSink final : public ContactSink {
 public:
  explicit CollectingSink(ReadResult& result) : result_(result) {}
  bool contact(Contact&& contact) override {
    ++result_.read;
    result_.contacts.push_back(std::move(contact));
    return true;
  }
  void passedOver(Problem&& problem) override {
    ++result_.read;
    result_.passedOver.push_back(std::move(problem));
  }

 private:
  ReadResult& result_;
};

}  // namespace quillet::interchange
