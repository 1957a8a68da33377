// The events the back end pushes to the pages, and their payloads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.hpp"

namespace lumiro {

struct DiffSegment {
  std::string kind{};  // "same", "removed" or "added"
  std::string text{};
  bool operator==(const DiffSegment&) const = default;
};

struct RewriteEvent {
  std::uint64_t gen = 0;
  std::string text{};
  bool done = false;
  std::optional<std::string> error{};
  std::vector<DiffSegment> diff{};
  std::vector<std::string> flags{};
  std::optional<std::uint64_t> first_ms{};
  std::optional<std::uint64_t> total_ms{};
  std::optional<std::uint64_t> page_words{};
  std::optional<std::string> page_title{};
};

struct AskEvent {
  std::uint64_t gen = 0;
  std::string text{};
  bool done = false;
  std::optional<std::string> error{};
  std::vector<std::string> flags{};
};

// "panel-open" for a fresh capture.
struct PanelOpen {
  std::string app{};
  bool had_selection = false;
  std::string mode{};
  std::string pack{};
  std::uint64_t words = 0;
};

struct AskOpen {
  std::string app{};
  bool blocked = false;
  bool needs_consent = false;
  std::string title{};
};

// Compact payload texts, keys in the order the pages document.
std::string rewrite_payload(const RewriteEvent& event);
std::string ask_payload(const AskEvent& event);
std::string panel_open_payload(const PanelOpen& open);
std::string panel_message_payload(std::string_view message);
std::string ask_open_payload(const AskOpen& open);
std::string text_payload(std::string_view text);  // a JSON string

// Event senders. Sending never blocks on a page and never fails a flow: the
// results say whether the shell took the event, and callers may ignore them.
class Events {
 public:
  explicit Events(Shell& shell) : shell_(shell) {}

  bool rewrite(const RewriteEvent& event);
  bool ask(const AskEvent& event);
  bool panel_open(const PanelOpen& open);
  bool panel_message(std::string_view message);
  bool ask_open(const AskOpen& open);
  bool clips_open();
  bool clips_changed();
  bool main_tab(std::string_view tab);
  // LABELS of the chords that failed, in registration order.
  bool shortcut_conflict(const std::vector<std::string>& labels);

 private:
  Shell& shell_;
};

}  // namespace lumiro
