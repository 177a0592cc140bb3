/*
 * Shows folders, and on request ".url" shortcuts, as a tree that is read from disk one level at a
 * time. ShowFolder fills the top level; a folder with something in it gets an empty placeholder
 * child so that it can be unfolded. Expanding an item replaces its children with a fresh listing,
 * and collapsing it puts the placeholder back. Items carry their name on disk in ItemInfo, from
 * which ItemPath rebuilds paths. SelectPath and SelectFolder expand each step on the way down,
 * because deeper items do not exist before that.
 */
#include "favorites/FolderTreeCtrl.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/module.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

#include "favorites/DisplayName.h"
#include "favorites/FavoritesFolder.h"
#include "favorites/SortableStringArray.h"
#include "kit/TreeAccessible.h"
#include "platform/FileOps.h"
#include "platform/PathOpen.h"

namespace {

constexpr std::string_view kDrive = "/";
constexpr std::string_view kShortcutExtension = ".url";

// Positions in the shared image list.
constexpr int kFolderImage = 0;
constexpr int kOpenFolderImage = 1;
constexpr int kShortcutImage = 2;

// The icons every tree shares: made once from the icon theme, released when wx shuts down.
class FolderTreeImages : public wxModule {
  public:
    bool OnInit() override { return true; }
    // Frees the bitmaps while the toolkit is still up; the static pointer on its own would hold
    // them until after that.
    void OnExit() override { images.reset(); }

    // Null when the theme and the toolkit's own pictures both lack one of the icons.
    static wxImageList* Get() {
        // A failed attempt leaves the pointer null, so the next call tries again.
        if (!images) {
            images = Make();
        }
        return images.get();
    }

  private:
    static wxBitmap FirstIcon(std::initializer_list<wxArtID> names, const wxSize& size) {
        for (const wxArtID& name : names) {
            if (const wxBitmap icon =
                    wxArtProvider::GetBitmap(name, wxASCII_STR(wxART_OTHER), size);
                icon.IsOk()) {
                return icon;
            }
        }
        return {};
    }

    static std::unique_ptr<wxImageList> Make() {
        const wxSize size(16, 16);
        // The order has to match kFolderImage, kOpenFolderImage and kShortcutImage.
        const wxBitmap icons[] = {
            FirstIcon({wxASCII_STR(wxART_FOLDER)}, size),
            FirstIcon({wxASCII_STR(wxART_FOLDER_OPEN), wxASCII_STR(wxART_FOLDER)}, size),
            FirstIcon({wxASCII_STR("text-html"), wxASCII_STR(wxART_NORMAL_FILE)}, size),
        };
        auto list =
            std::make_unique<wxImageList>(size.x, size.y, true, static_cast<int>(std::size(icons)));
        for (const wxBitmap& icon : icons) {
            // One missing icon fails the whole list, as leaving it out would shift the positions
            // of those after it.
            if (!icon.IsOk() || list->Add(icon) < 0) {
                return nullptr;
            }
        }
        return list;
    }

    static inline std::unique_ptr<wxImageList> images;

    wxDECLARE_DYNAMIC_CLASS(FolderTreeImages);
};

wxIMPLEMENT_DYNAMIC_CLASS(FolderTreeImages, wxModule);

struct CloseDir {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, CloseDir>;

// Reached however deep it lies.
DirHandle OpenDir(const std::string& path) {
    platform::UniqueFd folder = platform::OpenPath(path, O_RDONLY | O_DIRECTORY);
    DirHandle dir(folder ? fdopendir(folder.Get()) : nullptr);
    // fdopendir takes over the descriptor only when it succeeds. Releasing it then avoids closing
    // it twice; otherwise the UniqueFd still closes it.
    if (dir) {
        folder.Release();
    }
    return dir;
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // No slash is added after an empty folder or one that ends in a slash: "" and "/" give "/",
    // "/" and "srv" give "/srv".
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

bool IsDots(std::string_view name) {
    return name == "." || name == "..";
}

// Letter case does not matter here, so "News.URL" is a shortcut too.
bool HasShortcutExtension(std::string_view name) {
    if (name.size() < kShortcutExtension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kShortcutExtension.size());
    for (std::size_t index = 0; index < tail.size(); ++index) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        const char lower =
            (tail[index] >= 'A' && tail[index] <= 'Z') ? tail[index] - 'A' + 'a' : tail[index];
        if (lower != kShortcutExtension[index]) {
            return false;
        }
    }
    return true;
}

enum class Kind { Folder, Other, Unresolved };

// Links are followed, so a link to a folder is a folder and a dangling link is unresolved.
Kind KindOf(DIR* folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return Kind::Folder;
    }
    // Some file systems report DT_UNKNOWN for every entry, so those are looked up like links.
    // Other types are settled without a further system call.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return Kind::Other;
    }
    struct stat info {};
    if (fstatat(dirfd(folder), entry.d_name, &info, 0) != 0) {
        return Kind::Unresolved;
    }
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

// Names on disk are bytes; one written in GBK by another system still shows as text.
wxString Display(std::string_view bytes) {
    return wxString::FromUTF8(favorites::DisplayName(bytes));
}

// The parts a path is walked by: "/" first for an absolute path, then each name.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    if (!path.empty() && path.front() == '/') {
        parts.emplace_back(kDrive);
    }
    std::size_t start = 0;
    while (start < path.size()) {
        // The last name has no slash after it, and min turns the "not found" value into the end of
        // the path. Empty stretches are dropped: "/srv//pub/" gives "/", "srv", "pub".
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

// Describes an item about to be added. The name is a view, so the caller's string must last until
// AddEntry has copied it; resolved is false for a link that leads nowhere.
struct CFolderTreeCtrl::Entry {
    std::string_view name;
    bool isFolder;
    bool resolved;
};

// What an item stands for on disk, beyond its text.
class CFolderTreeCtrl::ItemInfo : public wxTreeItemData {
  public:
    ItemInfo(int data, std::string name) : data(data), name(std::move(name)) {}

    const int data;
    // The name as the file system has it, which the text may not show exactly.
    const std::string name;
    // Set for folders that could be identified; IsOwnAncestor compares against it to stop loops.
    std::optional<favorites::FolderId> folder;
};

CFolderTreeCtrl::CFolderTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style | wxTR_HIDE_ROOT | wxTR_SINGLE),
      accessible(std::make_unique<CTreeAccessible>(*this)) {
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CFolderTreeCtrl::OnItemExpanded, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CFolderTreeCtrl::OnItemCollapsed, this);
}

