/* Preloaded into a program: every look at one child that must not block
 * (waitpid or waitid with WNOHANG) first waits, without reaping, until that
 * child has ended. A program that looks at a child's pipe and then at the
 * child is so held between the two looks while the child finishes, as a
 * loaded machine may hold it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

typedef int (*WaitidFunction)(idtype_t, id_t, siginfo_t*, int);
typedef pid_t (*WaitpidFunction)(pid_t, int*, int);

static int realWaitid(idtype_t type, id_t id, siginfo_t* info, int options)
{
    static WaitidFunction next;
    if (next == NULL)
        next = (WaitidFunction)dlsym(RTLD_NEXT, "waitid");
    return next(type, id, info, options);
}

static void awaitEnd(pid_t child)
{
    siginfo_t info;
    while (realWaitid(P_PID, (id_t)child, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

pid_t waitpid(pid_t child, int* status, int options)
{
    static WaitpidFunction next;
    if (next == NULL)
        next = (WaitpidFunction)dlsym(RTLD_NEXT, "waitpid");
    if (child > 0 && (options & WNOHANG) != 0)
        awaitEnd(child);
    return next(child, status, options);
}

int waitid(idtype_t type, id_t id, siginfo_t* info, int options)
{
    if (type == P_PID && (options & WNOHANG) != 0)
        awaitEnd((pid_t)id);
    return realWaitid(type, id, info, options);
}
