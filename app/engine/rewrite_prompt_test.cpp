/*
 * Tests the rewrite prompt pieces. Mode resolution and the English check are table-driven
 * parameterised tests named by each case's name field; page, checker and user content are compared
 * as exact strings, including their limits. One test proves that with a redaction map none of the
 * private values reach either message, and that without one they pass unchanged. A final test
 * compares complete prompts for every mode and pack, with and without a page and checker lines,
 * against golden files.
 */
#include "app/engine/rewrite_prompt.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

using core::Flag;
using lumiro::PageRecord;

// No knowledge files live here, so the built-in briefs are used.
const std::filesystem::path kNoAppDir = "/nonexistent/lumiro-test";

// Concatenates s n times; n of zero or less gives an empty string.
std::string rep(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ResolveCase {
  std::string name;
  std::string mode;
  std::string pack;
  std::optional<std::string> extra;
  ModeAndPack want;
};

class ResolveTable : public testing::TestWithParam<ResolveCase> {};

// The whole struct is compared through the defaulted ==, so mode and pack are checked together.
TEST_P(ResolveTable, GivesEffectiveModeAndPack) {
  const auto& c = GetParam();
  EXPECT_EQ(resolve_mode_and_pack(c.mode, c.pack, c.extra), c.want);
}

// The rows show that pack ids parse case-sensitively ("Brisken_AI" falls back to the default
// pack), that a second spelling of an id is accepted, that a pack named in the extra instruction
// overrides both mode and pack id, that an extra with no pack keeps the mode and drops the pack,
// and that a capitalised "Product" is not product mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTable,
    testing::Values(
        ResolveCase{"WarmDropsPack", "warm", "brisken_ai", std::nullopt, {"warm", Pack::None}},
        ResolveCase{"ProductWithoutPackGetsProduct", "product", "none", std::nullopt, {"product", Pack::Vantorix}},
        ResolveCase{"ProductFirmPack", "product", "brisken_ai", std::nullopt, {"product", Pack::BriskenAi}},
        ResolveCase{"ProductFirmPackOtherSpelling", "product", "briskenAI", std::nullopt,
                    {"product", Pack::BriskenAi}},
        ResolveCase{"PackIdCaseSensitive", "product", "Brisken_AI", std::nullopt, {"product", Pack::Vantorix}},
        ResolveCase{"ExtraNamingFirmSwitchesToProduct", "simple", "none", "mention Brisken AI",
                    {"product", Pack::BriskenAi}},
        ResolveCase{"ExtraNamingProductOverridesPack", "product", "brisken_ai", "for VANTORIX",
                    {"product", Pack::Vantorix}},
        ResolveCase{"ExtraWithoutPackKeepsMode", "fix", "vantorix", "shorter please", {"fix", Pack::None}},
        ResolveCase{"CapitalisedProductIsNotProduct", "Product", "vantorix", std::nullopt, {"Product", Pack::None}}),
    [](const auto& info) { return info.param.name; });

TEST(ModeInstruction, UnknownModesAreProfessional) {
  const auto professional = mode_instruction("professional");
  EXPECT_TRUE(professional.starts_with("Rewrite in a professional, polished"));
  // Letter case counts, so "Fix" and "PROFESSIONAL" fall to the professional instruction, as do
  // the empty string and an unknown mode.
  for (const char* mode : {"", "Fix", "PROFESSIONAL", "casual"}) EXPECT_EQ(mode_instruction(mode), professional);
  EXPECT_TRUE(mode_instruction("fix").starts_with("Fix grammar"));
}

TEST(SystemPrompt, ExtraInstructionAndApp) {
  const ModeAndPack fix{"fix", Pack::None};
  // An extra of only spaces trims to empty, so no instruction line appears and the mode sentence
  // runs straight into the app line.
  const auto blank = system_prompt(fix, "   ", "Mail", kNoAppDir);
  EXPECT_EQ(blank.find("Additional instruction"), std::string::npos);
  EXPECT_TRUE(blank.ends_with("Keep the author's tone, structure and length.\n\nThe text was written in the app "
                              "\"Mail\"."));
  const auto with = system_prompt(fix, "  be brief \n", "Mail", kNoAppDir);
  EXPECT_NE(with.find("\n\nAdditional instruction from the user (apply it, still output only the text): be brief"
                      "\n\nThe text was written"),
            std::string::npos);
}