CFolderTreeCtrl::~CFolderTreeCtrl() {
    // The list is shared; it is not this tree's to delete.
    SetImageList(nullptr);
}

// When it returns false, lastError holds the reason. A root folder that cannot be opened is no
// failure: the tree is then simply empty.
bool CFolderTreeCtrl::ShowFolder(const std::string& root, bool files) {
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTR_EDIT_LABELS);
    DeleteAllItems();
    AddRoot(wxString());
    if (!AttachSystemImageList()) {
        return false;
    }
    // Set before anything is listed, as both FillFolder and HasChildren depend on it.
    showFiles = files;
    if (root.empty()) {
        if (!ListDrives()) {
            return false;
        }
        // With an empty root path, ItemPath begins with the drive item's own name, "/".
        rootPath.clear();
        rootId.reset();
        return true;
    }
    rootPath = root.back() == '/' ? root : root + '/';
    // Needed before FillFolder, which has each subfolder checked against the root's identity.
    rootId = favorites::IdentifyFolder(root);
    FillFolder(GetRootItem(), root);
    return true;
}

bool CFolderTreeCtrl::AttachSystemImageList() {
    wxImageList* const images = FolderTreeImages::Get();
    if (images == nullptr) {
        lastError = kNoImageList;
        return false;
    }
    SetImageList(images);
    return true;
}

bool CFolderTreeCtrl::ListDrives() {
    if (!favorites::IdentifyFolder(std::string(kDrive))) {
        lastError = kNoDrives;
        return false;
    }
    const std::string drive = LastPathPart(std::string(kDrive));
    // The name is the whole path here, so the folder it is joined to is empty.
    AddFolderEntry(GetRootItem(), "", Entry{drive, true, true});
    return true;
}

// Reads the whole folder first, then adds the sorted folders followed by the sorted shortcuts. A
// folder that cannot be opened adds nothing. The caller must have removed the old children.
void CFolderTreeCtrl::FillFolder(const wxTreeItemId& parent, const std::string& folder) {
    CSortableStringArray folders;
    CSortableStringArray files;
    // Remembered apart, since the sorted lists hold nothing but names.
    std::unordered_set<std::string> unresolved;
    if (const DirHandle dir = OpenDir(folder)) {
        while (const dirent* const found = readdir(dir.get())) {
            const std::string name = found->d_name;
            if (IsDots(name)) {
                continue;
            }
            const Kind kind = KindOf(dir.get(), *found);
            // Tested before the extension, so a folder named "News.url" is listed as a folder.
            if (kind == Kind::Folder) {
                folders.Add(name);
            } else if (showFiles && HasShortcutExtension(name)) {
                if (kind == Kind::Unresolved) {
                    unresolved.insert(name);
                }
                files.Add(name);
            }
        }
    }
    folders.Sort();
    files.Sort();

    const wxBusyCursor busy;
    // Holds back redrawing until the function ends, so a long folder does not flicker as it fills.
    const wxWindowUpdateLocker noRedraw(this);
    for (const std::string& name : folders) {
        AddFolderEntry(parent, folder, Entry{name, true, true});
    }
    for (const std::string& name : files) {
        AddEntry(parent, Entry{name, false, !unresolved.contains(name)});
    }
}

