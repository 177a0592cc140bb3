#pragma once

namespace testsupport {

// Makes every wx assertion fail the running test instead of asking on a dialog or going by
// unnoticed: an assertion is a fault of the code under test, whatever its input was.
void FailTestsOnWxAssert();

}  // namespace testsupport
