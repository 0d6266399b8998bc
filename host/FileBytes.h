// Whole files as bytes, with the failure phrased for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `what` names the file in messages ("MIDI file", "state file"); a file larger
// than `limit` bytes is refused rather than read.
bool readWholeFile(const std::string& path, const char* what, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
