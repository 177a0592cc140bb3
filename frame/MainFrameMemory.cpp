// The frame's part in giving memory back: the desktop's warning reaches the pages here.
#include <vector>

#include "browser/BrowserControl.h"
#include "browser/DiscardRule.h"
#include "frame/LowMemoryMonitor.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "pages/TabController.h"
#include "platform/DiagLog.h"

void CMainFrame::WatchMemory() {
    memoryMonitor = std::make_unique<LowMemoryMonitor>([this](int level) { OnLowMemory(level); });
}

void CMainFrame::OnLowMemory(int level) {
    const auto pressure = browser::PressureForLevel(level);
    // A view kept ready for later pages is the first to go, however mild the warning.
    browser::ControlFactory* const engine = browser::InstalledControlFactory();
    if (pressure && engine != nullptr) {
        engine->DropSpare();
    }
    if (tabs == nullptr || !pressure) {
        platform::DiagLog::Write("low-memory", {}, {{"level", level}, {"discarded", 0}});
        return;
    }
    std::vector<CIEView*> pages;
    std::vector<browser::DiscardCandidate> candidates;
    for (int index = 0; index < tabs->GetCount(); ++index) {
        if (CIEView* const page = tabs->GetPage(index)) {
            pages.push_back(page);
            candidates.push_back(page->AsDiscardCandidate());
        }
    }
    long long discarded = 0;
    for (const long long serial : browser::PagesToDiscard(candidates, *pressure)) {
        for (CIEView* const page : pages) {
            if (page->GetSerial() == serial && page->Discard()) {
                ++discarded;
            }
        }
    }
    platform::DiagLog::Write("low-memory", {}, {{"level", level}, {"discarded", discarded}});
}