// Every page here is from app "Mail"; title and address are optional, to test the head lines.
PageRecord page_with(std::string text, std::string title = "", std::optional<std::string> url = std::nullopt) {
  PageRecord p;
  p.app = "Mail";
  p.title = std::move(title);
  p.text = std::move(text);
  p.url = std::move(url);
  return p;
}

TEST(PageBlock, Shapes) {
  // The selection "x" is one character, under the 21 needed for masking, so each page below keeps
  // its text unchanged.
  const std::string body = rep("Background words. ", 4);  // 72 characters
  EXPECT_EQ(page_block(nullptr, "x"), "");
  {
    const auto p = page_with(body);
    EXPECT_EQ(page_block(&p, "x"), "<page>\n" + body + "\n</page>\n\n");  // no head without title and address
  }
  {
    const auto p = page_with(body, "Re: plans", "https://mail.example/1");
    EXPECT_EQ(page_block(&p, "x"),
              "<page>\nWindow: Re: plans\nAddress: https://mail.example/1\n" + body + "\n</page>\n\n");
  }
  {
    // Title and address of 250 characters each are cut to 200.
    const auto p = page_with(body, rep("t", 250), rep("u", 250));
    EXPECT_EQ(page_block(&p, "x"),
              "<page>\nWindow: " + rep("t", 200) + "\nAddress: " + rep("u", 200) + "\n" + body + "\n</page>\n\n");
  }
  {
    // 39 characters after trimming: no block.
    const auto p = page_with("  " + rep("a", 39) + "\n\n", "Title");
    // The 39 letters count after trimming spaces and newlines, so the title alone does not save
    // the block; 40 letters are enough without a title.
    EXPECT_EQ(page_block(&p, "x"), "");
    const auto q = page_with("  " + rep("a", 40) + "\n\n");
    EXPECT_NE(page_block(&q, "x"), "");
  }
  {
    // Cut to 12,000 characters, counted as characters.
    const auto p = page_with(rep("\u00E9", 12005));
    // Each é is two bytes in UTF-8, so the kept 12,000 characters are 24,000 bytes, which shows
    // the cut counts characters.
    EXPECT_EQ(page_block(&p, "x"), "<page>\n" + rep("\u00E9", 12000) + "\n</page>\n\n");
  }
}

TEST(PageBlock, SelectionReplacedOnlyFrom21Characters) {
  const std::string s20 = rep("w", 20);
  const std::string s21 = rep("v", 21);
  const std::string filler = rep("Some page text. ", 3);
  const auto p20 = page_with(filler + s20 + " and " + s20);
  // A 20-character selection stays in the page text.
  EXPECT_NE(page_block(&p20, "  " + s20 + "\n").find(s20), std::string::npos);
  const auto p21 = page_with(filler + s21 + " and " + s21 + ".");
  // At 21 characters both occurrences are masked; the selection is passed with surrounding spaces
  // and a newline to show it is trimmed before the search.
  EXPECT_EQ(page_block(&p21, "  " + s21 + "\n"),
            "<page>\n" + filler + "[the text being edited] and [the text being edited].\n</page>\n\n");
}

struct GateCase {
  std::string name;
  std::string text;
  bool want;
};

class EnglishGate : public testing::TestWithParam<GateCase> {};

TEST_P(EnglishGate, Decides) { EXPECT_EQ(looks_english(GetParam().text), GetParam().want); }

// "it's" is one word that matches no stop word, so that row has 0 stops in 12 words; the last row
// passes by having only three words, since the euro sign, middle dot and ideographic full stop are
// not letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishGate,
    testing::Values(GateCase{"FourWordsNoStopWord", "Quick brown foxes jump", false},
                    GateCase{"TwoWordsPass", "Quick foxes", true},
                    GateCase{"AccentAnywhereFails", "Meet the team at the caf\u00E9 today", false},
                    GateCase{"CyrillicFails", "hello \u043C\u0438\u0440", false},
                    GateCase{"DigitsAndPunctuationOnly", "12:30 - 45%!", false},
                    GateCase{"OneStopInTwelvePasses", "the" + rep(" word", 11), true},
                    GateCase{"OneStopInThirteenFails", "the" + rep(" word", 12), false},
                    GateCase{"StopWordsAnyCase", "THE" + rep(" word", 11), true},
                    GateCase{"ApostropheInWord", "it's" + rep(" word", 11), false},
                    GateCase{"SymbolsOfOtherScriptsAllowed", "Send the file \u20AC \u00B7 \u3002", true}),
    [](const auto& info) { return info.param.name; });

