// The history window of 查看 ▸ 历史记录 and Ctrl+H: opens what it lists in the active page or
// in a page behind it.
#include "frame/HistoryWindow.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "res/ResourceIds.h"

void CMainFrame::BindHistoryCommands() {
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (history == nullptr) {
                return;
            }
            if (historyWindow == nullptr) {
                // Owned by this window, as its child.
                historyWindow = new HistoryWindow(
                    this, *history, [this](const std::string& url, bool inBackground) {
                        if (inBackground) {
                            OpenInBackground(url);
                        } else if (CIEView* const page = GetActivePage()) {
                            page->NavigateTo(url);
                        }
                    });
            }
            historyWindow->Present();
        },
        res::ID_VIEW_HISTORY);
}
