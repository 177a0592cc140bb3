#pragma once

#include <wx/event.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxMenu;
class wxTopLevelWindow;
class wxWindow;

// The mouse messages an icon in the notification area reports, by their classic numbers.
namespace tray {
constexpr unsigned kLeftButtonDown = 0x201;
constexpr unsigned kLeftButtonUp = 0x202;
constexpr unsigned kLeftButtonDoubleClick = 0x203;
constexpr unsigned kRightButtonDown = 0x204;
constexpr unsigned kRightButtonUp = 0x205;
constexpr unsigned kRightButtonDoubleClick = 0x206;
constexpr unsigned kMiddleButtonDown = 0x207;
constexpr unsigned kMiddleButtonUp = 0x208;
constexpr unsigned kMiddleButtonDoubleClick = 0x209;
}  // namespace tray

// Puts one icon into the desktop's notification area and tells what happens to it.
class TrayIconBackend {
  public:
    struct Listener {
        // A mouse message of the tray namespace, on the icon.
        std::function<void(unsigned)> mouse;
        // A notification area took the icon in (true) or let it go (false).
        std::function<void(bool)> embedded;
    };

    virtual ~TrayIconBackend() = default;

    // Shows the icon; true once a notification area has embedded it, which is waited for a
    // bounded time. Without that no icon is kept and nothing is reported.
    virtual bool Add(const wxIconBundle& icon, const wxString& tooltip, Listener listener) = 0;
    virtual void Delete() = 0;
    // A notification area holds the icon now.
    virtual bool IsEmbedded() const = 0;
    // Opens the menu at the pointer on behalf of owner and returns, once it has closed, the
    // chosen command or wxID_NONE.
    virtual int PopupMenu(wxWindow& owner, wxMenu& menu) = 0;

    // The one for the desktop the program runs on.
    static std::unique_ptr<TrayIconBackend> Create();
};

// The icon's mouse messages, sent to the window given to the full AddTrayIcon: the event's id
// is the icon id, its int the mouse message and its extra long the callback message.
wxDECLARE_EVENT(EVT_TRAY_NOTIFY, wxCommandEvent);

// The main window's icon in the notification area: it adds and removes the icon and turns
// clicks on it into the tray menu and commands for the application's main window.
class CZtSystemTray {
  public:
    // Tooltip bytes with the terminating NUL.
    static constexpr std::size_t kTipSize = 64;

    struct NotifyIconData {
        // Gets the icon's messages; none: this tray handles them itself.
        wxWindow* owner = nullptr;
        unsigned id = 0;
        // Message, icon and tip; cleared before the icon is deleted.
        unsigned flags = 0;
        unsigned callbackMessage = 0;
        wxIconBundle icon;
        // UTF-8, cut so that no character is split.
        std::array<char, kTipSize> tip{};
    };
    static constexpr unsigned kAllFlags = 7;

    // The main window is the application's top window unless told otherwise.
    explicit CZtSystemTray(std::unique_ptr<TrayIconBackend> backend = TrayIconBackend::Create(),
                           std::function<wxWindow*()> mainWindow = {});
    virtual ~CZtSystemTray();
    CZtSystemTray(const CZtSystemTray&) = delete;
    CZtSystemTray& operator=(const CZtSystemTray&) = delete;

    // True when a notification area embedded the icon.
    bool AddTrayIcon(wxWindow* parent, unsigned callbackMessage, const std::string& tip,
                     const wxIconBundle& icon, unsigned iconId);
    bool AddTrayIcon(const std::string& tip, const wxIconBundle& icon, unsigned iconId);
    void DeleteTrayIcon();
    // Which tray menu item is drawn in bold and run by a double-click: a position or a
    // command. False when the tray menu is missing.
    bool SetDefaultMenuItem(unsigned item, bool byPosition);
    // 0 when the message is for another icon or cannot be served, else 1.
    virtual long HandleTrayMessage(unsigned iconId, unsigned mouseMessage);

    // Minimising may hide the main window only while the icon is there to bring it back.
    bool IsInNotificationArea() const;
    bool IsIconAdded() const { return iconAdded; }
    const NotifyIconData& GetNotifyIconData() const { return notify; }

  private:
    void OnIconMessage(unsigned mouseMessage);
    void OnEmbeddingChanged(bool embedded);
    wxWindow* MainWindow() const;
    bool ShowTrayMenu(wxWindow& target);
    bool RunDefaultItem(wxWindow& target);

    std::unique_ptr<TrayIconBackend> backend;
    std::function<wxWindow*()> mainWindow;
    bool iconAdded = false;
    NotifyIconData notify;
    unsigned defaultItem = 0;
    bool defaultByPosition = true;
};

// Brings a window back from the notification area or the taskbar: restored, shown, in front.
void ShowRestored(wxTopLevelWindow& window);
