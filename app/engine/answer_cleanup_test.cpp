/*
 * Table-driven tests for the answer cleanup functions. Each strip case gives the expected output
 * for both the streaming and the final call on the same input. Each cut case gives the expected
 * cut_text_block result, and every test is named after its case.
 */
#include "app/engine/answer_cleanup.hpp"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct StripCase {
  std::string name;
  std::string text;
  std::string streaming;  // strip_reasoning(text, false)
  std::string final;      // strip_reasoning(text, true)
};

class StripTable : public testing::TestWithParam<StripCase> {};

// Running both forms on one input shows exactly which behaviour depends on `final`.
TEST_P(StripTable, BothForms) {
  const auto& c = GetParam();
  EXPECT_EQ(strip_reasoning(c.text, false), c.streaming);
  EXPECT_EQ(strip_reasoning(c.text, true), c.final);
}

// The streaming and final columns differ only where the text ends in a possible marker prefix:
// "Answer <thi" loses its tail while streaming but keeps it when final. LeadingUnicodeSpace
// expects ideographic and no-break spaces to be trimmed as well, and trailing newlines always
// survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripTable,
    testing::Values(
        StripCase{"Plain", "Hello there.\n", "Hello there.\n", "Hello there.\n"},
        StripCase{"ThinkBetweenWords", "one<think>hmm</think>two", "onetwo", "onetwo"},
        StripCase{"TwoThinkBlocks", "<think>a</think>x <think>b</think>y", "x y", "x y"},
        StripCase{"UnclosedThinkAtStart", "<think>still going", "", ""},
        StripCase{"UnclosedThinkLater", "Answer <think>more", "Answer ", "Answer "},
        StripCase{"StrayClose", "some reasoning</think>\n\nThe answer", "The answer", "The answer"},
        StripCase{"PartialThinkTail", "Answer <thi", "Answer ", "Answer <thi"},
        StripCase{"PartialEndMessageTail", "Answer<|end_mes", "Answer", "Answer<|end_mes"},
        StripCase{"LoneAngleTail", "a <", "a ", "a <"},
        StripCase{"ComparisonIsNoTag", "if a < b then", "if a < b then", "if a < b then"},
        StripCase{"ThinkingChannelOnly", "<|content_thinking|>let me think", "", ""},
        StripCase{"TwoAnswerChannels",
                  "<|content_thinking|>x<|end_message|><|content_text|>First<|end_message|>"
                  "<|content_text|>Second",
                  "First\nSecond", "First\nSecond"},
        StripCase{"EndMessageRemoved", "Done<|end_message|> now", "Done now", "Done now"},
        StripCase{"LeadingBlankLinesGoTrailingStay", "\n\n  Text\n\n", "Text\n\n", "Text\n\n"},
        StripCase{"LeadingUnicodeSpace", "\u3000\u00A0Text", "Text", "Text"}),
    [](const auto& info) { return info.param.name; });

struct CutCase {
  std::string name;
  std::string text;
  std::string want;
};

class CutTable : public testing::TestWithParam<CutCase> {};

TEST_P(CutTable, CutsTags) { EXPECT_EQ(cut_text_block(GetParam().text), GetParam().want); }

// The opening tag is removed only at the very start of the trimmed text, so in NoteBeforeTagKept
// the note keeps its "<text>" while the closing tag still goes. "<b>" is not a prefix of "<text>",
// so it is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutTable,
    testing::Values(CutCase{"Wrapped", "  <text>\nBetter words.\n</text>\n", "Better words."},
                    CutCase{"NoTags", "Better words.", "Better words."},
                    CutCase{"OpeningTagArriving", "<te", ""},
                    CutCase{"WholeOpeningTagOnly", "<text>", ""},
                    CutCase{"AngleOnlyArriving", "<", ""},
                    CutCase{"OtherTagKept", "<b>", "<b>"},
                    CutCase{"ClosingTailOfFour", "<text>Words</te", "Words"},
                    CutCase{"ClosingTailOfThree", "<text>Words</t", "Words"},
                    CutCase{"ClosingTailOfTwoStays", "<text>Words</", "Words</"},
                    CutCase{"NoteBeforeTagKept", "Here it is: <text>Words</text>", "Here it is: <text>Words"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
