// Implements the Shell interface on GTK, WebKitGTK and X11. Each configured window becomes a View:
// a top-level GTK window around one web view. Its pages load from a custom scheme served out of
// the program's assets, and an injected bridge script talks back over three script-message
// channels. Page commands come in on the ipc channel, are checked, and go to the invoke handler.
// Their replies and the pushed events share one sequence counter per view, and an event emitted
// before a page listens for it is held by name until it does. Global chords are X key grabs on the
// root window, caught by a GDK event filter. The tray is an app indicator with a GTK menu, and
// work from other threads is queued onto the default main context.
#define G_LOG_DOMAIN "lumiro"
#include "app/shell/gtk_shell.hpp"

#include <fmt/core.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "embedded/shell_scripts.hpp"
#include "ui/access.hpp"

// The C headers last: X11 defines macros such as None and Bool.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace lumiro {

namespace {

constexpr const char* kScheme = "lumiro";
constexpr std::string_view kOrigin = "lumiro://app";

// Drops one reference; a null pointer is skipped rather than handed to g_object_unref.
struct GObjectDeleter {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct GdkEventDeleter {
  void operator()(GdkEvent* e) const { gdk_event_free(e); }
};
using EventPtr = std::unique_ptr<GdkEvent, GdkEventDeleter>;

}  // namespace

// One window and its page. seq and listened belong to the current document and reset when a new
// one commits, while held keeps only the latest payload for each event name and is kept across
// reloads.
struct View {
  std::string label;
  GtkWidget* window = nullptr;  // owned by GTK; destroyed with the shell
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::uint64_t seq = 0;  // last sequence number sent to the current page
  bool committed = false;
  std::set<std::string> listened;              // event names the page listens for
  std::map<std::string, std::string> held;     // event name -> last payload not yet listened for
  // Set by the first focus; every later focus primes the keys.
  bool shown_before = false;
  // Back pointer through which the delete-event handler reaches the shell's handlers.
  GtkShell::Impl* shell = nullptr;
};

// x_mods holds the chord's modifiers as X masks without the lock bits, and keycode is the grabbed
// key. down is true from a matched press until its release, which lets repeated presses be
// dropped.
struct ChordGrab {
  Chord chord;
  unsigned x_mods;
  KeyCode keycode;
  bool down = false;
};

// State shared by every callback, which all receive its address as user data, so it must outlive
// every view, signal, filter and queued task that holds that address.
struct GtkShell::Impl {
  const ui::AppContext& ctx;
  ShellHandlers handlers;
  // The thread that builds the shell is taken as the UI thread.
  std::thread::id ui_thread = std::this_thread::get_id();
  std::optional<TraySpec> tray_spec;
  GPtr<WebKitWebContext> web_context;
  // Reply values are made in one context that lives as long as the shell.
  GPtr<JSCContext> js;
  // Takes a reference to the JS context of the first message seen and keeps it; later calls return
  // that same context, whatever the message.
  JSCContext* reply_context(JSCValue* message) {
    if (!js) js.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
    return js.get();
  }
  std::vector<std::unique_ptr<View>> views;
  std::vector<ChordGrab> chords;
  bool filter_added = false;
  // X time of the last matched chord. user_time prefers it, and a tray menu click resets it to
  // zero so that the click's own event time is used instead.
  Time last_key_time = 0;
  AppIndicator* tray = nullptr;
  GtkWidget* tray_menu = nullptr;
  std::string tray_dir;
  GMainLoop* loop = nullptr;
  int exit_code = 0;
  bool quit_requested = false;
  // Counter that gives each listen call a fresh id.
  std::uint64_t listen_ids = 0;
  gint64 started_us = g_get_monotonic_time();

  double since_start_ms() const { return static_cast<double>(g_get_monotonic_time() - started_us) / 1000.0; }
  void run_on_ui(std::function<void()> fn);

  explicit Impl(const ui::AppContext& c) : ctx(c) {}

