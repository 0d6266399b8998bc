/* Preloaded into axohost by a test: as the program begins to make a file
 * whose name starts with ".axohost-", sends the process SIGTERM and holds the
 * making until the signal's handler, on a thread of this library's own, has
 * begun to wait for it (its first nanosleep). The end of the process so
 * begins while a file is being made, however busy the machine. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef int (*OpenatFunction)(int, const char*, int, ...);
typedef int (*NanosleepFunction)(const struct timespec*, struct timespec*);

static OpenatFunction gOpenat;
static NanosleepFunction gNanosleep;
static atomic_int gSent;
static atomic_int gHandlerWaits;

/* Takes the signal: the program's own threads hold it while they make a file. */
static void* takeSignals(void* unused)
{
    (void)unused;
    for (;;)
        pause();
    return NULL;
}

__attribute__((constructor)) static void start(void)
{
    gOpenat = (OpenatFunction)dlsym(RTLD_NEXT, "openat");
    gNanosleep = (NanosleepFunction)dlsym(RTLD_NEXT, "nanosleep");
    pthread_t thread;
    pthread_create(&thread, NULL, takeSignals, NULL);
}

static void endWhileMaking(const char* path, int flags)
{
    const char* const slash = strrchr(path, '/');
    const char* const name = slash != NULL ? slash + 1 : path;
    if ((flags & O_CREAT) == 0 || strncmp(name, ".axohost-", 9) != 0 || atomic_exchange(&gSent, 1) != 0)
        return;
    kill(getpid(), SIGTERM);
    /* At most ten seconds: a program that never waits is caught by its result. */
    for (int look = 0; look < 10000 && atomic_load(&gHandlerWaits) == 0; ++look) {
        const struct timespec pause = {0, 1000000};
        gNanosleep(&pause, NULL);
    }
}

int nanosleep(const struct timespec* duration, struct timespec* rest)
{
    if (atomic_load(&gSent) != 0)
        atomic_store(&gHandlerWaits, 1);
    return gNanosleep(duration, rest);
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | __O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    endWhileMaking(path, flags);
    return gOpenat(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
