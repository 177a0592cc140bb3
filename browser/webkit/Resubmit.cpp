/*
 * Recognises navigations that would send form data again, and holds a WebKit policy decision until
 * it is used or ignored.
 */
#include "browser/webkit/Resubmit.h"

#include <string_view>

namespace browser {

bool ResendsFormData(WebKitNavigationAction* action) {
    const char* const method =
        webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
    // The method is compared by content, after the null check that string_view needs.
    if (method == nullptr || std::string_view(method) != "POST" ||
        webkit_navigation_action_is_redirect(action)) {
        return false;
    }
    return webkit_navigation_action_get_navigation_type(action) !=
           WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
}

HeldDecision::HeldDecision(WebKitPolicyDecision* held)
    : decision(static_cast<WebKitPolicyDecision*>(g_object_ref(held))) {}

HeldDecision::~HeldDecision() {
    Ignore();
}

// Emptying the pointer makes the verdict final: a later Use, Ignore or the destructor then does
// nothing.
void HeldDecision::Use() {
    if (decision) {
        webkit_policy_decision_use(decision.get());
        decision.reset();
    }
}

void HeldDecision::Ignore() {
    if (decision) {
        webkit_policy_decision_ignore(decision.get());
        decision.reset();
    }
}

}  // namespace browser
