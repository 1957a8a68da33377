#include "torvel-pos-utils/chunker/np_chunker.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>

#include "embedded/chunker_data.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

constexpr std::size_t kGates = 4 * np_hidden;  // input, forget, output, cell

// A direction's four gates side by side, so one pass over a row feeds them all.
struct FusedDirection {
  std::array<float, np_input_width * kGates> input{};
  std::array<float, np_hidden * kGates> hidden{};

  explicit FusedDirection(const LstmWeights& w) {
    const GateWeights* gates[] = {&w.input_gate, &w.forget_gate, &w.output_gate, &w.cell_gate};
    for (std::size_t g = 0; g < 4; ++g) {
      for (std::size_t r = 0; r < np_input_width; ++r)
        for (std::size_t c = 0; c < np_hidden; ++c)
          input[r * kGates + g * np_hidden + c] = gates[g]->input_transform.values[r * np_hidden + c];
      for (std::size_t r = 0; r < np_hidden; ++r)
        for (std::size_t c = 0; c < np_hidden; ++c)
          hidden[r * kGates + g * np_hidden + c] = gates[g]->hidden_transform.values[r * np_hidden + c];
    }
  }
};

// e^x in single precision (relative error near 1e-7) without a library call,
// so the loops over a step's gates vectorise: range reduction by powers of
// two and a degree-6 polynomial on the rest.
inline float exp_approx(float x) {
  x = x < -87.0f ? -87.0f : x;
  x = x > 88.0f ? 88.0f : x;
  // Adding and taking away 1.5 * 2^23 rounds to the nearest integer.
  const float n = (x * 1.44269504f + 12582912.0f) - 12582912.0f;
  const int k = static_cast<int>(n);
  const float r = (x - n * 0.693359375f) + n * 2.12194440e-4f;
  float p = 1.9875691500e-4f;
  p = p * r + 1.3981999507e-3f;
  p = p * r + 8.3334519073e-3f;
  p = p * r + 4.1665795894e-2f;
  p = p * r + 1.6666665459e-1f;
  p = p * r + 5.0000001201e-1f;
  p = p * r * r + r + 1.0f;
  return p * std::bit_cast<float>(static_cast<std::uint32_t>(k + 127) << 23);
}

inline float sigmoid(float v) { return 1.0f / (1.0f + exp_approx(-v)); }
inline float tanh_approx(float v) { return 1.0f - 2.0f / (1.0f + exp_approx(2.0f * v)); }

// One direction's state between steps.
struct Cell {
  std::array<float, np_hidden> h{}, c{};
  std::array<float, kGates> z{};

  // z holds the step's input projection; adds the hidden projection, then
  // moves the state on by one step.
  void step(const FusedDirection& w, float* out) {
    for (std::size_t i = 0; i < np_hidden; ++i) {
      const float hi = h[i];
      const float* row = w.hidden.data() + i * kGates;
      for (std::size_t j = 0; j < kGates; ++j) z[j] += hi * row[j];
    }
    // Gates input, forget and output are squashed by the sigmoid, the cell gate by tanh.
    for (std::size_t j = 0; j < 3 * np_hidden; ++j) z[j] = sigmoid(z[j]);
    for (std::size_t j = 3 * np_hidden; j < kGates; ++j) z[j] = tanh_approx(z[j]);
    for (std::size_t j = 0; j < np_hidden; ++j) c[j] = z[np_hidden + j] * c[j] + z[j] * z[3 * np_hidden + j];
    for (std::size_t j = 0; j < np_hidden; ++j) h[j] = z[2 * np_hidden + j] * tanh_approx(c[j]);
    std::copy(h.begin(), h.end(), out);
  }
};

void project(const FusedDirection& w, const float* x, std::array<float, kGates>& z) {
  z.fill(0.0f);
  for (std::size_t i = 0; i < np_input_width; ++i) {
    const float xi = x[i];
    const float* row = w.input.data() + i * kGates;
    for (std::size_t j = 0; j < kGates; ++j) z[j] += xi * row[j];
  }
}

// Runs both directions, the forward one from the first token and the reverse
// one from the last, in one loop: the two chains of steps do not depend on
// each other, so the processor overlaps them. Built for wide vectors too
// where the processor has them.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void run_lstm(
    const FusedDirection& forward, const FusedDirection& reverse, const std::vector<float>& xs, std::size_t n,
    std::vector<float>& hf, std::vector<float>& hr) {
  Cell f, r;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t tf = k, tr = n - 1 - k;
    project(forward, xs.data() + tf * np_input_width, f.z);
    project(reverse, xs.data() + tr * np_input_width, r.z);
    f.step(forward, hf.data() + tf * np_hidden);
    r.step(reverse, hr.data() + tr * np_hidden);
  }
}

}  // namespace

std::vector<float> np_chunker_outputs(const NpChunker& chunker, std::span<const std::string> texts,
                                      std::span<const std::optional<UPOS>> tags) {
  const std::size_t n = texts.size();
  if (tags.size() != n) fatal("the chunker needs one tag per token");
  if (n == 0) return {};
  const NpModel& m = chunker.model;
  std::vector<float> xs(n * np_input_width);
  for (std::size_t t = 0; t < n; ++t) {
    auto it = chunker.vocabulary.find(texts[t]);
    const std::size_t word = it == chunker.vocabulary.end() ? 1 : it->second;
    const std::size_t tag = tags[t] ? static_cast<std::size_t>(*tags[t]) + 2 : 1;
    std::copy_n(m.embedding_words.row(word), np_word_width, xs.data() + t * np_input_width);
    std::copy_n(m.embedding_upos.row(tag), np_tag_width, xs.data() + t * np_input_width + np_word_width);
  }
  std::vector<float> hf(n * np_hidden), hr(n * np_hidden);
  run_lstm(FusedDirection(m.lstm.forward), FusedDirection(m.lstm.reverse), xs, n, hf, hr);
  std::vector<float> ys(n);
  const float* l = m.linear_out.values.data();
  for (std::size_t t = 0; t < n; ++t) {
    float y = m.linear_bias;
    for (std::size_t j = 0; j < np_hidden; ++j) y += hf[t * np_hidden + j] * l[j];
    for (std::size_t j = 0; j < np_hidden; ++j) y += hr[t * np_hidden + j] * l[np_hidden + j];
    ys[t] = y;
  }
  return ys;
}

std::vector<bool> np_chunker_run(const NpChunker& chunker, std::span<const std::string> texts,
                                 std::span<const std::optional<UPOS>> tags) {
  std::vector<float> ys = np_chunker_outputs(chunker, texts, tags);
  std::vector<bool> flags(ys.size());
  for (std::size_t t = 0; t < ys.size(); ++t) flags[t] = ys[t] > 0.5f;  // NaN and 0.5 give false
  return flags;
}

ChunkCacheKey chunk_cache_key(std::span<const std::string> texts, std::span<const std::optional<UPOS>> tags) {
  return ChunkCacheKey{{texts.begin(), texts.end()}, {tags.begin(), tags.end()}};
}

std::size_t ChunkCacheKeyHash::operator()(const ChunkCacheKey& key) const {
  std::size_t h = key.texts.size() * 0x9e3779b97f4a7c15ull;
  for (const std::string& t : key.texts) h = (h ^ std::hash<std::string>{}(t)) * 0x100000001b3ull;
  for (const auto& tag : key.tags) h = (h ^ (tag ? static_cast<std::size_t>(*tag) : no_upos)) * 0x100000001b3ull;
  return h;
}

ChunkCache::ChunkCache(std::size_t capacity) : capacity_(capacity) { map_.reserve(capacity); }

std::optional<std::vector<bool>> ChunkCache::get(const ChunkCacheKey& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return std::nullopt;
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void ChunkCache::put(ChunkCacheKey key, std::vector<bool> flags) {
  if (auto it = map_.find(key); it != map_.end()) {
    it->second->second = std::move(flags);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  if (capacity_ == 0) return;
  if (map_.size() >= capacity_) {
    map_.erase(order_.back().first);
    order_.pop_back();
  }
  order_.emplace_front(std::move(key), std::move(flags));
  map_.emplace(order_.front().first, order_.begin());
}

std::shared_ptr<ThreadChunker> thread_chunker() {
  thread_local const std::shared_ptr<ThreadChunker> chunker = [] {
    auto vocabulary = embedded::chunker_data("data/chunker-vocabulary.json");
    auto model = embedded::chunker_data("data/chunker-model.mpk");
    if (!vocabulary || !model) fatal("the built-in chunker files are missing");
    auto t = std::make_shared<ThreadChunker>();
    t->np_chunker = np_chunker_load(*vocabulary, *model);
    return t;
  }();
  return chunker;
}

std::vector<bool> np_chunk_cached(ThreadChunker& chunker, std::span<const std::string> texts,
                                  std::span<const std::optional<UPOS>> tags) {
  ChunkCacheKey key = chunk_cache_key(texts, tags);
  {
    std::unique_lock lock(chunker.lock, std::try_to_lock);
    if (lock.owns_lock())
      if (auto hit = chunker.result_cache.get(key)) return std::move(*hit);
  }
  std::vector<bool> flags = np_chunker_run(chunker.np_chunker, texts, tags);
  std::unique_lock lock(chunker.lock, std::try_to_lock);
  if (lock.owns_lock()) chunker.result_cache.put(std::move(key), flags);
  return flags;
}

}  // namespace torvel