  // Takes the next sequence number before building the call, so the events and command replies
  // sent to one page share a single order. The name is quoted by the JSON dump, but payload is
  // pasted in as is and must already be valid JSON. For example, seq 4 and name clip give
  // window.__LUMIRO__._push(5,"clip",...). The guard makes the call do nothing on a page without
  // the bridge object.
  void push(View* v, const std::string& name, std::string_view payload) {
    const std::string script = "window.__LUMIRO__&&window.__LUMIRO__._push(" + std::to_string(++v->seq) + "," +
                               nlohmann::json(name).dump() + "," + std::string(payload) + ")";
    webkit_web_view_evaluate_javascript(v->web, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  void create_windows(const AppConfig& config);

  View* view(std::string_view label) const {
    for (const auto& v : views) {
      if (v->label == label) return v.get();
    }
    return nullptr;
  }
  View* view_of(WebKitUserContentManager* ucm) const {
    for (const auto& v : views) {
      if (v->content == ucm) return v.get();
    }
    return nullptr;
  }
  View* view_of(WebKitWebView* web) const {
    for (const auto& v : views) {
      if (v->web == web) return v.get();
    }
    return nullptr;
  }
  // Falls back to the current event's time, and to GDK_CURRENT_TIME outside any event, when
  // gtk_get_current_event_time returns 0.
  guint32 user_time() const {
    if (last_key_time) return static_cast<guint32>(last_key_time);
    guint32 t = gtk_get_current_event_time();
    return t ? t : GDK_CURRENT_TIME;
  }
  // The window's integer scale factor, or 1 when no view is given.
  int scale(View* v) const { return v ? gtk_widget_get_scale_factor(v->window) : 1; }
};

namespace {

// A view that has no address yet counts as not the program's own page.
bool own_page(WebKitWebView* web) {
  const char* uri = webkit_web_view_get_uri(web);
  return uri && std::string_view(uri).starts_with(std::string(kOrigin) + "/");
}

// Answers one request on the custom scheme from the asset table. The answer is not found for any
// web view that is not one of the shell's own, for another origin, for a request without a path,
// and for any path ui::serve does not know. A hit is sent with status 200, caching turned off,
// UTF-8 named for text types, and the asset's security policy header when it has one.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  WebKitWebView* web = webkit_uri_scheme_request_get_web_view(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<ui::ServedAsset> asset;
  // Only the program's own views, and only from its one origin.
  if (web && impl->view_of(web) && uri && std::string_view(uri).starts_with(std::string(kOrigin) + "/") &&
      path) {
    asset = ui::serve(impl->ctx.assets, impl->ctx.security_policy, path);
  }
  if (!asset) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // The body moves to the heap, and the GBytes frees it when its last reference goes, so the
  // stream can outlive this function without the text being copied.
  auto* body = new std::string(std::move(asset->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const gint64 size = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream keeps its own reference to the bytes, so this one can be dropped.
  g_bytes_unref(bytes);
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  std::string type = asset->media_type;
  // For example, text/html is sent as "text/html; charset=utf-8", while image types are left
  // unchanged.
  if (type.starts_with("text/")) type += "; charset=utf-8";
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (asset->policy) soup_message_headers_append(headers, "Content-Security-Policy", asset->policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A reply travels as one JSON text carrying the page's next sequence number.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* js, const std::string& json) {
  // Returned as a JS string that holds the JSON text, not as a parsed JS object.
  JSCValue* value = jsc_value_new_string(js, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// Handles one command call from a page. The message must be JSON text with a string cmd and,
// optionally, an object args; anything else is answered as malformed. The event listen and
// unlisten commands are answered right here after the access check. Every other command reaches
// the invoke handler only from a page of the program's own origin.
gboolean on_ipc_message(WebKitUserContentManager* ucm, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  View* v = impl->view_of(ucm);
  if (!v) return FALSE;
  // The sequence number is taken when the reply is sent, so that it orders
  // the reply among the events sent to this page.
  impl->reply_context(message);
  // Looks the view up again by label when it runs, and sends seq 0 if the view is not found. An ok
  // result is parsed back from its text, and text that fails to parse is sent as null; for example
  // "{\"a\":1}" with seq 6 gives {"seq":7,"ok":{"a":1}}. The closure holds its own reference to
  // reply and drops it after sending.
  auto finish = [impl, label = v->label, reply = webkit_script_message_reply_ref(reply)](
                    std::expected<std::string, std::string> result) mutable {
    View* view = impl->view(label);
    nlohmann::json out;
    out["seq"] = view ? ++view->seq : 0;
    if (result) {
      out["ok"] = nlohmann::json::parse(*result, nullptr, false);
      if (out["ok"].is_discarded()) out["ok"] = nullptr;
    } else {
      out["err"] = result.error();
    }
    send_reply(reply, impl->js.get(), out.dump());
    webkit_script_message_reply_unref(reply);
    reply = nullptr;
  };
  // Shared, so that this function and the resolve closure, which may travel to another thread,
  // call the same finish.
  auto once = std::make_shared<decltype(finish)>(std::move(finish));

  // args stays "{}" when it is missing or is not an object, so every later parse of it yields an
  // object.
  std::string command, args = "{}";
  {
    char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    auto parsed = nlohmann::json::parse(text ? text : "", nullptr, false);
    g_free(text);
    if (parsed.is_object() && parsed.contains("cmd") && parsed["cmd"].is_string()) {
      command = parsed["cmd"].get<std::string>();
      if (parsed.contains("args") && parsed["args"].is_object()) args = parsed["args"].dump();
    }
  }
  if (command.empty()) {
    (*once)(std::unexpected(std::string("Malformed command call")));
    return TRUE;
  }
  // The access policy is given the window label, whether the page is of the program's own origin,
  // and the command name.
  if (ui::is_shell_command(command)) {
    auto allowed = impl->ctx.access.check(v->label, own_page(v->web), command);
    if (!allowed) {
      (*once)(std::unexpected(allowed.error()));
      return TRUE;
    }
    const auto a = nlohmann::json::parse(args);
    const std::string event = a.contains("event") && a["event"].is_string() ? a["event"].get<std::string>() : "";
    // Each listen gets a fresh id. A held payload is pushed only at the first listen for that name
    // since the last load, and only after the reply has been sent, so the reply carries the lower
    // sequence number.
    if (command == "plugin:event|listen") {
      (*once)(std::to_string(++impl->listen_ids));
      // An event that came before the page listened is delivered now.
      if (!event.empty() && v->listened.insert(event).second) {
        if (auto it = v->held.find(event); it != v->held.end()) {
          impl->push(v, it->first, it->second);
          v->held.erase(it);
        }
      }
    } else {
      (*once)(std::string("null"));  // unlisten: the page drops its handler itself
    }
    return TRUE;
  }
  g_debug("command %s from %s", command.c_str(), v->label.c_str());
  Invocation inv;
  inv.command = command;
  // This parse always succeeds, because args is either "{}" or the dump of an object.
  inv.args = nlohmann::json::parse(args);
  inv.window = v->label;
  // The reply may come from any thread; WebKit is used on the UI thread only.
  inv.resolve = [impl, once](Invocation::Outcome outcome) {
    std::expected<std::string, std::string> result =
        outcome ? std::expected<std::string, std::string>(outcome->dump())
                : std::expected<std::string, std::string>(std::unexpected(outcome.error()));
    // The result moves into the queued task; when resolve is called on the UI thread itself,
    // run_on_ui runs finish at once.
    impl->run_on_ui([once, result = std::move(result)]() mutable { (*once)(std::move(result)); });
  };
  // A page of another origin, a missing handler and a handler that returns false all get the same
  // not-found reply.
  if (!own_page(v->web) || !impl->handlers.invoke || !impl->handlers.invoke(inv)) {
    (*once)(std::unexpected(fmt::format("Command {} not found", command)));
  }
  return TRUE;
}

// A notice from a page needs no answer but settles its promise with null.
View* notice(GtkShell::Impl* impl, WebKitUserContentManager* ucm, JSCValue* message,
             WebKitScriptMessageReply* reply) {
  // The null is made in the shared reply context, which this call creates if it is the first
  // message seen.
  JSCValue* none = jsc_value_new_null(impl->reply_context(message));
  webkit_script_message_reply_return_value(reply, none);
  g_object_unref(none);
  return impl->view_of(ucm);
}

// The page asks to be dragged by its head bar (the bridge decides where).
gboolean on_drag_message(WebKitUserContentManager* ucm, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
  // Starts a move only while the primary button is held. The pointer is read on the root window,
  // so x and y are root coordinates, which is what gtk_window_begin_move_drag takes.
  auto* impl = static_cast<GtkShell::Impl*>(data);
  View* v = notice(impl, ucm, message, reply);
  if (!v || !gtk_widget_get_visible(v->window)) return TRUE;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(v->window));
  gint x = 0, y = 0;
  GdkModifierType mask{};
  gdk_window_get_device_position(gdk_get_default_root_window(), gdk_seat_get_pointer(seat), &x, &y, &mask);
  if (mask & GDK_BUTTON1_MASK) gtk_window_begin_move_drag(GTK_WINDOW(v->window), 1, x, y, GDK_CURRENT_TIME);
  return TRUE;
}

// The page reports what its security policy refused: the directive and the
// kind of source ("inline", "eval" or an address).
gboolean on_policy_message(WebKitUserContentManager* ucm, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  // The report is parsed only to be logged. Each field is cut to 80 bytes and its control bytes
  // become spaces, so that one report gives exactly one log line.
  auto* impl = static_cast<GtkShell::Impl*>(data);
  View* v = notice(impl, ucm, message, reply);
  char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  auto report = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!v || !report.is_object()) return TRUE;
  auto field = [&](const char* key) {
    std::string value = report.contains(key) && report[key].is_string() ? report[key].get<std::string>() : "";
    if (value.size() > 80) value.resize(80);  // a log line, not a page's contents
    for (char& c : value) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return value;
  };
  // Of an address only its scheme: the rest may come from the user's text.
  std::string source = field("source");
  // For example, a source of "data:..." is logged as "data address"; inline and eval have no colon
  // and are logged as they are.
  if (auto colon = source.find(':'); colon != std::string::npos) source = source.substr(0, colon) + " address";
  g_warning("page %s: the security policy refused %s (%s)", v->label.c_str(), source.c_str(),
            field("directive").c_str());
  return TRUE;
}

// At commit the new document starts again from sequence 0 and must listen again. The held payloads
// stay, so the first listen after a reload still receives the last one.
void on_load_changed(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  View* v = impl->view_of(web);
  if (!v) return;
  if (event == WEBKIT_LOAD_COMMITTED) {
    v->seq = 0;  // a new document starts a new bridge
    v->committed = true;
    v->listened.clear();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    g_debug("page %s loaded after %.0f ms", v->label.c_str(), impl->since_start_ms());
  }
}

// Response decisions get WebKit's default handling. Navigations inside the origin go ahead, and
// every other navigation and every new-window request is ignored.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(req);
  // Pages never leave the program's origin and never open windows.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      std::string_view(uri).starts_with(std::string(kOrigin) + "/")) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// TRUE stops the default close, and only a PreventClose answer from the handler gives it; without
// a handler the window closes.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* v = static_cast<View*>(data);
  const auto& h = v->shell->handlers;
  return h.on_window_event && h.on_window_event(v->label, WindowEvent::CloseRequested) ==
                                   WindowEventResult::PreventClose
             ? TRUE
             : FALSE;
}

// WebKit drops the first key pressed in a view shown again after being
// hidden (so a second Escape, or the first letter typed, was lost). A lone
// Shift tap takes that place; a page sees a modifier key and nothing else.
void prime_keys(View* v) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(v->web));
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* keyboard = display ? gdk_seat_get_keyboard(gdk_display_get_default_seat(display)) : nullptr;
  if (!target || !keyboard) return;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Shift_L, &keys, &count) ||
      count == 0) {
    return;
  }
  // The first keycode that yields left Shift on this keymap.
  const guint16 keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    EventPtr e(gdk_event_new(type));
    // The event holds a reference to its window, which gdk_event_free drops, hence the extra
    // reference.
    e->key.window = GDK_WINDOW(g_object_ref(target));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.keyval = GDK_KEY_Shift_L;
    e->key.hardware_keycode = keycode;
    e->key.is_modifier = 1;
    // A release carries Shift in its state, as the real release of a held Shift would.
    if (type == GDK_KEY_RELEASE) e->key.state = GDK_SHIFT_MASK;
    gdk_event_set_device(e.get(), keyboard);
    // Delivered straight to the web view widget, without going through the X server.
    gtk_widget_event(GTK_WIDGET(v->web), e.get());
  }
}

