/* Preloaded into a program: process_vm_readv fails as a seccomp filter or a
 * container profile makes it fail, with EPERM, or with ENOSYS when
 * AXO_TEST_VM_READ_ERROR is ENOSYS. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>

ssize_t process_vm_readv(pid_t process, const struct iovec* local, unsigned long localCount,
                         const struct iovec* remote, unsigned long remoteCount, unsigned long flags)
{
    const char* const error = getenv("AXO_TEST_VM_READ_ERROR");
    (void)process;
    (void)local;
    (void)localCount;
    (void)remote;
    (void)remoteCount;
    (void)flags;
    errno = error != NULL && strcmp(error, "ENOSYS") == 0 ? ENOSYS : EPERM;
    return -1;
}
