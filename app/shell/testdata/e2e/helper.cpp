// Stand-ins and probes for the desktop end-to-end test:
//   helper watcher FILE        owns the tray host's bus name; writes "SENDER PATH" of each item to FILE
//   helper menu FILE           prints the labels of the registered item's menu
//   helper click FILE LABEL    clicks the menu item with that label
//   helper close WINDOW        asks the window (X id) to close, as a title-bar button does
//   helper grab KEY MODS...    holds a chord (e.g. space alt) until ended
//   helper text PID            prints the accessible texts of the process's windows
#include <X11/Xlib.h>
#include <atspi/atspi.h>
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Output path set by watcher and used by on_call for each registration. The file is truncated at
// start and then only appended to.
std::string g_file;

// Handles every method call on the watcher object. Only item registrations are recorded, and host
// registrations get the same empty reply.
void on_call(GDBusConnection* conn, const char* sender, const char*, const char*, const char* method,
             GVariant* params, GDBusMethodInvocation* inv, gpointer) {
  if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
    const char* arg = nullptr;
    g_variant_get(params, "(&s)", &arg);
    // An item may register with an object path or with a bus name. Anything not starting with '/'
    // is recorded as the default item path on the caller's connection, so "org.x.App" sent from
    // ":1.42" is written as ":1.42 /StatusNotifierItem".
    const std::string path = arg[0] == '/' ? arg : "/StatusNotifierItem";
    // Each registration appends one line, and read_item later takes only the first line, so menu
    // and click always talk to the first item registered.
    std::ofstream(g_file, std::ios::app) << sender << " " << path << "\n";
    // The signal carries the caller's unique bus name, not the argument it passed.
    g_dbus_connection_emit_signal(conn, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", sender), nullptr);
  }
  // Every call gets an empty reply, including unknown methods, so callers are not left waiting.
  g_dbus_method_invocation_return_value(inv, nullptr);
}

