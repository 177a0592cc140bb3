/*
 * Shows the context menu of one tab and carries out the chosen command on the page at that index.
 * Show builds the menu, waits for the choice and hands it to Do, which looks the page up again
 * before acting. Closing goes through the frame's AskToClosePage, so a page can answer first and
 * may still be there when these methods return.
 */
#include "frame/TabMenu.h"

#include <wx/menu.h>

#include <string>

#include "browser/BrowserControl.h"
#include "frame/Clipboard.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "pages/ViewManView.h"
#include "platform/DiagLog.h"

namespace {

// Numbering starts at 1, leaving zero out of the commands. A menu dismissed without a choice
// yields wxID_NONE, which matches none of them and ends in Do's default case.
enum Command { kReload = 1, kCopyAddress, kClose, kCloseOthers, kCloseToTheRight, kReopen };

}  // namespace

TabMenu::TabMenu(CMainFrame& frame) : frame(frame) {}

void TabMenu::Show(int index, const wxPoint& screenPoint) {
    const CViewManView* const pages = frame.GetPageManager();
    if (pages == nullptr || pages->GetPage(index) == nullptr) {
        return;
    }
    const int count = pages->GetPageCount();
    wxMenu menu;
    menu.Append(kReload, wxString::FromUTF8("重新加载"));
    menu.Append(kCopyAddress, wxString::FromUTF8("复制地址"));
    menu.AppendSeparator();
    menu.Append(kClose, wxString::FromUTF8("关闭此页"));
    menu.Append(kCloseOthers, wxString::FromUTF8("关闭其他页"))->Enable(count > 1);
    // With three pages, index 2 is the last one: 2 < 2 fails and the row is greyed.
    menu.Append(kCloseToTheRight, wxString::FromUTF8("关闭右侧的页"))->Enable(index < count - 1);
    menu.AppendSeparator();
    menu.Append(kReopen, wxString::FromUTF8("重新打开关闭的页"))
        ->Enable(frame.CanReopenClosedPage());
    // Capturing the local menu by reference works because the popup call below returns only after
    // the menu has closed, while Show is still running.
    menu.Bind(wxEVT_MENU_OPEN, [&menu, index](wxMenuEvent& event) {
        event.Skip();
        if (!platform::DiagLog::Enabled()) {
            return;
        }
        // What the menu shows, row by row; a separator shows as an empty line, a greyed row
        // in brackets.
        std::string labels;
        for (const wxMenuItem* const item : menu.GetMenuItems()) {
            const std::string label = item->GetItemLabelText().utf8_string();
            labels +=
                (labels.empty() ? "" : "\n") + (item->IsEnabled() ? label : "[" + label + "]");
        }
        platform::DiagLog::Write("tab-menu", {{"labels", labels}}, {{"index", index}});
    });
    // The popup takes coordinates relative to the frame, hence the conversion from the screen
    // point.
    const int chosen = frame.GetPopupMenuSelectionFromUser(menu, frame.ScreenToClient(screenPoint));
    Do(chosen, index);
}

void TabMenu::Do(int command, int index) {
    CViewManView* const pages = frame.GetPageManager();
    // Events are handled while the menu is open, so the page may have gone by now; an index
    // without a CIEView does nothing.
    auto* const page = pages != nullptr ? dynamic_cast<CIEView*>(pages->GetPage(index)) : nullptr;
    if (page == nullptr) {
        return;
    }
    switch (command) {
        case kReload:
            page->GetControl()->Refresh();
            break;
        case kCopyAddress:
            CClipboard().SetText(page->GetControl()->GetLocationURL(), &frame);
            break;
        case kClose:
            frame.AskToClosePage(index);
            break;
        case kCloseOthers:
            CloseOthers(index, false);
            break;
        case kCloseToTheRight:
            CloseOthers(index, true);
            break;
        case kReopen:
            frame.ReopenClosedPage();
            break;
        default:
            break;
    }
}

void TabMenu::CloseOthers(int index, bool onlyToTheRight) {
    // From the right end: a page that goes at once leaves the places of those before it alone.
    const CViewManView* const pages = frame.GetPageManager();
    for (int other = pages->GetPageCount() - 1; other >= 0; --other) {
        // With four pages and index 1, this asks pages 3, 2 and 0, or just 3 and 2 when
        // onlyToTheRight is set. The page at index itself is never asked.
        if (other > index || (other < index && !onlyToTheRight)) {
            frame.AskToClosePage(other);
        }
    }
}
