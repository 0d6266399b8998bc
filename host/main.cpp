#include "host/HostCommands.h"

int main(int argc, char** argv)
{
    return runAxohost(argc, argv, stdout, stderr);
}