wxTreeItemId CFolderTreeCtrl::AddEntry(const wxTreeItemId& parent, const Entry& entry) {
    // A link that leads nowhere has no icon to look up.
    if (!entry.resolved) {
        lastError = kNoFileInfo;
        return {};
    }
    // "News.URL" is shown as "News", while ItemInfo keeps the full name for building paths.
    const std::string_view label =
        entry.isFolder ? entry.name
                       : entry.name.substr(0, entry.name.size() - kShortcutExtension.size());
    const int data = entry.isFolder ? kFolderData : kShortcutData;
    const int image = entry.isFolder ? kFolderImage : kShortcutImage;
    const int selectedImage = entry.isFolder ? kOpenFolderImage : kShortcutImage;
    // The tree takes ownership of the released object and deletes it together with the item.
    return AppendItem(parent, Display(label), image, selectedImage,
                      std::make_unique<ItemInfo>(data, std::string(entry.name)).release());
}

void CFolderTreeCtrl::AddFolderEntry(const wxTreeItemId& parent, const std::string& folder,
                                     const Entry& entry) {
    const wxTreeItemId item = AddEntry(parent, entry);
    if (!item.IsOk()) {
        return;
    }
    const std::string path = Join(folder, entry.name);
    // The cast holds because AddEntry gives each item it appends an ItemInfo.
    auto* const info = static_cast<ItemInfo*>(GetItemData(item));
    info->folder = favorites::IdentifyFolder(path);
    // A folder that is also one of its own ancestors is shown but gets no placeholder, so it
    // cannot be unfolded. With root "/fav", a link "/fav/a/up" back to "/fav" ends there instead
    // of repeating without end.
    if (info->folder && IsOwnAncestor(parent, *info->folder)) {
        return;
    }
    if (HasChildren(path)) {
        AddPlaceholder(item);
    }
}

// Carries no ItemInfo, which is how IsPlaceholder tells it from a real entry.
void CFolderTreeCtrl::AddPlaceholder(const wxTreeItemId& parent) {
    AppendItem(parent, wxString(), kFolderImage, kFolderImage);
}

// Stops at the first entry that counts, so a large folder is rarely read to its end just to decide
// whether it can unfold.
bool CFolderTreeCtrl::HasChildren(const std::string& path) const {
    const DirHandle dir = OpenDir(path);
    if (!dir) {
        return false;
    }
    while (const dirent* const found = readdir(dir.get())) {
        const std::string_view name = found->d_name;
        if (IsDots(name)) {
            continue;
        }
        // With files shown, anything not hidden will do, of whatever kind.
        if (showFiles && !favorites::IsHiddenName(name)) {
            return true;
        }
        // Reached by hidden names, and by all names when files are not shown; then only a folder
        // counts.
        if (KindOf(dir.get(), *found) == Kind::Folder) {
            return true;
        }
    }
    return false;
}

// Starts with parent itself and climbs. The hidden root has no ItemInfo, so it is compared last
// through rootId, which matches nothing while it is empty.
bool CFolderTreeCtrl::IsOwnAncestor(const wxTreeItemId& parent,
                                    const favorites::FolderId& folder) const {
    for (wxTreeItemId item = parent; item.IsOk() && item != GetRootItem();
         item = GetItemParent(item)) {
        if (const ItemInfo* const info = InfoOf(item); info != nullptr && info->folder == folder) {
            return true;
        }
    }
    return rootId == folder;
}

// Collects names from the item upwards and joins them in reverse. With root path "/fav/", the
// shortcut "News.url" in folder "a" gives "/fav/a/News.url". The root item gives the root path,
// and a placeholder the path of its parent.
std::string CFolderTreeCtrl::ItemPath(const wxTreeItemId& item) const {
    std::vector<const std::string*> names;
    for (wxTreeItemId at = item; at.IsOk() && at != GetRootItem(); at = GetItemParent(at)) {
        if (const ItemInfo* const info = InfoOf(at)) {
            names.push_back(&info->name);
        }
    }
    std::string path = rootPath;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        path = Join(path, **name);
    }
    return path;
}

int CFolderTreeCtrl::ItemData(const wxTreeItemId& item) const {
    const ItemInfo* const info = InfoOf(item);
    // The root and placeholders have no info and count as shortcuts here, so callers that may meet
    // them have to test for them first.
    return info != nullptr ? info->data : kShortcutData;
}

bool CFolderTreeCtrl::IsPlaceholder(const wxTreeItemId& item) const {
    return item.IsOk() && item != GetRootItem() && InfoOf(item) == nullptr;
}

