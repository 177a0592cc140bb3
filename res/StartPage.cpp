/*
 * Copies the embedded start page into a string, leaving its placeholders unfilled.
 */
#include "res/StartPage.h"

#include "res/Embedded.h"

namespace res {

std::string StartPageHtml() {
    const auto bytes = embedded::StartPage();
    return {bytes.begin(), bytes.end()};
}

}  // namespace res
