/*
 * Reads contacts from CSV files of several address book programs and writes them in this program's
 * own columns. readCsvContacts takes the header row, columnsOf gives each column a role, and
 * RowReader then sends each field of a row into a Contact by that role, after which the sink gets
 * the contact. Columns without a role of their own become "Label: value" lines in the extras. In
 * the other direction appendCsvHeader and appendCsvContact have to agree on the order of the
 * fields.
 */
#include "interchange/csv_contacts.h"

#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/csv.h"
#include "interchange/kept_properties.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

// Settled once per column from the header, so that reading a row is a plain switch in
// RowReader::take. A header that matches nothing stays Extra, which keeps its values as text.
enum class Role {
  Extra,  // into the contents as "Header: value"
  LastName,
  FirstName,
  FullName,
  Company,
  ListByCompany,
  PhoneLines,  // this program's own phone text
  Phone,       // one number with a fixed label
  PairedLabel, // "Phone 1 - Type": labels the value column beside it
  PairedPhone, // "Phone 1 - Value"
  PairedExtra, // "E-mail 1 - Value", "Address 1 - Formatted"
  Category,
  Categories,  // Outlook's list: "a;b"
  Groups,      // Google's: "* myContacts ::: Friends"
  Notes,
  Created,
  Changed,
  PassedOver,
};

struct Named {
  std::string_view header;  // lower case
  Role role;
};

// Headers are compared whole after trimming and lowering, so the entries have to be in lower case.
// They are looked up before a header is split at " - ", which is how "organization 1 - name"
// becomes a company.
constexpr Named kColumns[] = {
    {"last name", Role::LastName},        {"family name", Role::LastName},
    {"surname", Role::LastName},          {"first name", Role::FirstName},
    {"given name", Role::FirstName},      {"name", Role::FullName},
    {"display name", Role::FullName},     {"full name", Role::FullName},
    {"company", Role::Company},           {"organization name", Role::Company},
    {"organization 1 - name", Role::Company}, {"list by company", Role::ListByCompany},
    {"phones", Role::PhoneLines},         {"category", Role::Category},
    {"categories", Role::Categories},     {"group membership", Role::Groups},
    {"labels", Role::Groups},             {"notes", Role::Notes},
    {"note", Role::Notes},                {"contents", Role::Notes},
    {"created", Role::Created},           {"changed", Role::Changed},
    // Outlook's bookkeeping.
    {"priority", Role::PassedOver},       {"sensitivity", Role::PassedOver},
    {"private", Role::PassedOver},        {"file as", Role::PassedOver},
    {"photo", Role::PassedOver},
    {"e-mail type", Role::PassedOver},    {"e-mail 2 type", Role::PassedOver},
    {"e-mail 3 type", Role::PassedOver},  {"e-mail display name", Role::PassedOver},
    {"e-mail 2 display name", Role::PassedOver}, {"e-mail 3 display name", Role::PassedOver},
};

// Outlook's phone columns and their labels.
constexpr std::pair<std::string_view, std::string_view> kPhoneColumns[] = {
    {"home phone", "Home"},          {"home phone 2", "Home"},      {"business phone", "Work"},
    {"business phone 2", "Work"},    {"mobile phone", "Mobile"},    {"car phone", "Car"},
    {"other phone", "Other"},        {"primary phone", "Main"},     {"company main phone", "Work Main"},
    {"pager", "Pager"},              {"business fax", "Work Fax"},  {"home fax", "Home Fax"},
    {"other fax", "Other Fax"},      {"assistant's phone", "Assistant"}, {"callback", "Callback"},
    {"radio phone", "Radio"},        {"tty/tdd phone", "TTY"},      {"isdn", "ISDN"},
    {"telex", "Telex"},
};

// Columns whose values read as the vCard properties of the same name: their
// lines in the contents carry those labels, so a vCard export writes them as
// EMAIL, TITLE, URL ... rather than in the note.
constexpr std::pair<std::string_view, std::string_view> kPropertyColumns[] = {
    {"e-mail address", "Email"},   {"e-mail 2 address", "Email"}, {"e-mail 3 address", "Email"},
    {"job title", "Title"},        {"organization title", "Title"}, {"organization 1 - title", "Title"},
    {"nickname", "Nickname"},      {"web page", "Web"},            {"website", "Web"},
    {"birthday", "Birthday"},      {"anniversary", "Anniversary"},
    {"title", "Prefix"},  // Outlook's "Title" is "Dr." or "Ms.", not a job title
};

// Address books have a hundred columns or so; pairing them takes a look at
// every other column for each.
constexpr std::size_t kMaxColumns = 4096;

// Values that say "nothing here" in address book exports.
bool saysNothing(std::string_view v) {
  return v.empty() || v == "0/0/00" || v == "0/0/0000" || v == "00/00/00" ||
         base::equalsIgnoringCase(v, "unspecified");
}

