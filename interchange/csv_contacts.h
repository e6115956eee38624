// Contacts in CSV files: the columns this program writes (a header row of
// the card's fields) and the ones address books export, Google's ("Given
// Name", "Phone 1 - Type", "Phone 1 - Value", "Group Membership" ...) and
// Outlook's ("First Name", "Mobile Phone", "Business Fax", "Categories" ...).
//
// Columns are recognised by their header, ignoring case. Values of columns
// the card has no field for go into the contents as "Header: value"; the
// file needs a column for a name or a company.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "interchange/byte_source.h"
#include "interchange/contact.h"

namespace quillet::interchange {

// The header row this program writes.
inline constexpr std::array<std::string_view, 9> kCardColumns = {
    "Last Name", "First Name", "Company", "List By Company", "Phones",
    "Category",  "Contents",   "Created", "Changed"};

// Reads row after row from `in`, handing each contact to `sink`; an error
// refuses the whole file (rows handed over before it included).
std::optional<Problem> readCsvContacts(ByteSource& in, ContactSink& sink);

// The whole of `text`, collected.
ReadResult readCsvContacts(std::string_view text);

void appendCsvHeader(std::string& out);
void appendCsvContact(std::string& out, const Contact& contact);

}  // namespace quillet::interchange
