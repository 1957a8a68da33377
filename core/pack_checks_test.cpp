/*
 * Table-driven tests of pack_flags. Each Case gives a test name, a text, a pack id and the exact
 * messages expected in order. The cases cover ids without rules, table order against text order,
 * substring and multi-word terms, and checks that apply to one pack only. They also cover the
 * 160/161-character boundary in ASCII and in two-byte characters, and the full name or tagline
 * that suppresses the reminder.
 */
#include "core/pack_checks.hpp"

#include <string>

#include <gtest/gtest.h>

namespace core {
namespace {

using Flags = std::vector<std::string>;

// The expected reminder, spelled out in full so the test also pins kProductTagline.
const std::string kFirstMention = "First mention: \u201CBrisken AI Vantorix, the Private Model Gateway\u201D";

// A product-pack answer that names the product, padded to `chars` characters
// with `pad` (one character, possibly several bytes).
std::string answer_naming_product(std::size_t chars, const std::string& pad = "x") {
  // "Vantorix " is 9 characters, so the loop starts at 9 and the result has exactly `chars`
  // characters; answer_naming_product(161) is the name plus 152 pads.
  std::string s = "Vantorix ";
  for (std::size_t i = 9; i < chars; ++i) s += pad;
  return s;
}

struct Case {
  std::string name;
  std::string text;
  std::string pack;
  Flags want;
};

class PackFlagsTable : public testing::TestWithParam<Case> {};

TEST_P(PackFlagsTable, GivesMessages) {
  const Case& c = GetParam();
  EXPECT_EQ(pack_flags(c.text, c.pack), c.want);
}

// The last argument names each instance after Case::name, so every name must be unique and a valid
// test identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackFlagsTable,
    testing::Values(
        Case{"PackWithoutRules", "A seamless\u2014robust tool!", "none", {}},
        Case{"EmptyPackId", "A seamless\u2014robust tool!", "", {}},
        Case{"PackIdIsCaseSensitive", "A seamless tool!", "Vantorix", {}},
        Case{"TableOrderAndLowerCase",
             "A Robust and SEAMLESS tool",
             "vantorix",
             {"Avoid \u201Cseamless\u201D", "Avoid \u201Crobust\u201D"}},
        Case{"TermInsideLongerWordOnce", "unlocked and unlock again", "vantorix", {"Avoid \u201Cunlock\u201D"}},
        Case{"MultiWordTerm", "It works in every AI app.", "vantorix", {"Avoid \u201Cevery ai app\u201D"}},
        Case{"FirmPackTerms",
             "We synergize to Harness the power of AI.",
             "brisken_ai",
             {"Avoid \u201Csynergize\u201D", "Avoid \u201Charness the power of ai\u201D"}},
        Case{"FirmPackIgnoresProductOnlyTerms", "A seamless, robust estate.", "brisken_ai", {}},
        Case{"EmDashProductOnly", "one \u2014 two", "vantorix", {"Remove em dash"}},
        Case{"EmDashFirmPack", "one \u2014 two", "brisken_ai", {}},
        Case{"EnDashNeither", "one \u2013 two", "vantorix", {}},
        Case{"TenExclamationsOneFlag", "Wow!!!!!!!!!!", "brisken_ai", {"No exclamation marks"}},
        Case{"FullWidthExclamationIgnored", "Wow\uFF01", "vantorix", {}},
        Case{"MessageOrder",
             "Powerful! Seamless \u2014 " + answer_naming_product(200),
             "vantorix",
             {"Avoid \u201Cseamless\u201D", "Avoid \u201Cpowerful\u201D", "Remove em dash", "No exclamation marks",
              kFirstMention}},
        Case{"FirstMention160CharsNotEnough", answer_naming_product(160), "vantorix", {}},
        Case{"FirstMention161Chars", answer_naming_product(161), "vantorix", {kFirstMention}},
        Case{"FirstMentionCountsCharactersNotBytes", answer_naming_product(161, "\u00E9"), "vantorix",
             {kFirstMention}},
        Case{"FirstMention160AccentedChars", answer_naming_product(160, "\u00E9"), "vantorix", {}},
        Case{"FullNameInCapitalsSuppresses", "BRISKEN AI VANTORIX " + answer_naming_product(200), "vantorix", {}},
        Case{"TaglineSuppresses", "the PRIVATE model gateway " + answer_naming_product(200), "vantorix", {}},
        Case{"TaglineNeedsTheBeforeIt", "a private model gateway " + answer_naming_product(200), "vantorix",
             {kFirstMention}},
        Case{"NoProductNameNoFirstMention", std::string(500, 'y'), "vantorix", {}},
        Case{"FirmPackHasNoFirstMention", answer_naming_product(300), "brisken_ai", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace core
