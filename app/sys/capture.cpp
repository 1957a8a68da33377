#include "app/sys/capture.hpp"

#include "app/sys/input.hpp"
#include "core/text.hpp"

namespace lumiro {

std::optional<std::string> selection_text(Element& element) {
  std::string joined;
  for (const std::string& range : element.selections(kSelectionRangeChars)) joined += range;
  if (core::is_blank(joined)) return std::nullopt;
  return joined;
}

std::optional<std::string> value_text(Element& element) {
  if (auto value = element.value(); value && !core::is_blank(*value)) return value;
  if (auto text = element.text(kDocumentChars); text && !core::is_blank(*text)) return text;
  return std::nullopt;
}

FocusOutcome read_focused_element(Accessibility& a11y, std::uint32_t pid) {
  std::unique_ptr<Element> focused = a11y.focused_element(pid);
  if (!focused) return NothingReadable{};
  // Fail closed: a field that cannot say whether it holds a password is
  // treated as one.
  if (focused->is_password().value_or(true)) return PasswordField{};
  if (auto text = selection_text(*focused)) return FocusText{std::move(*text), true};
  if (auto text = value_text(*focused)) return FocusText{std::move(*text), false};
  return NothingReadable{};
}

namespace {

// While a chord is held, the X server's grab of its key keeps the focus
// from the application in front, which then reports no focused element
// (and would not see a simulated Ctrl+C either).
void wait_for_keys_up(Desktop& desktop) {
  const auto started = desktop.now();
  while (desktop.any_key_held() && desktop.now() - started < kKeysUpLimit) desktop.sleep_for(kKeysUpPause);
}

std::optional<FocusOutcome> timed_focus_read(Desktop& desktop, std::uint32_t pid) {
  return desktop.reader_threads().run<FocusOutcome>(
      [&a11y = desktop.accessibility(), pid] { return read_focused_element(a11y, pid); }, kFocusReadLimit);
}

}  // namespace

FocusOutcome capture_focused_text(Desktop& desktop, std::uint32_t pid) {
  wait_for_keys_up(desktop);
  std::optional<FocusOutcome> read = timed_focus_read(desktop, pid);
  // Just after the grab ends the application may not have its focus back.
  // A read that timed out is not tried again: the application is hung.
  if (read && std::holds_alternative<NothingReadable>(*read)) {
    desktop.sleep_for(kFocusComeBack);
    read = timed_focus_read(desktop, pid);
  }
  FocusOutcome outcome = read.value_or(NothingReadable{});
  if (std::holds_alternative<PasswordField>(outcome)) return outcome;
  if (auto* found = std::get_if<FocusText>(&outcome); found && !core::is_blank(found->text)) return outcome;
  if (auto copied = simulated_copy(desktop); copied && !core::is_blank(*copied)) {
    return FocusText{std::move(*copied), true};
  }
  return NothingReadable{};
}

}  // namespace lumiro
