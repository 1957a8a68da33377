/*
 * Covers pack detection in free text through a named parameter table, plus the ids and labels and
 * the shape of both compiled briefs. It checks that the product brief agrees with the product
 * pack's banned-term and first-mention checks. It also checks how a knowledge file in a temporary
 * data folder either replaces the compiled brief or falls back to it.
 */
#include "app/engine/company_packs.hpp"

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/pack_checks.hpp"
#include "core/text.hpp"

namespace engine {
namespace {

struct DetectCase {
  std::string name;
  std::string text;
  std::optional<Pack> want;
};

// The generator lambda at the end of the instantiation turns each DetectCase's name into its test
// name.
class DetectPackTable : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectPackTable, FindsPack) { EXPECT_EQ(detect_pack(GetParam().text), GetParam().want); }

// The underscore id and the double space are not spellings detect_pack looks for, so they detect
// nothing. A name inside a longer word still matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectPackTable,
    testing::Values(DetectCase{"ProductInCapitals", "What does VANTORIX log?", Pack::Vantorix},
                    DetectCase{"FirmTwoWords", "about Brisken AI please", Pack::BriskenAi},
                    DetectCase{"FirmOneWord", "BRISKENAI pricing", Pack::BriskenAi},
                    DetectCase{"FirmHyphen", "the brisken-Ai team", Pack::BriskenAi},
                    DetectCase{"InsideLongerWord", "xbriskenaix", Pack::BriskenAi},
                    DetectCase{"FirmIdWithUnderscore", "brisken_ai", std::nullopt},
                    DetectCase{"FirmTwoSpaces", "brisken  ai", std::nullopt},
                    DetectCase{"BothNamedProductWins", "Brisken AI and Vantorix", Pack::Vantorix},
                    DetectCase{"Empty", "", std::nullopt},
                    // Full lower-casing: the Kelvin sign lower-cases to k.
                    DetectCase{"UnicodeLowerCase", "BRIS\u212AEN AI", Pack::BriskenAi}),
    [](const auto& info) { return info.param.name; });

TEST(Packs, IdsAndLabels) {
  EXPECT_EQ(pack_id(Pack::None), "none");
  EXPECT_EQ(pack_id(Pack::Vantorix), "vantorix");
  EXPECT_EQ(pack_id(Pack::BriskenAi), "brisken_ai");
  EXPECT_EQ(pack_label(Pack::Vantorix), "Vantorix");
  EXPECT_EQ(pack_label(Pack::BriskenAi), "Brisken AI");
  EXPECT_EQ(pack_from_id("briskenAI"), Pack::BriskenAi);
  EXPECT_EQ(pack_from_id("Vantorix"), Pack::None);
  EXPECT_EQ(pack_from_id("none"), Pack::None);
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // Splits only on CR LF and drops any text after the last CR LF. For a brief ending in CR LF, the
  // line count therefore equals the CR LF count.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find("\r\n", at);
    if (nl == std::string_view::npos) break;
    lines.push_back(text.substr(at, nl - at));
    at = nl + 2;
  }
  return lines;
}

bool is_heading(std::string_view line) {
  // Capital letters and spaces, optionally followed by a remark in brackets.
  const std::string_view head = line.substr(0, line.find(" ("));
  if (head.empty()) return false;
  for (const char c : head) {
    if (!(c >= 'A' && c <= 'Z') && c != ' ') return false;
  }
  return true;
}

TEST(Packs, BriefsHaveTheirShape) {
  struct Want {
    Pack pack;
    std::size_t sections;
    std::size_t bytes;
  };
  // Expected heading count and rough size for each brief.
  for (const Want w : {Want{Pack::Vantorix, 4, 1300}, Want{Pack::BriskenAi, 10, 6600}}) {
    SCOPED_TRACE(pack_label(w.pack));
    const std::string_view brief = builtin_knowledge(w.pack);
    EXPECT_TRUE(brief.ends_with("\r\n"));
    // Every line ends in CR LF: no bare line feed anywhere.
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < brief.size(); ++i) {
      if (brief[i] == '\n') {
        // A line feed at position 0 has no byte before it to check, so the test fails outright.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(brief[i - 1], '\r');
        ++crlf;
      }
    }
    // Equal counts mean no text trails the last CR LF.
    EXPECT_EQ(lines_of(brief).size(), crlf);
    std::size_t headings = 0;
    for (const auto line : lines_of(brief)) headings += is_heading(line) ? 1 : 0;
    EXPECT_EQ(headings, w.sections);
    // The size must lie within 20 percent either way: for 1300 bytes, strictly between 1040 and
    // 1560.
    EXPECT_GT(brief.size(), w.bytes * 8 / 10);
    EXPECT_LT(brief.size(), w.bytes * 12 / 10);
    EXPECT_TRUE(core::is_valid_utf8(brief));
  }
}