struct Column {
  Role role = Role::Extra;
  std::string header;      // as written
  // For Extra and PairedExtra it is the text put before ": " in the line.
  std::string label;       // Phone: the fixed label
  // With -1 there is no such column, and labelFrom gives an empty label.
  int labelColumn = -1;    // PairedPhone, PairedExtra: the "- Type" column
};

// "Phone 1 - Value" → {"Phone 1", "value"}.
std::pair<std::string, std::string> pairedParts(const std::string& lower) {
  // The last " - " counts, so the stem may hold one itself. Without one both parts are empty,
  // which columnsOf reads as not paired.
  const std::size_t dash = lower.rfind(" - ");
  if (dash == std::string::npos) return {};
  return {lower.substr(0, dash), lower.substr(dash + 3)};
}

std::vector<Column> columnsOf(const std::vector<std::string>& header) {
  std::vector<Column> columns(header.size());
  // The headers are all lowered before the first is judged, because pairing looks at columns on
  // both sides.
  std::vector<std::string> lower(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    columns[i].header = std::string(trimmed(header[i]));
    lower[i] = base::lowerAscii(columns[i].header);
  }
  for (std::size_t i = 0; i < header.size(); ++i) {
    Column& c = columns[i];
    for (const Named& n : kColumns)
      if (lower[i] == n.header) c.role = n.role;
    for (const auto& [name, label] : kPhoneColumns)
      if (lower[i] == name) c.role = Role::Phone, c.label = label;
    // A column found in one of the two tables is settled; what follows is for the rest.
    if (c.role != Role::Extra) continue;
    // The header as written is the label unless a property name replaces it: "Job Title" gives
    // "Title", while an unknown "Shoe Size" stays.
    c.label = c.header;
    for (const auto& [name, label] : kPropertyColumns)
      if (lower[i] == name) c.label = label;
    // A header with some other part, such as "Address 1 - Street", is passed over if "Address 1 -
    // Formatted" is there as well, since that would give the address twice. Otherwise it stays
    // Extra under the label set above.
    const auto [stem, part] = pairedParts(lower[i]);
    if (stem.empty()) continue;
    if (part == "type" || part == "label") {
      // take stores nothing for this column; the value column fetches its text through labelFrom.
      c.role = Role::PairedLabel;
    } else if (part == "value" || part == "formatted") {
      c.role = stem.starts_with("phone") ? Role::PairedPhone : Role::PairedExtra;
      // The partner may stand anywhere in the header, and the last match counts. "Phone 1 - Value"
      // finds "Phone 1 - Type" through the common stem "phone 1".
      for (std::size_t j = 0; j < header.size(); ++j) {
        const auto [otherStem, otherPart] = pairedParts(lower[j]);
        if (otherStem == stem && (otherPart == "type" || otherPart == "label")) c.labelColumn = int(j);
      }
      // Lowering ASCII letters keeps their positions, so an index into the stem fits the header as
      // written. In "E-mail 1 - Value" the stem's last blank is at 6, which gives "E-mail" and
      // then "Email".
      const std::size_t number = stem.find_last_of(' ');  // "E-mail 1" labels as "E-mail"
      c.label = columns[i].header.substr(0, number == std::string::npos ? stem.size() : number);
      if (base::equalsIgnoringCase(c.label, "e-mail")) c.label = "Email";
      if (base::equalsIgnoringCase(c.label, "website")) c.label = "Web";
    } else {
      // Parts of an address that is also given formatted ("Address 1 - Street").
      for (std::size_t j = 0; j < header.size(); ++j)
        if (pairedParts(lower[j]) == std::pair{stem, std::string("formatted")}) c.role = Role::PassedOver;
    }
  }
  return columns;
}

// One such column is enough for the file to be read; a single row may still leave it empty.
bool hasNameColumn(const std::vector<Column>& columns) {
  for (const Column& c : columns)
    if (c.role == Role::LastName || c.role == Role::FirstName || c.role == Role::FullName ||
        c.role == Role::Company)
      return true;
  return false;
}

// Google's labels: "* Mobile" is the starred form of "Mobile".
std::string cleanLabel(std::string_view v) {
  v = trimmed(v);
  if (v.starts_with("* ")) v.remove_prefix(2);
  return std::string(v);
}

// Splits Google's " ::: " lists.
std::vector<std::string> splitList(std::string_view v, std::string_view separator) {
  std::vector<std::string> out;
  while (true) {
    // Pieces are trimmed and empty ones dropped: "a; ;b" split at ";" gives "a" and "b". A text
    // without the separator comes back as one piece.
    const std::size_t at = v.find(separator);
    std::string part(trimmed(v.substr(0, at)));
    if (!part.empty()) out.push_back(part);
    if (at == std::string_view::npos) return out;
    v.remove_prefix(at + separator.size());
  }
}