// Returning TRUE shows no menu at all outside editable fields and selections. Inside them the item
// list is copied first, because removing items changes the menu's own list while it is being
// walked.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Only the editing items: reloading or leaving a page would lose its state.
  if (!webkit_hit_test_result_context_is_editable(hit) && !webkit_hit_test_result_context_is_selection(hit)) {
    return TRUE;
  }
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        break;
      default:
        webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return FALSE;
}

// Returns a new reference that the caller owns, or null for empty or undecodable data. The pixbuf
// gets its own reference before the loader, which owns it, is released on return.
GdkPixbuf* pixbuf_from_png(std::string_view png) {
  if (png.empty()) return nullptr;
  GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return pb ? GDK_PIXBUF(g_object_ref(pb)) : nullptr;
}

// Sees raw X events before GDK does and claims the key events of the grabbed chords on the root
// window; GDK_FILTER_REMOVE keeps GDK from handling them. relevant leaves out the lock bits, so a
// chord still matches with Caps Lock or Num Lock on. For example, Alt+Space held down reports
// Pressed once and swallows the repeats, then its release clears down and reports Released.
GdkFilterReturn key_filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  auto* ev = static_cast<XEvent*>(xevent);
  if (ev->type != KeyPress && ev->type != KeyRelease) return GDK_FILTER_CONTINUE;
  if (ev->xkey.window != gdk_x11_get_default_root_xwindow()) return GDK_FILTER_CONTINUE;
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  const bool press = ev->type == KeyPress;
  for (ChordGrab& c : impl->chords) {
    if (ev->xkey.keycode != c.keycode) continue;
    // A press matches its modifiers exactly; the release of a pressed chord
    // comes with whatever modifiers are still held (often none).
    if (press ? (ev->xkey.state & relevant) != c.x_mods : !c.down) continue;
    // Recorded even for a swallowed repeat; focus later hands this time to the window manager.
    impl->last_key_time = ev->xkey.time;
    // Held keys repeat their presses; a chord counts once until released.
    if (press && c.down) return GDK_FILTER_REMOVE;
    c.down = press;
    g_debug("chord %u %s", unsigned(c.keycode), press ? "pressed" : "released");
    if (impl->handlers.on_shortcut) {
      impl->handlers.on_shortcut(c.chord, press ? ShortcutState::Pressed : ShortcutState::Released);
    }
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

// Zeroing last_key_time makes a window raised from this menu use the click's time rather than that
// of an older chord.
void on_menu_item(GtkMenuItem* item, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "lumiro-id"));
  impl->last_key_time = 0;
  if (id && impl->tray_spec && impl->tray_spec->on_menu) impl->tray_spec->on_menu(id);
}

