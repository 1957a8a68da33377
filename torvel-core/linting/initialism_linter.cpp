/*
 * Holds the table of 26 chat initialisms and their expansions, and turns each into an expression
 * rule that matches the initialism as a whole word in any case. A match is flagged with one
 * replacement suggestion per expansion, in table order, and only the first letter of each
 * suggestion follows the case of the initialism's typed first letter. initialisms_new registers
 * all the rules under their table names and switches them on.
 */
#include "torvel-core/linting/initialism_linter.hpp"

#include <array>

#include "torvel-core/expr/steps.hpp"
#include "torvel-core/expr/word_matcher.hpp"
#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/linting/phrase_rules.hpp"

namespace torvel {
namespace {

using Words = std::array<std::string_view, 1>;

// Expansions keep their written case ("as far as I know"); only the first
// letter follows the typed initialism.
constexpr Words afaict{"as far as I can tell"};
constexpr Words afaik{"as far as I know"};
constexpr Words aiui{"as I understand it"};
constexpr Words brb{"be right back"};
constexpr Words btw{"by the way"};
constexpr Words eli5{"explain like i'm five"};
constexpr Words fwiw{"for what it's worth"};
constexpr Words fyi{"for your information"};
constexpr Words idk{"I don't know"};
constexpr Words iirc{"if I recall correctly"};
constexpr Words iiuc{"if I understand correctly"};
// The comma stays attached to "know," because words are split only at spaces.
constexpr Words iykyk{"if you know, you know"};
constexpr Words icymi{"in case you missed it"};
// Two expansions give two suggestions, "humble" first.
constexpr std::array<std::string_view, 2> imho{"in my humble opinion", "in my honest opinion"};
constexpr Words imo{"in my opinion"};
constexpr Words irl{"in real life"};
constexpr Words lmk{"let me know"};
constexpr Words nvm{"never mind"};
constexpr Words omg{"oh my god"};
constexpr Words otoh{"on the other hand"};
constexpr Words ootb{"out of the box"};
constexpr Words ptal{"please take a look"};
constexpr Words rly{"really"};
constexpr Words ttyl{"talk to you later"};
constexpr Words tbf{"to be fair"};
constexpr Words tbh{"to be honest"};

// Rule name, the initialism as the pattern word, and its expansions.
constexpr std::array<InitialismEntry, 26> table{{
    {"AsFarAsICanTell", "afaict", afaict},
    {"AsFarAsIKnow", "afaik", afaik},
    {"AsIUnderstandIt", "aiui", aiui},
    {"BeRightBack", "brb", brb},
    {"ByTheWay", "btw", btw},
    {"ExplainLikeImFive", "eli5", eli5},
    {"ForWhatItsWorth", "fwiw", fwiw},
    {"ForYourInformation", "fyi", fyi},
    {"IDontKnow", "idk", idk},
    {"IfIRecallCorrectly", "iirc", iirc},
    {"IfIUnderstandCorrectly", "iiuc", iiuc},
    {"IfYouKnowYouKnow", "iykyk", iykyk},
    {"InCaseYouMissedIt", "icymi", icymi},
    {"InMyHumbleOpinion", "imho", imho},
    {"InMyOpinion", "imo", imo},
    {"InRealLife", "irl", irl},
    {"LetMeKnow", "lmk", lmk},
    {"NeverMind", "nvm", nvm},
    {"OhMyGod", "omg", omg},
    {"OnTheOtherHand", "otoh", otoh},
    {"OutOfTheBox", "ootb", ootb},
    {"PleaseTakeALook", "ptal", ptal},
    {"Really", "rly", rly},
    {"TalkToYouLater", "ttyl", ttyl},
    {"ToBeFair", "tbf", tbf},
    {"ToBeHonest", "tbh", tbh},
}};

// ASCII only: an initialism or expansion that starts with any other letter keeps its case
// unchanged.
bool ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }

// Starts with one empty word and opens a new word at each space, so runs of spaces yield empty
// words. Joining with single spaces in lint_for_match then gives back the original text exactly.
std::vector<std::u32string> split_at_spaces(std::string_view text) {
  std::vector<std::u32string> words(1);
  for (char32_t c : decode_utf8(text)) {
    if (c == U' ') {
      words.emplace_back();
    } else {
      words.back().push_back(c);
    }
  }
  return words;
}

}  // namespace

std::span<const InitialismEntry> initialism_table() { return table; }

// The pattern is a single word step in any case; the expansions are split once here, not on each
// match.
InitialismLinter::InitialismLinter(std::string_view initialism, std::span<const std::string_view> expansions)
    : matcher_(word_step(WordMatcher::of(initialism, WordCaseMode::AnyCase))) {
  expansions_.reserve(expansions.size());
  for (std::string_view e : expansions) expansions_.push_back(split_at_spaces(e));
}

std::optional<Lint> InitialismLinter::lint_for_match(std::span<const Token> matched, CharSlice source) const {
  const auto span = matched_span(matched);
  if (!span) return std::nullopt;
  const CharSlice typed = span_content(*span, source);
  // Only the first typed character decides: "IMO" and "Imo" count as capital, while "iMO" does
  // not.
  const bool capital = !typed.empty() && ascii_upper(typed.front());
  std::vector<Suggestion> suggestions;
  for (const auto& words : expansions_) {
    std::u32string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) text.push_back(U' ');
      text += words[i];
    }
    if (!text.empty()) {
      char32_t& first = text.front();
      // The letter is shifted by 32, the gap between ASCII lower and upper case. "Btw" gives "By
      // the way", and "idk" lowers the written capital to give "i don't know".
      if (capital && ascii_lower(first)) first -= U'a' - U'A';
      if (!capital && ascii_upper(first)) first += U'a' - U'A';
    }
    suggestions.push_back(ReplaceWith{std::move(text)});
  }
  // The message is the same for every initialism and names neither the typed form nor its
  // expansion.
  return Lint{*span, LintKind::Miscellaneous, std::move(suggestions), "Try expanding this initialism.",
              default_priority};
}

// Rules are registered in table order, as expression rules rather than whole-document linters.
LintGroup initialisms_new() {
  LintGroup group = lint_group_new();
  for (const InitialismEntry& entry : table) {
    group.add_expr_linter(entry.name, std::make_unique<InitialismLinter>(entry.initialism, entry.expansions));
  }
  group.set_all_rules_state(SwitchState::On);
  return group;
}

}  // namespace torvel
