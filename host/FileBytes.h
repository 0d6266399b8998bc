// Whole files read as bytes, with the failure phrased for the user, and the
// lines of the text they hold.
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
