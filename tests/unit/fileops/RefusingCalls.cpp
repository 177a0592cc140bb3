/*
 * Puts own definitions of renameat2, link and read in front of the kernel. A test fills in
 * Refuse() first, and the wrapped calls then fail with the chosen errno or pass their arguments on
 * through a raw syscall. Made() counts a rename with flags or a link before the refusal is looked
 * up, so refused attempts are counted too.
 */
#include "tests/unit/fileops/RefusingCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace fileops_test {

Refusals& Refuse() {
    static Refusals refusals;
    return refusals;
}

Calls& Made() {
    static Calls calls;
    return calls;
}

}  // namespace fileops_test

// These definitions take the place of the C library's for the code linked into this test.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (flags != 0) {
        ++fileops_test::Made().renameWithFlags;
        if (const int error = fileops_test::Refuse().renameFlags; error != 0) {
            errno = error;
            return -1;
        }
    }
    // A plain rename, with flags 0, comes straight here, uncounted and never refused.
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
    ++fileops_test::Made().link;
    if (const int error = fileops_test::Refuse().link; error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    if (int& left = fileops_test::Refuse().interruptedReads; left > 0) {
        --left;
        errno = EINTR;
        return -1;
    }
    return syscall(SYS_read, fd, buffer, size);
}