// Runs the task once; the destroy notify registered with it deletes the function afterwards.
gboolean run_queued(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  return G_SOURCE_REMOVE;
}

void on_tray_connection(AppIndicator*, gboolean connected, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  if (connected) g_debug("tray ready after %.0f ms", impl->since_start_ms());
}

}  // namespace

// On the UI thread the task runs at once, on the caller's stack. From any other thread it is
// queued on the default main context at default priority, and the heap copy is freed after it has
// run.
void GtkShell::Impl::run_on_ui(std::function<void()> fn) {
  if (std::this_thread::get_id() == ui_thread) {
    fn();
    return;
  }
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(fn)),
                             [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

namespace {

}  // namespace

// Builds one View for each configured label that the app context defines, in config order, and
// skips unknown labels. Each view has its own content manager, with the bridge script limited to
// the top frame of pages under the origin, and three reply channels: ipc, drag and policy. A
// missing bridge script leaves an empty one. Each window is realized but not shown, and starts
// loading its page at once.
void GtkShell::Impl::create_windows(const AppConfig& config) {
  WebKitWebContext* wc = web_context.get();
  const auto bridge = embedded::shell_scripts("app/shell/bridge.js");
  const std::string bridge_js = bridge ? std::string(*bridge) : std::string();
  const std::string allow = std::string(kOrigin) + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  GPtr<GdkPixbuf> icon(ctx.default_icon ? pixbuf_from_png(*ctx.default_icon) : nullptr);

  for (const WindowDefinition& wanted : config.windows) {
    const ui::WindowDefinition* found = ctx.window(wanted.label);
    if (!found) continue;
    const ui::WindowDefinition& def = *found;
    auto v = std::make_unique<View>();
    v->label = def.label;
    v->shell = this;
    v->content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(
        bridge_js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(v->content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(v->content, "ipc", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(v->content, "drag", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(v->content, "policy", nullptr);
    g_signal_connect(v->content, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_message),
                     this);
    g_signal_connect(v->content, "script-message-with-reply-received::drag", G_CALLBACK(on_drag_message),
                     this);
    g_signal_connect(v->content, "script-message-with-reply-received::policy", G_CALLBACK(on_policy_message),
                     this);
    // All four views share the first one's web process: a process per view
    // would cost about 100 MB each for four small pages.
    WebKitWebView* first = views.empty() ? nullptr : views.front()->web;
    v->web = first ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first,
                                                  "user-content-manager", v->content, nullptr))
                   : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", wc, "user-content-manager",
                                                  v->content, nullptr));
    g_object_unref(v->content);  // the view holds it
    // Developer tools, windows opened by script and swipe navigation are all turned off.
    WebKitSettings* settings = webkit_web_view_get_settings(v->web);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    g_signal_connect(v->web, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(v->web, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(v->web, "context-menu", G_CALLBACK(on_context_menu), this);

    GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    v->window = GTK_WIDGET(win);
    gtk_window_set_title(win, def.title.c_str());
    gtk_window_set_role(win, def.label.c_str());
    gtk_window_set_default_size(win, def.size.width, def.size.height);
    gtk_window_set_resizable(win, def.resizable);
    // Only the limits the definition sets are flagged, so an absent minimum or maximum is never
    // sent as zero.
    if (def.min_size || def.max_size) {
      GdkGeometry g{};
      int hints = 0;
      if (def.min_size) {
        g.min_width = def.min_size->width;
        g.min_height = def.min_size->height;
        hints |= GDK_HINT_MIN_SIZE;
      }
      if (def.max_size) {
        g.max_width = def.max_size->width;
        g.max_height = def.max_size->height;
        hints |= GDK_HINT_MAX_SIZE;
      }
      gtk_window_set_geometry_hints(win, nullptr, &g, static_cast<GdkWindowHints>(hints));
    }
    if (def.centered) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(win, def.decorated);
    gtk_window_set_keep_above(win, def.always_on_top);
    // A window without a taskbar button is also left out of the pager.
    gtk_window_set_skip_taskbar_hint(win, !def.taskbar_button);
    gtk_window_set_skip_pager_hint(win, !def.taskbar_button);
    if (icon) gtk_window_set_icon(win, icon.get());
    if (def.transparent) {
      // Transparent only where a compositor draws it; else an opaque card.
      GdkScreen* screen = gtk_widget_get_screen(v->window);
      GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
      if (rgba && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(v->window, rgba);
        gtk_widget_set_app_paintable(v->window, TRUE);
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(v->web, &clear);
      }
    }
    // The View itself is the handler's data; it stays in views until the destructor.
    g_signal_connect(v->window, "delete-event", G_CALLBACK(on_delete), v.get());
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(v->web));
    gtk_widget_show(GTK_WIDGET(v->web));
    gtk_widget_realize(v->window);  // the window exists, unmapped, from the start
    const std::string uri = std::string(kOrigin) + "/" + def.page;
    webkit_web_view_load_uri(v->web, uri.c_str());
    views.push_back(std::move(v));
  }
}

// gtk_init ends the program when there is no display, so callers can test display_available first.
// The scheme is registered on the context that the first view uses and the later views share, and
// is marked secure and CORS-enabled.
GtkShell::GtkShell(const ui::AppContext& context) : impl_(std::make_unique<Impl>(context)) {
  gtk_init(nullptr, nullptr);
  impl_->web_context.reset(webkit_web_context_new());
  WebKitWebContext* wc = impl_->web_context.get();
  webkit_web_context_register_uri_scheme(wc, kScheme, serve_request, impl_.get(), nullptr);
  WebKitSecurityManager* sm = webkit_web_context_get_security_manager(wc);
  webkit_security_manager_register_uri_scheme_as_secure(sm, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, kScheme);
}

bool GtkShell::display_available() { return gtk_init_check(nullptr, nullptr); }


// Removes the key filter and ungrabs every chord in all four lock variants, then releases the
// tray, its menu, the temporary icon file and its folder, and finally the windows and the loop.
GtkShell::~GtkShell() {
  if (impl_->filter_added) gdk_window_remove_filter(nullptr, key_filter, impl_.get());
  Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  for (const ChordGrab& c : impl_->chords) {
    for (unsigned extra : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
      XUngrabKey(dpy, c.keycode, c.x_mods | extra, gdk_x11_get_default_root_xwindow());
    }
  }
  if (impl_->tray) g_object_unref(impl_->tray);
  if (impl_->tray_menu) gtk_widget_destroy(impl_->tray_menu);
  if (!impl_->tray_dir.empty()) {
    const std::string png = impl_->tray_dir + "/lumiro-tray.png";
    unlink(png.c_str());
    rmdir(impl_->tray_dir.c_str());
  }
  for (auto& v : impl_->views) gtk_widget_destroy(v->window);
  if (impl_->loop) g_main_loop_unref(impl_->loop);
}

bool GtkShell::has_window(std::string_view label) { return impl_->view(label) != nullptr; }

bool GtkShell::show(std::string_view label) {
  View* v = impl_->view(label);
  if (!v) return false;
  g_debug("show %s", v->label.c_str());
  gtk_widget_show(v->window);
  return true;
}

bool GtkShell::hide(std::string_view label) {
  View* v = impl_->view(label);
  if (!v) return false;
  g_debug("hide %s", v->label.c_str());
  gtk_widget_hide(v->window);
  return true;
}

bool GtkShell::focus(std::string_view label) {
  View* v = impl_->view(label);
  if (!v) return false;
  g_debug("focus %s", v->label.c_str());
  // With the time of the chord or menu click, so the window manager lets
  // a program without the focus raise its window.
  gtk_window_present_with_time(GTK_WINDOW(v->window), impl_->user_time());
  gtk_widget_grab_focus(GTK_WIDGET(v->web));
  // The first focus is not primed; every later one is, since the first key is lost only in a view
  // that has been hidden and shown again.
  if (v->shown_before) prime_keys(v);
  v->shown_before = true;
  return true;
}

bool GtkShell::unminimize(std::string_view label) {
  View* v = impl_->view(label);
  if (!v) return false;
  gtk_window_deiconify(GTK_WINDOW(v->window));
  return true;
}

// Takes physical pixels and divides them by the window's scale to get GTK's logical units: at
// scale 2, (1920, 400) moves the window to (960, 200). Integer division drops any odd remainder.
bool GtkShell::set_position(std::string_view label, int x, int y) {
  View* v = impl_->view(label);
  if (!v) return false;
  const int s = impl_->scale(v);
  gtk_window_move(GTK_WINDOW(v->window), x / s, y / s);
  return true;
}

// A visible window reports its frame extents, decorations included, multiplied by the scale: a 400
// by 300 frame at scale 2 gives 800 by 600.
std::optional<PhysicalSize> GtkShell::outer_size(std::string_view label) {
  View* v = impl_->view(label);
  if (!v) return std::nullopt;
  const int s = impl_->scale(v);
  GdkWindow* gw = gtk_widget_get_window(v->window);
  if (gw && gtk_widget_get_visible(v->window)) {
    GdkRectangle r{};
    gdk_window_get_frame_extents(gw, &r);
    return PhysicalSize{r.width * s, r.height * s};
  }
  // Never shown yet: the floating windows have no frame around their content.
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(v->window), &w, &h);
  return PhysicalSize{w * s, h * s};
}