// Builds a finding with category "Spelling" and fixed values for its two number fields; only text
// and message matter to checker_block.
Flag flag(std::string text, std::string message) { return {"Spelling", std::move(message), std::move(text), 0, 1}; }

TEST(CheckerBlock, LinesAndLimits) {
  const std::string english = "We will send the report on Friday.";
  // Each source ignores the text it is given and returns the same fixed findings.
  auto source = [](std::vector<Flag> flags) {
    return [flags](std::string_view) { return flags; };
  };
  EXPECT_EQ(checker_block(english, source({})), "");
  // Of six findings two survive: the empty quote and both quotes containing '[' are dropped, the
  // exact repeat is removed, and the same quote with another message stays.
  EXPECT_EQ(checker_block(english, source({flag("recieve", "Did you mean receive?"), flag("", "empty"),
                                           flag("[EMAIL_0]", "placeholder"), flag("a [CARD_1]", "partly"),
                                           flag("recieve", "Did you mean receive?"),
                                           flag("recieve", "Another message")})),
            "\n<checker>\n- \"recieve\": Did you mean receive?\n- \"recieve\": Another message\n</checker>");
  // Twenty distinct findings keep only the first 15, w0 to w14.
  std::vector<Flag> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(flag("w" + std::to_string(i), "m"));
  const auto block = checker_block(english, source(twenty));
  EXPECT_NE(block.find("\"w14\""), std::string::npos);
  EXPECT_EQ(block.find("\"w15\""), std::string::npos);
}

// The counter proves the checker is not even called for texts that fail the length or English
// checks.
TEST(CheckerBlock, CheckerRunsOnlyForShortEnglishText) {
  int runs = 0;
  const FlagSource counting = [&](std::string_view) {
    ++runs;
    return std::vector<Flag>{flag("x", "y")};
  };
  // 2,000 copies of "the " make 8,000 characters, and the added "a" makes 8,001, one over the
  // limit.
  const std::string long_text = rep("the ", 2000) + "a";  // 8,001 characters
  EXPECT_EQ(checker_block(long_text, counting), "");
  EXPECT_EQ(checker_block("Quick brown foxes jump", counting), "");
  EXPECT_EQ(runs, 0);
  // Dropping the first character gives exactly 8,000 characters, which is allowed, and the checker
  // runs once.
  EXPECT_NE(checker_block(long_text.substr(1), counting), "");  // 8,000 characters
  EXPECT_EQ(runs, 1);
}

TEST(UserContent, TailOnlyWithPage) {
  // With no page and no checker lines, only the tagged text remains and there is no reminder.
  EXPECT_EQ(user_content("", "Hi.", ""), "<text>\nHi.\n</text>");
  EXPECT_EQ(user_content("<page>\nP\n</page>\n\n", "Hi.", "\n<checker>\n- \"a\": b\n</checker>"),
            "<page>\nP\n</page>\n\n<text>\nHi.\n</text>\n<checker>\n- \"a\": b\n</checker>\n\nReturn only the "
            "edited <text>. The <page> is background: do not add a sign-off, signature or anything that is not in "
            "<text>.");
}