// Fills one Contact from one row. It keeps references to its three arguments, which have to
// outlive it. A field's position is used as an index into the columns, so the row must not have
// more fields than there are columns; readCsvContacts turns longer rows away beforehand.
class RowReader {
 public:
  RowReader(const std::vector<Column>& columns, const CsvRow& row, Contact& out)
      : cols_(columns), row_(row), c_(out) {
    c_.line = row.line;
  }

  // Empty values do not reach take, so when two columns share a role such as LastName, an empty
  // one cannot clear what the other gave. Of two filled ones the later wins, whereas phones,
  // categories and extras add up.
  void read() {
    for (std::size_t i = 0; i < row_.fields.size(); ++i) {
      const std::string value(trimmed(row_.fields[i]));
      // Placeholders fill other programs' columns only: a card's own field
      // may hold the same text.
      const bool extra = cols_[i].role == Role::Extra || cols_[i].role == Role::PairedExtra;
      if (!value.empty() && !(extra && saysNothing(value))) take(i, value);
    }
  }

 private:
  std::string labelFrom(int column) const {
    // A row may be shorter than the header, and the label's column may then be absent from it.
    if (column < 0 || std::size_t(column) >= row_.fields.size()) return "";
    return cleanLabel(row_.fields[column]);
  }

  void take(std::size_t i, const std::string& v) {
    const Column& col = cols_[i];
    switch (col.role) {
      case Role::LastName: c_.lastName = v; break;
      case Role::FirstName: c_.firstName = v; break;
      case Role::FullName: c_.formattedName = v; break;
      case Role::Company: c_.company = v; break;
      case Role::ListByCompany:
        // Text other than these three turns it off, including the "0" that appendCsvContact
        // writes.
        c_.listByCompany = v == "1" || base::equalsIgnoringCase(v, "yes") || base::equalsIgnoringCase(v, "true");
        break;
      case Role::PhoneLines:
        // One phone for each line that is not blank, the layout appendCsvContact writes.
        for (std::string_view line : splitLines(row_.fields[i]))
          if (!trimmed(line).empty()) c_.phones.push_back(phoneFromLine(line));
        break;
      case Role::Phone:
        // One field may hold several numbers: "555-0100 ::: 555-0101" under "Home Phone" gives two
        // phones, both labelled "Home".
        for (const std::string& n : splitList(v, " ::: ")) c_.phones.push_back({col.label, n});
        break;
      case Role::PairedPhone:
        for (const std::string& n : splitList(v, " ::: "))
          c_.phones.push_back({labelFrom(col.labelColumn), n});
        break;
      case Role::PairedExtra: {
        // With "* Home" in the type column, "E-mail 1 - Value" gives the label "Email (Home)", a
        // form contentsEmails recognises. Each item of a list gets a line of its own.
        std::string label = col.label, type = labelFrom(col.labelColumn);
        if (!type.empty()) label += " (" + type + ")";
        for (const std::string& n : splitList(v, " ::: ")) addExtra(label, n);
        break;
      }
      case Role::Category: c_.categories.push_back(v); break;
      case Role::Categories:
        for (const std::string& cat : splitList(v, ";")) c_.categories.push_back(cat);
        break;
      case Role::Groups:
        // splitList trims the pieces, so the separator is given without blanks. "* myContacts :::
        // Friends" leaves "Friends".
        for (const std::string& g : splitList(v, ":::"))
          if (!g.starts_with("* ")) c_.categories.push_back(g);  // "* myContacts" is the system's
        break;
      // Takes the field as read and not the trimmed `v`, so blanks and line breaks at either end
      // of the text stay.
      case Role::Notes: c_.note = row_.fields[i]; break;
      case Role::Created: c_.created = parseStamp(v); break;
      case Role::Changed: c_.changed = parseStamp(v); break;
      case Role::Extra: addExtra(col.label, v); break;
      case Role::PairedLabel:
      case Role::PassedOver: break;
    }
  }

  // One line: the value's own lines joined by ", ".
  void addExtra(const std::string& label, const std::string& value) {
    // An extra has to stay on one line, or its later lines would lose their label. An address with
    // "1 Main St" and "Springfield" on two lines becomes "Address: 1 Main St, Springfield".
    std::string line;
    for (std::string_view part : splitLines(value))
      if (!trimmed(part).empty()) (line += line.empty() ? "" : ", ") += trimmed(part);
    c_.extras.push_back(label + ": " + line);
  }

  const std::vector<Column>& cols_;
  const CsvRow& row_;
  Contact& c_;
};

