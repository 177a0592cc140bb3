#pragma once

// Stands between the program and a few calls of the kernel, in this test executable only, to
// play file systems that refuse what the local disk does: the no-replace rename (network and
// user-space file systems answer EINVAL), hard links (EPERM), or an interrupted read.
namespace fileops_test {

struct Refusals {
    int renameFlags = 0;       // the error a rename with flags gets; 0: the kernel answers
    int link = 0;              // the error a hard link gets; 0: the kernel answers
    int interruptedReads = 0;  // how many reads to come are interrupted before they start
};

struct Calls {
    int renameWithFlags = 0;
    int link = 0;
};

// What the calls answer and how often they were made; cleared by each test's fixture.
Refusals& Refuse();
Calls& Made();

}  // namespace fileops_test