// The product brief and the product pack's checks must agree: every word the
// brief tells writers to avoid is flagged, and its first-mention wording is
// the one the check asks for.
TEST(Packs, ProductBriefAgreesWithThePackCheck) {
  const std::string_view brief = builtin_knowledge(Pack::Vantorix);
  const auto terms = core::pack_banned_terms("vantorix");
  const std::set<std::string_view> flagged(terms.begin(), terms.end());
  std::size_t listed = 0;
  for (const auto line : lines_of(brief)) {
    // Two kinds of lead-in line hold comma-separated word lists.
    for (const std::string_view lead : {"- Avoid: ", "- Banned buzzwords: "}) {
      if (!line.starts_with(lead)) continue;
      std::string_view list = line.substr(lead.size());
      if (list.ends_with('.')) list.remove_suffix(1);
      // The <= bound lets the word after the final comma-space be read. After that word, at passes
      // the end and the loop stops. Each word is lower-cased before the lookup.
      for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = list.find(", ", at);
        if (comma == std::string_view::npos) comma = list.size();
        const std::string word = core::to_lower(list.substr(at, comma - at));
        EXPECT_TRUE(flagged.contains(word)) << word;
        ++listed;
        at = comma + 2;
      }
    }
  }
  // Guards against the parse matching no lines, which would let the loop pass without checking
  // anything.
  EXPECT_GT(listed, 15u);
  // The brief must contain the full first-mention wording the check expects, built from the shared
  // lower-case tagline.
  const std::string first = "Brisken AI Vantorix, the " + std::string(core::kProductTaglineLower);
  EXPECT_NE(brief.find(first), std::string_view::npos);
  // The brief itself, read as an answer, passes the first-mention rule.
  for (const auto& flag : core::pack_flags(brief, "vantorix")) EXPECT_FALSE(flag.starts_with("First mention"));
}

class KnowledgeFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so tmpl holds the created folder's path afterwards.
    char tmpl[] = "/tmp/lumiro-knowledge-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Removes the folder and every knowledge file written into it.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir_ / "knowledge");
    // Binary mode writes the bytes unchanged, so the CR LF and invalid-UTF-8 cases reach the
    // reader exactly as given.
    std::ofstream(dir_ / "knowledge" / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
};

TEST_F(KnowledgeFiles, FallBackOrReplace) {
  struct Case {
    std::string name;
    std::string bytes;
    bool replaces;
  };
  const Case cases[] = {
      {"OnlyBlankLines", "\r\n\n  \t\r\n", false},
      {"LeadingBlankLinesKept", "\n\nOur own brief.\n", true},
      {"NotUtf8", "Caf\xE9 brief\n", false},
      {"Empty", "", false},
      {"Utf8Accents", "Caf\u00E9 brief", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("vantorix.md", c.bytes);
    EXPECT_EQ(pack_knowledge(Pack::Vantorix, dir_), c.replaces ? c.bytes : builtin_knowledge(Pack::Vantorix));
  }
}

TEST_F(KnowledgeFiles, EachPackReadsItsOwnFileAnew) {
  EXPECT_EQ(pack_knowledge(Pack::BriskenAi, dir_), builtin_knowledge(Pack::BriskenAi));  // no folder yet
  write("brisken_ai.md", "Firm notes");
  EXPECT_EQ(pack_knowledge(Pack::BriskenAi, dir_), "Firm notes");
  EXPECT_EQ(pack_knowledge(Pack::Vantorix, dir_), builtin_knowledge(Pack::Vantorix));
  // None is treated as the product pack.
  write("vantorix.md", "Product notes");
  EXPECT_EQ(pack_knowledge(Pack::None, dir_), "Product notes");
  // Deleting the file brings back the compiled brief on the next call, since nothing is cached.
  std::filesystem::remove(dir_ / "knowledge" / "brisken_ai.md");
  EXPECT_EQ(pack_knowledge(Pack::BriskenAi, dir_), builtin_knowledge(Pack::BriskenAi));
}

TEST_F(KnowledgeFiles, FolderInPlaceOfFileFallsBack) {
  // A folder named like the file is not a regular file, so the compiled brief is used.
  std::filesystem::create_directories(dir_ / "knowledge" / "vantorix.md");
  EXPECT_EQ(pack_knowledge(Pack::Vantorix, dir_), builtin_knowledge(Pack::Vantorix));
}

}  // namespace
}  // namespace engine
