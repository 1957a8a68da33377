// torvel tag [FILE]: each token of a text but spaces and line breaks with the
// tag the tagger gives it (null for none) and whether the chunker puts it in
// a noun phrase, one JSON object a line, sentence by sentence as the grammar
// checker runs them.
#include <fmt/format.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "tools/torvel/command.hpp"
#include "torvel-brill/tagger.hpp"
#include "torvel-core/document.hpp"
#include "torvel-pos-utils/chunker/np_chunker.hpp"

namespace torvel::tool {
namespace {

int run_tag(std::span<const std::string> args) {
  auto text = read_input(args);
  if (!text) {
    fmt::print(stderr, "torvel tag: {}\n", text.error());
    return 1;
  }
  const Document document = document_from_str(*text);
  const auto model = tagger_model_load();
  const auto chunker = thread_chunker();
  static const std::vector<bool> no_flags;
  SentenceIter sentences(document.tokens);
  while (auto sentence = sentences.next()) {
    std::vector<const Token*> tokens;
    std::vector<std::string> texts;
    for (const Token& token : *sentence) {
      if (token.is_whitespace()) continue;
      tokens.push_back(&token);
      texts.push_back(document.get_span_content_string(token.span));
    }
    const std::vector<Tag> tags = tag_words(*model, texts, no_flags);
    const std::vector<bool> np = np_chunk_cached(*chunker, texts, tags);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      nlohmann::ordered_json j;
      j["kind"] = token_kind_name(tokens[i]->kind);
      j["start"] = tokens[i]->span.start;
      j["end"] = tokens[i]->span.end;
      j["text"] = texts[i];
      j["tag"] = tags[i] ? nlohmann::ordered_json(upos_name(*tags[i])) : nlohmann::ordered_json(nullptr);
      j["np"] = static_cast<bool>(np[i]);
      std::cout << j.dump() << '\n';
    }
  }
  return 0;
}

const Registration tag{{"tag", "tag [FILE]",
                        "print each token's part of speech and noun-phrase flag (standard input without FILE)", run_tag}};

}  // namespace
}  // namespace torvel::tool
