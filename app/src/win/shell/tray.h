#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "app/src/shell/shell.h"
#include "app/src/win/shell/icon.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

class Application;

// One notification-area icon with its flat menu. Its hidden top-level
// window takes the icon's messages and the taskbar's restart broadcast
// (message-only windows get no broadcasts). Main thread.
class TrayIcon {
public:
    TrayIcon(UINT number, mirvane_lib::shell::TrayOptions options);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    mv_core::Status<> add();
    void set_menu(mirvane_lib::shell::TrayMenu menu) { options_.menu = std::move(menu); }
    mv_core::Status<> set_tooltip(const std::string& text);
    const mirvane_lib::shell::TrayOptions& options() const noexcept { return options_; }
    HWND hwnd() const noexcept { return window_.get(); }
    // Pops the menu up at the cursor and hands the chosen entry on.
    void show_menu();

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

private:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void on_icon_message(UINT event, POINT at);
    void emit(mirvane_lib::shell::TrayEventKind kind, mirvane_lib::shell::MouseButton button,
              mirvane_lib::shell::ButtonState state, POINT at);
    bool notify(DWORD action);

    UINT number_;
    mirvane_lib::shell::TrayOptions options_;
    mv_core::win::UniqueWindow window_;
    UniqueIcon icon_;
    bool version4_ = false;
    bool hovering_ = false;
    POINT last_move_{};
};

// The icons by id. Main thread.
class TrayIcons {
public:
    explicit TrayIcons(Application& app) : app_(app) {}
    void start() {}
    void stop() { icons_.clear(); }
    mv_core::Status<> create(mirvane_lib::shell::TrayOptions options);
    TrayIcon* find(const std::string& id);

private:
    Application& app_;
    std::map<std::string, std::unique_ptr<TrayIcon>> icons_;
    UINT next_number_ = 1;
};

}  // namespace mirvane_lib::win::shell
