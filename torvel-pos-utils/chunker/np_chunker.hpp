// Noun-phrase chunking of one sentence: a bidirectional LSTM over the exact
// token texts and their tags gives each token one output, compared with 0.5.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "torvel-core/spell/word_metadata.hpp"
#include "torvel-pos-utils/chunker/np_model.hpp"

namespace torvel {

// The raw network outputs, one per token. `tags` must be as long as `texts`.
std::vector<float> np_chunker_outputs(const NpChunker& chunker, std::span<const std::string> texts,
                                      std::span<const std::optional<UPOS>> tags);

// One flag per token: inside a noun phrase. `tags` must be as long as `texts`.
std::vector<bool> np_chunker_run(const NpChunker& chunker, std::span<const std::string> texts,
                                 std::span<const std::optional<UPOS>> tags);

struct ChunkCacheKey {
  std::vector<std::string> texts;
  std::vector<std::optional<UPOS>> tags;
  bool operator==(const ChunkCacheKey&) const = default;
};

ChunkCacheKey chunk_cache_key(std::span<const std::string> texts, std::span<const std::optional<UPOS>> tags);

struct ChunkCacheKeyHash {
  std::size_t operator()(const ChunkCacheKey& key) const;
};

// Least-recently-used results with a fixed capacity.
class ChunkCache {
 public:
  static constexpr std::size_t default_capacity = 10000;
  explicit ChunkCache(std::size_t capacity = default_capacity);

  // The flags of the key, which becomes the most recently used.
  std::optional<std::vector<bool>> get(const ChunkCacheKey& key);
  // Stores the flags as the most recently used, evicting the least recently used when full.
  void put(ChunkCacheKey key, std::vector<bool> flags);
  std::size_t size() const { return map_.size(); }

 private:
  using Entry = std::pair<ChunkCacheKey, std::vector<bool>>;
  std::size_t capacity_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<ChunkCacheKey, std::list<Entry>::iterator, ChunkCacheKeyHash> map_;
};

// A thread's own chunker and result cache.
struct ThreadChunker {
  NpChunker np_chunker;
  std::mutex lock;  // only ever tried, never waited for
  ChunkCache result_cache;
};

// The calling thread's chunker, built from the built-in files on first use.
std::shared_ptr<ThreadChunker> thread_chunker();

// np_chunker_run with the thread's cache in front of it. The cache is used
// only when its lock is free at once; chunking never waits for it.
std::vector<bool> np_chunk_cached(ThreadChunker& chunker, std::span<const std::string> texts,
                                  std::span<const std::optional<UPOS>> tags);

}  // namespace torvel
