// The axohost command line: info, render, play, state and editor.
// Exit status: 0 success, 1 failure (one message on standard error), 2 usage error.
#pragma once

#include <cstdio>

enum AxohostExitStatus
{
    kExitSuccess = 0,
    kExitFailure = 1,
    kExitUsage = 2,
};

int runAxohost(int argc, const char* const* argv, FILE* out, FILE* err);
