// The desktop shell on Linux: GTK 3 windows hosting WebKitGTK views that
// serve the embedded pages under their security policy, the page bridge,
// the tray icon and the global chords.
#pragma once

#include <memory>

#include "app/shell.hpp"
#include "ui/app_context.hpp"

namespace lumiro {

class GtkShell final : public Shell {
 public:
  // Opens the display (gtk_init); CONTEXT must outlive the shell.
  explicit GtkShell(const ui::AppContext& context);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // False when there is no display to open.
  static bool display_available();

  bool has_window(std::string_view label) override;
  bool show(std::string_view label) override;
  bool hide(std::string_view label) override;
  bool focus(std::string_view label) override;
  bool unminimize(std::string_view label) override;
  bool set_position(std::string_view label, int x, int y) override;
  std::optional<PhysicalSize> outer_size(std::string_view label) override;
  std::optional<PhysicalPoint> pointer_position() override;
  std::optional<MonitorRect> monitor_at(int x, int y) override;

  // An event reaches each page once it listens for that name: one sent
  // before (the page still loading) is held, the last of each name, and
  // delivered when the page starts listening.
  bool emit(std::string_view name, std::string_view payload, EventTarget to) override;

  void run_on_ui_thread(std::function<void()> task) override;
  bool on_ui_thread() const override;

  // XGrabKey on the root window; a chord held by another client fails.
  std::expected<void, std::string> register_shortcut(const Chord& chord) override;
  std::expected<void, std::string> create_tray(TraySpec spec) override;

  int run(const AppConfig& config, ShellHandlers handlers) override;
  void exit(int code) override;

  struct Impl;  // the GTK side; public so that its C callbacks can name it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumiro
