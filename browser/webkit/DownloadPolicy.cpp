#include "browser/webkit/DownloadPolicy.h"

#include <cstring>

namespace browser {
namespace {

bool IsAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* const headers = webkit_uri_response_get_http_headers(response);
    if (headers == nullptr) {
        return false;
    }
    const char* const disposition = soup_message_headers_get_one(headers, "Content-Disposition");
    if (disposition == nullptr) {
        return false;
    }
    // The disposition type is the first token, before any parameter.
    g_autofree gchar* type = g_strstrip(g_strndup(disposition, strcspn(disposition, ";")));
    return g_ascii_strcasecmp(type, "attachment") == 0;
}

// A failed request shows the server's error page, whatever its type.
bool Succeeded(WebKitURIResponse* response) {
    const guint status = webkit_uri_response_get_status_code(response);
    // Local files and the program's own pages carry no status.
    return status == 0 || (status >= 200 && status < 300);
}

}  // namespace

bool DecideResponseAsDownload(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        return false;
    }
    WebKitURIResponse* const response = webkit_response_policy_decision_get_response(decision);
    if (response == nullptr || !Succeeded(response)) {
        return false;
    }
    if (!IsAttachment(response) &&
        webkit_response_policy_decision_is_mime_type_supported(decision)) {
        return false;
    }
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
}

}  // namespace browser
