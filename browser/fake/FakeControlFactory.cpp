/*
 * Hands out fake controls over one shared site and tracks the ones still alive. Create passes a
 * prepared address on to the next control and adds that control to a shared list, and the
 * control's destructor takes it off again. The controls hold the list weakly, so they may outlive
 * the factory.
 */
#include "browser/fake/FakeControlFactory.h"

#include <algorithm>

namespace browser {
namespace {

using LiveList = std::vector<FakeBrowserControl*>;

// A fake control that takes itself off the factory's list when it goes.
class ListedControl : public FakeBrowserControl {
  public:
    ListedControl(wxWindow* parent, BrowserEvents& events, std::shared_ptr<const FakeSite> site,
                  std::optional<std::string> preparedText, std::weak_ptr<LiveList> list)
        : FakeBrowserControl(parent, events, std::move(site), std::move(preparedText)),
          list(std::move(list)) {}

    ~ListedControl() override {
        // The lock fails once the factory is gone, and then there is no list to leave.
        if (const auto controls = list.lock()) {
            std::erase(*controls, this);
        }
    }

  private:
    std::weak_ptr<LiveList> list;
};

}  // namespace

FakeControlFactory::FakeControlFactory()
    : site(std::make_shared<FakeSite>()), live(std::make_shared<LiveList>()) {}

FakeControlFactory::~FakeControlFactory() = default;

std::unique_ptr<BrowserControl> FakeControlFactory::Create(wxWindow* parent,
                                                           BrowserEvents& events) {
    calls.emplace_back("Create");
    // The call is written down even when there is no parent, and a prepared address then stays for
    // the next Create.
    if (parent == nullptr) {
        return nullptr;
    }
    auto control = std::make_unique<ListedControl>(parent, events, site, std::move(prepared),
                                                   std::weak_ptr<LiveList>(live));
    // Moving from an optional leaves it engaged, so without this the next control would be given a
    // prepared load too.
    prepared.reset();
    live->push_back(control.get());
    return control;
}

void FakeControlFactory::Prepare(const std::string& firstUrl) {
    calls.push_back("Prepare " + firstUrl);
    prepared = firstUrl;
}

void FakeControlFactory::DropPrepared() {
    calls.emplace_back("DropPrepared");
    prepared.reset();
}

void FakeControlFactory::ClearWebsiteData(bool cookies, bool cache) {
    calls.push_back(std::string("ClearWebsiteData") + (cookies ? " cookies" : "") +
                    (cache ? " cache" : ""));
}

std::vector<FakeBrowserControl*> FakeControlFactory::Controls() const {
    return *live;
}

FakeBrowserControl* FakeControlFactory::Last() const {
    return live->empty() ? nullptr : live->back();
}

}  // namespace browser
