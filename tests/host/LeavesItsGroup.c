/* A test bundle that starts a process which leaves the process group it was
 * started in, as a daemon does. The environment says how and when:
 *   AXO_TEST_ESCAPE_PID_FILE  where the started process's number is written;
 *                             only a run that makes this file starts one
 *   AXO_TEST_ESCAPE_HOW       setsid (the default), setpgid, or daemon (setsid,
 *                             then a second fork whose first half exits)
 *   AXO_TEST_ESCAPE_AT        load (an initialiser, the default) or unload (a
 *                             finaliser)
 *   AXO_TEST_ESCAPE_HANG      set: the initialiser then never returns
 * The started process sleeps until it is killed. AXOPluginMain gives no
 * effect record: the host refuses the bundle, and no more is needed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static const char* setting(const char* name, const char* otherwise)
{
    const char* const value = getenv(name);
    return value != NULL && value[0] != '\0' ? value : otherwise;
}

/* Becomes the process that leaves the group, and writes its number on `report`. */
static void leaveTheGroup(int report)
{
    const char* const how = setting("AXO_TEST_ESCAPE_HOW", "setsid");
    if (strcmp(how, "setpgid") == 0) {
        setpgid(0, 0);
    } else {
        setsid();
        if (strcmp(how, "daemon") == 0 && fork() != 0)
            _exit(0);
    }
    char line[32];
    const int length = snprintf(line, sizeof line, "%d\n", (int)getpid());
    if (write(report, line, (size_t)length) != length)
        _exit(1);
    close(report);
    for (;;)
        pause();
}

static void startProcess(void)
{
    const char* const path = getenv("AXO_TEST_ESCAPE_PID_FILE");
    if (path == NULL)
        return;
    const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0)
        return;  /* an earlier run started it */
    int report[2];
    if (pipe(report) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        leaveTheGroup(report[1]);
    }
    close(report[1]);
    char line[32] = {0};
    size_t got = 0;
    for (ssize_t n; got < sizeof line - 1 && (n = read(report[0], line + got, sizeof line - 1 - got)) > 0;)
        got += (size_t)n;
    close(report[0]);
    if (child > 0 && strcmp(setting("AXO_TEST_ESCAPE_HOW", "setsid"), "daemon") == 0)
        waitpid(child, NULL, 0);
    /* Written whole only once the process runs, so that a reader never sees half a number. */
    if (write(file, line, got) != (ssize_t)got)
        _exit(1);
    close(file);
}

__attribute__((constructor)) static void loaded(void)
{
    if (strcmp(setting("AXO_TEST_ESCAPE_AT", "load"), "load") == 0)
        startProcess();
    if (getenv("AXO_TEST_ESCAPE_HANG") != NULL)
        for (;;)
            pause();
}

__attribute__((destructor)) static void unloaded(void)
{
    if (strcmp(setting("AXO_TEST_ESCAPE_AT", "load"), "unload") == 0)
        startProcess();
}

__attribute__((visibility("default"))) void* AXOPluginMain(void* callback)
{
    (void)callback;
    return NULL;
}
