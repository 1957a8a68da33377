#include "app/page/window_reader.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/sys/capture.hpp"
#include "core/text.hpp"

namespace lumiro {

namespace {

constexpr std::uint32_t kUnknownPid = 0xFFFFFFFF;

bool bears_text(Role role) { return role != Role::kOther; }

bool surely_not_password(Element& element) { return element.is_password() == false; }

void read_focused(Accessibility& a11y, std::uint32_t window_pid, PageRecord& page) {
  std::unique_ptr<Element> focused = a11y.focused_element(window_pid);
  if (!focused) return;
  // A tool window of another program in front of this one is not its field.
  if (focused->pid().value_or(kUnknownPid) != window_pid || !surely_not_password(*focused)) return;
  if (auto s = selection_text(*focused)) page.selection = std::string(core::cut_chars(*s, kPageSelectionChars));
  if (auto v = value_text(*focused)) page.focused = std::string(core::cut_chars(*v, kPageFocusedChars));
}

void read_document(Element& window, std::size_t max_chars, PageRecord& page) {
  std::unique_ptr<Element> document = window.find_document();
  if (!document || !surely_not_password(*document)) return;
  if (auto url = document->url(); url && url->starts_with("http")) page.url = std::move(*url);
  if (auto text = document->text(max_chars + 1)) {
    if (core::char_count(*text) > max_chars) page.truncated = true;
    page.text = std::string(core::cut_chars(*text, max_chars));
  }
}

void walk_tree(std::unique_ptr<Element> root, std::chrono::milliseconds budget, std::size_t max_chars,
               PageRecord& page) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::vector<std::pair<std::unique_ptr<Element>, std::size_t>> stack;
  stack.emplace_back(std::move(root), 0);
  std::vector<std::string> pieces;
  std::size_t handled = 0, collected = 0;
  while (!stack.empty()) {
    if (std::chrono::steady_clock::now() > deadline || handled > kWalkMaxElements || collected > max_chars) {
      page.truncated = true;
      break;
    }
    auto [element, depth] = std::move(stack.back());
    stack.pop_back();
    ++handled;
    if (!surely_not_password(*element)) continue;  // neither it nor its children
    if (std::optional<Role> role = element->role(); role && bears_text(*role)) {
      std::optional<std::string> candidate = element->name();
      if (*role == Role::kEdit || *role == Role::kDocument) {
        if (auto value = value_text(*element)) candidate = std::move(value);
      }
      if (candidate) {
        const std::string_view trimmed = core::trim(*candidate);
        if (!trimmed.empty() && (pieces.empty() || pieces.back() != trimmed)) {
          pieces.emplace_back(trimmed);
          collected += core::char_count(trimmed) + 1;
        }
      }
    }
    if (depth < kWalkMaxDepth) {
      std::vector<std::unique_ptr<Element>> children = element->children(kWalkMaxChildren);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(std::move(*it), depth + 1);
    }
  }
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) joined += '\n';
    joined += pieces[i];
  }
  if (core::char_count(joined) > core::char_count(page.text)) page.text = std::string(core::cut_chars(joined, max_chars));
}

}  // namespace

PageRecord read_window_page(Accessibility& a11y, const WindowInfo& window, std::chrono::milliseconds budget,
                            std::size_t max_chars) {
  PageRecord page;
  page.app = window.app;
  std::unique_ptr<Element> root = a11y.window_element(window);
  if (!root) return page;
  page.title = root->name().value_or("");
  read_focused(a11y, root->pid().value_or(0), page);
  read_document(*root, max_chars, page);
  if (core::char_count(core::trim(page.text)) < kWalkBelowChars) walk_tree(std::move(root), budget, max_chars, page);
  return page;
}

}  // namespace lumiro
