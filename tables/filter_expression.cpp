#include "tables/filter_expression.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/byte_order.h"
#include "base/fixed_text.h"
#include "tables/table_format.h"
#include "tables/text_case.h"

namespace quillet::tables {

namespace {

enum class Op { Or, And, Not, Eq, Ne, Lt, Le, Gt, Ge, Number, Text, Field };

// isNumber tells which of the other two members counts.
struct Value {
  bool isNumber = false;
  double number = 0;
  std::string text;
};

std::optional<double> parseNumber(std::string_view s) {
  s = base::trim(s);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Gives the shortest text that reads back as the same value, so 5.0 becomes "5" and can equal a
// text written that way.
std::string formatNumber(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Packed decimal: the first byte's high nibble is the sign, the other
// nibbles are digits, the last `places` of them after the point.
double packedDecimal(const uint8_t* p, size_t n, uint8_t places) {
  // With 2 places, the bytes 01 23 45 build up 1, 123 and 12345 and give 123.45; 11 23 45 gives
  // -123.45. The sign is read from p[0], so n must be at least 1.
  double v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) v = v * 10 + (p[i] >> 4);
    v = v * 10 + (p[i] & 0x0F);
  }
  v /= std::pow(10.0, places);
  return (p[0] >> 4) != 0 ? -v : v;
}

Value fieldValue(const FilterField& f, std::span<const uint8_t> record) {
  std::vector<uint8_t> bytes(f.size, 0);
  if (f.offset < record.size())
    std::memcpy(bytes.data(), record.data() + f.offset,
                std::min<size_t>(f.size, record.size() - f.offset));
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  Value v;
  v.isNumber = true;
  switch (f.type) {
    case kTypeByte: v.number = n >= 1 ? p[0] : 0; return v;
    case kTypeShort: v.number = n >= 2 ? static_cast<int16_t>(base::loadLe(p, 2)) : 0; return v;
    case kTypeUShort: v.number = n >= 2 ? static_cast<uint16_t>(base::loadLe(p, 2)) : 0; return v;
    case kTypeLong: v.number = n >= 4 ? static_cast<int32_t>(base::loadLe(p, 4)) : 0; return v;
    case kTypeULong: v.number = n >= 4 ? static_cast<uint32_t>(base::loadLe(p, 4)) : 0; return v;
    case kTypeFloat:
      v.number = n >= 4 ? std::bit_cast<float>(static_cast<uint32_t>(base::loadLe(p, 4))) : 0;
      return v;
    case kTypeDouble: v.number = n >= 8 ? std::bit_cast<double>(base::loadLe(p, 8)) : 0; return v;
    case kTypeDecimal: v.number = n >= 1 ? packedDecimal(p, n, f.decimalPlaces) : 0; return v;
    default: break;
  }
  v.isNumber = false;
  const char* c = reinterpret_cast<const char*>(p);
  if (f.type == kTypeCString) {
    v.text.assign(c, strnlen(c, n));
  } else if (f.type == kTypePString && n > 0) {
    v.text.assign(c + 1, std::min<size_t>(p[0], n - 1));
  } else {
    v.text.assign(c, n);
  }
  return v;
}

int compareValues(const Value& a, const Value& b) {
  std::optional<double> x, y;
  if (a.isNumber || b.isNumber) {
    x = a.isNumber ? std::optional<double>(a.number) : parseNumber(a.text);
    y = b.isNumber ? std::optional<double>(b.number) : parseNumber(b.text);
  }
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  std::string sa = a.isNumber ? formatNumber(a.number) : a.text;
  std::string sb = b.isNumber ? formatNumber(b.number) : b.text;
  int c = std::string_view(base::clip(sa)).compare(base::clip(sb));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool truthy(const Value& v) {
  return v.isNumber ? v.number != 0 : !base::clip(v.text).empty();
}

}  // namespace

// op decides which members count: operators use left and right (right stays null for Not), and
// each kind of leaf uses just one of number, text or field.
struct FilterExpression::Node {
  Op op = Op::Number;
  std::unique_ptr<Node> left, right;
  double number = 0;
  std::string text;
  size_t field = 0;
};

namespace {

using Node = FilterExpression::Node;

enum class Tok { End, Number, Text, Name, LParen, RParen, Or, And, Not, Compare };

// at is the zero-based start of the token, reported plus one in messages. For a quoted text, text
// holds the content without its quotes; op matters only for comparisons.
struct Token {
  Tok kind = Tok::End;
  size_t at = 0;
  std::string text;
  Op op = Op::Eq;
};

// Bounds on a filter's shape. Parsing, evaluating and freeing all recurse
// over the tree, so an outside filter must not make it arbitrarily deep.
constexpr int kMaxNesting = 64;      // parentheses and NOTs inside each other
// A chain such as a OR b OR c grows one level deeper on the left with each operator without adding
// to the nesting, so this limit is what bounds the depth of such trees.
constexpr size_t kMaxNodes = 2000;   // values and operators in all

// On entry to each parse method tok_ is the first token of its construct, and on success it is the
// first token after it. Positions and counters are not reset, so a parser serves for one parse,
// and it only views the text and the fields, which must outlive it.
class Parser {
 public:
  Parser(std::string_view src, std::span<const FilterField> fields) : src_(src), fields_(fields) {}