std::optional<PhysicalPoint> GtkShell::pointer_position() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return std::nullopt;
  GdkDevice* dev = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
  if (!dev) return std::nullopt;
  gdouble x = 0, y = 0;
  gdk_device_get_position_double(dev, nullptr, &x, &y);
  GdkMonitor* m = gdk_display_get_monitor_at_point(d, static_cast<int>(x), static_cast<int>(y));
  // Scales by the monitor under the pointer, or by 1 when no monitor is found there.
  const int s = m ? gdk_monitor_get_scale_factor(m) : 1;
  return PhysicalPoint{x * s, y * s};
}

// Converts each monitor's logical geometry to physical pixels by that monitor's own scale and
// returns the first that contains the point; right and bottom edges are exclusive.
std::optional<MonitorRect> GtkShell::monitor_at(int x, int y) {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return std::nullopt;
  for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    GdkRectangle r{};
    gdk_monitor_get_geometry(m, &r);
    const int s = gdk_monitor_get_scale_factor(m);
    const MonitorRect phys{r.x * s, r.y * s, r.width * s, r.height * s};
    if (x >= phys.x && y >= phys.y && x < phys.x + phys.width && y < phys.y + phys.height) return phys;
  }
  return std::nullopt;
}

// Off the UI thread it queues itself and returns true without knowing whether any page got the
// event. On the UI thread each targeted view that listens gets the payload pushed now, and every
// other targeted view keeps it in held, replacing any older payload of that name. Two emits of one
// name before the main page listens leave only the second, which is delivered at its first listen.
bool GtkShell::emit(std::string_view name, std::string_view payload, EventTarget to) {
  if (!on_ui_thread()) {
    run_on_ui_thread([this, n = std::string(name), p = std::string(payload), to] { emit(n, p, to); });
    return true;
  }
  bool any = false;
  const std::string event(name);
  for (const auto& v : impl_->views) {
    if (to == EventTarget::Main && v->label != kMainWindow) continue;
    if (v->listened.contains(event)) {
      impl_->push(v.get(), event, payload);
      any = true;
    } else {
      v->held[event] = std::string(payload);
    }
  }
  return any;
}

