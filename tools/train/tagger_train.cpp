// Learns the tagger model from a tagged corpus: the most frequent tag of each
// lower-cased word, then patches chosen greedily by how many tags they mend.
// Every candidate is scored by running it through the tagger's own patch code,
// so what is learned is exactly what the tagger will do.
//
//   tagger-train TRAIN.tsv HELDOUT.tsv MODEL.json [MAX_PATCHES [TAGGED_DIR [LEXICON]]]
//
// Corpus files hold one "text<TAB>TAG" line per token and a blank line after
// each sentence. With TAGGED_DIR the tool also writes train.tsv and
// heldout.tsv there with a third column: the tag the learned model gives.
// LEXICON ("text<TAB>TAG" lines) adds words the corpus does not have.
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "torvel-brill/tagger.hpp"

namespace {

using torvel::Tag;
using torvel::UPOS;

constexpr std::array<const char*, 16> kTagNames = {"ADJ",  "ADP",  "ADV",  "AUX",   "CCONJ", "DET",
                                                   "INTJ", "NOUN", "NUM",  "PART",  "PRON",  "PROPN",
                                                   "PUNCT", "SCONJ", "SYM", "VERB"};

std::optional<UPOS> parse_tag(const std::string& name) {
  for (std::size_t i = 0; i < kTagNames.size(); ++i)
    if (name == kTagNames[i]) return static_cast<UPOS>(i);
  return std::nullopt;
}

const char* tag_name(UPOS t) { return kTagNames[static_cast<std::size_t>(t)]; }

struct Sentence {
  std::vector<std::string> texts;
  std::vector<UPOS> gold;
  std::vector<Tag> tags;
};

std::vector<Sentence> read_corpus(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Sentence> out;
  Sentence cur;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (!cur.texts.empty()) out.push_back(std::move(cur));
      cur = Sentence{};
      continue;
    }
    auto tab = line.find('\t');
    auto tag = parse_tag(line.substr(tab + 1));
    if (tab == std::string::npos || !tag) throw std::runtime_error("bad line in " + path + ": " + line);
    cur.texts.push_back(line.substr(0, tab));
    cur.gold.push_back(*tag);
  }
  if (!cur.texts.empty()) out.push_back(std::move(cur));
  return out;
}

// One simple criterion; `word` indexes the interned lower-case words.
struct Simple {
  std::uint8_t kind = 0;  // 0 WordIsTaggedWith, 1 AnyWordIsTaggedWith, 2 SandwichTaggedWith, 3 WordIs
  std::int8_t offset = 0;
  std::uint8_t tag1 = 0;
  std::uint8_t tag2 = 0;
  std::uint32_t word = 0;
  auto operator<=>(const Simple&) const = default;
};

struct Candidate {
  std::uint8_t from = 0;
  std::uint8_t to = 0;
  Simple a;
  std::optional<Simple> b;
  auto operator<=>(const Candidate&) const = default;
};

