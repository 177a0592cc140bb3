#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/Permission.h"
#include "platform/GObjectPtr.h"

namespace browser {

// What the engine's request asks, for a document at url; nothing for a request the user is
// never asked (it is refused).
std::optional<PermissionRequest> DescribeRequest(WebKitPermissionRequest* request,
                                                 const std::string& url);

// The engine's requests of one view, held while the user is asked. A request still held when
// its document goes, or when the view goes, is refused.
class HeldPermissions {
  public:
    HeldPermissions() = default;
    ~HeldPermissions();
    HeldPermissions(const HeldPermissions&) = delete;
    HeldPermissions& operator=(const HeldPermissions&) = delete;

    // Names the request for Answer.
    unsigned Hold(WebKitPermissionRequest* request);
    // Allows or refuses a request still held; false when it was not.
    bool Answer(unsigned id, bool allow);
    // Refuses every request held; false when there was none.
    bool RefuseAll();

  private:
    struct Held {
        unsigned id = 0;
        platform::GObjectPtr<WebKitPermissionRequest> request;
    };
    std::vector<Held> held;
    unsigned lastId = 0;
};

// Whether the desktop's notification service runs, or can be started, on the session bus;
// answered later, on the main loop. No bus counts as no service. Not answered once
// cancellable is cancelled.
void AskForNotificationService(GCancellable* cancellable, std::function<void(bool)> done);

}  // namespace browser