void GtkShell::run_on_ui_thread(std::function<void()> task) { impl_->run_on_ui(std::move(task)); }

bool GtkShell::on_ui_thread() const { return std::this_thread::get_id() == impl_->ui_thread; }

namespace {

// Tries the key name as given, then in lower case: "V" is found at once, while "Space" is found
// only as "space".
KeySym keysym_of(const std::string& key) {
  KeySym sym = XStringToKeysym(key.c_str());
  if (sym == NoSymbol) {
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    sym = XStringToKeysym(lower.c_str());
  }
  return sym;
}

// The chord's modifiers combined with Caps Lock, Num Lock (Mod2), both or neither; each chord is
// grabbed and released in all four.
constexpr unsigned kLockVariants[] = {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)};

}  // namespace

// Works on X11 only. Maps the key name to a keycode and the chord bits to X masks, then grabs all
// four lock variants on the root window inside an error trap. On any error every variant is
// ungrabbed again before the error is reported. The event filter and detectable auto-repeat are
// set up once, at the first successful grab.
std::expected<void, std::string> GtkShell::register_shortcut(const Chord& chord) {
  GdkDisplay* gd = gdk_display_get_default();
  if (!gd || !GDK_IS_X11_DISPLAY(gd)) return std::unexpected(std::string("global shortcuts need an X11 display"));
  Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
  const Window root = gdk_x11_get_default_root_xwindow();
  const KeySym sym = keysym_of(chord.key);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
  if (code == 0) return std::unexpected(fmt::format("{} has no key on this keyboard", chord.label));
  unsigned mods = 0;
  if (chord.modifiers & kAlt) mods |= Mod1Mask;
  if (chord.modifiers & kShift) mods |= ShiftMask;
  if (chord.modifiers & kControl) mods |= ControlMask;
  if (chord.modifiers & kSuper) mods |= Mod4Mask;
  // Another client holding the chord answers BadAccess; Caps Lock and Num
  // Lock must not stop the chord, hence the four grabs.
  gdk_x11_display_error_trap_push(gd);
  for (unsigned extra : kLockVariants) XGrabKey(dpy, code, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
  // The sync makes the server report any grab error before the trap is popped.
  XSync(dpy, False);
  const int error = gdk_x11_display_error_trap_pop(gd);
  if (error != 0) {
    gdk_x11_display_error_trap_push(gd);
    for (unsigned extra : kLockVariants) XUngrabKey(dpy, code, mods | extra, root);
    gdk_x11_display_error_trap_pop_ignored(gd);
    return std::unexpected(error == BadAccess ? fmt::format("{} is held by another program", chord.label)
                                              : fmt::format("the display refused {}", chord.label));
  }
  if (!impl_->filter_added) {
    Bool supported = False;
    // With detectable auto-repeat, X sends no release before each repeated press, so a held chord
    // shows up as repeated presses that key_filter drops.
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    gdk_window_add_filter(nullptr, key_filter, impl_.get());
    impl_->filter_added = true;
  }
  impl_->chords.push_back({chord, mods, code, false});
  return {};
}

// The menu is built first and held by a sunk reference that the destructor destroys. Each item
// that is not a separator carries its own copy of its id, freed along with the item, and reports
// that id through on_menu_item.
std::expected<void, std::string> GtkShell::create_tray(TraySpec spec) {
  GtkWidget* m = gtk_menu_new();
  for (const TrayMenuItem& e : spec.menu) {
    GtkWidget* item = e.separator() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(e.text.c_str());
    if (!item) {
      gtk_widget_destroy(m);
      return std::unexpected(std::string("could not create a menu item"));
    }
    if (!e.separator()) {
      g_object_set_data_full(G_OBJECT(item), "lumiro-id", g_strdup(e.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), impl_.get());
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(m), item);
  }
  gtk_widget_show_all(m);
  g_object_ref_sink(m);
  impl_->tray_menu = m;

  // The indicator takes its image from a file, named by its full path (the
  // fallback status icon crashed on an icon theme path of our own).
  std::string icon_name = "application-x-executable";
  // Without an image, or when the temporary folder or file cannot be made, the indicator is given
  // a theme icon name instead.
  if (spec.with_image && impl_->ctx.default_icon) {
    if (char* dir = g_dir_make_tmp("lumiro-tray-XXXXXX", nullptr)) {
      impl_->tray_dir = dir;
      g_free(dir);
      const std::string file = impl_->tray_dir + "/lumiro-tray.png";
      const std::string& png = *impl_->ctx.default_icon;
      if (g_file_set_contents(file.c_str(), png.data(), static_cast<gssize>(png.size()), nullptr)) {
        icon_name = file;
      }
    }
  }
  impl_->tray = app_indicator_new(spec.id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!impl_->tray) return std::unexpected(std::string("could not create the tray icon"));
  app_indicator_set_title(impl_->tray, spec.tooltip.c_str());
  app_indicator_set_menu(impl_->tray, GTK_MENU(m));
  app_indicator_set_status(impl_->tray, APP_INDICATOR_STATUS_ACTIVE);
  g_signal_connect(impl_->tray, "connection-changed", G_CALLBACK(on_tray_connection), impl_.get());
  // Stored last, so the menu callback finds no spec until the tray exists.
  impl_->tray_spec = std::move(spec);
  return {};
}

// The handlers are stored before the windows are built, because window signals can reach them.
// setup runs once the windows exist and before the loop, and a failed setup returns 101 without
// running the loop. An exit() during setup sets quit_requested, so the loop is skipped and the
// recorded code returned.
int GtkShell::run(const AppConfig& config, ShellHandlers handlers) {
  impl_->handlers = std::move(handlers);
  impl_->create_windows(config);
  if (impl_->handlers.setup) {
    if (auto ok = impl_->handlers.setup(); !ok) {
      fmt::print(stderr, "error while running Lumiro: {}\n", ok.error());
      return 101;
    }
  }
  impl_->loop = g_main_loop_new(nullptr, FALSE);
  if (!impl_->quit_requested) g_main_loop_run(impl_->loop);
  return impl_->exit_code;
}

// Always acts on the UI thread. Before the loop exists it only records the code and the request,
// which run checks before starting the loop.
void GtkShell::exit(int code) {
  if (!on_ui_thread()) {
    run_on_ui_thread([this, code] { exit(code); });
    return;
  }
  impl_->exit_code = code;
  impl_->quit_requested = true;
  if (impl_->loop) g_main_loop_quit(impl_->loop);
}

}  // namespace lumiro
