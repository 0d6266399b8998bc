// How the axohost process ends: the temporary files that a terminating signal
// removes, the children that must not outlive it, and the standard streams and
// terminal line it leaves in order.
#pragma once

#include <string>
#include <sys/types.h>

// Makes a new file in the folder open at `folder`, named `name` with its
// trailing X's replaced by letters until the name is free (exclusively, so
// nothing already there is followed or overwritten; mode 0600, O_CLOEXEC),
// whose removal the handlers below have armed before any terminating signal
// can come: answers its descriptor, or -1 with errno set. `slot` is what
// disarmTemporaryFile() takes once the name is gone, -1 when none was free (a
// signal then leaves it). The folder stays open while the file is armed.
int createArmedTemporaryFile(int folder, std::string& name, int& slot);
// Renames the armed file `name` over `target`, both in `folder`, and disarms
// it; false with errno set when the rename fails.
//
// Neither this nor createArmedTemporaryFile() makes or renames anything once
// the process has begun to end (a handler or the exit hook below has begun),
// nor returns when the end begins while it works: the calling thread then
// waits for the end, which is near.
bool putArmedFileInPlace(int folder, const std::string& name, const std::string& target, int& slot);
void disarmTemporaryFile(int slot);

// Installs what every end of the process runs: handlers for every signal
// whose default ends the process and that can be caught (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, the real-time signals from SIGRTMIN on,
// the C library keeping those below it, SIGSEGV and the other faults among
// them), and a hook for an exit() before mainIsDone() (an instrument's).
// Each removes every armed temporary file, kills the dependent child's
// process group and reaps the child, ends every other child once this
// process adopts orphans, and ends an open terminal line. A handler then
// ends the process by the same signal, so that its parent sees the usual
// status (130, 143, 129 in a shell), a fault going on to what handled it
// before (a sanitizer's report); the exit hook says so on standard error in
// one line and ends with status 1. On the calling thread the handlers run on
// a stack of their own, so that they also follow a stack overflow. A signal
// that was ignored when this is called stays ignored. SIGXFSZ is ignored
// from then on, so that a file size limit fails the write instead. Meant for
// a program's main(), before any file is written.
void installEndHandlers();
// main() has done its work: the exit that follows is its own.
void mainIsDone();

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file the program opens (a trial load's report pipe among them) takes a
// standard stream's place. For main(), first.
void openClosedStandardStreams();

// Makes this process the reaper of every orphan among its descendants, so
// that the processes a trial load leaves, also those that left its process
// group, become its children and end with endEveryChild(). For main().
void adoptTrialOrphans();
bool adoptsTrialOrphans();
// Kills and reaps every child of the calling process, and the children they
// leave to it as their reaper, until none is left. Safe in a signal handler.
void endEveryChild();

// fork(), the child recorded before any terminating signal can come, so that
// the handlers above kill it and every process in the group of its own that it
// leads; forgetDependentChild() once it is reaped. The child returns with the
// signal mask it had.
pid_t forkDependentChild();
void forgetDependentChild();

// The terminal a progress line is showing on, -1 once the line is ended.
void setOpenTerminalLine(int descriptor);
