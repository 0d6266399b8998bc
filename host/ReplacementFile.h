// Files that replace their target only once they are complete, and the walk
// that finds where a target lies as the system would open it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file written under a temporary name beside its target and renamed over the
// target by commit(), so the user's existing file survives any failure before
// that. Destroyed uncommitted, the temporary file is removed; so it is when the
// process is ended by a signal or an instrument's exit, once
// installEndHandlers() (ProcessGuard.h) has run.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Refuses a target that exists and is not a regular file with a name (a
    // pipe, a removed file). A target reached through symbolic links is
    // replaced, or made, where they point, and keeps its permission bits (no
    // set-user-ID or set-group-ID bit); a new one gets the usual permissions
    // for a new file. A link in a sticky folder that anyone may write to is
    // followed, and an existing file in a sticky folder that others or its
    // group may write to is replaced, only when it is the caller's own or the
    // folder owner's. Of the links under /proc only a process's descriptors
    // lead to a file. Messages read as failure() words them.
    bool create(const std::string& targetPath, std::string& error, const char* what = nullptr);
    int descriptor() const { return fd; }
    // Closes the temporary file and puts it in the target's place.
    bool commit(std::string& error);
    // Closes and removes the temporary file; the target is untouched.
    void abandon();
    // "cannot write WHAT 'TARGET': reason", WHAT as create() was given it
    // (left out when null), TARGET as the user named it.
    std::string failure(const std::string& reason) const;
    // Sets `error` to failure(reason) and abandons the file: false.
    bool fail(const std::string& reason, std::string& error);

private:
    void forgetTemporaryFile();

    int fd = -1;
    std::string target;         // "WHAT 'TARGET'" as the user named it, for messages
    int folder = -1;            // the target's folder, open while the temporary file is in it
    std::string finalName;      // the name there that is replaced
    std::string temporaryName;  // the temporary file's name there
    int removalSlot = -1;       // where the signal handler finds temporaryName
};

// Written through a ReplacementFile: a failed write leaves an existing file as
// it was. `what`, when given, names the file in messages as for create().
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    const char* what = nullptr);
