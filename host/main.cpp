#include "host/FileBytes.h"
#include "host/HostCommands.h"

int main(int argc, char** argv)
{
    // The program, not the library the tests link, owns the process's signals.
    removeTemporaryFilesOnTermination();
    return runAxohost(argc, argv, stdout, stderr);
}
