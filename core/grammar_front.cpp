/*
 * Turns plain text into grammar findings. grammar_document lexes the text and walks it sentence by
 * sentence. In each sentence it tags the non-whitespace words and marks noun-phrase membership,
 * then gives every dictionary word its own copy of the entry's metadata with that tag and chunk
 * bit filled in. grammar_flags runs one process-wide curated lint group over the finished document
 * and passes the lints to flags_from_lints, which drops the style kinds and cuts each flagged text
 * from the document's characters. The document is built before the mutex is taken, so only the
 * lint run and the conversion wait on it.
 */
#include "core/grammar_front.hpp"

#include <array>
#include <mutex>

#include "torvel-brill/tagger.hpp"
#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"
#include "torvel-pos-utils/chunker/np_chunker.hpp"

namespace core {
namespace {

// The curated group is built once, on the first check; its caches change on
// every run, so each use holds the lock.
struct SharedLinterGroup {
  std::mutex lock;
  torvel::LintGroup group;
};

SharedLinterGroup& shared_linter_group() {
  // The empty braces value-initialise the mutex, and the group is built from the shared dictionary
  // on the first call only; the language guarantees that a function-local static is initialised
  // once, even when first calls race.
  static SharedLinterGroup shared{{}, torvel::build_curated_group(torvel::shared_fst_dictionary())};
  return shared;
}

void analyse_sentence(torvel::Document& document, std::size_t first, std::size_t count,
                      const torvel::TaggerModel& model, torvel::ThreadChunker& chunker,
                      const torvel::FstDictionary& dictionary) {
  // The word list skips whitespace tokens, so positions maps word p back to its token; tag p and
  // chunk bit p belong to document.tokens[positions[p]].
  std::vector<std::size_t> positions;  // token index of each sentence word
  std::vector<std::string> words;
  for (std::size_t i = first; i < first + count; ++i) {
    const torvel::Token& token = document.tokens[i];
    if (token.is_whitespace()) continue;
    positions.push_back(i);
    words.push_back(document.get_span_content_string(token.span));
  }
  // A sentence made only of whitespace has nothing to tag.
  if (words.empty()) return;
  static const std::vector<bool> no_flags;
  const std::vector<torvel::Tag> tags = torvel::tag_words(model, words, no_flags);
  const std::vector<bool> np = torvel::np_chunk_cached(chunker, words, tags);
  for (std::size_t p = 0; p < positions.size(); ++p) {
    torvel::Token& token = document.tokens[positions[p]];
    auto* word = token.as<torvel::Word>();
    if (word == nullptr) continue;
    torvel::MetadataRef found = dictionary.get_metadata(document.get_span_content(token.span));
    // An unknown word has its metadata cleared, so after this pass a word holds metadata only if
    // the dictionary knows it.
    if (!found) {
      word->metadata.reset();
      continue;
    }
    // Copying keeps this sentence's tag and chunk bit out of the shared dictionary entry.
    torvel::DictWordMetadata copy = *found.get();
    // When the tagger gives no tag for a word, the part of speech stored in the dictionary entry
    // is used instead.
    copy.pos_tag = tags[p] ? tags[p] : torvel::metadata_upos(copy);
    copy.np_member = static_cast<bool>(np[p]);
    word->metadata = std::move(copy);
  }
}

}  // namespace

std::vector<Flag> flags_from_lints(std::span<const torvel::Lint> lints, std::u32string_view chars) {
  // Style findings are matters of taste, not faults worth a hint.
  constexpr std::array<std::string_view, 5> dropped = {"Enhancement", "Formatting", "Readability", "Regionalism",
                                                       "Style"};
  std::vector<Flag> flags;
  for (const torvel::Lint& lint : lints) {
    const std::string_view kind = torvel::lint_kind_name(lint.lint_kind);
    if (std::ranges::find(dropped, kind) != dropped.end()) continue;
    const std::size_t start = lint.span.start;
    // Only the cut text is clamped to the characters; the flag keeps the lint's own end. For a
    // span of 14..40 over 18 characters, the text is the last four characters and end stays 40.
    const std::size_t end = std::min<std::size_t>(lint.span.end, chars.size());
    // When start is at or past the clamped end, the flagged text is empty.
    std::string flagged = start < end ? torvel::encode_utf8(chars.substr(start, end - start)) : std::string();
    flags.push_back(Flag{std::string(kind), lint.message, std::move(flagged), start, lint.span.end});
  }
  return flags;
}

torvel::Document grammar_document(std::string_view text) {
  torvel::Document document = torvel::document_from_str(text);
  const auto dictionary = torvel::shared_fst_dictionary();
  const auto model = torvel::tagger_model_load();
  const auto chunker = torvel::thread_chunker();
  torvel::SentenceIter sentences(document.tokens);
  while (auto sentence = sentences.next()) {
    // A sentence is a view into document.tokens, so the pointer difference gives the index of its
    // first token.
    const auto first = static_cast<std::size_t>(sentence->data() - document.tokens.data());
    analyse_sentence(document, first, sentence->size(), *model, *chunker, *dictionary);
  }
  return document;
}

std::vector<Flag> grammar_flags(std::string_view text) {
  SharedLinterGroup& shared = shared_linter_group();
  const torvel::Document document = grammar_document(text);
  // A check that failed while holding the lock released it on the way out,
  // so the group stays usable.
  std::lock_guard hold(shared.lock);
  // The lock stays held while flags_from_lints runs, because the call sits inside the same full
  // expression.
  return flags_from_lints(torvel::lint_group_lint(shared.group, document), document.chars());
}

}  // namespace core
