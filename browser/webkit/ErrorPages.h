#pragma once

#include <string>
#include <vector>

#include "browser/OwnPageTitles.h"

typedef struct _GError GError;

namespace browser {

// The pages this program shows in place of a document the engine could not show. Each is a
// whole UTF-8 HTML document with a <title>, scripts are never needed.

// What was wrong with a server's certificate, bit for bit as GLib reports it.
enum TlsProblem : unsigned {
    kTlsUnknownCa = 1u << 0,
    kTlsBadIdentity = 1u << 1,
    kTlsNotActivated = 1u << 2,
    kTlsExpired = 1u << 3,
    kTlsRevoked = 1u << 4,
    kTlsInsecure = 1u << 5,
    kTlsGenericError = 1u << 6,
};

// One sentence per problem, in bit order; a generic sentence when no bit is known.
std::vector<std::string> TlsProblemTexts(unsigned problems);

// Why a load failed and what the user can do about it, in Chinese; never the engine's own
// English text.
struct LoadFailure {
    std::string reason;
    std::string advice;
};
LoadFailure DescribeLoadFailure(const GError* error);

// The detail, when there is one, is the engine's own text, shown apart below the reason.
std::string LoadFailedPage(const std::string& url, const LoadFailure& failure,
                           const std::string& detail = {});
// Offers no way on to the site: a bad certificate is never accepted.
std::string InsecureConnectionPage(const std::string& url, unsigned problems);
// Offers a link that loads the page again (a new process is started for it).
std::string CrashedPage(const std::string& url);
// Stands for a form's result that was not loaded, because its data was not sent again.
std::string NotResentPage(const std::string& url);

}  // namespace browser
