// The build-time asset step: what is done to the front-end files before they
// are compiled into the program. Shared by the generator and the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumiro::ui {

// Stands in the stored pages where each served copy gets a fresh style nonce.
inline constexpr std::string_view kStyleNoncePlaceholder = "__LUMIRO_STYLE_NONCE__";

// "'sha256-" + Base64 of the SHA-256 digest + "'" (53 characters).
std::string hash_source(std::string_view text);

std::string crlf_to_lf(std::string_view text);

struct PreparedPage {
  std::string html;                      // the stored form of the page
  std::vector<std::string> script_hashes;  // one per inline script element
};

// Rewrites a page into its stored form: LF line ends, boolean attributes
// written with an empty value, every style element given the nonce
// placeholder; and hashes the text of each inline script as stored.
PreparedPage prepare_page(std::string_view html);

// Brotli with a 22-bit window; incompressible input ends up as an
// uncompressed meta-block.
std::string brotli_compress(std::string_view bytes);

}  // namespace lumiro::ui