// Candidates packed into two words, so counting them is cheap.
struct Key {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = (k.hi ^ (k.lo * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

std::uint64_t pack(const Simple& s) {
  return std::uint64_t{s.kind} | std::uint64_t{static_cast<std::uint8_t>(s.offset + 8)} << 3 |
         std::uint64_t{s.tag1} << 8 | std::uint64_t{s.tag2} << 12 | std::uint64_t{s.word} << 16;
}

Simple unpack(std::uint64_t v) {
  return Simple{static_cast<std::uint8_t>(v & 7), static_cast<std::int8_t>(static_cast<int>((v >> 3) & 31) - 8),
                static_cast<std::uint8_t>((v >> 8) & 15), static_cast<std::uint8_t>((v >> 12) & 15),
                static_cast<std::uint32_t>(v >> 16)};
}

Key pack(const Candidate& c) {
  return Key{std::uint64_t{c.from} << 56 | std::uint64_t{c.to} << 48 | pack(c.a),
             c.b ? (1ull << 63) | pack(*c.b) : 0};
}

Candidate unpack(const Key& k) {
  Candidate c{static_cast<std::uint8_t>(k.hi >> 56), static_cast<std::uint8_t>((k.hi >> 48) & 255),
              unpack(k.hi & ((1ull << 48) - 1)), std::nullopt};
  if (k.lo >> 63) c.b = unpack(k.lo & ((1ull << 63) - 1));
  return c;
}

class Words {
 public:
  std::uint32_t id(const std::string& lower) {
    auto [it, fresh] = ids_.try_emplace(lower, static_cast<std::uint32_t>(words_.size()));
    if (fresh) words_.push_back(lower);
    return it->second;
  }
  const std::string& word(std::uint32_t id) const { return words_[id]; }

 private:
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> words_;
};

torvel::PatchCriteria to_criteria(const Simple& s, const Words& words) {
  UPOS t1 = static_cast<UPOS>(s.tag1);
  switch (s.kind) {
    case 0: return {torvel::WordIsTaggedWith{s.offset, t1}};
    case 1: return {torvel::AnyWordIsTaggedWith{s.offset, t1}};
    case 2: return {torvel::SandwichTaggedWith{t1, static_cast<UPOS>(s.tag2)}};
    default: return {torvel::WordIs{s.offset, words.word(s.word)}};
  }
}

torvel::Patch to_patch(const Candidate& c, const Words& words) {
  torvel::PatchCriteria crit = to_criteria(c.a, words);
  if (c.b) crit = {torvel::combine(std::move(crit), to_criteria(*c.b, words))};
  return torvel::Patch{static_cast<UPOS>(c.from), static_cast<UPOS>(c.to), std::move(crit)};
}

// The simple criteria that hold at position p of a sentence, by template.
struct Instances {
  std::vector<Simple> tagged;  // WordIsTaggedWith at -2, -1, 1, 2
  std::vector<Simple> words;   // WordIs at -1, 0, 1
  std::vector<Simple> others;  // the rest, used alone or with WordIs at 0
};

Instances instances(const Sentence& s, const std::vector<std::uint32_t>& word_ids, std::size_t p) {
  Instances out;
  const auto n = static_cast<std::int64_t>(s.tags.size());
  const auto ip = static_cast<std::int64_t>(p);
  auto tag_at = [&](std::int64_t q) -> Tag { return q >= 0 && q < n ? s.tags[static_cast<std::size_t>(q)] : Tag{}; };
  for (std::int64_t r : {-4, -3, -2, -1, 1, 2}) {
    if (Tag t = tag_at(ip + r)) {
      Simple x{0, static_cast<std::int8_t>(r), static_cast<std::uint8_t>(*t), 0, 0};
      (r >= -2 ? out.tagged : out.others).push_back(x);
    }
  }
  for (std::int64_t k : {-3, -2, 2, 3, 4}) {
    std::int64_t e = ip + k;
    if (e < 0) continue;
    std::uint32_t seen = 0;
    for (std::int64_t q = std::min(ip, e); q < std::min(std::max(ip, e), n); ++q)
      if (Tag t = tag_at(q)) seen |= 1u << static_cast<unsigned>(*t);
    for (unsigned t = 0; t < 16; ++t)
      if (seen & (1u << t)) out.others.push_back(Simple{1, static_cast<std::int8_t>(k), static_cast<std::uint8_t>(t), 0, 0});
  }
  if (Tag a = tag_at(ip - 1), b = tag_at(ip + 1); a && b)
    out.others.push_back(Simple{2, 0, static_cast<std::uint8_t>(*a), static_cast<std::uint8_t>(*b), 0});
  for (std::int64_t r : {-2, -1, 0, 1, 2}) {
    std::int64_t q = ip + r;
    if (q < 0 || q >= n) continue;
    Simple x{3, static_cast<std::int8_t>(r), 0, 0, word_ids[static_cast<std::size_t>(q)]};
    (r >= -1 && r <= 1 ? out.words : out.others).push_back(x);
  }
  return out;
}

template <typename F>
void each_candidate_criteria(const Instances& in, F&& f) {
  auto is_word0 = [](const Simple& s) { return s.kind == 3 && s.offset == 0; };
  for (const auto* list : {&in.tagged, &in.words, &in.others})
    for (const Simple& s : *list) f(s, std::nullopt);
  // Pairs: any two of the near tags and near words, and the word itself with any other criterion.
  std::vector<Simple> near = in.tagged;
  near.insert(near.end(), in.words.begin(), in.words.end());
  for (std::size_t i = 0; i < near.size(); ++i)
    for (std::size_t j = i + 1; j < near.size(); ++j) f(near[i], near[j]);
  for (const Simple& w : in.words)
    if (is_word0(w))
      for (const Simple& o : in.others) f(w, o);
}

struct Trainer {
  std::vector<Sentence>& train;
  Words words;
  std::vector<std::vector<std::uint32_t>> word_ids;

  explicit Trainer(std::vector<Sentence>& t) : train(t) {
    for (const Sentence& s : train) {
      std::vector<std::uint32_t> ids;
      for (const std::string& text : s.texts) ids.push_back(words.id(torvel::lower_case(text)));
      word_ids.push_back(std::move(ids));
    }
  }

  // Where each tag stands now, in corpus order.
  std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, 16> by_tag;

  void index_tags() {
    for (auto& list : by_tag) list.clear();
    for (std::size_t si = 0; si < train.size(); ++si)
      for (std::size_t p = 0; p < train[si].tags.size(); ++p)
        if (Tag t = train[si].tags[p])
          by_tag[static_cast<std::size_t>(*t)].emplace_back(static_cast<std::uint32_t>(si), static_cast<std::uint32_t>(p));
  }

  // Net number of tags mended by the patch, run as the tagger runs it.
  long exact_gain(const torvel::Patch& patch) const {
    static const std::vector<bool> no_flags;
    long gain = 0;
    std::vector<Tag> scratch;
    std::size_t done = train.size();
    // A sentence where the patch fires nowhere on the tags as they stand stays unchanged.
    for (auto [si, p] : by_tag[static_cast<std::size_t>(patch.from)]) {
      if (si == done) continue;
      const Sentence& s = train[si];
      if (!torvel::patch_criteria_holds(patch.criteria, s.texts, s.tags, no_flags, p)) continue;
      done = si;
      scratch = s.tags;
      torvel::apply_patch(patch, s.texts, scratch, no_flags);
      for (std::size_t q = 0; q < scratch.size(); ++q) {
        if (scratch[q] == s.tags[q]) continue;
        gain += (scratch[q] == s.gold[q]) - (s.tags[q] == s.gold[q]);
      }
    }
    return gain;
  }

  // How many wrong tags each candidate would mend, kept up to date sentence by sentence.
  std::unordered_map<Key, long, KeyHash> good;

  void count(std::size_t si, long sign) {
    const Sentence& s = train[si];
    for (std::size_t p = 0; p < s.tags.size(); ++p) {
      if (!s.tags[p] || *s.tags[p] == s.gold[p]) continue;
      auto from = static_cast<std::uint8_t>(*s.tags[p]);
      auto to = static_cast<std::uint8_t>(s.gold[p]);
      each_candidate_criteria(instances(s, word_ids[si], p), [&](const Simple& a, std::optional<Simple> b) {
        auto it = good.try_emplace(pack(Candidate{from, to, a, b}), 0).first;
        if ((it->second += sign) == 0) good.erase(it);
      });
    }
  }

  void count_all() {
    good.reserve(1 << 23);
    for (std::size_t si = 0; si < train.size(); ++si) count(si, 1);
    index_tags();
  }

  // Applies the patch to the training tags, keeping the counts in step.
  void apply(const torvel::Patch& patch) {
    static const std::vector<bool> no_flags;
    std::vector<Tag> scratch;
    for (std::size_t si = 0; si < train.size(); ++si) {
      Sentence& s = train[si];
      scratch = s.tags;
      torvel::apply_patch(patch, s.texts, scratch, no_flags);
      if (scratch == s.tags) continue;
      count(si, -1);
      s.tags = scratch;
      count(si, 1);
    }
    index_tags();
  }

  // Net gains measured in earlier rounds. Patches applied since then rarely
  // raise a candidate's gain, so the last measure serves as its bound (lazy
  // greedy); the chosen patch's gain is always measured afresh.
  std::unordered_map<Key, long, KeyHash> measured;

  std::optional<std::pair<Candidate, long>> best(long min_gain) {
    struct Ranked {
      long bound;
      Key key;
    };
    std::vector<Ranked> ranked;
    for (auto& [k, g] : good) {
      if (g < min_gain) continue;
      long bound = g;  // the count of mended tags bounds the net gain
      if (auto it = measured.find(k); it != measured.end()) bound = std::min(bound, it->second);
      if (bound >= min_gain) ranked.push_back({bound, k});
    }
    auto order = [](const Ranked& x, const Ranked& y) {
      if (x.bound != y.bound) return x.bound > y.bound;
      return x.key.hi != y.key.hi ? x.key.hi < y.key.hi : x.key.lo < y.key.lo;
    };
    std::sort(ranked.begin(), ranked.end(), order);
    // Candidates are measured a few at a time on threads, then taken in rank
    // order, so the choice does not depend on the threads.
    constexpr std::size_t kBatch = 8;
    std::optional<std::pair<Candidate, long>> chosen;
    for (std::size_t i = 0; i < ranked.size(); i += kBatch) {
      if (chosen && ranked[i].bound <= chosen->second) break;
      std::size_t end = std::min(ranked.size(), i + kBatch);
      std::vector<std::future<long>> gains;
      for (std::size_t j = i; j < end; ++j)
        gains.push_back(std::async(std::launch::async, [this, c = unpack(ranked[j].key)] { return exact_gain(to_patch(c, words)); }));
      for (std::size_t j = i; j < end; ++j) {
        long gain = gains[j - i].get();
        measured[ranked[j].key] = gain;
        if (chosen && ranked[j].bound <= chosen->second) continue;
        if (gain >= min_gain && (!chosen || gain > chosen->second)) chosen = std::pair{unpack(ranked[j].key), gain};
      }
    }
    return chosen;
  }
};

double accuracy(const std::vector<Sentence>& corpus, long* known_total = nullptr, long* known_ok = nullptr) {
  long n = 0, ok = 0, kn = 0, kok = 0;
  for (const Sentence& s : corpus)
    for (std::size_t p = 0; p < s.tags.size(); ++p) {
      ++n;
      ok += s.tags[p] == s.gold[p];
      if (s.tags[p]) {
        ++kn;
        kok += s.tags[p] == s.gold[p];
      }
    }
  if (known_total) *known_total = kn;
  if (known_ok) *known_ok = kok;
  return n ? static_cast<double>(ok) / static_cast<double>(n) : 0.0;
}

nlohmann::ordered_json criteria_json(const torvel::PatchCriteria& c) {
  using J = nlohmann::ordered_json;
  return std::visit(
      [](const auto& v) -> J {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, torvel::WordIsTaggedWith>)
          return J{{"WordIsTaggedWith", J{{"relative", v.relative}, {"is_tagged", tag_name(v.is_tagged)}}}};
        else if constexpr (std::is_same_v<T, torvel::AnyWordIsTaggedWith>)
          return J{{"AnyWordIsTaggedWith", J{{"max_relative", v.max_relative}, {"is_tagged", tag_name(v.is_tagged)}}}};
        else if constexpr (std::is_same_v<T, torvel::SandwichTaggedWith>)
          return J{{"SandwichTaggedWith",
                    J{{"prev_word_tagged", tag_name(v.prev_word_tagged)}, {"post_word_tagged", tag_name(v.post_word_tagged)}}}};
        else if constexpr (std::is_same_v<T, torvel::WordIs>)
          return J{{"WordIs", J{{"relative", v.relative}, {"word", v.word}}}};
        else if constexpr (std::is_same_v<T, torvel::NounPhraseAt>)
          return J{{"NounPhraseAt", J{{"is_np", v.is_np}, {"relative", v.relative}}}};
        else
          return J{{"Combined", J{{"a", criteria_json(*v.a)}, {"b", criteria_json(*v.b)}}}};
      },
      c.kind);
}

void write_model(const torvel::TaggerModel& model, const std::string& path) {
  using J = nlohmann::ordered_json;
  std::map<std::string, UPOS> sorted(model.base.mapping.begin(), model.base.mapping.end());
  J mapping = J::object();
  for (const auto& [k, v] : sorted) mapping[k] = tag_name(v);
  J patches = J::array();
  for (const torvel::Patch& p : model.patches)
    patches.push_back(J{{"from", tag_name(p.from)}, {"to", tag_name(p.to)}, {"criteria", criteria_json(p.criteria)}});
  J doc{{"base", J{{"mapping", mapping}}}, {"patches", patches}};
  std::ofstream out(path, std::ios::binary);
  out << doc.dump(1, '\t') << '\n';
}

void write_tagged(const std::vector<Sentence>& corpus, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const Sentence& s : corpus) {
    for (std::size_t p = 0; p < s.texts.size(); ++p)
      out << s.texts[p] << '\t' << tag_name(s.gold[p]) << '\t' << (s.tags[p] ? tag_name(*s.tags[p]) : "-") << '\n';
    out << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fmt::print(stderr, "usage: tagger-train TRAIN.tsv HELDOUT.tsv MODEL.json [MAX_PATCHES [TAGGED_DIR [LEXICON]]]\n");
    return 2;
  }
  const std::size_t max_patches = argc > 4 ? std::stoul(argv[4]) : 250;
  std::vector<Sentence> train = read_corpus(argv[1]);
  std::vector<Sentence> heldout = read_corpus(argv[2]);

  // Base table: the most frequent tag of each lower-cased text; ties go to
  // the lower code. Where at least a fifth of a text's occurrences are in
  // lower case, only those count: "brown" is an adjective though "Brown" is
  // more often a name, and a name is easier to mend from its context than a
  // common word; "I" keeps its tag though "i" numbers a few lists.
  struct Counts {
    std::array<long, 16> all{};
    std::array<long, 16> lower{};
    long total = 0;
    long lower_total = 0;
  };
  std::unordered_map<std::string, Counts> counts;
  for (const Sentence& s : train)
    for (std::size_t p = 0; p < s.texts.size(); ++p) {
      std::string lower = torvel::lower_case(s.texts[p]);
      Counts& c = counts[lower];
      ++c.all[static_cast<std::size_t>(s.gold[p])];
      ++c.total;
      if (lower == s.texts[p]) {
        ++c.lower[static_cast<std::size_t>(s.gold[p])];
        ++c.lower_total;
      }
    }
  torvel::TaggerModel model;
  for (const auto& [word, c] : counts) {
    const auto& use = c.lower_total * 5 >= c.total ? c.lower : c.all;
    model.base.mapping[word] = static_cast<UPOS>(std::max_element(use.begin(), use.end()) - use.begin());
  }

  if (argc > 6) {
    // Words the corpus never shows, from a lexicon of "text<TAB>TAG" lines.
    std::ifstream in(argv[6]);
    std::string line;
    std::size_t added = 0;
    while (std::getline(in, line)) {
      auto tab = line.find('\t');
      auto tag = tab == std::string::npos ? std::nullopt : parse_tag(line.substr(tab + 1));
      if (!tag) continue;
      added += model.base.mapping.try_emplace(torvel::lower_case(line.substr(0, tab)), *tag).second;
    }
    fmt::print("lexicon: {} entries added\n", added);
  }

  static const std::vector<bool> no_flags;
  for (Sentence& s : train) s.tags = torvel::tag_words(model, s.texts, no_flags);
  fmt::print("base: {} entries, train accuracy {:.4f}\n", model.base.mapping.size(), accuracy(train));

  Trainer trainer(train);
  trainer.count_all();
  auto start = std::chrono::steady_clock::now();
  while (model.patches.size() < max_patches) {
    auto chosen = trainer.best(2);
    if (!chosen) break;
    torvel::Patch patch = to_patch(chosen->first, trainer.words);
    trainer.apply(patch);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fmt::print("patch {:3} gain {:5} {} -> {} {} ({:.0f} s)\n", model.patches.size() + 1, chosen->second,
               tag_name(patch.from), tag_name(patch.to), criteria_json(patch.criteria).dump(), secs);
    std::fflush(stdout);
    model.patches.push_back(std::move(patch));
  }

  for (Sentence& s : heldout) s.tags = torvel::tag_words(model, s.texts, no_flags);
  for (Sentence& s : train) s.tags = torvel::tag_words(model, s.texts, no_flags);
  long kn = 0, kok = 0;
  double acc = accuracy(heldout, &kn, &kok);
  fmt::print("patches: {}\ntrain accuracy: {:.4f}\nheld-out accuracy: {:.4f} (tagged tokens {:.4f}, {} of them)\n",
             model.patches.size(), accuracy(train), acc, static_cast<double>(kok) / static_cast<double>(kn), kn);
  write_model(model, argv[3]);
  if (argc > 5) {
    write_tagged(train, std::string(argv[5]) + "/train.tsv");
    write_tagged(heldout, std::string(argv[5]) + "/heldout.tsv");
  }
  return 0;
}
