#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxDataViewCtrl;
class wxMenu;
class wxWindow;

namespace platform {

// What the accessibility bus calls a window or one of the parts it draws.
enum class AccessibleRole {
    Panel,
    MenuBar,
    Menu,
    ToolBar,
    PushButton,
    ToggleButton,
    PageTabList,
    PageTab,
    StatusBar,
    Label,
    Image,
    Tree,
    TreeItem,
};

// States of a part, beyond being shown: those follow the window and where the part lies in it.
inline constexpr unsigned kAccessibleEnabled = 1u << 0;
inline constexpr unsigned kAccessibleCheckable = 1u << 1;
inline constexpr unsigned kAccessibleChecked = 1u << 2;
inline constexpr unsigned kAccessibleSelectable = 1u << 3;
inline constexpr unsigned kAccessibleSelected = 1u << 4;
inline constexpr unsigned kAccessibleFocusable = 1u << 5;
inline constexpr unsigned kAccessibleFocused = 1u << 6;
inline constexpr unsigned kAccessibleHasPopup = 1u << 7;
inline constexpr unsigned kAccessibleBusy = 1u << 8;
inline constexpr unsigned kAccessibleExpandable = 1u << 9;
inline constexpr unsigned kAccessibleExpanded = 1u << 10;

struct AccessibleAction {
    std::string name;  // "click", "press", "close"
    // The bus's "<key while shown>;<key sequence from anywhere>;<shortcut>", say "<Alt>f;;".
    std::string keyBinding;
};

// One child of the window as the bus sees it: a part the window draws, or a child window.
struct AccessiblePart {
    // Tells the part apart from the others across changes: a removed key is a removed child.
    std::uintptr_t key = 0;
    AccessibleRole role = AccessibleRole::Label;
    wxString name;
    unsigned states = 0;
    std::vector<AccessibleAction> actions;
    wxRect rect;                 // in the window's client coordinates
    wxWindow* window = nullptr;  // a child window, which describes itself, stands here
    wxMenu* menu = nullptr;      // a menu whose items are the part's children
    // The window this label names: it takes the label's text, without a closing colon.
    wxWindow* labelFor = nullptr;
};

// What a window that draws its own parts tells the bus; asked afresh at every question.
class AccessibleModel {
  public:
    virtual AccessibleRole Role() const = 0;
    // Empty: the window has no name of its own.
    virtual wxString Name() const { return {}; }
    // Busy, say; the window's own showing, sensitivity and focus come from the toolkit.
    virtual unsigned States() const { return 0; }
    virtual int PartCount() const { return 0; }
    virtual AccessiblePart Part(int index) const { return {}; }
    // The part's action, as the user's click or key would do it; run after the bus's call
    // has returned. False when the part cannot do it now.
    virtual bool CanDoAction(int index, int action) const { return true; }
    virtual void DoAction(int index, int action) {}

  protected:
    ~AccessibleModel() = default;
};

// The accessible object of a window that draws its parts itself, in place of the toolkit's
// anonymous panel. It is made when the bus first asks for it; until then Changed() costs
// nothing. Owned by the window, which it must not outlive.
class DrawnAccessible {
  public:
    DrawnAccessible(wxWindow& window, AccessibleModel& model);
    ~DrawnAccessible();
    DrawnAccessible(const DrawnAccessible&) = delete;
    DrawnAccessible& operator=(const DrawnAccessible&) = delete;

    // Something the model tells may have changed: once the program is idle, the bus hears what
    // did (children added and removed, names, states).
    void Changed();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl;
};

// Names a window for the accessibility bus when what it shows says nothing, as a window
// without a title.
void SetAccessibleName(wxWindow& window, const wxString& name);
// Names a list for the bus: the toolkit's view of its rows, inside the window wx hands out.
void SetAccessibleName(wxDataViewCtrl& list, const wxString& name);
// What the bus reads after a window's name, to tell it from others of the same name.
void SetAccessibleDescription(wxWindow& window, const wxString& description);

}  // namespace platform
