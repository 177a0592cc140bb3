#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserControl.h"
#include "browser/fake/FakeBrowserControl.h"
#include "browser/fake/FakeSite.h"

namespace browser {

// Makes fake controls over one scripted site, and keeps a list of the live ones (in the
// order they were made) so tests can script the control behind any page.
class FakeControlFactory : public ControlFactory {
  public:
    FakeControlFactory();
    ~FakeControlFactory() override;

    std::unique_ptr<BrowserControl> Create(wxWindow* parent, BrowserEvents& events) override;
    void Prepare(const std::string& firstUrl) override;
    void DropPrepared() override;
    // Written down as "ClearWebsiteData cookies", "ClearWebsiteData cache" or both.
    void ClearWebsiteData(bool cookies, bool cache) override;

    FakeSite& Site() { return *site; }
    std::vector<FakeBrowserControl*> Controls() const;
    // The newest live control, or null.
    FakeBrowserControl* Last() const;
    // "Create", "Prepare http://x": what was asked of the factory.
    const std::vector<std::string>& Calls() const { return calls; }

  private:
    std::shared_ptr<FakeSite> site;
    std::shared_ptr<std::vector<FakeBrowserControl*>> live;
    std::optional<std::string> prepared;
    std::vector<std::string> calls;
};

}  // namespace browser