// With redaction on, nothing private from the user or the desktop may reach
// the provider: not in the text, the page (title and address included), the
// extra instruction, the application name or the checker's quotes.
TEST(BuildRewritePrompt, RedactsEveryUserAndDesktopText) {
  const std::string key = "sk-" + rep("k", 30);
  const std::string mail = "ana@example.org";
  const std::string card = "4111111111111111";
  const std::string iban = "DE89370400440532013000";
  const std::string token = "ghp_" + rep("g", 36);
  const std::string app_key = "AKIA" + rep("Q", 16);
  const std::string text = "Please send the invoice to " + mail + " and charge card " + card + " today.";
  const auto page = page_with("The thread: pay to " + iban + " as agreed with the team last week.",
                              "Inbox - " + mail, "https://mail.example/?token=" + token);
  // The block is built from the unredacted page; build_rewrite_prompt redacts it itself.
  const std::string block = page_block(&page, text);
  // The checker's lines quote the user's words; a message that carries a
  // private value must not get through either.
  const FlagSource quoting = [&](std::string_view) {
    // The quote is harmless but the message repeats a private value, which only the redaction of
    // the finished block catches.
    return std::vector<Flag>{flag("charge", "Did you mean " + card + "?")};
  };
  redact::RedactionMap map;
  // Product mode and the default pack also put brand guidance into the system message, which must
  // stay unredacted while the extra instruction and app name are redacted.
  const auto prompt = build_rewrite_prompt({"product", Pack::Vantorix}, "sign as " + mail + ", key " + key, text,
                                           "Mail " + app_key, block, kNoAppDir, &map, quoting);
  // Each private value is searched for in both messages, and a failure prints which one leaked.
  for (const auto& secret : {key, mail, card, iban, token, app_key}) {
    EXPECT_EQ(prompt.system.find(secret), std::string::npos) << secret;
    EXPECT_EQ(prompt.user.find(secret), std::string::npos) << secret;
  }
  // Numbering: the text first, then the page block, then the system prompt's parts.
  EXPECT_NE(prompt.user.find("<text>\nPlease send the invoice to [EMAIL_0] and charge card [CARD_1] today."),
            std::string::npos);
  EXPECT_NE(prompt.user.find("Window: Inbox - [EMAIL_"), std::string::npos);
  EXPECT_NE(prompt.user.find("<checker>\n- \"charge\": Did you mean [CARD_"), std::string::npos);
  EXPECT_NE(prompt.system.find("The text was written in the app \"Mail [SECRET_"), std::string::npos);
  // Restoring the answer gives back the user's values.
  EXPECT_EQ(redact::restore_placeholders("[EMAIL_0] [CARD_1]", map), mail + " " + card);
  // Without redaction, the same inputs go as they are.
  const auto plain = build_rewrite_prompt({"fix", Pack::None}, std::nullopt, text, "Mail", block, kNoAppDir,
                                          nullptr, quoting);
  EXPECT_NE(plain.user.find(mail), std::string::npos);
  EXPECT_EQ(plain.system.find("Brand guidance"), std::string::npos);
}

// Golden prompts for every effective mode and pack, with and without a page
// and checker lines. LUMIRO_UPDATE_GOLDEN=1 rewrites the files.
TEST(BuildRewritePrompt, GoldenFiles) {
  const std::string dir = std::string(LUMIRO_TEST_SOURCE_DIR) + "/app/engine/testdata/rewrite_prompt/";
  // Any value of the variable, even an empty one, switches the test to writing files, because only
  // its presence is checked.
  const bool update = std::getenv("LUMIRO_UPDATE_GOLDEN") != nullptr;
  const std::string text = "their going to send the report tomorow, can you check it before than?";
  const auto page = page_with("From: Ana\nHi Bo, the report is due on Friday. " + text + "\nThanks, Ana",
                              "Re: quarterly report", "https://mail.example/thread/42");
  const FlagSource with_flags = [](std::string_view) {
    return std::vector<Flag>{flag("their", "Did you mean \u201Cthey're\u201D?"),
                             flag("tomorow", "Did you mean \u201Ctomorrow\u201D?")};
  };
  const FlagSource without_flags = [](std::string_view) { return std::vector<Flag>{}; };
  // Seven configurations, each with and without a page and checker lines, give 28 golden files.
  const std::vector<ModeAndPack> configs = {
      {"fix", Pack::None},       {"warm", Pack::None},           {"simple", Pack::None},
      {"direct", Pack::None},    {"professional", Pack::None},   {"product", Pack::Vantorix},
      {"product", Pack::BriskenAi}};
  for (const auto& config : configs) {
    for (const bool with_page : {false, true}) {
      for (const bool checker : {false, true}) {
        const std::string name = config.mode + "-" + std::string(pack_id(config.pack)) +
                                 (with_page ? "-page" : "-nopage") + (checker ? "-checker" : "-nochecker") + ".txt";
        SCOPED_TRACE(name);
        // In the page variants the captured text appears inside the page and is over 21
        // characters, so the golden page block shows the masking marker in its place.
        const auto prompt =
            build_rewrite_prompt(config, std::nullopt, text, "Thunderbird", page_block(with_page ? &page : nullptr, text),
                                 kNoAppDir, nullptr, checker ? with_flags : without_flags);
        const std::string got = "=== system\n" + prompt.system + "\n=== user\n" + prompt.user + "\n";
        if (update) {
          // Binary mode writes and reads the bytes unchanged, so the comparison does not depend on
          // platform line endings.
          std::ofstream(dir + name, std::ios::binary) << got;
          continue;
        }
        std::ifstream in(dir + name, std::ios::binary);
        // A missing file stops this test at once instead of comparing against an empty string.
        ASSERT_TRUE(in) << "missing golden file; run with LUMIRO_UPDATE_GOLDEN=1";
        const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(got, want);
      }
    }
  }
}

}  // namespace
}  // namespace engine