  std::unique_ptr<Node> parse(std::string& error) {
    if (!advance()) return fail(error);
    auto root = parseOr();
    // A complete expression followed by anything else is refused: in "a b" the second name is
    // unexpected.
    if (root && tok_.kind != Tok::End) error_ = describe("unexpected");
    if (!error_.empty()) return fail(error);
    return root;
  }

 private:
  std::unique_ptr<Node> fail(std::string& error) {
    error = error_;
    return nullptr;
  }

  // Describes the current token, so it must be called before advancing past the culprit. For "(1"
  // the result ends in: end of filter at position 3.
  std::string describe(const char* what) const {
    std::string s = std::string(what) + " ";
    s += tok_.kind == Tok::End ? "end of filter" : "\"" + tok_.text + "\"";
    return s + " at position " + std::to_string(tok_.at + 1);
  }

  // A new node, or none (with error_) once the filter has too many.
  std::unique_ptr<Node> newNode() {
    if (++nodes_ > kMaxNodes) {
      error_ = "filter longer than " + std::to_string(kMaxNodes) + " values and operators";
      return nullptr;
    }
    return std::make_unique<Node>();
  }

  // Enters one more level of parentheses or NOT; false (with error_) when
  // that is too deep.
  bool enter() {
    // A refused level stays counted, which does no harm because the parse ends there.
    if (++nesting_ <= kMaxNesting) return true;
    error_ = describe("filter nested too deeply at");
    return false;
  }

