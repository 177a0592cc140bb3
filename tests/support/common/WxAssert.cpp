/*
 * Turns a failing wx assertion into a non-fatal GoogleTest failure at the assertion's own file and
 * line, so the test goes on and can report more than one.
 */
#include "tests/support/common/WxAssert.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace testsupport {
namespace {

void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << condition.utf8_string() << " in " << function.utf8_string() << ": "
        << message.utf8_string();
}

}  // namespace

void FailTestsOnWxAssert() {
    wxSetAssertHandler(FailOnAssert);
}

}  // namespace testsupport
