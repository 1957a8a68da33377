/*
 * Cleans raw model output before it is shown. strip_reasoning first keeps only the text-channel
 * parts when channel markers appear, joining them with newlines. It then cuts <think> blocks and
 * anything before a stray closing tag, and while streaming holds back a trailing prefix of any
 * marker. Last, it erases end-message tokens and trims leading whitespace only. cut_text_block
 * trims the text, strips a leading <text> and a trailing </text> or its partial tail, and returns
 * empty while the opening tag is still arriving.
 */
#include "app/engine/answer_cleanup.hpp"

#include <array>

#include "core/text.hpp"

namespace engine {

namespace {

constexpr std::string_view kThinkOpen = "<think>";
constexpr std::string_view kThinkClose = "</think>";
constexpr std::string_view kThinkingChannel = "<|content_thinking|>";
constexpr std::string_view kTextChannel = "<|content_text|>";
constexpr std::string_view kEndMessage = "<|end_message|>";
// Every marker whose unfinished beginning may be held back at the end of a streamed text.
constexpr std::array<std::string_view, 5> kMarkers = {kThinkOpen, kThinkClose, kThinkingChannel, kTextChannel,
                                                      kEndMessage};

void erase_all(std::string& s, std::string_view what) {
  for (std::size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
}

// Each text-channel part runs to the next text-channel marker or the end, and is cut at its first
// end-message token. Thinking content before the first text marker is dropped, so
// thinking-channel-only input gives "".
std::string answer_channels(std::string_view text) {
  std::string out;
  std::size_t at = text.find(kTextChannel);
  bool first = true;
  while (at != std::string_view::npos) {
    const std::size_t begin = at + kTextChannel.size();
    const std::size_t next = text.find(kTextChannel, begin);
    std::string_view part = text.substr(begin, (next == std::string_view::npos ? text.size() : next) - begin);
    if (const auto end = part.find(kEndMessage); end != std::string_view::npos) part = part.substr(0, end);
    if (!first) out += '\n';
    out += part;
    first = false;
    at = next;
  }
  return out;
}

}  // namespace

std::string strip_reasoning(std::string_view text, bool final) {
  std::string s = text.find(kThinkingChannel) != std::string_view::npos ||
                           text.find(kTextChannel) != std::string_view::npos
                       ? answer_channels(text)
                       : std::string(text);
  // Each pass removes the first open tag through its matching close. An open tag with no close
  // removes everything after it, so "Answer <think>more" becomes "Answer ".
  for (std::size_t open; (open = s.find(kThinkOpen)) != std::string::npos;) {
    const std::size_t close = s.find(kThinkClose, open + kThinkOpen.size());
    if (close == std::string::npos) {
      s.erase(open);  // still thinking
      break;
    }
    s.erase(open, close + kThinkClose.size() - open);
  }
  // A closing tag left after pairs were removed means the opening tag was never seen, so
  // everything through the last one goes: "some reasoning</think>\n\nThe answer" becomes "The
  // answer" after the trim.
  if (const auto stray = s.rfind(kThinkClose); stray != std::string::npos) s.erase(0, stray + kThinkClose.size());
  if (!final) {
    // Only the tail from the last '<' is checked. "<thi" and a lone "<" are marker prefixes and
    // are cut, while "< b then" is not a prefix and stays.
    if (const auto lt = s.rfind('<'); lt != std::string::npos) {
      const std::string_view tail = std::string_view(s).substr(lt);
      for (const auto marker : kMarkers) {
        if (marker.starts_with(tail)) {
          s.erase(lt);
          break;
        }
      }
    }
  }
  erase_all(s, kEndMessage);
  return std::string(core::trim_start(s));
}

std::string cut_text_block(std::string_view text) {
  constexpr std::string_view open = "<text>";
  constexpr std::string_view close = "</text>";
  std::string_view s = core::trim(text);
  if (s.starts_with(open)) {
    s.remove_prefix(open.size());
  } else if (s.starts_with('<') && s.size() <= open.size() && open.starts_with(s)) {
    return {};  // the opening tag is still arriving
  }
  if (s.ends_with(close)) {
    s.remove_suffix(close.size());
  } else {
    // Tries tails from "</text" down to "</t". A two-character "</" is kept, as
    // ClosingTailOfTwoStays expects.
    for (std::size_t n = close.size() - 1; n >= 3; --n) {
      if (s.ends_with(close.substr(0, n))) {
        s.remove_suffix(n);
        break;
      }
    }
  }
  return std::string(core::trim(s));
}

}  // namespace engine
