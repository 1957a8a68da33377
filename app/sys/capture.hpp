// Selection capture: the text the user means in the window in front, read
// through accessibility or, failing that, copied with a simulated Ctrl+C.
// A password field is never read.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/sys/desktop.hpp"

namespace lumiro {

inline constexpr std::size_t kSelectionRangeChars = 20000;
inline constexpr std::size_t kDocumentChars = 60000;
// How long the capture waits for the focused element to answer.
inline constexpr std::chrono::seconds kFocusReadLimit{3};
// How long it waits for the chord's keys to be let go, and then, when the
// application shows no focused element, for it to take the focus back.
inline constexpr std::chrono::milliseconds kKeysUpLimit{600};
inline constexpr std::chrono::milliseconds kKeysUpPause{10};
inline constexpr std::chrono::milliseconds kFocusComeBack{150};

inline constexpr std::string_view kPasswordFieldMessage = "This is a password field. Lumiro never reads those.";

struct PasswordField {
  bool operator==(const PasswordField&) const = default;
};
struct NothingReadable {
  bool operator==(const NothingReadable&) const = default;
};
struct FocusText {
  std::string text;
  bool from_selection = false;
  bool operator==(const FocusText&) const = default;
};
using FocusOutcome = std::variant<NothingReadable, PasswordField, FocusText>;

// The selected ranges joined with nothing between them; none when blank.
std::optional<std::string> selection_text(Element& element);
// The element's value, else its whole text; none when blank.
std::optional<std::string> value_text(Element& element);

// The focused element's selection, else its value (in process PID when it
// is not 0). A field that is, or may be, a password field gives
// PasswordField and is not read.
FocusOutcome read_focused_element(Accessibility& a11y, std::uint32_t pid = 0);

// The capture itself in the window of process PID, once the keys are up:
// the focused element (waited for at most 3 s on a reader thread, asked
// again once after a pause when none shows), then the simulated copy,
// whose text counts as a selection.
FocusOutcome capture_focused_text(Desktop& desktop, std::uint32_t pid = 0);

}  // namespace lumiro
