/*
 * Models which views share a web process, using numbers handed out here instead of real process
 * ids. Each ProcessShare adds itself to the common Views() list when constructed and removes
 * itself when destroyed. Loading, Reserve, Committed and Terminated update its entry, while
 * ViewToJoin and SiteOpen search the list. The list has no lock, so calls have to come from one
 * thread.
 */
#include "browser/webkit/ProcessShare.h"

#include <algorithm>
#include <vector>

#include "browser/SiteRule.h"

namespace browser {
namespace {

std::vector<ProcessShare*>& Views() {
    static std::vector<ProcessShare*> views;
    return views;
}

int NewProcess() {
    static int last = 0;
    return ++last;
}

}  // namespace

ProcessShare::ProcessShare(WebKitWebView* view, ProcessShare* related, bool openedByPage)
    : view(view), process(related != nullptr ? related->process : NewProcess()) {
    // Both sides are marked, so neither leaves the shared process when it commits another site.
    if (related != nullptr && openedByPage) {
        keepsProcess = true;
        related->keepsProcess = true;
    }
    Views().push_back(this);
}

ProcessShare::~ProcessShare() {
    std::erase(Views(), this);
}

bool ProcessShare::SharesProcess() const {
    return std::ranges::any_of(Views(), [this](const ProcessShare* other) {
        return other != this && other->process == process;
    });
}

void ProcessShare::Loading(const std::string& url) {
    if (!shown) {
        site = SiteOf(url);
    }
}

void ProcessShare::Reserve(const std::string& url) {
    site = SiteOf(url);
}

void ProcessShare::Committed(const std::string& url) {
    const std::string next = SiteOf(url);
    shown = true;
    if (gone) {
        // A reload after a crash starts a process of its own.
        gone = false;
        process = NewProcess();
    } else if (next != site && !keepsProcess && SharesProcess()) {
        // With two views in process 3, the one that moves to another site might get 4 while the
        // other keeps 3. A view alone in its process keeps its number.
        process = NewProcess();
    }
    site = next;
}

void ProcessShare::Terminated() {
    gone = true;
}

WebKitWebView* ProcessShare::ViewToJoin(const std::string& url) {
    std::vector<ProcessPage> pages;
    pages.reserve(Views().size());
    for (const ProcessShare* share : Views()) {
        pages.push_back({share->site, share->process, share->gone});
    }
    // The pages were added in the order of Views(), so the index found also fits that list.
    const auto index = PageToJoin(pages, SiteOf(url));
    return index ? Views()[*index]->view : nullptr;
}

bool ProcessShare::SiteOpen(const std::string& url) {
    const std::string wanted = SiteOf(url);
    return !wanted.empty() && std::any_of(Views().begin(), Views().end(), [&](const auto* share) {
        return share->site == wanted && !share->gone;
    });
}

}  // namespace browser
