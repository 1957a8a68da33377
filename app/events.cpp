/*
 * Turns each back-end event struct into one line of JSON and hands it to the shell under a fixed
 * event name and receiver. The rewrite and ask payloads are built field by field in an
 * insertion-ordered object, so their keys come out in the order written here. The panel and
 * ask-open payloads start as sorted objects. Every text goes through one dump setting.
 */
#include "app/events.hpp"

#include <nlohmann/json.hpp>

namespace lumiro {
namespace {

using Ordered = nlohmann::ordered_json;

template <typename T>
Ordered nullable(const std::optional<T>& value) {
  // An empty optional becomes JSON null, so the key is still present.
  return value ? Ordered(*value) : Ordered(nullptr);
}

// Indent -1 gives one line with no spaces, and false keeps non-ASCII characters as UTF-8 rather
// than escapes. The replace handler swaps invalid UTF-8 for a replacement character instead of
// throwing.
std::string compact(const Ordered& j) { return j.dump(-1, ' ', false, Ordered::error_handler_t::replace); }

}  // namespace

std::string rewrite_payload(const RewriteEvent& e) {
  Ordered diff = Ordered::array();
  for (const auto& seg : e.diff) {
    Ordered s = Ordered::object();
    s["kind"] = seg.kind;
    s["text"] = seg.text;
    diff.push_back(std::move(s));
  }
  Ordered j = Ordered::object();
  j["gen"] = e.gen;
  j["text"] = e.text;
  j["done"] = e.done;
  j["error"] = nullable(e.error);
  j["diff"] = std::move(diff);
  j["flags"] = e.flags;
  j["first_ms"] = nullable(e.first_ms);
  j["total_ms"] = nullable(e.total_ms);
  j["page_words"] = nullable(e.page_words);
  j["page_title"] = nullable(e.page_title);
  return compact(j);
}

std::string ask_payload(const AskEvent& e) {
  Ordered j = Ordered::object();
  j["gen"] = e.gen;
  j["text"] = e.text;
  j["done"] = e.done;
  j["error"] = nullable(e.error);
  j["flags"] = e.flags;
  return compact(j);
}

// The map-built payloads go out in ascending byte order of their keys, which
// is what the sorted nlohmann::json gives.
std::string panel_open_payload(const PanelOpen& o) {
  nlohmann::json j = {
      {"app", o.app}, {"hadSelection", o.had_selection}, {"mode", o.mode}, {"pack", o.pack}, {"words", o.words}};
  // Converting to the ordered type keeps the sorted order the map already has.
  return compact(Ordered(j));
}

std::string panel_message_payload(std::string_view message) {
  return compact(Ordered({{"error", std::string(message)}}));
}

std::string ask_open_payload(const AskOpen& o) {
  nlohmann::json j = {{"app", o.app}, {"blocked", o.blocked}, {"needsConsent", o.needs_consent}, {"title", o.title}};
  return compact(Ordered(j));
}

std::string text_payload(std::string_view text) { return compact(Ordered(std::string(text))); }

bool Events::rewrite(const RewriteEvent& event) { return shell_.emit("rewrite", rewrite_payload(event), EventTarget::All); }
bool Events::ask(const AskEvent& event) { return shell_.emit("ask", ask_payload(event), EventTarget::All); }
bool Events::panel_open(const PanelOpen& open) {
  return shell_.emit("panel-open", panel_open_payload(open), EventTarget::All);
}
bool Events::panel_message(std::string_view message) {
  // Uses the same "panel-open" name as panel_open; the page tells the two apart by the payload,
  // which here holds only an "error" key.
  return shell_.emit("panel-open", panel_message_payload(message), EventTarget::All);
}
bool Events::ask_open(const AskOpen& open) { return shell_.emit("ask-open", ask_open_payload(open), EventTarget::All); }
// The payload is the literal JSON null, passed through unchanged.
bool Events::clips_open() { return shell_.emit("clips-open", "null", EventTarget::All); }
bool Events::clips_changed() { return shell_.emit("clips-changed", "null", EventTarget::All); }
bool Events::main_tab(std::string_view tab) { return shell_.emit("main-tab", text_payload(tab), EventTarget::Main); }

bool Events::shortcut_conflict(const std::vector<std::string>& labels) {
  std::string joined;
  for (const auto& label : labels) {
    // The separator goes only between labels, so one label has none and an empty list sends an
    // empty JSON string.
    if (!joined.empty()) joined += ", ";
    joined += label;
  }
  return shell_.emit("shortcut-conflict", text_payload(joined), EventTarget::Main);
}

}  // namespace lumiro
