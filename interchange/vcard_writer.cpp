/*
 * Builds a card as a run of separate lines, each joined as name, colon and value in property() and
 * folded on its way into the caller's string. The version changes the VERSION value, the stamp
 * style and how a company card is marked. Free text is escaped before it reaches property(), which
 * escapes nothing itself.
 */
#include "interchange/vcard_writer.h"

#include "interchange/content_line.h"
#include "interchange/phone_labels.h"
#include "interchange/stamp_text.h"

namespace quillet::interchange {

namespace {

void property(std::string& out, std::string_view nameAndParameters, std::string_view value) {
  std::string line(nameAndParameters);
  line += ':';
  line += value;
  appendFolded(out, line);
}

// TEL with its types, or grouped with an X-ABLabel for a label of its own.
void phoneProperty(std::string& out, const Phone& phone, int& group) {
  const std::optional<std::vector<std::string>> types = typesFromLabel(phone.label);
  if (!types) {
    const std::string item = "item" + std::to_string(++group);
    property(out, item + ".TEL", escapeText(phone.number));
    property(out, item + ".X-ABLabel", escapeText(phone.label));
    return;
  }
  std::string name = "TEL";
  // The first type brings ";TYPE=" and later ones a comma: types a and b give "TEL;TYPE=a,b", an
  // empty list plain "TEL".
  for (std::size_t i = 0; i < types->size(); ++i) (name += i ? "," : ";TYPE=") += (*types)[i];
  property(out, name, escapeText(phone.number));
}

}  // namespace

void appendVCard(std::string& out, const Contact& c, VCardVersion version) {
  const bool v4 = version == VCardVersion::V40;
  const bool named = !c.lastName.empty() || !c.firstName.empty();
  const bool organisation = !named && !c.company.empty();
  const StampStyle style = v4 ? StampStyle::Basic : StampStyle::Extended;

  property(out, "BEGIN", "VCARD");
  property(out, "VERSION", v4 ? "4.0" : "3.0");
  if (organisation && v4) property(out, "KIND", "org");
  property(out, "FN", escapeText(c.formattedName));
  // Each part is escaped alone so that the separating semicolons stay bare: "Smith" and "Ann" give
  // "Smith;Ann;;;", and a card without names still gets ";;;;".
  property(out, "N", escapeText(c.lastName) + ";" + escapeText(c.firstName) + ";;;");
  if (!c.company.empty()) property(out, "ORG", escapeText(c.company));
  if (organisation && !v4) property(out, "X-ABSHOWAS", "COMPANY");
  if (named && c.listByCompany) property(out, "X-QUILLET-LIST-BY-COMPANY", "1");
  // Numbering restarts with each card, and the first label of its own becomes item1.
  int group = 0;
  for (const Phone& p : c.phones) phoneProperty(out, p, group);
  if (!c.categories.empty()) {
    std::string list;
    for (const std::string& cat : c.categories) list += (list.empty() ? "" : ",") + escapeText(cat);
    property(out, "CATEGORIES", list);
  }
  if (!c.note.empty()) property(out, "NOTE", escapeText(c.note));
  if (c.changed) {
    if (std::optional<std::string> rev = formatStamp(*c.changed, style)) {
      property(out, "REV", *rev);
      property(out, "X-QUILLET-CHANGED", *formatExactStamp(*c.changed, style));
    }
  }
  // A kept UID wins; with neither that nor a usable created stamp, no UID line is written.
  if (!c.details.uid.empty())
    property(out, "UID", c.details.uid);
  else if (c.created)
    if (std::optional<std::string> uid = uidForCreated(*c.created)) property(out, "UID", *uid);
  property(out, "END", "VCARD");
}

}  // namespace quillet::interchange
