/*
 * Tests for the JSON layer: `parse` keeps repeated keys and exact integer kinds, and reports
 * errors by position only; the record readers turn a parsed tree into a struct. `read_sample`
 * shows the order of calls the readers need. It parses the text, splits the value into per-field
 * slots with `record_fields` and a `RecordSpec`, then hands each slot to a leaf reader, stopping
 * at the first error through `TORVEL_TRY`. The case tables pin exact message texts, so any change
 * to a message shape in record.cpp must be made here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "torvel-core/json/record.hpp"

namespace torvel::json {
namespace {

// A record of three fields, one of each presence, to drive the reader.
struct Sample {
  std::optional<bool> flag;
  bool on = false;
  std::uint64_t id = 0;
};

// The slot indices that read_sample uses (0 flag, 1 on, 2 id) follow this order, and in array form
// it is also the element order.
constexpr FieldSpec sample_fields[] = {
    {"flag", Presence::Optional}, {"on", Presence::Defaulted}, {"id", Presence::Required}};
constexpr RecordSpec sample_spec{"struct Sample", "struct Sample with 3 elements", sample_fields};

Result<Sample> read_sample(std::string_view text) {
  auto value = parse(text);
  if (!value) return std::unexpected(value.error());
  auto fields = record_fields(*value, sample_spec);
  if (!fields) return std::unexpected(fields.error());
  Sample s;
  // read_optional_bool takes the slot pointer itself, so an absent flag and a JSON null both leave
  // flag empty.
  TORVEL_TRY(read_optional_bool((*fields)[0], s.flag));
  // A null slot keeps the member's initializer, so an absent Defaulted on stays false.
  if ((*fields)[1] != nullptr) TORVEL_TRY(read_bool(*(*fields)[1], s.on));
  if ((*fields)[2] != nullptr) TORVEL_TRY(read_u64(*(*fields)[2], s.id));
  return s;
}

TEST(JsonParse, KeepsRepeatedKeysInOrder) {
  // Members form a vector, so the repeated "a" yields three members in text order, while find
  // returns the first.
  auto value = parse(R"({"a": 1, "b": [true, null], "a": "x"})");
  ASSERT_TRUE(value) << value.error();
  const Object& object = *value->as_object();
  ASSERT_EQ(object.size(), 3u);
  EXPECT_EQ(object[0].key, "a");
  EXPECT_EQ(object[2].key, "a");
  EXPECT_EQ(*object[2].value.as_string(), "x");
  EXPECT_EQ(value->find("a"), &object[0].value);
  EXPECT_EQ(object[1].value.as_array()->size(), 2u);
}

TEST(JsonParse, NumbersKeepTheirKind) {
  // 1e400 lies beyond the double range and fails the whole text; 18446744073709551615, the largest
  // u64, must come back as uint64_t.
  auto value = parse("[18446744073709551615, -3, 2.5, 1e400]");
  ASSERT_FALSE(value);  // 1e400 does not fit a double
  value = parse("[18446744073709551615, -3, 2.5]");
  ASSERT_TRUE(value) << value.error();
  const Array& a = *value->as_array();
  EXPECT_EQ(std::get<std::uint64_t>(a[0].data), 18446744073709551615u);
  EXPECT_EQ(std::get<std::int64_t>(a[1].data), -3);
  EXPECT_EQ(std::get<double>(a[2].data), 2.5);
}

TEST(JsonParse, ErrorsGiveLineAndColumnButNotTheText) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"{\n  \"a\": secret}", "invalid JSON at line 2 column 8"},
      {"[1, 2", "invalid JSON at line 1 column 6"},
      {"", "invalid JSON at line 1 column 1"},
      {"{} {}", "invalid JSON at line 1 column 4"},
  };
  // Only a prefix is compared (rfind at 0), so the reason after it may change; "{} {}" fails at
  // its second brace because trailing content is rejected.
  for (const Case& c : cases) {
    auto value = parse(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error().rfind(c.want, 0), 0u) << value.error();
    EXPECT_EQ(value.error().find("secret"), std::string::npos) << value.error();
  }
}

TEST(JsonParse, RefusesDeepNesting) {
  std::string deep(100000, '[');
  auto value = parse(deep);
  ASSERT_FALSE(value);
  EXPECT_NE(value.error().find("nesting deeper than"), std::string::npos) << value.error();
  // open refuses only once max_depth containers are already open, so exactly max_depth nested
  // arrays still parse.
  std::string fine = std::string(max_depth, '[') + std::string(max_depth, ']');
  EXPECT_TRUE(parse(fine));
}

// Unknown keys are skipped even when repeated or holding nested data, and the array form fills the
// fields in spec order.
TEST(JsonRecord, ObjectAndArrayForms) {
  struct Case {
    const char* text;
    std::optional<bool> flag;
    bool on;
    std::uint64_t id;
  } cases[] = {
      {R"({"id": 7})", std::nullopt, false, 7},
      {R"({"flag": null, "on": true, "id": 1})", std::nullopt, true, 1},
      {R"({"//": "comment", "id": 2, "extra": {"deep": [1, {"x": null}]}, "flag": false})", false,
       false, 2},
      {R"({"extra": 1, "extra": 2, "id": 3})", std::nullopt, false, 3},
      {R"([true, true, 9])", true, true, 9},
  };
  for (const Case& c : cases) {
    auto s = read_sample(c.text);
    ASSERT_TRUE(s) << c.text << ": " << s.error();
    EXPECT_EQ(s->flag, c.flag) << c.text;
    EXPECT_EQ(s->on, c.on) << c.text;
    EXPECT_EQ(s->id, c.id) << c.text;
  }
}

// [null, false] is short by the required id and reports its own length 2 against array_text; the
// over-long check runs only after every field is placed.
TEST(JsonRecord, Errors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"id": 1, "id": 2})", "duplicate field `id`"},
      {R"({"flag": true})", "missing field `id`"},
      {R"([])", "invalid length 0, expected struct Sample with 3 elements"},
      {R"([null, false])", "invalid length 2, expected struct Sample with 3 elements"},
      {R"([null, false, 1, 2])", "invalid length 4, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample"},
      {R"(12)", "invalid type: integer `12`, expected struct Sample"},
      {R"({"id": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"id": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"id": 1, "on": null})", "invalid type: null, expected a boolean"},
      {R"({"id": 1, "flag": "yes"})", "invalid type: string \"yes\", expected a boolean"},
  };
  for (const Case& c : cases) {
    auto s = read_sample(c.text);
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error(), c.message) << c.text;
  }
}

// A wrong-case name, a non-null payload, a two-key object and a number each fail with a distinct
// message.
TEST(JsonRecord, Variants) {
  constexpr std::string_view names[] = {"First", "Second", "Third"};
  struct Case {
    const char* text;
    std::optional<std::size_t> index;
    const char* message;
  } cases[] = {
      {R"("Third")", 2, ""},
      {R"({"Second": null})", 1, ""},
      {R"("third")", std::nullopt, "unknown variant `third`, expected one of `First`, `Second`, `Third`"},
      {R"({"Third": 1})", std::nullopt, "invalid type: integer `1`, expected unit variant"},
      {R"({"First": null, "Third": null})", std::nullopt,
       "invalid type: map, expected map with a single key"},
      {R"(3)", std::nullopt, "invalid type: integer `3`, expected variant identifier"},
  };
  for (const Case& c : cases) {
    auto value = parse(c.text);
    ASSERT_TRUE(value);
    auto index = read_unit_variant(*value, names);
    if (c.index) {
      ASSERT_TRUE(index) << c.text << ": " << index.error();
      EXPECT_EQ(*index, *c.index);
    } else {
      ASSERT_FALSE(index) << c.text;
      EXPECT_EQ(index.error(), c.message);
    }
  }
  constexpr std::string_view two[] = {"suffix", "prefix"};
  auto value = parse(R"("infix")");
  EXPECT_EQ(read_unit_variant(*value, two).error(),
            "unknown variant `infix`, expected `suffix` or `prefix`");
  value = parse(R"({"prefix": {"x": 1}})");
  auto variant = read_variant(*value, two);
  ASSERT_TRUE(variant);
  EXPECT_EQ(variant->first, 1u);
  EXPECT_TRUE(variant->second->is_object());
}

}  // namespace
}  // namespace torvel::json
