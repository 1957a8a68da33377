// Re-lexes a tagged corpus with the engine's own lexer and document builder,
// so the tagger and chunker learn from the tokens they will see at run time.
//
//   corpus-relex IN.tsv OUT.tsv
//
// Each sentence's tokens are joined into natural text (no space before
// closing punctuation or after opening brackets and quotes), built into a
// document and cut into sentences as the grammar checker cuts them. A lexed
// token takes the tag of the corpus token its first character lies in; a
// punctuation token cut out of a longer corpus token (the hyphen of
// "term-end") is PUNCT.
#include <fmt/core.h>

#include <fstream>
#include <string>
#include <vector>

#include "torvel-core/document.hpp"

namespace {

struct Sentence {
  std::vector<std::string> texts;
  std::vector<std::string> tags;
};

bool closes(const std::string& t) {
  return t == "," || t == "." || t == ";" || t == ":" || t == "?" || t == "!" || t == ")" || t == "'" || t == "]" ||
         t == "'s" || t == "n't";
}

std::size_t code_points(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: corpus-relex IN.tsv OUT.tsv\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2], std::ios::binary);
  std::vector<Sentence> sentences(1);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (!sentences.back().texts.empty()) sentences.emplace_back();
      continue;
    }
    auto tab = line.find('\t');
    sentences.back().texts.push_back(line.substr(0, tab));
    sentences.back().tags.push_back(line.substr(tab + 1));
  }
  long before = 0, after = 0;
  for (const Sentence& s : sentences) {
    if (s.texts.empty()) continue;
    // Join, keeping each corpus token's first character offset.
    std::string text;
    std::vector<std::uint64_t> starts;
    std::uint64_t pos = 0;
    bool open_quote = false, after_opener = true;
    for (const std::string& t : s.texts) {
      bool quote = t == "\"";
      bool glue = after_opener || closes(t) || (quote && open_quote);
      if (!glue) {
        text += ' ';
        ++pos;
      }
      starts.push_back(pos);
      text += t;
      pos += code_points(t);
      after_opener = t == "(" || t == "[" || (quote && !open_quote);
      if (quote) open_quote = !open_quote;
    }
    before += static_cast<long>(s.texts.size());
    torvel::Document doc = torvel::document_from_str(text);
    torvel::SentenceIter it(doc.tokens);
    while (auto piece = it.next()) {
      bool any = false;
      for (const torvel::Token& tok : *piece) {
        if (tok.is_whitespace()) continue;
        std::size_t k = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), tok.span.start) - starts.begin()) - 1;
        bool inside = tok.span.start != starts[k] || tok.span.end - tok.span.start != code_points(s.texts[k]);
        std::string tag = s.tags[k];
        if (inside && tok.is<torvel::Punctuation>()) tag = "PUNCT";
        out << doc.get_span_content_string(tok.span) << '\t' << tag << '\n';
        ++after;
        any = true;
      }
      if (any) out << '\n';
    }
  }
  fmt::print("{} corpus tokens became {} lexed tokens\n", before, after);
  return 0;
}