// Any property other than the two named, which leaves only the registered item list, reads as an
// empty string array.
GVariant* on_get(GDBusConnection*, const char*, const char*, const char*, const char* prop, GError**, gpointer) {
  if (std::strcmp(prop, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (std::strcmp(prop, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(nullptr, 0);
}

int watcher(const char* file) {
  g_file = file;
  // Truncates so that items from an earlier run are not picked up.
  std::ofstream(g_file, std::ios::trunc).flush();
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!bus) return 1;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  // A getter only; no setter is needed because every property is read-only.
  static const GDBusInterfaceVTable vtable = {on_call, on_get, nullptr, {}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable, nullptr, nullptr,
                                    nullptr);
  // The name is requested without waiting for it or installing callbacks, so failing to get it
  // goes unreported.
  g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                               nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // SIGTERM quits the loop, and the helper then exits with status 0.
  g_unix_signal_add(SIGTERM, [](gpointer l) { g_main_loop_quit(static_cast<GMainLoop*>(l)); return G_SOURCE_REMOVE; }, loop);
  g_main_loop_run(loop);
  return 0;
}

struct Item {
  std::string sender, path;
};

// Reads the two words of the first line; returns false if the file is missing, empty or
// incomplete.
bool read_item(const char* file, Item& item) {
  std::ifstream in(file);
  return static_cast<bool>(in >> item.sender >> item.path);
}

// Walks the menu layout, calling fn(id, label) for every item.
bool walk_menu(const char* file, const std::function<void(GDBusConnection*, const Item&, const char*, int, const std::string&)>& fn) {
  Item item;
  if (!read_item(file, item)) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Reads the item's Menu property, an object path that arrives as a variant inside a one-element
  // tuple. The call waits at most 5000 ms.
  GVariant* menu = g_dbus_connection_call_sync(bus, item.sender.c_str(), item.path.c_str(),
                                               "org.freedesktop.DBus.Properties", "Get",
                                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"),
                                               nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!menu) return false;
  GVariant* inner = nullptr;
  g_variant_get(menu, "(v)", &inner);
  const std::string menu_path = g_variant_get_string(inner, nullptr);
  // Parent id 0 with depth -1 asks for the whole tree from the root, and an empty property list
  // asks for all properties.
  GVariant* layout = g_dbus_connection_call_sync(bus, item.sender.c_str(), menu_path.c_str(), "com.canonical.dbusmenu",
                                                 "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                                                 nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!layout) return false;
  guint rev = 0;
  GVariant* root = nullptr;
  // The reply holds a revision and the root node (id, properties, children). Only the root's
  // direct children are visited below, so submenu entries never reach fn.
  g_variant_get(layout, "(u@(ia{sv}av))", &rev, &root);
  GVariant* children = g_variant_get_child_value(root, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint id = 0;
    GVariant* props = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    props = g_variant_get_child_value(child, 1);
    const char* label = nullptr;
    std::string text;
    // Items without a label are passed with an empty string.
    if (g_variant_lookup(props, "label", "&s", &label)) text = label;
    fn(bus, item, menu_path.c_str(), id, text);
  }
  return true;
}

int menu(const char* file) {
  return walk_menu(file, [](GDBusConnection*, const Item&, const char*, int, const std::string& label) {
           std::printf("%s\n", label.c_str());
         })
             ? 0
             : 1;
}

int click(const char* file, const char* wanted) {
  bool clicked = false;
  bool ok = walk_menu(file, [&](GDBusConnection* bus, const Item& item, const char* menu_path, int id,
                                const std::string& label) {
    // Only the first item with a matching label is clicked; once a click call has succeeded, later
    // matches are skipped.
    if (label != wanted || clicked) return;
    // Sends the dbusmenu "clicked" event with an int32 0 as data and timestamp 0.
    GVariant* r = g_dbus_connection_call_sync(
        bus, item.sender.c_str(), menu_path, "com.canonical.dbusmenu", "Event",
        g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    clicked = r != nullptr;
  });
  // Fails if the menu could not be read, if no label matched, or if the Event call failed.
  return ok && clicked ? 0 : 1;
}

int close_window(const char* id) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  // Base 0 accepts the window id as decimal, as hex with 0x, or as octal with a leading 0.
  ev.xclient.window = std::strtoul(id, nullptr, 0);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  // The same WM_PROTOCOLS / WM_DELETE_WINDOW message a title-bar close button triggers; the
  // receiving client decides whether to close.
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // Sent straight to the target window with no event mask, so only that window's client receives
  // it. XCloseDisplay flushes the queued request.
  XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
  XCloseDisplay(d);
  return 0;
}

int grab(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  unsigned mods = 0;
  // Modifier words begin at argv[3]. Unknown words are ignored, so "space" alone grabs the bare
  // key.
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "alt")) mods |= Mod1Mask;
    if (!std::strcmp(argv[i], "shift")) mods |= ShiftMask;
    if (!std::strcmp(argv[i], "ctrl")) mods |= ControlMask;
  }
  XGrabKey(d, XKeysymToKeycode(d, XStringToKeysym(argv[2])), mods, DefaultRootWindow(d), False, GrabModeAsync,
           GrabModeAsync);
  // XSync makes the grab reach the server before "grabbed" is printed. The flush lets a reader on
  // a pipe see the line immediately.
  XSync(d, False);
  std::printf("grabbed\n");
  std::fflush(stdout);
  // Keeps the connection open, and with it the grab, until a signal ends the process.
  pause();
  return 0;
}

// Prints each node's name and then its text content, depth first. Depth is capped at 40 and
// children at 500 per node to bound very large trees.
void collect(AtspiAccessible* node, int depth) {
  if (!node || depth > 40) return;
  gchar* name = atspi_accessible_get_name(node, nullptr);
  if (name && *name) std::printf("%s\n", name);
  g_free(name);
  if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
    gint n = atspi_text_get_character_count(text, nullptr);
    gchar* t = n > 0 ? atspi_text_get_text(text, 0, n, nullptr) : nullptr;
    if (t && *t) std::printf("%s\n", t);
    g_free(t);
    g_object_unref(text);
  }
  const gint count = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < count && i < 500; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
    collect(child, depth + 1);
    if (child) g_object_unref(child);
  }
}

int text(const char* pid_text) {
  // A result of 2 is treated as failure to start; any other result carries on.
  if (atspi_init() == 2) return 1;
  const guint pid = static_cast<guint>(std::strtoul(pid_text, nullptr, 10));
  // The children of desktop 0 are the accessible applications, each matched against the PID.
  AtspiAccessible* desktop = atspi_get_desktop(0);
  const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < apps; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    // Applications of other processes are skipped; the command exits 0 even if nothing matched.
    if (app && atspi_accessible_get_process_id(app, nullptr) == pid) collect(app, 0);
    if (app) g_object_unref(app);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each command needs an exact argument count, except grab, which takes any number of modifiers.
  // Anything else prints usage and exits 2.
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "watcher" && argc == 3) return watcher(argv[2]);
  if (cmd == "menu" && argc == 3) return menu(argv[2]);
  if (cmd == "click" && argc == 4) return click(argv[2], argv[3]);
  if (cmd == "close" && argc == 3) return close_window(argv[2]);
  if (cmd == "grab" && argc >= 3) return grab(argc, argv);
  if (cmd == "text" && argc == 3) return text(argv[2]);
  std::fprintf(stderr, "usage: see the top of helper.cpp\n");
  return 2;
}
