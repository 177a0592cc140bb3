#pragma once

#include <webkit2/webkit2.h>

namespace browser {

// Turns a response the engine will not show into a download: an attachment, or a type it
// cannot display. True when it decided; otherwise the engine's own rule applies.
bool DecideResponseAsDownload(WebKitResponsePolicyDecision* decision);

}  // namespace browser
