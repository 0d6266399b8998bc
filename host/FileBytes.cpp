#include "host/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool readWholeFile(const std::string& path, const char* what, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error)
{
    bytes.clear();
    FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::string("cannot open ") + what + " '" + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = std::string("cannot read ") + what + " '" + path + "'";
        return false;
    }
    if (bytes.size() > limit) {
        error = std::string(what) + " '" + path + "' is too large";
        return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}