  std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = newNode();
    if (!n) return nullptr;
    n->op = op;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  // The loop groups from the left: a OR b OR c becomes (a OR b) OR c. As the operands come from
  // parseAnd, AND binds tighter than OR.
  std::unique_ptr<Node> parseOr() {
    auto left = parseAnd();
    while (left && tok_.kind == Tok::Or) {
      if (!advance()) return nullptr;
      auto right = parseAnd();
      if (!right) return nullptr;
      left = binary(Op::Or, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parseAnd() {
    auto left = parseNot();
    while (left && tok_.kind == Tok::And) {
      if (!advance()) return nullptr;
      auto right = parseNot();
      if (!right) return nullptr;
      left = binary(Op::And, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parseNot() {
    if (tok_.kind != Tok::Not) return parseComparison();
    if (!enter() || !advance()) return nullptr;
    // NOT takes a whole comparison as its operand, so NOT a = 1 means NOT (a = 1). The recursion
    // also allows repeated NOTs, each using one nesting level.
    auto operand = parseNot();
    --nesting_;
    if (!operand) return nullptr;
    return binary(Op::Not, std::move(operand), nullptr);
  }

  // At most one comparison is taken, so in a = b = c the second sign is left over and refused by
  // the caller. The operator is copied first because advance overwrites tok_.
  std::unique_ptr<Node> parseComparison() {
    auto left = parseOperand();
    if (!left || tok_.kind != Tok::Compare) return left;
    Op op = tok_.op;
    if (!advance()) return nullptr;
    auto right = parseOperand();
    if (!right) return nullptr;
    return binary(op, std::move(left), std::move(right));
  }

  std::unique_ptr<Node> parseOperand() {
    // The node is created before the token is examined, so a pair of parentheses also counts
    // towards kMaxNodes although its own node is dropped in favour of the inner one.
    auto n = newNode();
    if (!n) return nullptr;
    switch (tok_.kind) {
      case Tok::Number:
        n->op = Op::Number;
        // readNumber has already passed this text through parseNumber, so there is a value to
        // dereference.
        n->number = *parseNumber(tok_.text);
        break;
      case Tok::Text:
        n->op = Op::Text;
        n->text = tok_.text;
        break;
      case Tok::Name: {
        std::optional<size_t> f = findField(tok_.text);
        if (!f) {
          error_ = describe("unknown field");
          return nullptr;
        }
        n->op = Op::Field;
        n->field = *f;
        break;
      }
      case Tok::LParen: {
        if (!enter() || !advance()) return nullptr;
        auto inner = parseOr();
        --nesting_;
        if (!inner) return nullptr;
        if (tok_.kind != Tok::RParen) {
          error_ = describe("expected \")\" but found");
          return nullptr;
        }
        if (!advance()) return nullptr;
        return inner;
      }
      default:
        error_ = describe("expected a value but found");
        return nullptr;
    }
    if (!advance()) return nullptr;
    return n;
  }

  // A full label wins at once, even after suffix matches. Otherwise exactly one suffix must match:
  // with A:NAME and B:NAME, "NAME" finds nothing, while "B:NAME" finds the second.
  std::optional<size_t> findField(std::string_view name) const {
    std::string want = upperCase(name);
    std::optional<size_t> bySuffix;
    int suffixMatches = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
      std::string label = upperCase(fields_[i].name);
      if (label == want) return i;
      size_t colon = label.find(':');
      if (colon != std::string::npos && label.substr(colon + 1) == want) {
        bySuffix = i;
        ++suffixMatches;
      }
    }
    return suffixMatches == 1 ? bySuffix : std::nullopt;
  }

  // The colon belongs to names so that a full label is read as a single token.
  static bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
  }

  // Reads the next token into tok_; false (with error_) on a bad one.
  bool advance() {
    while (pos_ < src_.size() && std::isspace(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    // At the end of the text the fresh token stays as it is, since its default kind is End.
    tok_ = Token{};
    tok_.at = pos_;
    if (pos_ >= src_.size()) return true;
    char c = src_[pos_];
    if (c == '(' || c == ')') {
      tok_.kind = c == '(' ? Tok::LParen : Tok::RParen;
      tok_.text = std::string(1, c);
      ++pos_;
      return true;
    }
    if (c == '\'' || c == '"') return readText(c);
    // A minus sign exists only as part of a number and must touch its digit or point; any other
    // falls through to readSymbol, which refuses it.
    bool negative = c == '-' && pos_ + 1 < src_.size() &&
                    (std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])) || src_[pos_ + 1] == '.');
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || negative) return readNumber();
    if (nameChar(c)) return readName();
    return readSymbol();
  }

  // There is no escape character: a text containing one kind of quote has to be enclosed in the
  // other.
  bool readText(char quote) {
    size_t close = src_.find(quote, pos_ + 1);
    if (close == std::string_view::npos) {
      tok_.text = std::string(src_.substr(pos_, 1));
      error_ = "unterminated text at position " + std::to_string(pos_ + 1);
      return false;
    }
    tok_.kind = Tok::Text;
    tok_.text = std::string(src_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return true;
  }

  // Takes the whole run of digits and points, so that "1.2.3" is refused as one number instead of
  // being split. A name character directly behind, as in "12AB" or "1e3", is refused too.
  bool readNumber() {
    size_t end = src_[pos_] == '-' ? pos_ + 1 : pos_;
    while (end < src_.size() &&
           (std::isdigit(static_cast<unsigned char>(src_[end])) || src_[end] == '.'))
      ++end;
    tok_.text = std::string(src_.substr(pos_, end - pos_));
    if (!parseNumber(tok_.text) || (end < src_.size() && nameChar(src_[end]))) {
      error_ = "malformed number at position " + std::to_string(pos_ + 1);
      return false;
    }
    tok_.kind = Tok::Number;
    pos_ = end;
    return true;
  }

  // Keywords take precedence over fields, so a field with the label X:NOT can be reached only by
  // its full label.
  bool readName() {
    size_t end = pos_;
    while (end < src_.size() && nameChar(src_[end])) ++end;
    tok_.text = std::string(src_.substr(pos_, end - pos_));
    pos_ = end;
    std::string word = upperCase(tok_.text);
    if (word == "OR") tok_.kind = Tok::Or;
    else if (word == "AND") tok_.kind = Tok::And;
    else if (word == "NOT") tok_.kind = Tok::Not;
    else tok_.kind = Tok::Name;
    return true;
  }

  bool readSymbol() {
    static constexpr struct {
      std::string_view text;
      Tok kind;
      Op op;
    } symbols[] = {
        {"<>", Tok::Compare, Op::Ne}, {"~=", Tok::Compare, Op::Ne}, {"<=", Tok::Compare, Op::Le},
        {">=", Tok::Compare, Op::Ge}, {"=", Tok::Compare, Op::Eq},  {"<", Tok::Compare, Op::Lt},
        {">", Tok::Compare, Op::Gt},  {"&", Tok::And, Op::And},     {"|", Tok::Or, Op::Or},
        {"~", Tok::Not, Op::Not},
    };
    // The first match wins, so the two-character signs must stay ahead of their first characters;
    // otherwise "<=" would be read as "<" followed by "=".
    for (const auto& s : symbols) {
      if (src_.substr(pos_, s.text.size()) == s.text) {
        tok_.kind = s.kind;
        tok_.op = s.op;
        tok_.text = std::string(s.text);
        pos_ += s.text.size();
        return true;
      }
    }
    error_ = "unexpected character \"" + std::string(1, src_[pos_]) + "\" at position " +
             std::to_string(pos_ + 1);
    return false;
  }

  std::string_view src_;
  std::span<const FilterField> fields_;
  size_t pos_ = 0;
  Token tok_;
  std::string error_;
  int nesting_ = 0;
  size_t nodes_ = 0;
};

Value evaluate(const Node& n, std::span<const FilterField> fields, std::span<const uint8_t> record) {
  auto boolean = [](bool b) {
    Value v;
    v.isNumber = true;
    v.number = b ? 1 : 0;
    return v;
  };
  switch (n.op) {
    case Op::Number: return Value{true, n.number, {}};
    case Op::Text: return Value{false, 0, n.text};
    case Op::Field: return fieldValue(fields[n.field], record);
    case Op::Not: return boolean(!truthy(evaluate(*n.left, fields, record)));
    // The right side is evaluated only when the left one does not settle the result; And works the
    // same way.
    case Op::Or:
      return boolean(truthy(evaluate(*n.left, fields, record)) ||
                     truthy(evaluate(*n.right, fields, record)));
    case Op::And:
      return boolean(truthy(evaluate(*n.left, fields, record)) &&
                     truthy(evaluate(*n.right, fields, record)));
    default: break;
  }
  // Only comparison nodes get here, and the parser gives them both operands. The default below
  // therefore stands for Ge.
  int c = compareValues(evaluate(*n.left, fields, record), evaluate(*n.right, fields, record));
  switch (n.op) {
    case Op::Eq: return boolean(c == 0);
    case Op::Ne: return boolean(c != 0);
    case Op::Lt: return boolean(c < 0);
    case Op::Le: return boolean(c <= 0);
    case Op::Gt: return boolean(c > 0);
    default: return boolean(c >= 0);
  }
}

}  // namespace

// These members are defined here because destroying the root needs the complete Node, which the
// header only declares.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

bool FilterExpression::compile(std::string_view text, std::span<const FilterField> fields,
                               std::string& error) {
  // The old tree goes before the field list its indices refer to is replaced. The parser works on
  // the copied list, so the caller's fields and text need not outlive this call. After a failure
  // root_ is null.
  root_.reset();
  fields_.assign(fields.begin(), fields.end());
  Parser parser(text, fields_);
  root_ = parser.parse(error);
  return root_ != nullptr;
}

bool FilterExpression::matches(std::span<const uint8_t> record) const {
  // Without a successfully compiled filter no record matches.
  return root_ && truthy(evaluate(*root_, fields_, record));
}

}  // namespace quillet::tables
