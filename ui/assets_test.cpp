/*
 * Tests the build step and run-time serving together: the hash format, prepare_page rewrites, the
 * Brotli round trip and its window bits, exact-path lookup, per-page hash lists, policy
 * composition, and nonce substitution in served pages. Expected values come from the files under
 * ui/testdata/pages and the fixture asset set.
 */
#include "ui/assets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "ui/asset_step.hpp"

namespace lumiro::ui {
AssetSet fixture_assets();
namespace {

std::string read_file(const std::string& rel) {
  // Binary mode keeps CR LF, so the comparisons see the raw source bytes.
  std::ifstream in(std::string(LUMIRO_TEST_SOURCE_DIR) + "/ui/testdata/pages/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(HashSource, IsFiftyThreeCharactersOfBase64Sha256) {
  EXPECT_EQ(hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 8 characters of "'sha256-", 44 of Base64 and a closing quote make 53.
  EXPECT_EQ(hash_source("alert(1)").size(), 53u);
}

TEST(PreparePage, RewritesTagsIntoTheStoredForm) {
  const std::string ph(kStyleNoncePlaceholder);
  struct Case {
    const char* name;
    std::string_view in;
    std::string out;
  };
  const Case cases[] = {
      {"line ends", "<p>a</p>\r\n<p>b</p>\r\n", "<p>a</p>\n<p>b</p>\n"},
      {"boolean attribute", "<input checked id=x>", "<input checked=\"\" id=\"x\">"},
      {"single quotes", "<a title='say \"hi\"'>", "<a title=\"say &quot;hi&quot;\">"},
      {"comment left alone", "<!-- <style> --><b hidden>", "<!-- <style> --><b hidden=\"\">"},
      {"style raw text kept", "<style>a > b { }</style>", "<style nonce=\"" + ph + "\">a > b { }</style>"},
      {"existing nonce replaced", "<STYLE nonce=abc>x</STYLE>", "<STYLE nonce=\"" + ph + "\">x</STYLE>"},
      {"self-closing tag", "<br/><img src=a.png />", "<br/><img src=\"a.png\"/>"},
  };
  // Each case compares only the rewritten html; the name is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(prepare_page(c.in).html, c.out) << c.name;
}

TEST(PreparePage, HashesInlineScriptsAsStored) {
  const auto page = prepare_page(
      "<script src=\"common.js\"></script>\r\n<script>\r\nlet a = '<b>';\r\n</script>");
  ASSERT_EQ(page.script_hashes.size(), 1u);  // the script with a source is not hashed
  // The expected hash is of the text between the tags after CR LF became LF.
  EXPECT_EQ(page.script_hashes[0], hash_source("\nlet a = '<b>';\n"));
  // The "<b>" inside the script body is left as it was, since bodies are not parsed.
  EXPECT_NE(page.html.find("<script>\nlet a = '<b>';\n</script>"), std::string::npos);
}

TEST(Brotli, RoundTripsWithA22BitWindow) {
  std::string text;
  // Two hundred identical lines compress well, while the bytes from a fixed-seed mt19937 do not,
  // so both compressed paths are exercised.
  for (int i = 0; i < 200; ++i) text += "<p class=\"muted\">Thinking\xE2\x80\xA6</p>\r\n";
  std::string noise(17600, '\0');
  std::mt19937 rng(7);
  for (char& c : noise) c = static_cast<char>(rng());
  for (const std::string& in : {text, noise}) {
    const std::string stored = brotli_compress(in);
    // Stream header: WBITS 22 is the bit 1 followed by 22 - 17 in three bits.
    EXPECT_EQ(stored[0] & 0x0F, 0x0B);
    EXPECT_EQ(brotli_decompress(stored), in);
  }
  EXPECT_EQ(brotli_decompress(brotli_compress("")), "");
  // The repeated text must come out at least halving in size.
  EXPECT_LT(brotli_compress(text).size(), text.size() / 2);
  // Incompressible bytes go into one uncompressed meta-block and an empty last one.
  EXPECT_EQ(brotli_compress(noise).size(), noise.size() + 4);
  // An invalid stream gives nullopt rather than throwing.
  EXPECT_EQ(brotli_decompress("not brotli at all"), std::nullopt);
}

TEST(AssetProvider, LooksUpExactPathsOnly) {
  const AssetProvider assets(fixture_assets());
  // The fixture set holds seven entries.
  EXPECT_EQ(assets.entries().size(), 7u);
  EXPECT_EQ(assets.lookup("/orb.png"), read_file("orb.png"));
  const auto css = assets.lookup("/style.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(*css, read_file("style.css"));
  // The stored CSS is byte-identical to its source, CR LF included.
  EXPECT_NE(css->find("\r\n"), std::string::npos);
  // Lookup is exact: a missing leading slash, a different case, a trailing or doubled slash, and
  // an absent page all miss.
  for (const char* path : {"style.css", "/Style.css", "/", "", "/style.css/", "//style.css", "/index.html"}) {
    EXPECT_EQ(assets.lookup(path), std::nullopt) << path;
  }
}

TEST(AssetProvider, PageHashesAreTheSharedOneAndThePagesOwn) {
  const AssetProvider assets(fixture_assets());
  const std::string script = read_file("common.js");
  // The shared hash is taken over the LF-normalized script. It differs from the raw hash because
  // the source file has CR LF.
  const std::string shared = hash_source(crlf_to_lf(script));
  EXPECT_NE(shared, hash_source(script));
  // A non-page path gets only the shared hash.
  EXPECT_EQ(assets.page_hashes("/style.css"), std::vector<std::string>{shared});
  const auto panel = assets.page_hashes("/panel.html");
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0], shared);
  // The panel's own hash is that of the first inline script in its prepared form.
  EXPECT_EQ(panel[1], prepare_page(read_file("panel.html")).script_hashes.at(0));
}

constexpr std::string_view kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src ipc: "
    "http://ipc.localhost";

TEST(ComposePolicy, AddsScriptHashesAndStyleNonces) {
  struct Case {
    std::string_view configured;
    std::vector<std::string> hashes;
    std::vector<std::uint64_t> nonces;
    std::string_view want;
  };
  // In the last case, style-src already exists and is extended in place, while script-src is
  // absent and is appended after it. The 2^64-1 nonce shows the full decimal form.
  const Case cases[] = {
      {"default-src 'self'", {"'sha256-A'"}, {}, "default-src 'self'; script-src 'self' 'sha256-A'"},
      {"script-src 'none'; ", {"'sha256-A'"}, {}, "script-src 'none' 'self' 'sha256-A'"},
      {"script-src 'self' x", {}, {}, "script-src 'self' x"},
      {"img-src data:", {}, {7, 18446744073709551615u},
       "img-src data:; script-src 'self'; style-src 'self' 'nonce-7' 'nonce-18446744073709551615'"},
      {"style-src 'unsafe-inline'", {}, {1}, "style-src 'unsafe-inline' 'self' 'nonce-1'; script-src 'self'"},
  };
  for (const Case& c : cases) EXPECT_EQ(compose_policy(c.configured, c.hashes, c.nonces), c.want);
}

TEST(Serve, GivesEachPageItsPolicyAndAFreshNonce) {
  const AssetProvider assets(fixture_assets());
  std::uint64_t next = 41;
  // Each call returns next + 1, so the nonces a serve draws are known.
  const NonceSource counter = [&] { return ++next; };

  const auto panel = serve(assets, kPolicy, "/panel.html", counter);
  ASSERT_TRUE(panel && panel->policy);
  EXPECT_EQ(panel->media_type, "text/html");
  const auto h = assets.page_hashes("/panel.html");
  EXPECT_EQ(*panel->policy, std::string(kPolicy) + "; script-src 'self' " + h[0] + " " + h[1]);
  EXPECT_EQ(next, 41u);  // the panel has no style element, so no nonce

  for (const char* path : {"/main.html", "/ask.html", "/clips.html"}) {
    const auto a = serve(assets, kPolicy, path, counter);
    const auto b = serve(assets, kPolicy, path, counter);
    ASSERT_TRUE(a && b);
    // Two serves draw two nonces: na is from the first and nb from the second.
    const std::string na = std::to_string(next - 1), nb = std::to_string(next);
    EXPECT_NE(a->policy->find("style-src 'self' 'unsafe-inline' 'nonce-" + na + "'"), std::string::npos);
    EXPECT_NE(a->body.find("<style nonce=\"" + na + "\">"), std::string::npos) << path;
    EXPECT_NE(b->body.find("<style nonce=\"" + nb + "\">"), std::string::npos) << path;
    EXPECT_EQ(a->body.find(kStyleNoncePlaceholder), std::string::npos);
    // The added hashes never bring 'unsafe-inline' into script-src.
    EXPECT_EQ(a->policy->find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  }

  const auto css = serve(assets, kPolicy, "/style.css", counter);
  ASSERT_TRUE(css);
  EXPECT_EQ(css->media_type, "text/css");
  // CSS gets no policy because only text/html pages are rewritten.
  EXPECT_EQ(css->policy, std::nullopt);
  EXPECT_EQ(serve(assets, kPolicy, "/common.js")->media_type, "text/javascript");
  EXPECT_EQ(serve(assets, kPolicy, "/orb.png")->media_type, "image/png");
  EXPECT_EQ(serve(assets, kPolicy, "/nothing.html"), std::nullopt);
}

TEST(Serve, RandomNoncesDiffer) {
  const AssetProvider assets(fixture_assets());
  // Without a nonce source, serve falls back to its default one; the two results differ only in
  // the nonces drawn.
  const auto a = serve(assets, kPolicy, "/main.html");
  const auto b = serve(assets, kPolicy, "/main.html");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->policy, b->policy);
}

}  // namespace
}  // namespace lumiro::ui
