// A fresh folder under the system's temporary folder, removed with its contents.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// The whole file; empty when it cannot be read.
inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return bytes;
}

class TempFolder
{
public:
    // Named /tmp/<prefix>-XXXXXX.
    explicit TempFolder(const std::string& prefix = "axoutils")
    {
        // mkdtemp replaces the six X characters in place and creates the folder; if it fails, root
        // stays empty and the destructor removes nothing.
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        root = made ? made : "";
    }
    ~TempFolder()
    {
        if (!root.empty())
            nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string file(const std::string& name) const { return root + "/" + name; }

    // mkdir makes one level only, so parents must be made first, as the tests do with Library.
    void makeFolder(const std::string& name) const { mkdir(file(name).c_str(), 0755); }

    void write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        FILE* f = std::fopen(file(name).c_str(), "wb");
        if (!f)
            return;
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::vector<unsigned char> read(const std::string& name) const { return readBytes(file(name)); }

    bool exists(const std::string& name) const
    {
        struct stat status;
        return ::stat(file(name).c_str(), &status) == 0;
    }

    std::string root;

private:
    static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }
};

// Deterministic bytes, so a file can be checked against a fresh call; for example i = 2 gives 262
// & 0xff = 6. A shorter pattern is always a prefix of a longer one.
inline std::vector<unsigned char> patternBytes(size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + i / 251) & 0xff);
    return bytes;
}
