#include "core/clip_kind.hpp"

#include <string>

#include <gtest/gtest.h>

namespace core {
namespace {

struct Case {
  std::string name;
  std::string text;
  ClipKind want;
};

class TextKindTable : public testing::TestWithParam<Case> {};

TEST_P(TextKindTable, GivesKind) {
  const Case& c = GetParam();
  EXPECT_EQ(clip_kind_name(text_kind(c.text)), clip_kind_name(c.want));
}

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// 40 letters and digits with at least one of each.
const std::string kToken40 = "a1" + rep('b', 38);

INSTANTIATE_TEST_SUITE_P(
    Cases, TextKindTable,
    testing::Values(
        Case{"Empty", "", ClipKind::Text},
        Case{"OnlySpaceAndBreaks", "  \n\t\u3000 \r\n", ClipKind::Text},
        Case{"Prose", "Meet me at noon, please.", ClipKind::Text},
        // Secret shapes, anywhere in a longer text.
        Case{"PrivateKeyInText", "see below\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\n", ClipKind::Key},
        Case{"PrivateKeyNoType", "-----BEGIN PRIVATE KEY-----", ClipKind::Key},
        Case{"AiVendorKey", "key sk-" + rep('A', 20) + " here", ClipKind::Key},
        Case{"AiVendorKeyTooShort", "key sk-" + rep('A', 19) + " here", ClipKind::Text},
        Case{"ClassicAccessToken", "use ghp_" + rep('x', 30), ClipKind::Key},
        Case{"FineGrainedToken", "github_pat_" + rep('x', 30) + " ok", ClipKind::Key},
        Case{"CloudAccessKeyId", "id AKIA" + rep('Q', 16) + " end", ClipKind::Key},
        Case{"CloudAccessKeyIdTooLong", "id AKIA" + rep('Q', 17) + " end", ClipKind::Text},
        Case{"ChatToken", "xoxb-" + rep('1', 10) + " token", ClipKind::Key},
        Case{"JsonWebToken", "jwt eyJ" + rep('a', 10) + ".eyJ" + rep('b', 10) + " end", ClipKind::Key},
        Case{"CloudApiKey", "AIza" + rep('k', 30) + " end", ClipKind::Key},
        Case{"PaymentLiveKey", "rk_live_" + rep('9', 16) + " end", ClipKind::Key},
        Case{"BearerInSentence", "Send BEARER " + rep('t', 24) + " with it", ClipKind::Key},
        Case{"BearerTooShort", "Send bearer " + rep('t', 23) + " with it", ClipKind::Text},
        // Long-token keys.
        Case{"LongToken40", kToken40, ClipKind::Key},
        Case{"LongTokenWithSlash", kToken40.substr(0, 20) + "/" + kToken40.substr(20), ClipKind::Text},
        Case{"LongToken31", kToken40.substr(0, 31), ClipKind::Text},
        Case{"LongTokenNoDigit", rep('z', 40), ClipKind::Text},
        Case{"LongTokenNonAscii", kToken40 + "\u00E9", ClipKind::Text},
        Case{"LongTokenStartingHttp", "http" + kToken40, ClipKind::Text},
        Case{"LongHttpsLink", "https://example.org/" + kToken40, ClipKind::Link},
        Case{"WwwLink", "www.example.org", ClipKind::Link},
        Case{"WwwWithSpaceAfter", "www. example.org", ClipKind::Text},
        Case{"LinkIsCaseSensitive", "HTTPS://example.org", ClipKind::Text},
        // Colours.
        Case{"Hex3", "#fff", ClipKind::Color},
        Case{"Hex6", "#FFFFFF", ClipKind::Color},
        Case{"Hex8", "#11223344", ClipKind::Color},
        Case{"Hex5", "#12345", ClipKind::Text},
        Case{"HexWithoutHash", "fff", ClipKind::Text},
        Case{"HexThenNewline", "#fff\nx", ClipKind::Text},
        Case{"RgbWithSpaces", "rgb(0, 0, 0)", ClipKind::Color},
        Case{"HslUnchecked", "hsl(whatever", ClipKind::Color},
        // E-mail.
        Case{"Email", "ana@example.org", ClipKind::Email},
        Case{"EmailTrimmed", "  ana@example.org\n", ClipKind::Email},
        Case{"EmailThenWord", "ana@example.org thanks", ClipKind::Text},
        Case{"EmailNoDot", "ana@localhost", ClipKind::Text},
        // Code score.
        Case{"TwoLinesLetSemicolons", "let a = 1;\nb = 2;", ClipKind::Code},
        Case{"TwoLinesOneMarker", "let a be one\nand b two", ClipKind::Text},
        Case{"IndentedLinesAlone", "step\n    one\n    two", ClipKind::Text},
        Case{"IndentedLines", "if (x)\n    y = 1\n    z = 2", ClipKind::Code},
        Case{"TabIndentAndCrlf", "loop\r\n\tstep one\r\n\tstep two {", ClipKind::Code},
        Case{"SingleLineTwoMarkers", "a == b && c", ClipKind::Code},
        Case{"SingleLineTwoMarkersPadded", "a == b && c" + rep('x', 289), ClipKind::Text},
        Case{"SingleLineTwoMarkers299Bytes", "a == b && c" + rep('x', 288), ClipKind::Code},
        Case{"SingleLineOneMarker", "a == b", ClipKind::Text},
        Case{"MarkerCountsOnce", "a == b == c", ClipKind::Text},
        // Trimming comes first, so the first line's indent never counts.
        Case{"FirstLineIndentTrimmed", "    alpha\n    beta", ClipKind::Text}),
    [](const auto& info) { return info.param.name; });

TEST(TextKind, PatternsAreSharedAndBuilt) {
  EXPECT_EQ(secret_shape_patterns().size(), 10u);
  EXPECT_EQ(secret_shape_patterns().data(), secret_shape_patterns().data());
  EXPECT_EQ(&email_pattern(), &email_pattern());
  EXPECT_TRUE(hex_color_pattern().matches_whole("#abc"));
}

TEST(TextKind, InvalidUtf8NeverBreaksIt) {
  EXPECT_EQ(text_kind("\xFF\xFE broken \xC3"), ClipKind::Text);
  // A secret beside bytes that are not UTF-8 is still found.
  EXPECT_EQ(text_kind("\xFF\xC3 sk-" + rep('A', 20) + "\xFF"), ClipKind::Key);
}

}  // namespace
}  // namespace core
