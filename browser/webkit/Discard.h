#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/GObjectPtr.h"

namespace browser {

// What one engine view needs to give its memory back: whether it may, ending its web process
// so that the end shows no crash, and loading it again. A view made related to another joins
// that one's family, since the engine may run both in one web process.
class ViewDiscard {
  public:
    explicit ViewDiscard(WebKitWebView* view);
    ~ViewDiscard();
    ViewDiscard(const ViewDiscard&) = delete;
    ViewDiscard& operator=(const ViewDiscard&) = delete;

    // Marks a new view, made related to opener, as one of opener's family; before the new
    // view's own ViewDiscard exists.
    static void Relate(GtkWidget* view, WebKitWebView* opener);

    bool Allowed() const;
    // Asks the document, apart from its own scripts, whether a text field holds a change.
    void CheckEditedText(std::function<void(bool edited)> done);
    std::uint64_t Group() const;
    // Ends the web process, telling the family first that the end was asked for.
    bool Discard();
    bool IsDiscarded() const { return discarded; }
    // The address the view showed when its process ended: the engine forgets it until the
    // view loads again.
    const std::string& KeptUri() const { return keptUri; }
    void Restore();
    // For the view's web-process-terminated: true when this end was asked for here, so it is
    // no failure to show.
    bool EndedOnRequest(WebKitWebProcessTerminationReason reason);

    struct Family;

  private:
    WebKitWebView* view;  // owned by the engine view, which owns this too
    std::shared_ptr<Family> family;
    platform::GObjectPtr<GCancellable> cancellable;
    std::string keptUri;
    bool endAsked = false;
    bool discarded = false;
};

}  // namespace browser
