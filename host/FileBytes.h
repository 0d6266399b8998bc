// Whole files as bytes, with the failure phrased for the user, and files that
// replace their target only once they are complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `what` names the file in messages ("MIDI file", "state file"). Only regular
// files are read (a FIFO or device would block or never end); a file larger
// than `limit` bytes is refused rather than read.
bool readWholeFile(const std::string& path, const char* what, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);
// The lines of a text file: a byte-order mark may open it; lines end with LF,
// CR LF or CR, and the last may end without one.
std::vector<std::string> textLines(const std::string& text);
// Text as a line of axohost's output may show it (a script's words, a file
// name, an instrument's names): control characters, a byte-order mark and
// bytes that are not UTF-8 become \xNN, and a backslash \\. A line goes
// through it once, as a whole: a message is built of the words as they came.
std::string printableText(const std::string& text);
// A word or name as a message shows it: past kLongestQuotedBytes bytes cut
// (before a character that would pass them) and followed by "...", so that a
// line stays a line however long the word; quoted() puts it between single
// quotes as well.
constexpr size_t kLongestQuotedBytes = 256;
std::string clipped(const std::string& text);
std::string quoted(const std::string& text);
// Where the first byte lies that does not begin well-formed UTF-8; npos when
// every byte does.
size_t firstNonUtf8Byte(const std::string& text);
// A byte as a message shows it: \xNN.
std::string hexByte(unsigned char byte);

// Written through a ReplacementFile: a failed write leaves an existing file as
// it was. `what`, when given, names the file in messages as for create().
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    const char* what = nullptr);

// A file written under a temporary name beside its target and renamed over the
// target by commit(), so the user's existing file survives any failure before
// that. Destroyed uncommitted, the temporary file is removed; so it is when the
// process is ended by a signal or an instrument's exit, once
// removeTemporaryFilesOnTermination() (ProcessGuard.h) has run.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Refuses a target that exists and is not a regular file with a name (a
    // pipe, a removed file). A target reached through symbolic links is
    // replaced, or made, where they point, and keeps its permissions; a new
    // one gets the usual permissions for a new file. A link in a sticky folder
    // that anyone may write to is followed only when it is the caller's own
    // or the folder owner's. Messages read "cannot write WHAT 'TARGET':
    // reason", WHAT left out when null.
    bool create(const std::string& targetPath, std::string& error, const char* what = nullptr);
    int descriptor() const { return fd; }
    // Closes the temporary file and puts it in the target's place.
    bool commit(std::string& error);
    // Closes and removes the temporary file; the target is untouched.
    void abandon();

private:
    void forgetTemporaryFile();

    int fd = -1;
    std::string target;         // "WHAT 'TARGET'" as the user named it, for messages
    int folder = -1;            // the target's folder, open while the temporary file is in it
    std::string finalName;      // the name there that is replaced
    std::string temporaryName;  // the temporary file's name there
    int removalSlot = -1;       // where the signal handler finds temporaryName
};
