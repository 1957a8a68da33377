/*
 * Serves the embedded front end at run time. lookup decompresses a stored Brotli entry on every
 * call, media_type maps a path suffix to a content type, and serve ties these together. For HTML
 * pages, serve swaps each nonce placeholder for a fresh number from the nonce source. It then
 * builds the page's policy with compose_policy from the configured policy, the page's script
 * hashes and those nonces.
 */
#include "ui/assets.hpp"

#include <brotli/decode.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "ui/asset_step.hpp"

namespace lumiro::ui {

std::optional<std::string> brotli_decompress(std::string_view stream) {
  // Null arguments select Brotli's default allocator.
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return std::nullopt;
  std::string out;
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  std::size_t avail_in = stream.size();
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buf[16384];
  // Decodes into a 16 KiB buffer and appends what each call produced, repeating while the decoder
  // asks for more output. Since the whole input is supplied at once, any other result ends the
  // loop.
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t* next_out = reinterpret_cast<uint8_t*>(buf);
    std::size_t avail_out = sizeof buf;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(buf, sizeof buf - avail_out);
  }
  BrotliDecoderDestroyInstance(st);
  // A truncated stream, a corrupt stream, or bytes left after a complete stream all give nullopt.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

std::optional<std::string> AssetProvider::lookup(std::string_view path) const {
  // Paths match byte for byte, and the first matching entry is decompressed; nothing is cached
  // between calls.
  for (const AssetEntry& e : set_.table) {
    if (e.path != path) continue;
    auto bytes = brotli_decompress(e.stored);
    // The set is built with the program: a broken stream is a build fault.
    if (!bytes) throw std::logic_error("Failed to decompress embedded asset " + std::string(path));
    return bytes;
  }
  return std::nullopt;
}

std::vector<std::string> AssetProvider::page_hashes(std::string_view path) const {
  // The shared hashes come first, followed by those of each entry whose path matches. An unknown
  // path gets only the shared hashes.
  std::vector<std::string> out(set_.shared_hashes.begin(), set_.shared_hashes.end());
  for (const PageHashes& p : set_.page_hashes) {
    if (p.path == path) out.insert(out.end(), p.hashes.begin(), p.hashes.end());
  }
  return out;
}

// Matching is by exact, case-sensitive suffix, so ".PNG" falls through to
// application/octet-stream.
std::string_view media_type(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits on single spaces and compares each token exactly.
bool has_source(std::string_view directive, std::string_view source) {
  std::size_t i = 0;
  while (i < directive.size()) {
    std::size_t e = directive.find(' ', i);
    if (e == std::string_view::npos) e = directive.size();
    if (directive.substr(i, e - i) == source) return true;
    i = e + 1;
  }
  return false;
}

void extend(std::vector<std::string>& directives, std::string_view name,
            const std::vector<std::string>& sources) {
  // A directive matches when its first word equals name, so for example "script-src-elem" does not
  // count as "script-src".
  auto it = std::find_if(directives.begin(), directives.end(), [&](const std::string& d) {
    return d == name || d.starts_with(std::string(name) + " ");
  });
  // An absent directive is appended at the end, which is why an added script-src always follows
  // the configured directives.
  if (it == directives.end()) {
    directives.emplace_back(name);
    it = directives.end() - 1;
  }
  // 'self' is added only when absent, before the new sources. For example, "script-src 'none'"
  // becomes "script-src 'none' 'self' 'sha256-A'".
  if (!has_source(*it, "'self'")) *it += " 'self'";
  for (const std::string& s : sources) *it += " " + s;
}

}  // namespace

std::string compose_policy(std::string_view configured, std::span<const std::string> script_hashes,
                           std::span<const std::uint64_t> style_nonces) {
  std::vector<std::string> directives;
  std::size_t i = 0;
  // Using <= also processes the piece after the last ';'. Trimmed empty pieces are dropped, so
  // "script-src 'none'; " yields a single directive.
  while (i <= configured.size()) {
    std::size_t e = configured.find(';', i);
    if (e == std::string_view::npos) e = configured.size();
    std::string_view d = trim(configured.substr(i, e - i));
    if (!d.empty()) directives.emplace_back(d);
    i = e + 1;
  }
  // script-src is always extended, even with no hashes, so it always ends up containing 'self'.
  extend(directives, "script-src", {script_hashes.begin(), script_hashes.end()});
  if (!style_nonces.empty()) {
    std::vector<std::string> nonces;
    // Each nonce is written in decimal as 'nonce-N'.
    for (std::uint64_t n : style_nonces) nonces.push_back("'nonce-" + std::to_string(n) + "'");
    extend(directives, "style-src", nonces);
  }
  std::string out;
  for (const std::string& d : directives) {
    if (!out.empty()) out += "; ";
    out += d;
  }
  return out;
}

std::uint64_t random_nonce() {
  std::uint64_t n = 0;
  // RAND_bytes returns 1 on success; anything else means no random bytes, and that is thrown.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&n), sizeof n) != 1) {
    throw std::runtime_error("No random source for the style nonce");
  }
  return n;
}

std::optional<ServedAsset> serve(const AssetProvider& assets, std::string_view configured_policy,
                                 std::string_view path, const NonceSource& nonce) {
  auto body = assets.lookup(path);
  if (!body) return std::nullopt;
  ServedAsset out{std::move(*body), std::string(media_type(path)), std::nullopt};
  // Non-HTML assets are returned unchanged with no policy.
  if (out.media_type != "text/html") return out;
  std::vector<std::uint64_t> nonces;
  std::string page;
  const std::string_view ph = kStyleNoncePlaceholder;
  std::size_t i = 0;
  // Each placeholder gets its own nonce, drawn in page order and recorded for the policy. A page
  // with no placeholder draws none and leaves style-src untouched.
  for (std::size_t p = out.body.find(ph); p != std::string::npos; p = out.body.find(ph, i)) {
    page.append(out.body, i, p - i);
    nonces.push_back(nonce());
    page += std::to_string(nonces.back());
    i = p + ph.size();
  }
  page.append(out.body, i);
  out.body = std::move(page);
  out.policy = compose_policy(configured_policy, assets.page_hashes(path), nonces);
  return out;
}

}  // namespace lumiro::ui
