/*
 * Turns the body of a server's answer into plain structs that do not depend on the XML parser. A
 * body goes through parseDocument, its root element is checked by namespace and name, and each
 * response element is copied into strings and vectors by readResponse and copyElement. The node
 * pointers passed between the helpers belong to the parsed document and are valid only while the
 * Document in the calling function lives, which is why results are copies. A body that does not
 * parse or has the wrong root gives no result rather than a partial one.
 */
#include "dav/multistatus.h"

#include <charconv>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace quillet::dav {
namespace {

// No entities, no DTD, no network, no huge-document mode: an answer from a
// server is outside input.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

// Lets unique_ptr release the tree with xmlFreeDoc, which frees the document with its nodes, so an
// early return leaks nothing.
struct DocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// A document type declaration has no place in a WebDAV answer; one that
// declares entities is an attack on the parser, so any DTD is refused.
Document parseDocument(std::string_view body) {
  // xmlReadMemory takes its length as an int; without this check the cast below could turn a
  // larger size into a wrong or negative one.
  if (body.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  Document doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr, kParseOptions));
  // Only a document that declares a DTD has an internal subset here. Returning null also frees the
  // tree, so callers see the same result as for malformed XML.
  if (doc && xmlGetIntSubset(doc.get())) return nullptr;
  return doc;
}

// libxml2 strings are unsigned and may be null; null becomes an empty view. The view does not own
// its bytes.
std::string_view text(const xmlChar* value) {
  return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
}

// An element without a namespace never matches, even when its name does. The prefix plays no part,
// since node->ns->href is the URI it stands for.
bool isElement(const xmlNode* node, std::string_view ns, std::string_view name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && text(node->ns->href) == ns && text(node->name) == name;
}

// Every element child of `parent` named ns:name.
std::vector<const xmlNode*> childrenNamed(const xmlNode* parent, std::string_view ns, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (isElement(c, ns, name)) found.push_back(c);
  return found;
}

const xmlNode* firstChild(const xmlNode* parent, std::string_view ns, std::string_view name) {
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (isElement(c, ns, name)) return c;
  return nullptr;
}

// Joins the text directly under the node and skips the text inside child elements: for "x", a
// child holding "y", then "z", the result is "xz".
std::string ownText(const xmlNode* node) {
  std::string out;
  for (const xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) out += text(c->content);
  return out;
}

// Servers may put an href or a status on a line of its own, so surrounding blanks are cut. For two
// blanks, "/a/" and one blank, first is 2 and the last kept index is 4, giving a length of 3. Text
// of blanks alone gives an empty string.
std::string trimmedText(const xmlNode* node) {
  std::string value = ownText(node);
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// Copies the element and everything below it by calling itself for each child element. The
// recursion is as deep as the document nests, a depth the parser limits as long as huge-document
// mode stays off.
XmlElement copyElement(const xmlNode* node) {
  XmlElement element;
  element.ns = node->ns ? std::string(text(node->ns->href)) : std::string();
  element.name = std::string(text(node->name));
  element.text = ownText(node);
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    // xmlNodeGetContent returns a newly allocated string that the caller must release with
    // xmlFree, so it is copied into the map first.
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    element.attributes[std::string(text(a->name))] = std::string(text(value));
    xmlFree(value);
  }
  for (const xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) element.children.push_back(copyElement(c));
  return element;
}

// Flattens the propstat groups of one response into a single list of found properties. With
// getetag under a 200 and another property under a 404, only getetag is listed, and the other is
// then reported as not found by property().
DavResponse readResponse(const xmlNode* node) {
  DavResponse response;
  if (const xmlNode* href = firstChild(node, kDavNamespace, "href")) response.href = trimmedText(href);
  if (const xmlNode* status = firstChild(node, kDavNamespace, "status"))
    response.status = statusLineCode(trimmedText(status));
  for (const xmlNode* propstat : childrenNamed(node, kDavNamespace, "propstat")) {
    const xmlNode* status = firstChild(propstat, kDavNamespace, "status");
    // A missing or unreadable status counts as 0, which falls outside the 2xx range below, so that
    // group is skipped.
    const int code = status ? statusLineCode(trimmedText(status)) : 0;
    const xmlNode* prop = firstChild(propstat, kDavNamespace, "prop");
    if (code < 200 || code >= 300 || !prop) continue;
    for (const xmlNode* c = prop->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) response.properties.push_back(copyElement(c));
  }
  return response;
}

}  // namespace

// Looks at direct children only and returns the first match. The pointer leads into this element's
// own vector, so it must not outlive the element or a change to its children.
const XmlElement* XmlElement::child(std::string_view childNs, std::string_view childName) const {
  for (const XmlElement& c : children)
    if (c.is(childNs, childName)) return &c;
  return nullptr;
}

// Returns the first match, as a pointer into `properties` with the same limits on its lifetime as
// the one from XmlElement::child.
const XmlElement* DavResponse::property(std::string_view ns, std::string_view name) const {
  for (const XmlElement& p : properties)
    if (p.is(ns, name)) return &p;
  return nullptr;
}

// A property that was found but is empty gives an empty string, not nullopt, so callers can tell
// the two apart. The text is not trimmed.
std::optional<std::string> DavResponse::propertyText(std::string_view ns, std::string_view name) const {
  const XmlElement* p = property(ns, name);
  if (!p) return std::nullopt;
  return p->text;
}

// For "HTTP/1.1 404 Not Found" the first space is at index 8, parsing starts at index 9 and stops
// at the next space after three characters, giving 404.
int statusLineCode(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (!line.starts_with("HTTP/") || space == std::string_view::npos) return 0;
  int code = 0;
  const char* begin = line.data() + space + 1;
  const auto [end, error] = std::from_chars(begin, line.data() + line.size(), code);
  // A code of any other length, such as "99" or "4040", is refused here, as is a field that does
  // not start with a number.
  if (error != std::errc() || end - begin != 3) return 0;
  return code;
}

std::optional<Multistatus> parseMultistatus(std::string_view body, std::string* reason) {
  const Document doc = parseDocument(body);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  // Malformed XML, an oversized body and a DTD all arrive here as a null document, hence the one
  // shared reason.
  if (!root) {
    if (reason) *reason = "the answer is not well-formed XML without a DTD";
    return std::nullopt;
  }
  if (!isElement(root, kDavNamespace, "multistatus")) {
    if (reason) *reason = "the answer is not a WebDAV multistatus";
    return std::nullopt;
  }
  Multistatus result;
  // Elements of other names are skipped, so additions by a server do no harm. A multistatus
  // without any response is still a success, with an empty list.
  for (const xmlNode* c = root->children; c; c = c->next) {
    if (isElement(c, kDavNamespace, "response"))
      result.responses.push_back(readResponse(c));
    else if (isElement(c, kDavNamespace, "sync-token"))
      result.syncToken = trimmedText(c);
  }
  return result;
}

// The condition must be a direct child of the error root. A body that does not parse gives false,
// so any error body can be passed in.
bool isDavErrorWith(std::string_view body, std::string_view ns, std::string_view name) {
  const Document doc = parseDocument(body);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  return root && isElement(root, kDavNamespace, "error") && firstChild(root, ns, name) != nullptr;
}

}  // namespace quillet::dav
