#include "app/events.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace lumiro {
namespace {

TEST(EventPayloads, ByteForByte) {
  // Only gen and text are set, so every optional serializes as null and both lists as empty
  // arrays.
  RewriteEvent progress{.gen = 3, .text = "Hi \"you\"\n"};
  // The largest uint64 must print as an exact integer. A page_words of zero prints as 0, not null,
  // since only an empty optional becomes null.
  RewriteEvent final{.gen = 18446744073709551615ull,
                     .text = "caf\u00e9",
                     .done = true,
                     .error = "The model took too long.",
                     .diff = {{"same", "a "}, {"removed", "b"}, {"added", "c"}},
                     .flags = {"No em dashes."},
                     .first_ms = 120,
                     .total_ms = 900,
                     .page_words = 0,
                     .page_title = "Inbox \u2013 Mail"};
  struct Case {
    std::string payload;
    // A string_view is enough here because each expected text is a literal that outlives the loop.
    std::string_view expected;
  } cases[] = {
      {rewrite_payload(progress),
       R"({"gen":3,"text":"Hi \"you\"\n","done":false,"error":null,"diff":[],"flags":[],"first_ms":null,"total_ms":null,"page_words":null,"page_title":null})"},
      {rewrite_payload(final),
       "{\"gen\":18446744073709551615,\"text\":\"caf\u00e9\",\"done\":true,\"error\":\"The model took too long.\","
       "\"diff\":[{\"kind\":\"same\",\"text\":\"a \"},{\"kind\":\"removed\",\"text\":\"b\"},{\"kind\":\"added\",\"text\":\"c\"}],"
       "\"flags\":[\"No em dashes.\"],\"first_ms\":120,\"total_ms\":900,\"page_words\":0,\"page_title\":\"Inbox \u2013 Mail\"}"},
      {ask_payload({.gen = 1, .text = "", .done = true, .error = std::nullopt, .flags = {"a", "b"}}),
       R"({"gen":1,"text":"","done":true,"error":null,"flags":["a","b"]})"},
      {panel_open_payload({.app = "Firefox", .had_selection = true, .mode = "professional", .pack = "vantorix", .words = 2}),
       R"({"app":"Firefox","hadSelection":true,"mode":"professional","pack":"vantorix","words":2})"},
      {panel_message_payload("Lumiro is paused. Use the tray icon \u203a Resume."),
       "{\"error\":\"Lumiro is paused. Use the tray icon \u203a Resume.\"}"},
      {ask_open_payload({.app = "Text Editor", .blocked = false, .needs_consent = true, .title = "notes.txt"}),
       R"({"app":"Text Editor","blocked":false,"needsConsent":true,"title":"notes.txt"})"},
      {text_payload("settings"), R"("settings")"},
      {text_payload("tab\x01"), R"("tab\u0001")"},
      // A broken byte from another application never breaks the payload.
      {text_payload("a\xff"), "\"a\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.payload, c.expected);
}

TEST(Events, NamesAndReceivers) {
  FakeShell shell;
  Events events(shell);
  events.clips_open();
  events.clips_changed();
  events.main_tab("home");
  // The two labels must arrive joined in the given order with a comma and a space.
  events.shortcut_conflict({"Alt+Space", "Ctrl+Alt+V"});
  events.shortcut_conflict({"Alt+Shift+Space"});
  // A panel message goes out as "panel-open" with an object payload, as the last expected line
  // shows.
  events.panel_message("No text.");
  EXPECT_EQ(shell.log(), (std::vector<std::string>{
                             R"({"event":"clips-open","payload":null,"to":"all"})",
                             R"({"event":"clips-changed","payload":null,"to":"all"})",
                             R"({"event":"main-tab","payload":"home","to":"main"})",
                             R"({"event":"shortcut-conflict","payload":"Alt+Space, Ctrl+Alt+V","to":"main"})",
                             R"({"event":"shortcut-conflict","payload":"Alt+Shift+Space","to":"main"})",
                             R"({"event":"panel-open","payload":{"error":"No text."},"to":"all"})",
                         }));
}

}  // namespace
}  // namespace lumiro
