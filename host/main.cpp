#include "host/HostCommands.h"
#include "host/ProcessGuard.h"

#include <signal.h>

int main(int argc, char** argv)
{
    // Before anything is opened: a closed standard stream would otherwise be
    // the next file's descriptor, and the file would get the stream's output.
    openClosedStandardStreams();
    // The program, not the library the tests link, owns the process's signals
    // and the processes a trial leaves.
    installEndHandlers();
    adoptTrialOrphans();
    // Ignored by whoever started the host, SIGCHLD would have the system reap
    // the trial process before the host learns how it ended.
    signal(SIGCHLD, SIG_DFL);
    const int status = runAxohost(argc, argv, stdout, stderr);
    mainIsDone();
    return status;
}