// The line of a row's first byte that is not UTF-8, if any.
std::optional<int> badTextLine(const CsvRow& row) {
  int line = row.line;
  for (const std::string& field : row.fields) {
    const std::string_view f = field;
    if (std::optional<std::size_t> bad = base::invalidUtf8At(f)) {
      for (std::size_t i = 0; i < *bad; ++i) line += f[i] == '\n';
      return line;
    }
    for (char c : f) line += c == '\n';
  }
  return std::nullopt;
}

Problem notUtf8(int line) { return Problem{line, "text is not UTF-8 (save the file as UTF-8)"}; }

}  // namespace

// Each contact goes to the sink before the next row is read. A problem further down therefore ends
// the reading but does not take back the contacts already handed over.
std::optional<Problem> readCsvContacts(ByteSource& in, ContactSink& sink) {
  CsvReader rows(in);
  CsvRow row;
  std::optional<Problem> error;
  // next returns false both at the end and on an error; with no error set, the input has no row at
  // all.
  if (!rows.next(row, error)) return error ? error : Problem{1, "no header row"};
  if (std::optional<int> bad = badTextLine(row)) return notUtf8(*bad);
  // Has to come before columnsOf, which compares a paired header with all the others: at 4096
  // columns that is up to about 16.8 million comparisons.
  if (row.fields.size() > kMaxColumns)
    return Problem{row.line, "more than " + std::to_string(kMaxColumns) + " columns in the header row"};
  const std::vector<Column> columns = columnsOf(row.fields);
  if (!hasNameColumn(columns)) return Problem{row.line, "no column for a name or a company in the header row"};
  while (rows.next(row, error)) {
    if (std::optional<int> bad = badTextLine(row)) return notUtf8(*bad);
    // Tested before the field count, so a row of nothing but separators is skipped without a
    // report, however many it has.
    bool empty = true;
    for (const std::string& f : row.fields) empty = empty && trimmed(f).empty();
    if (empty) continue;
    // Surplus fields have no column to say what they are, so the row is reported and reading goes
    // on with the next. A shorter row is accepted, its missing fields counting as empty.
    if (row.fields.size() > columns.size()) {
      sink.passedOver({row.line, "more fields than the header row has columns"});
      continue;
    }
    Contact c;
    RowReader(columns, row, c).read();
    // A sink that returns false ends the reading early, which is not reported as an error.
    if (!sink.contact(std::move(c))) return std::nullopt;
  }
  return error;
}

ReadResult readCsvContacts(std::string_view text) {
  ReadResult result;
  ByteSource in(text);
  CollectingSink sink(result);
  result.error = readCsvContacts(in, sink);
  return result;
}

void appendCsvHeader(std::string& out) {
  // kCardColumns has to list its names in the order in which appendCsvContact writes the fields.
  appendCsvRow(out, std::vector<std::string>(kCardColumns.begin(), kCardColumns.end()));
}

namespace {

// The contents and, below them, the lines kept beside the card because
// they did not fit it: a CSV row has room for them all.
std::string wholeContents(const Contact& c) {
  std::string text = c.note;
  const KeptProperties kept(c.details.properties);
  for (std::size_t i = 0; i < kept.properties().size(); ++i) {
    // Properties not marked hidden are left out here.
    if (!kept.properties()[i].hidden) continue;
    const ContentLine& p = kept.properties()[i].line;
    // A NOTE is plain text once unescaped. The others take the form shownLine gives them; if it
    // gives none, or an empty one, no blank line is added.
    std::optional<std::string> line = p.name == "NOTE" ? unescapeText(p.value) : kept.shownLine(i);
    if (line && !line->empty()) (text += text.empty() ? "" : "\n") += *line;
  }
  return text;
}

}  // namespace

void appendCsvContact(std::string& out, const Contact& c) {
  std::string phones;
  // The line breaks make appendCsvRow quote the field, and the PhoneLines case of RowReader::take
  // splits it into lines again.
  for (const Phone& p : c.phones) phones += (phones.empty() ? "" : "\r\n") + phoneLine(p);
  std::string note;
  for (char ch : wholeContents(c)) {
    // Gives each LF a CR in front, so that breaks inside the field match those that end the rows.
    if (ch == '\n') note += '\r';
    note += ch;
  }
  auto stamp = [](const std::optional<cards::Stamp>& s) {
    // A missing stamp, or one formatExactStamp gives no text for, leaves the field empty.
    return s ? formatExactStamp(*s, StampStyle::Spaced).value_or("") : "";
  };
  // The order is that of kCardColumns, and a field added here needs its name there. The row has
  // one field for categories, so the first of them is written.
  appendCsvRow(out, {c.lastName, c.firstName, c.company, c.listByCompany ? "1" : "0", phones,
                     c.categories.empty() ? "" : c.categories[0], note, stamp(c.created),
                     stamp(c.changed)});
}

}  // namespace quillet::interchange
