#pragma once

#include <webkit2/webkit2.h>

#include "platform/GObjectPtr.h"

namespace browser {

// Whether the engine would send a form's data once more: a POST that is no submission of the
// user's own (a reload of its result, a step back or forward to it, its history entry reopened
// or restored). A step the engine then shows from its cache sends nothing, but which it does
// is not told here, so every step asks. A redirect follows a request already agreed to.
bool ResendsFormData(WebKitNavigationAction* action);

// A navigation held while the user is asked about it. One never decided is ignored, so a
// question that goes unanswered sends nothing.
class HeldDecision {
  public:
    explicit HeldDecision(WebKitPolicyDecision* decision);
    ~HeldDecision();
    HeldDecision(const HeldDecision&) = delete;
    HeldDecision& operator=(const HeldDecision&) = delete;

    bool Pending() const { return decision != nullptr; }
    void Use();
    void Ignore();

  private:
    platform::GObjectPtr<WebKitPolicyDecision> decision;
};

}  // namespace browser
