#pragma once

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlacementTracker.h"
#include "platform/WindowPlacement.h"

class CFolderTreeCtrl;
class TreeHotTrack;
class wxTreeEvent;

namespace platform {
class ProfileStore;
}

// The floating window that shows the favourites folder as a tree. Selecting a shortcut opens
// its address; selecting a folder unfolds it. Closing only hides it, so the tree keeps its
// unfolded folders for the next showing.
class CFavoritePane : public wxDialog {
  public:
    using OpenUrl = std::function<void(const std::string& url)>;

    static constexpr const char* kSection = "Favorite";
    static constexpr std::string_view kCannotRead = "无法读取数据！";
    // Where the pane goes before it has been moved: 250 × 300 at 400, 200.
    static constexpr platform::Rect kDefaultRect{400, 200, 650, 500};

    // The one pane of the process, floating above its owner: made at the first call, when the
    // favourites folder can be located, then shown and brought to the front. openUrl opens a
    // chosen address; the latest one given is used. Null when no folder can be located.
    static CFavoritePane* ShowPane(wxWindow* owner, OpenUrl openUrl);

    // Hidden until Present; roots its tree at the folder (the drive when it is empty) and reads
    // its rectangle from section "Favorite" of the profile, which it writes when closed.
    CFavoritePane(wxWindow* owner, const std::string& favoritesFolder,
                  platform::ProfileStore& profile, OpenUrl openUrl);
    ~CFavoritePane() override;

    // Shows the pane, the first time at the stored rectangle, and brings it to the front.
    void Present();
    void SetOpenUrl(OpenUrl opener) { openUrl = std::move(opener); }
    // Selects and unfolds a folder below the favourites folder `root`, named by its folders'
    // names from the top; nothing when the pane shows another folder or the folder is gone.
    bool ShowFolder(const std::string& root, const std::vector<std::string>& names);

    CFolderTreeCtrl* GetTree() const { return tree; }
    // What shows the tree's item under the pointer; null when the template asks for none.
    const TreeHotTrack* GetHotTrack() const { return hotTrack.get(); }
    // The file of the item last selected.
    const std::string& SelectedPath() const { return selectedPath; }

  private:
    void BuildFromTemplate();
    platform::Rect StoredRect() const;
    void StoreRect(const platform::Rect& rect);

    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    std::string selectedPath;
    const std::string favoritesFolder;
    CFolderTreeCtrl* tree = nullptr;
    std::unique_ptr<TreeHotTrack> hotTrack;
    platform::ProfileStore& profile;
    OpenUrl openUrl;
    PlacementTracker placement;
    bool placed = false;
};
