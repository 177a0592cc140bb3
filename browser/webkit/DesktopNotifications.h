#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace browser {

// Shows a page's notification through the desktop's notification service, the site named in
// it as where it comes from. The user's click on it reaches the notification as the engine's
// click; the service closing it, or the page, closes the other side too. Without a service the
// notification is dropped.
void ShowDesktopNotification(WebKitNotification* notification, const std::string& site);

}  // namespace browser
