/*
 * Tests read_window_page against a fake accessibility tree. Each test builds a Fixture whose root
 * node carries the window title, hangs a document or other nodes below it, and reads the page with
 * a one-second budget. The cases cover the browser address, cutting long text by characters, the
 * focused field and its selection, password fields, the fallback tree walk and a window with no
 * element.
 */
#include "app/page/window_reader.hpp"

#include <gtest/gtest.h>

#include "app/sys/fake_accessibility.hpp"

namespace lumiro {
namespace {

using namespace std::chrono_literals;

// The window and every node share this pid; the focused-field test gives one node another pid to
// show that its text is left out.
constexpr std::uint32_t kPid = 7;

WindowInfo window() {
  WindowInfo w;
  w.app = "Browser";
  w.hwnd = 42;
  w.pid = kPid;
  return w;
}

FakeNode node(Role role, std::string name) {
  FakeNode n;
  n.role = role;
  n.name = std::move(name);
  n.pid = kPid;
  return n;
}

struct Fixture {
  FakeA11y a11y;
  // The root's name is what the tests expect as the page title. The constructor registers the root
  // under hwnd 42, the same handle window() returns.
  std::shared_ptr<FakeNode> root = std::make_shared<FakeNode>(node(Role::kOther, "Window title"));
  Fixture() { a11y.set_window(42, root); }
  FakeNode& document(std::string text, std::optional<std::string> url = std::nullopt) {
    FakeNode& doc = root->add(node(Role::kDocument, "doc"));
    doc.text = std::move(text);
    doc.url = std::move(url);
    return doc;
  }
  // The default limit of 12000 is high enough that only the tests passing a smaller one get a cut.
  PageRecord read(std::size_t max_chars = 12000) { return read_window_page(a11y, window(), 1s, max_chars); }
};

// 250 characters is above kWalkBelowChars (200), so a document holding this text is enough and no
// tree walk happens.
const std::string kLongText(250, 'x');

TEST(WindowReader, ABrowserPageGivesAddressAndDocumentWithoutAWalk) {
  Fixture f;
  f.document(kLongText, "https://example.org/a");
  // This label would show up in the text if a walk ran, so the exact text match proves that none
  // did.
  f.root->add(node(Role::kText, "a label the walk would find"));
  const PageRecord page = f.read();
  EXPECT_EQ(page.app, "Browser");
  EXPECT_EQ(page.title, "Window title");
  EXPECT_EQ(page.url, "https://example.org/a");
  EXPECT_EQ(page.text, kLongText);
  EXPECT_FALSE(page.truncated);
}

// The uppercase "Http" is rejected, so the scheme test is case-sensitive; "htt" is shorter than
// either prefix.
TEST(WindowReader, OnlyHttpAddressesCount) {
  const struct {
    const char* url;
    bool kept;
  } cases[] = {{"http://a.example", true}, {"https://a.example", true}, {"Http://a.example", false},
               {"ftp://a.example", false}, {"htt", false}};
  for (const auto& c : cases) {
    Fixture f;
    f.document(kLongText, c.url);
    EXPECT_EQ(f.read().url.has_value(), c.kept) << c.url;
  }
}

TEST(WindowReader, ALongDocumentIsCutAndMarked) {
  Fixture f;
  // The first two bytes are one character, so a limit of 250 keeps it plus 249 'y', which is 251
  // bytes.
  f.document("\xC3\xA9" + std::string(300, 'y'));  // counted in characters, not bytes
  const PageRecord page = f.read(250);
  EXPECT_EQ(page.text, "\xC3\xA9" + std::string(249, 'y'));
  EXPECT_TRUE(page.truncated);
}

TEST(WindowReader, TheFocusedFieldOnlyOfTheSameProcess) {
  // With the window's pid, the 4100-character selection is cut to kPageSelectionChars (4000) and
  // the 7000-character value to kPageFocusedChars (6000); with any other pid, neither is read.
  for (const std::uint32_t pid : {kPid, kPid + 1}) {
    Fixture f;
    f.document(kLongText);
    FakeNode focused = node(Role::kEdit, "field");
    focused.pid = pid;
    focused.selections = {std::string(4100, 's')};
    focused.value = std::string(7000, 'v');
    f.a11y.set_focused(std::make_shared<FakeNode>(focused));
    const PageRecord page = f.read();
    if (pid == kPid) {
      EXPECT_EQ(page.selection, std::string(4000, 's'));
      EXPECT_EQ(page.focused, std::string(6000, 'v'));
    } else {
      EXPECT_EQ(page.selection, std::nullopt) << "another program's tool window";
      EXPECT_EQ(page.focused, std::nullopt);
    }
  }
}

TEST(WindowReader, AFocusedPasswordFieldIsNotRead) {
  // Both a field flagged as a password and one whose flag is unknown are skipped. With no document
  // the walk runs, and the value must not reach the text that way either.
  for (const std::optional<bool> password : {std::optional(true), std::optional<bool>()}) {
    Fixture f;
    FakeNode focused = node(Role::kEdit, "pw");
    focused.password = password;
    focused.value = "hunter2";
    f.a11y.set_focused(std::make_shared<FakeNode>(focused));
    const PageRecord page = f.read();
    EXPECT_EQ(page.focused, std::nullopt);
    EXPECT_EQ(page.text.find("hunter2"), std::string::npos);
  }
}

TEST(WindowReader, TheWalkCollectsTextBearingElementsInOrder) {
  Fixture f;
  FakeNode& pane = f.root->add(node(Role::kOther, "pane"));
  pane.add(node(Role::kText, " Name: "));
  pane.add(node(Role::kText, "Name:"));  // the same label twice in a row
  FakeNode& edit = pane.add(node(Role::kEdit, "edit name"));
  edit.value = "Ada";
  FakeNode& secret = pane.add(node(Role::kEdit, "pw"));
  secret.password = true;
  secret.add(node(Role::kText, "inside the password field"));
  pane.add(node(Role::kText, "Name:"));  // again, after another piece
  FakeNode& broken = pane.add(node(Role::kText, "no role"));
  broken.role = std::nullopt;
  broken.add(node(Role::kHyperlink, "child of an element without a role"));
  const PageRecord page = f.read();
  // " Name: " is trimmed, the identical label right after it is dropped, and "Ada" comes from the
  // edit's value. The password field is skipped with its child. The third "Name:" stays because
  // another piece came between. An element without a role gives no text of its own, but its child
  // does.
  EXPECT_EQ(page.text, "Name:\nAda\nName:\nchild of an element without a role");
  EXPECT_FALSE(page.truncated) << "the walk ended with an empty stack";
}

// Twenty items joined by line feeds run past 30 characters. The limit stops the walk and sets
// truncated, and the kept text still begins with the first items in tree order.
TEST(WindowReader, AWalkStoppedByALimitMarksTheRecord) {
  Fixture f;
  for (int i = 0; i < 20; ++i) f.root->add(node(Role::kListItem, "item " + std::to_string(i)));
  const PageRecord page = f.read(30);
  EXPECT_TRUE(page.truncated);
  EXPECT_LE(page.text.size(), 30u);
  EXPECT_TRUE(page.text.starts_with("item 0\nitem 1"));
}

TEST(WindowReader, AShortDocumentStaysWhenTheWalkFindsLess) {
  Fixture f;
  // The walk takes the document's value (here a short one) over its text.
  f.document("short document text").value = "tiny";
  // The walk finds only the 4-character value, less than the 19-character document text, so the
  // document text is kept.
  EXPECT_EQ(f.read().text, "short document text");
}

// No window is registered, so every field but app keeps its default value.
TEST(WindowReader, NoWindowElementGivesOnlyTheApplication) {
  FakeA11y a11y;
  PageRecord expected;
  expected.app = "Browser";
  EXPECT_EQ(read_window_page(a11y, window(), 1s, 100), expected);
}

}  // namespace
}  // namespace lumiro
