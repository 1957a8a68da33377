#include "torvel-core/json/value.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace torvel::json {

const Value* Value::find(std::string_view key) const {
  if (const Object* object = as_object()) {
    for (const Member& member : *object) {
      if (member.key == key) return &member.value;
    }
  }
  return nullptr;
}

namespace {

// Builds the tree from the events of nlohmann's SAX parser, which (unlike
// its DOM) reports every key, repeated ones included.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(Value{nullptr}); }
  bool boolean(bool v) override { return put(Value{v}); }
  bool number_integer(number_integer_t v) override { return put(Value{std::int64_t{v}}); }
  bool number_unsigned(number_unsigned_t v) override { return put(Value{std::uint64_t{v}}); }
  bool number_float(number_float_t v, const string_t&) override { return put(Value{double{v}}); }
  bool string(string_t& v) override { return put(Value{std::move(v)}); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Value{Object{}}); }
  bool key(string_t& k) override {
    std::get<Object>(stack_.back()->data).push_back(Member{std::move(k), Value{}});
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value{Array{}}); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // nlohmann's message quotes the text it last read; keep only the reason.
    std::string what = ex.what();
    if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    if (auto token = what.find("; last read:"); token != std::string::npos) what.resize(token);
    error_ = what;
    error_position_ = position;
    return false;
  }

  const std::string& error() const { return error_; }
  std::size_t error_position() const { return error_position_; }
  Value take() { return std::move(root_); }

 private:
  // The slot the next value goes into: the root, the last member of the
  // innermost object or a new item of the innermost array.
  Value& slot() {
    if (stack_.empty()) return root_;
    Value& top = *stack_.back();
    if (Object* object = std::get_if<Object>(&top.data)) return object->back().value;
    Array& array = std::get<Array>(top.data);
    array.emplace_back();
    return array.back();
  }
  bool put(Value v) {
    slot() = std::move(v);
    return true;
  }
  bool open(Value v) {
    if (stack_.size() >= max_depth) return fail(fmt::format("nesting deeper than {} levels", max_depth));
    Value& s = slot();
    s = std::move(v);
    stack_.push_back(&s);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool fail(std::string message) {
    error_ = std::move(message);
    error_position_ = 0;
    return false;
  }

  Value root_;
  // Pointers stay valid: a container is only appended to while it is the
  // innermost open one, and its own open children are closed by then.
  std::vector<Value*> stack_;
  std::string error_;
  std::size_t error_position_ = 0;
};

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  TreeBuilder builder;
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true, false);
  if (ok) return builder.take();
  std::string reason = builder.error().empty() ? std::string("invalid JSON") : builder.error();
  if (builder.error_position() == 0) return std::unexpected(fmt::format("invalid JSON: {}", reason));
  // nlohmann counts the bytes read, the failing one included.
  const std::size_t at = std::min(builder.error_position() - 1, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return std::unexpected(fmt::format("invalid JSON at line {} column {}: {}", line, column, reason));
}

std::string describe(const Value& value) {
  struct Visitor {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return fmt::format("boolean `{}`", b); }
    std::string operator()(std::int64_t i) const { return fmt::format("integer `{}`", i); }
    std::string operator()(std::uint64_t u) const { return fmt::format("integer `{}`", u); }
    std::string operator()(double d) const { return fmt::format("floating point `{}`", d); }
    std::string operator()(const std::string& s) const { return fmt::format("string \"{}\"", s); }
    std::string operator()(const Array&) const { return "sequence"; }
    std::string operator()(const Object&) const { return "map"; }
  };
  return std::visit(Visitor{}, value.data);
}

}  // namespace torvel::json
