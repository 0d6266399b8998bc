/* Preloaded into axohost by a test: steps in once as the program makes or
 * renames a file whose name starts with ".axohost-", as the environment
 * variable AXO_TEST_AT_TEMPORARY_FILE says:
 *   term-as-made      sends the process SIGTERM as the file is about to be
 *                     made (by openat or mkostemp, whichever the program uses)
 *   term-once-made    sends it once the file is made, before the call returns
 *   term-as-renamed   sends it as the file is about to be renamed into place
 *   exit-as-renamed   ...or calls exit(3) on a thread of this library's own
 *   fault-as-renamed  ...or writes there to a page it may not write
 *   link:PATH         plants a symbolic link to PATH at the very name the
 *                     program is about to make
 * A signal is taken on that thread of its own, as the program's threads hold
 * it while they make or rename a file. Once an end has begun, the making or
 * renaming is held until the end has begun to wait for it (another thread's
 * first nanosleep), so the end begins while a file is in hand however busy
 * the machine; after a rename the end is held in turn until the thread that
 * renamed waits (its pause), or two seconds, so that a thread that goes on
 * instead has the time to end the process first. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef int (*OpenatFunction)(int, const char*, int, ...);
typedef int (*MkostempFunction)(char*, int);
typedef int (*RenameatFunction)(int, const char*, int, const char*);
typedef int (*NanosleepFunction)(const struct timespec*, struct timespec*);
typedef int (*PauseFunction)(void);

static OpenatFunction gOpenat;
static MkostempFunction gMkostemp;
static RenameatFunction gRenameat;
static NanosleepFunction gNanosleep;
static PauseFunction gPause;
static const char* gStep = "";
static sem_t gEndAsked;
static atomic_int gStepped;
static pthread_t gStepper;
static atomic_int gEndWaits;
static atomic_int gRenamed;
static atomic_int gStepperWaits;

static void pauseAMillisecond(void)
{
    const struct timespec pause = {0, 1000000};
    gNanosleep(&pause, NULL);
}

/* Takes the signals, and ends the process when asked. */
static void* endOnRequest(void* unused)
{
    (void)unused;
    while (sem_wait(&gEndAsked) != 0) {
    }
    if (strcmp(gStep, "exit-as-renamed") == 0)
        exit(3);
    void* const page = mmap(NULL, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *(volatile int*)page = 1;
    return NULL;
}

__attribute__((constructor)) static void start(void)
{
    gOpenat = (OpenatFunction)dlsym(RTLD_NEXT, "openat");
    gMkostemp = (MkostempFunction)dlsym(RTLD_NEXT, "mkostemp");
    gRenameat = (RenameatFunction)dlsym(RTLD_NEXT, "renameat");
    gNanosleep = (NanosleepFunction)dlsym(RTLD_NEXT, "nanosleep");
    gPause = (PauseFunction)dlsym(RTLD_NEXT, "pause");
    const char* const step = getenv("AXO_TEST_AT_TEMPORARY_FILE");
    if (step != NULL)
        gStep = step;
    sem_init(&gEndAsked, 0, 0);
    pthread_t thread;
    pthread_create(&thread, NULL, endOnRequest, NULL);
}

static int isTemporaryName(const char* path)
{
    const char* const slash = strrchr(path, '/');
    return strncmp(slash != NULL ? slash + 1 : path, ".axohost-", 9) == 0;
}

/* True the first time only, for a step that begins with `prefix`. */
static int takeStep(const char* path, const char* prefix)
{
    if (!isTemporaryName(path) || strncmp(gStep, prefix, strlen(prefix)) != 0 || atomic_exchange(&gStepped, 1) != 0)
        return 0;
    gStepper = pthread_self();
    return 1;
}

/* At most ten seconds: a program that never waits is caught by its result. */
static void beginTheEndAndHold(void)
{
    if (strncmp(gStep, "term-", 5) == 0)
        kill(getpid(), SIGTERM);
    else
        sem_post(&gEndAsked);
    for (int look = 0; look < 10000 && atomic_load(&gEndWaits) == 0; ++look)
        pauseAMillisecond();
}

int nanosleep(const struct timespec* duration, struct timespec* rest)
{
    if (atomic_load(&gStepped) != 0 && !pthread_equal(pthread_self(), gStepper)) {
        atomic_store(&gEndWaits, 1);
        if (strstr(gStep, "-as-renamed") != NULL) {
            for (int look = 0; look < 10000 && atomic_load(&gRenamed) == 0; ++look)
                pauseAMillisecond();
            for (int look = 0; look < 2000 && atomic_load(&gStepperWaits) == 0; ++look)
                pauseAMillisecond();
        }
    }
    return gNanosleep(duration, rest);
}

int pause(void)
{
    if (atomic_load(&gStepped) != 0 && pthread_equal(pthread_self(), gStepper))
        atomic_store(&gStepperWaits, 1);
    return gPause();
}

/* Before a call that makes `path`: true when the end is to begin once it is made. */
static int endsOnceMade(const char* path)
{
    if (takeStep(path, "term-as-made")) {
        beginTheEndAndHold();
        return 0;
    }
    return takeStep(path, "term-once-made");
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
    if ((flags & O_CREAT) == 0)
        return gOpenat(folder, path, flags, mode);
    if (takeStep(path, "link:"))
        symlinkat(gStep + 5, folder, path);
    const int onceMade = endsOnceMade(path);
    const int fd = gOpenat(folder, path, flags, mode);
    if (onceMade && fd >= 0)
        beginTheEndAndHold();
    return fd;
}

int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

int mkostemp(char* pattern, int flags)
{
    const int onceMade = endsOnceMade(pattern);
    const int fd = gMkostemp(pattern, flags);
    if (onceMade && fd >= 0)
        beginTheEndAndHold();
    return fd;
}

int mkostemp64(char* pattern, int flags) __attribute__((alias("mkostemp")));

int mkstemp(char* pattern)
{
    return mkostemp(pattern, 0);
}

int mkstemp64(char* pattern) __attribute__((alias("mkstemp")));

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (!takeStep(from, "term-as-renamed") && !takeStep(from, "exit-as-renamed") &&
        !takeStep(from, "fault-as-renamed"))
        return gRenameat(fromFolder, from, toFolder, to);
    beginTheEndAndHold();
    const int result = gRenameat(fromFolder, from, toFolder, to);
    atomic_store(&gRenamed, 1);
    return result;
}

int rename(const char* from, const char* to)
{
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}