const CFolderTreeCtrl::ItemInfo* CFolderTreeCtrl::InfoOf(const wxTreeItemId& item) const {
    // The static cast relies on AddEntry attaching nothing but ItemInfo objects; other item data
    // must not be added to this tree.
    return item.IsOk() ? static_cast<const ItemInfo*>(GetItemData(item)) : nullptr;
}

void CFolderTreeCtrl::OnItemExpanded(wxTreeEvent& event) {
    event.Skip();
    if (IsExpanded(event.GetItem())) {
        RefillItem(event.GetItem());
    }
}

void CFolderTreeCtrl::OnItemCollapsed(wxTreeEvent& event) {
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    // The listing is thrown away, so the next expansion shows the folder as it is on disk by then.
    // The placeholder is added even if the folder has become empty, which keeps it open to another
    // try.
    DeleteChildren(item);
    AddPlaceholder(item);
}

// Also clears away the placeholder that made the item expandable.
void CFolderTreeCtrl::RefillItem(const wxTreeItemId& item) {
    DeleteChildren(item);
    FillFolder(item, ItemPath(item));
}

// Compares the displayed text without regard to case, one part at a time. With the drive shown,
// "/srv/pub" goes through the items "/", "srv" and "pub". When a part is missing, the folders
// unfolded so far stay open and the selection does not change.
bool CFolderTreeCtrl::SelectPath(const std::string& path) {
    if (!PathIsUnderRoot(path)) {
        return false;
    }
    const wxWindowUpdateLocker noRedraw(this);
    wxTreeItemId item = GetRootItem();
    for (const std::string& part : PathParts(path)) {
        const wxTreeItemId child = FindChildByText(item, Display(part).Upper());
        if (!child.IsOk()) {
            return false;
        }
        ExpandAfresh(child);
        item = child;
    }
    // The walk took no step because the path has no parts.
    if (item == GetRootItem()) {
        return false;
    }
    SelectItem(item);
    return true;
}

// Unlike SelectPath, it matches the exact names on disk and accepts folders only. An empty list
// selects nothing and returns false.
bool CFolderTreeCtrl::SelectFolder(const std::vector<std::string>& names) {
    wxTreeItemId item = GetRootItem();
    {
        // Confined to the inner block, so that redrawing is allowed again when ScrollTo runs.
        const wxWindowUpdateLocker noRedraw(this);
        for (const std::string& name : names) {
            item = FindFolderByName(item, name);
            if (!item.IsOk()) {
                return false;
            }
            ExpandAfresh(item);
        }
        if (item == GetRootItem()) {
            return false;
        }
        SelectItem(item);
    }
    ScrollTo(item);
    return true;
}

// Expand raises its event before it returns, and OnItemExpanded fills the item then, so the caller
// can search the children straight away. The item itself survives; only what lies below it is
// replaced.
void CFolderTreeCtrl::ExpandAfresh(const wxTreeItemId& item) {
    // Collapsing resets an expanded folder to its placeholder, so expanding reads it anew.
    if (IsExpanded(item)) {
        Collapse(item);
    }
    Expand(item);
}

wxTreeItemId CFolderTreeCtrl::FindFolderByName(const wxTreeItemId& parent,
                                               const std::string& name) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        // Placeholders drop out because they have no info, shortcuts because of their data value.
        if (const ItemInfo* const info = InfoOf(child);
            info != nullptr && info->data == kFolderData && info->name == name) {
            return child;
        }
    }
    return {};
}

// Expects its text already in upper case. If several children match, the first in the list wins,
// and folders stand before shortcuts.
wxTreeItemId CFolderTreeCtrl::FindChildByText(const wxTreeItemId& parent,
                                              const wxString& upperText) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        if (GetItemText(child).Upper() == upperText) {
            return child;
        }
    }
    return {};
}

bool CFolderTreeCtrl::PathIsUnderRoot(const std::string& path) const {
    const wxString upperPath = Display(path).Upper();
    const wxTreeItemId root = GetRootItem();
    // There is no root item until ShowFolder has run.
    if (!root.IsOk()) {
        return false;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk();
         child = GetNextChild(root, cookie)) {
        // A plain prefix test on the top items. The drive's "/" begins any absolute path, while a
        // folder name such as "News" does not begin "/srv/pub".
        if (upperPath.StartsWith(GetItemText(child).Upper())) {
            // Gets the path as it was given, not in upper case, because case can matter on disk.
            return platform::PathLeadsSomewhere(path);
        }
    }
    return false;
}

// Gives "pub" for "/srv/pub/" and for "pub" alike. "/" is returned whole, since dropping its slash
// would leave nothing to show.
std::string CFolderTreeCtrl::LastPathPart(const std::string& path) {
    if (path == kDrive) {
        return path;
    }
    std::string_view rest = path;
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    const std::size_t slash = rest.rfind('/');
    return std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}
