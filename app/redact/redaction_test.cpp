#include "app/redact/redaction.hpp"

#include <string>

#include <gtest/gtest.h>

namespace redact {
namespace {

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(Redaction, AllPatternsBuild) { EXPECT_EQ(redaction_patterns().size(), 11u); }

struct Case {
  std::string name;
  std::string text;
  std::string want;
};

class RedactTable : public testing::TestWithParam<Case> {};

TEST_P(RedactTable, ReplacesAndRestores) {
  const Case& c = GetParam();
  RedactionMap map;
  const std::string sent = redact_text(c.text, map);
  EXPECT_EQ(sent, c.want);
  EXPECT_EQ(restore_placeholders(sent, map), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedactTable,
    testing::Values(
        Case{"NothingToHide", "Lunch at noon? [draft]", "Lunch at noon? [draft]"},
        Case{"TwoEmailsLastGetsZero", "From ana@example.org to bo@example.com.",
             "From [EMAIL_1] to [EMAIL_0]."},
        Case{"SameEmailTwiceTwoPlaceholders", "ana@example.org, ana@example.org", "[EMAIL_1], [EMAIL_0]"},
        Case{"CardGroupsWithSpaces", "Card 4111 1111 1111 1111.", "Card [CARD_0]."},
        Case{"CardHyphens", "(4111-1111-1111-1111)", "([CARD_0])"},
        Case{"CardKeepsSpaceAfterIt", "card 4111 1111 1111 1111 expires", "card [CARD_0] expires"},
        Case{"TwentyDigitsAreNoCard", "n " + rep('7', 20) + " x", "n " + rep('7', 20) + " x"},
        Case{"CardDigitsOnly", "n=4111111111111111;", "n=[CARD_0];"},
        Case{"LongPhoneNumberIsACard", "call 0044207946000012", "call [CARD_0]"},
        Case{"TwelveDigitsStay", "ref 123456789012", "ref 123456789012"},
        Case{"Iban", "IBAN: DE89370400440532013000, thanks", "IBAN: [IBAN_0], thanks"},
        Case{"IbanLowerCase", "gb82west12345698765432", "[IBAN_0]"},
        Case{"PasswordLabelWithValue", "password: hunter22", "[SECRET_0]"},
        Case{"PasswordFiveCharsStays", "password: hunt2", "password: hunt2"},
        Case{"ApiKeyAssignment", "API_KEY=abcdef123", "[SECRET_0]"},
        // A labelled key is hidden by its own shape; the label then stays and
        // is not taken again together with the placeholder.
        Case{"LabelBeforeOwnPlaceholder", "token: sk-" + rep('a', 24), "token: [SECRET_0]"},
        Case{"AiKeyInCode", "const k = \"sk-" + rep('Z', 30) + "\";", "const k = \"[SECRET_0]\";"},
        Case{"CodeHostTokens", "ghp_" + rep('a', 36) + " and github_pat_" + rep('b', 40),
             "[SECRET_1] and [SECRET_0]"},
        Case{"CloudKeys", "AKIA" + rep('Q', 16) + ", AIza" + rep('c', 35) + ", xoxp-" + rep('1', 12),
             "[SECRET_2], [SECRET_1], [SECRET_0]"},
        Case{"PaymentKey", "stripe: sk_live_" + rep('9', 24), "stripe: [SECRET_0]"},
        Case{"Jwt", "jwt eyJ" + rep('a', 12) + ".eyJ" + rep('b', 12) + "." + rep('c', 20) + " end",
             "jwt [SECRET_0] end"},
        Case{"Bearer", "Authorization: Bearer " + rep('t', 30), "Authorization: [SECRET_0]"},
        Case{"PrivateKeyBlock",
             "key:\n-----BEGIN EC PRIVATE KEY-----\nMHcCAQEE\nabc\n-----END EC PRIVATE KEY-----\nbye",
             "key:\n[SECRET_0]\nbye"},
        Case{"OrderAcrossCategories", "mail ana@example.org card 4111111111111111 key sk-" + rep('k', 20),
             "mail [EMAIL_1] card [CARD_2] key [SECRET_0]"}),
    [](const auto& info) { return info.param.name; });

// Secrets of the common shapes, set in prose, punctuation and code: none may
// reach the provider, and the answer comes back exactly.
TEST(Redaction, NoSecretSurvivesAndTheTextComesBack) {
  const std::vector<std::string> secrets = {
      "sk-proj-" + rep('A', 40),
      "sk-ant-api03-" + rep('b', 60),
      "pk-" + rep('c', 32),
      "ghp_" + rep('D', 36),
      "gho_" + rep('e', 36),
      "github_pat_11" + rep('F', 20) + "_" + rep('g', 40),
      "AKIAIOSFODNN7EXAMPLE",
      "AIzaSy" + rep('h', 33),
      "xoxb-1234567890-" + rep('i', 24),
      "sk_live_" + rep('J', 24),
      "rk_test_" + rep('k', 24),
      "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U",
      "jane.doe+work@mail.example.co.uk",
      "x_y%z@sub-domain.example.org",
      "DE89370400440532013000",
      "FR1420041010050500013M02606",
      "4111 1111 1111 1111",
      "5500-0000-0000-0004",
      "378282246310005",
  };
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Please use ", " for the demo."},
      {"(", ")"},
      {"\"", "\","},
      {"key=", ";"},
      {"<td>", "</td>"},
      {"Sent to: ", "!"},
      {"\u00AB", "\u00BB"},
      {"  ", "\n"},
  };
  for (const auto& secret : secrets) {
    for (const auto& [before, after] : frames) {
      const std::string text = "Hi team,\n" + before + secret + after + " Thanks.";
      RedactionMap map;
      const std::string sent = redact_text(text, map);
      EXPECT_EQ(sent.find(secret), std::string::npos) << "leaked in: " << sent;
      EXPECT_FALSE(map.empty()) << sent;
      EXPECT_EQ(restore_placeholders(sent, map), text);
    }
  }
}

TEST(Redaction, NumbersContinueAcrossTextsOfOneRequest) {
  RedactionMap map;
  EXPECT_EQ(redact_text("write to ana@example.org", map), "write to [EMAIL_0]");
  EXPECT_EQ(redact_text("card 4111111111111111", map), "card [CARD_1]");
  EXPECT_EQ(map.size(), 2u);
}

TEST(Redaction, PlaceholdersAreNeverMatchedAgain) {
  // Labels in front of keys that earlier patterns hide: the label pattern
  // must not take a placeholder in as its value.
  RedactionMap map;
  const std::string text = "password: ghp_" + rep('a', 36) + "\nsecret=AKIA" + rep('B', 16) +
                           "\napi-key: Bearer " + rep('c', 30) + "\npwd = sk-" + rep('d', 20);
  const std::string sent = redact_text(text, map);
  EXPECT_EQ(sent, "password: [SECRET_1]\nsecret=[SECRET_2]\napi-key: [SECRET_3]\npwd = [SECRET_0]");
  for (const auto& [placeholder, hidden] : map) {
    EXPECT_EQ(hidden.find('['), std::string::npos) << placeholder << " hides " << hidden;
  }
  EXPECT_EQ(restore_placeholders(sent, map), text);
}

TEST(Restore, EveryPlaceholderOnceWhateverTheMap) {
  // A map as an earlier redaction could leave it: one hidden text holds
  // another placeholder. Restoring must not depend on the order of equal
  // lengths, and must not rewrite text it has put back.
  const RedactionMap map = {{"[SECRET_0]", "sk-x"}, {"[SECRET_1]", "token: [SECRET_0]"}};
  EXPECT_EQ(restore_placeholders("a [SECRET_1] b [SECRET_0]", map), "a token: [SECRET_0] b sk-x");
}

struct RestoreCase {
  std::string name;
  std::string answer;
  std::string want;
};

class RestoreTable : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTable, PutsBackKnownPlaceholders) {
  const RedactionMap map = {{"[EMAIL_0]", "ana@example.org"}, {"[CARD_1]", "4111111111111111"},
                            {"[CARD_10]", "5500000000000004"}};
  EXPECT_EQ(restore_placeholders(GetParam().answer, map), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTable,
    testing::Values(RestoreCase{"Repeated", "[EMAIL_0] and [EMAIL_0]", "ana@example.org and ana@example.org"},
                    RestoreCase{"LowerCaseStays", "[email_0]", "[email_0]"},
                    RestoreCase{"SpaceForUnderscoreStays", "[EMAIL 0]", "[EMAIL 0]"},
                    RestoreCase{"MissingBracketStays", "[EMAIL_0 x", "[EMAIL_0 x"},
                    RestoreCase{"OneAndTen", "[CARD_10][CARD_1]", "55000000000000044111111111111111"},
                    RestoreCase{"NestedBrackets", "[[EMAIL_0]]", "[ana@example.org]"},
                    RestoreCase{"UnknownStays", "[CARD_2] [", "[CARD_2] ["},
                    RestoreCase{"NoBracket", "plain", "plain"}),
    [](const auto& info) { return info.param.name; });

TEST(Restore, EmptyMapLeavesText) { EXPECT_EQ(restore_placeholders("[EMAIL_0]", {}), "[EMAIL_0]"); }

}  // namespace
}  // namespace redact
