// A small GTK application for the desktop tests: a text entry, a text view
// and a password entry. It selects what it is told to, writes the texts of
// its fields to a report file whenever they change, and can stop answering.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
  const char* title = "Lumiro fixture";
  const char* entry_text = "hello brave world";
  const char* view_text = "The text view holds a longer note.";
  const char* password_text = "hunter2";
  const char* focus = "entry";
  int select_start = -1;
  int select_end = -1;
  const char* report = nullptr;
  int hang_after_ms = -1;
};

struct Fixture {
  Options options;
  GtkWidget* entry = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* password = nullptr;
};

std::string json_string(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += *p;
    } else if (*p == '\n') {
      out += "\\n";
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

void write_report(Fixture* f) {
  if (!f->options.report) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(f->view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* view = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  const std::string json = "{\"entry\":" + json_string(gtk_entry_get_text(GTK_ENTRY(f->entry))) +
                           ",\"view\":" + json_string(view) + "}\n";
  g_free(view);
  const std::string tmp = std::string(f->options.report) + ".tmp";
  if (FILE* out = std::fopen(tmp.c_str(), "w")) {
    std::fputs(json.c_str(), out);
    std::fclose(out);
    std::rename(tmp.c_str(), f->options.report);
  }
}

void on_changed(gpointer, gpointer data) { write_report(static_cast<Fixture*>(data)); }

gboolean hang(gpointer) {
  for (;;) ::pause();
  return G_SOURCE_REMOVE;
}

gboolean set_up_focus(gpointer data) {
  auto* f = static_cast<Fixture*>(data);
  const std::string focus = f->options.focus;
  GtkWidget* target = focus == "view" ? f->view : focus == "password" ? f->password : f->entry;
  gtk_widget_grab_focus(target);
  if (target == f->view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(f->view));
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, f->options.select_start < 0 ? 0 : f->options.select_start);
    gtk_text_buffer_get_iter_at_offset(buffer, &b, f->options.select_end < 0 ? 0 : f->options.select_end);
    gtk_text_buffer_select_range(buffer, &a, &b);
  } else if (f->options.select_start >= 0) {
    gtk_editable_select_region(GTK_EDITABLE(target), f->options.select_start, f->options.select_end);
  } else {
    gtk_editable_select_region(GTK_EDITABLE(target), 0, 0);
  }
  write_report(f);  // tells the test the fixture is ready
  if (f->options.hang_after_ms >= 0) g_timeout_add(static_cast<guint>(f->options.hang_after_ms), hang, nullptr);
  return G_SOURCE_REMOVE;
}

void on_map(GtkWidget*, gpointer data) { g_timeout_add(200, set_up_focus, data); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Fixture f;
  Options& o = f.options;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--title") o.title = argv[++i];
    else if (arg == "--entry") o.entry_text = argv[++i];
    else if (arg == "--view") o.view_text = argv[++i];
    else if (arg == "--focus") o.focus = argv[++i];
    else if (arg == "--report") o.report = argv[++i];
    else if (arg == "--hang-after") o.hang_after_ms = std::atoi(argv[++i]);
    else if (arg == "--select" && i + 2 < argc) {
      o.select_start = std::atoi(argv[++i]);
      o.select_end = std::atoi(argv[++i]);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), o.title);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  f.entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(f.entry), o.entry_text);
  f.view = gtk_text_view_new();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(f.view)), o.view_text, -1);
  f.password = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(f.password), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(f.password), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_text(GTK_ENTRY(f.password), o.password_text);
  gtk_box_pack_start(GTK_BOX(box), f.entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), f.view, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), f.password, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(f.entry, "changed", G_CALLBACK(on_changed), &f);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(f.view)), "changed", G_CALLBACK(on_changed), &f);
  g_signal_connect(window, "map", G_CALLBACK(on_map), &f);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
