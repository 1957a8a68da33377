// A JSON value tree that keeps object members in document order, repeated
// keys included, so that record readers can reject a key given twice (a DOM
// that maps keys would silently keep one of them).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace torvel::json {

struct Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

struct Value {
  // Integers keep their exact value: signed when the text had a minus sign,
  // unsigned otherwise; everything else with a fraction or exponent is Float.
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>
      data = nullptr;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  bool is_bool() const { return std::holds_alternative<bool>(data); }
  bool is_string() const { return std::holds_alternative<std::string>(data); }
  bool is_array() const { return std::holds_alternative<Array>(data); }
  bool is_object() const { return std::holds_alternative<Object>(data); }
  // Null for every other type.
  const bool* as_bool() const { return std::get_if<bool>(&data); }
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const Array* as_array() const { return std::get_if<Array>(&data); }
  const Object* as_object() const { return std::get_if<Object>(&data); }
  // The first member with this key, or null.
  const Value* find(std::string_view key) const;
};

struct Member {
  std::string key;
  Value value;
};

// Nesting deeper than this is refused, which bounds the recursion of every
// reader and of the tree's destructor.
inline constexpr std::size_t max_depth = 256;

// Parses one JSON text; the error says what is wrong and where (line and
// column), never quoting the text itself.
std::expected<Value, std::string> parse(std::string_view text);

// How a value is named in type errors: "null", "boolean `true`",
// "string \"x\"", "map", "sequence", ...
std::string describe(const Value& value);

}  // namespace torvel::json
