#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "platform/GObjectPtr.h"

namespace browser {

// What a script run by webkit_web_view_evaluate_javascript gave back: nothing when the run was
// cancelled (its view is going, and so is whoever waits), else its value, null when the page's
// process gave none.
inline std::optional<platform::GObjectPtr<JSCValue>> FinishScript(GObject* source,
                                                                  GAsyncResult* result) {
    g_autoptr(GError) error = nullptr;
    JSCValue* const value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return std::nullopt;
    }
    return platform::GObjectPtr<JSCValue>(value);
}

}  // namespace browser
