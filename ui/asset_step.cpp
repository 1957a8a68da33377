/*
 * Prepares front-end files at build time. It normalizes line ends, hashes inline scripts for the
 * content security policy, rewrites HTML start tags into a canonical form with a style-nonce
 * placeholder, and compresses with Brotli. prepare_page makes a single pass over the LF text.
 * Text, comments and end tags are copied as they are, each start tag is parsed and written back
 * with double-quoted attributes, and script and style bodies are copied raw up to their end tag,
 * with inline scripts hashed on the way.
 */
#include "ui/asset_step.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cctype>
#include <optional>
#include <stdexcept>

namespace lumiro::ui {

std::string hash_source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  // 32 digest bytes need 4 * ((32 + 2) / 3) = 44 Base64 characters plus the NUL that
  // EVP_EncodeBlock writes, so the buffer is 45 bytes and n is 44. With the "'sha256-" prefix and
  // the closing quote, the result is 53 characters.
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

std::string crlf_to_lf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays. For example, "a\r\r\nb" becomes
    // "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

namespace {

// A fixed HTML whitespace set, independent of locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Attr {
  std::string name;
  std::string value;  // as it goes between double quotes
};

// Finds "</name" (any case) at or after from; npos when missing.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  // Compares the lowercased characters after "</" with name, so name must already be lowercase;
  // callers pass the lowercased tag.
  for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 1)) {
    if (lower(html.substr(i + 2, name.size())) == name) return i;
  }
  return std::string_view::npos;
}

}  // namespace

PreparedPage prepare_page(std::string_view raw) {
  // Line ends are normalized before anything else, so both the stored page and the script hashes
  // use LF text.
  const std::string src = crlf_to_lf(raw);
  const std::string_view html = src;
  PreparedPage page;
  std::string& out = page.html;
  std::size_t i = 0;
  const std::size_t n = html.size();
  // Copies from i through the end marker inclusive, or to the end of the input when the marker is
  // absent, and moves i past what was copied.
  auto copy_through = [&](std::string_view end) {
    std::size_t e = html.find(end, i);
    e = e == std::string_view::npos ? n : e + end.size();
    out.append(html.substr(i, e - i));
    i = e;
  };
  while (i < n) {
    if (html[i] != '<') {
      out += html[i++];
      continue;
    }
    // Comments are copied whole, so a tag inside one, such as "<!-- <style> -->", is not
    // rewritten.
    if (html.substr(i, 4) == "<!--") {
      copy_through("-->");
      continue;
    }
    // A '<' not followed by a letter is not a start tag. End tags, "<!" and "<?" are copied up to
    // their '>', and any other '<' is copied as plain text.
    if (i + 1 >= n || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
      if (i + 1 < n && (html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?')) {
        copy_through(">");
      } else {
        out += html[i++];
      }
      continue;
    }
    // A start tag: parse its name and attributes, then write it back.
    std::size_t j = i + 1;
    while (j < n && !is_space(html[j]) && html[j] != '>' && html[j] != '/') ++j;
    // The name keeps its original case for output, while the lowercased copy is used for every
    // comparison.
    const std::string_view name = html.substr(i + 1, j - i - 1);
    const std::string tag = lower(name);
    std::vector<Attr> attrs;
    bool self_closing = false;
    while (j < n) {
      while (j < n && is_space(html[j])) ++j;
      if (j >= n) break;
      if (html[j] == '>') {
        ++j;
        break;
      }
      if (html[j] == '/') {
        // A '/' counts as self-closing only when '>' follows immediately; otherwise it is skipped
        // like a separator.
        self_closing = j + 1 < n && html[j + 1] == '>';
        ++j;
        continue;
      }
      std::size_t k = j;
      while (k < n && !is_space(html[k]) && html[k] != '=' && html[k] != '>' && html[k] != '/') ++k;
      Attr a{std::string(html.substr(j, k - j)), {}};
      // Skipping a character that cannot start a name keeps the loop moving forward; the
      // empty-named attribute is discarded below.
      if (k == j) ++k;  // a stray character such as '=': drop it
      j = k;
      std::size_t m = j;
      while (m < n && is_space(html[m])) ++m;
      if (m < n && html[m] == '=') {
        ++m;
        while (m < n && is_space(html[m])) ++m;
        // The value is either quoted with ' or ", or unquoted up to whitespace or '>'. Every '"'
        // becomes &quot; because the value is written back between double quotes. An attribute
        // with no '=' keeps an empty value and comes out as name="".
        if (m < n && (html[m] == '"' || html[m] == '\'')) {
          const char q = html[m];
          std::size_t e = html.find(q, m + 1);
          // An unclosed quote takes the rest of the input as the value.
          if (e == std::string_view::npos) e = n;
          std::string_view v = html.substr(m + 1, e - m - 1);
          for (char c : v) {
            if (c == '"') a.value += "&quot;";
            else a.value += c;
          }
          j = e < n ? e + 1 : n;
        } else {
          std::size_t e = m;
          while (e < n && !is_space(html[e]) && html[e] != '>') ++e;
          for (char c : html.substr(m, e - m)) {
            if (c == '"') a.value += "&quot;";
            else a.value += c;
          }
          j = e;
        }
      }
      if (!a.name.empty()) attrs.push_back(std::move(a));
    }
    bool has_src = false;
    bool has_nonce = false;
    for (Attr& a : attrs) {
      const std::string an = lower(a.name);
      if (an == "src") has_src = true;
      // A style element's own nonce is replaced by the placeholder. When it has none, one is
      // appended after its other attributes.
      if (tag == "style" && an == "nonce") {
        a.value = kStyleNoncePlaceholder;
        has_nonce = true;
      }
    }
    if (tag == "style" && !has_nonce) attrs.push_back({"nonce", std::string(kStyleNoncePlaceholder)});
    out += '<';
    out.append(name);
    // Attributes are written back in their original order, each as name="value" with a single
    // space before it.
    for (const Attr& a : attrs) out += " " + a.name + "=\"" + a.value + "\"";
    out += self_closing ? "/>" : ">";
    i = j;
    // Script and style bodies are raw text and are not parsed, so "a > b" passes through
    // untouched. Only scripts without a src attribute are hashed, and the hash covers the
    // LF-normalized body exactly as stored.
    if (tag == "script" || tag == "style") {
      std::size_t e = find_end_tag(html, i, tag);
      // Without an end tag, the body runs to the end of the input.
      if (e == std::string_view::npos) e = n;
      const std::string_view text = html.substr(i, e - i);
      if (tag == "script" && !has_src) page.script_hashes.push_back(hash_source(text));
      out.append(text);
      i = e;
    }
  }
  return page;
}

std::string brotli_compress(std::string_view bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // BrotliEncoderMaxCompressedSize returns 0 when the input is too large to bound, so a fallback
  // size is used instead.
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  // Maximum quality, a 22-bit window and generic mode. size holds the buffer capacity going in and
  // the number of bytes written coming out, which the resize then applies.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace lumiro::ui
