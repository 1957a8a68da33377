// Reading data records from JSON. A record is given either as an object
// keyed by field name or as an array of its field values in field order;
// both forms share one description of the record, and every reader frames
// its errors with the record's expectation texts.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "torvel-core/json/value.hpp"

namespace torvel::json {

template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

// Propagates the failure of a Status or Result expression.
#define TORVEL_TRY(expr)                                          \
  do {                                                            \
    if (auto torvel_try_result = (expr); !torvel_try_result)      \
      return std::unexpected(std::move(torvel_try_result).error()); \
  } while (0)

// Messages in one shape for every record of the engine.
std::string type_error(const Value& got, std::string_view expected);
std::string value_error(const Value& got, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string unknown_variant(std::string_view got, std::span<const std::string_view> names);

// What a field is when its key is absent or the array ends before it.
enum class Presence : std::uint8_t {
  Optional,   // absent in an object; an array that ends before it is too short
  Defaulted,  // absent in both forms: the field's default
  Required,   // a missing key is an error; an array ending before it is too short
};

struct FieldSpec {
  std::string_view name;
  Presence presence;
};

struct RecordSpec {
  std::string_view type_text;   // "struct NounData"
  std::string_view array_text;  // "struct NounData with 6 elements"
  std::span<const FieldSpec> fields;
};

inline constexpr std::size_t max_fields = 32;

// The value of each field of one record, null where absent.
class Fields {
 public:
  const Value* operator[](std::size_t i) const { return values_[i]; }

 private:
  friend Result<Fields> record_fields(const Value&, const RecordSpec&);
  std::array<const Value*, max_fields> values_{};
};

// Splits a record into its fields. In object form keys match exactly, a key
// naming no field is skipped with its value, and a field key given twice is
// an error; in array form values are taken in order, an array ending before
// a field without default is too short and one with more values than fields
// too long.
Result<Fields> record_fields(const Value& value, const RecordSpec& spec);

// Leaf readers. `value` may be null (an absent field) where the type is
// optional; null JSON then reads as absent too.
Status read_bool(const Value& value, bool& out);
Status read_optional_bool(const Value* value, std::optional<bool>& out);
Status read_u64(const Value& value, std::uint64_t& out);
Status read_string(const Value& value, std::string& out);

// An enumeration value: its name as a string, or an object whose only key is
// the name and whose value is null. Gives the index of the name.
Result<std::size_t> read_unit_variant(const Value& value, std::span<const std::string_view> names);

// A variant that may carry data: a one-key object {"Name": payload}, or the
// plain name (payload null). Gives the index of the name and the payload.
Result<std::pair<std::size_t, const Value*>> read_variant(const Value& value,
                                                          std::span<const std::string_view> names);

}  // namespace torvel::json
