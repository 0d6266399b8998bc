/*
 * Checks a bundle's property list and its shared object. bundleExecutableName streams an
 * Info.plist through expat, whose three callbacks share one PropertyListScan, and accepts the
 * CFBundleExecutable string only when it is a plain file name. sharedObjectProblem opens a file
 * and, for a regular file, has headersProblem compare its ELF header with this machine and check
 * every program and section header against the file size. Each problem comes back as a one-line
 * reason, and an empty string means none was found.
 */
#include "host/BundleChecks.h"

#include "host/MessageText.h"

#include <elf.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Info.plist
// ---------------------------------------------------------------------------
constexpr char kExecutableKey[] = "CFBundleExecutable";
// Limits both the accepted executable name and how much text the parser collects.
constexpr size_t kLongestFileName = 255;
constexpr int kEntryDepth = 3;  // plist > dict > key or value

// State the expat callbacks share through the parser's user data; found and executable keep the
// first CFBundleExecutable string seen.
struct PropertyListScan
{
    int depth = 0;
    bool collecting = false;
    std::string text;
    std::string lastKey;  // the key the next value belongs to, at the entry depth
    bool found = false;
    std::string executable;
};

// Depth counts every element, so in plist, dict, key the key is at depth 3. Only key and string
// elements at that depth collect text, so a nested dict or an integer value collects none.
void XMLCALL startElement(void* data, const XML_Char* element, const XML_Char**)
{
    PropertyListScan& scan = *static_cast<PropertyListScan*>(data);
    ++scan.depth;
    if (scan.depth == kEntryDepth) {
        scan.collecting = std::strcmp(element, "key") == 0 || std::strcmp(element, "string") == 0;
        scan.text.clear();
    }
}

void XMLCALL endElement(void* data, const XML_Char* element)
{
    PropertyListScan& scan = *static_cast<PropertyListScan*>(data);
    if (scan.depth == kEntryDepth) {
        if (std::strcmp(element, "key") == 0) {
            scan.lastKey = scan.text;
        } else {
            // Only a string value that directly follows the key counts, and only the first such
            // pair; a later duplicate key is ignored.
            if (!scan.found && scan.lastKey == kExecutableKey && std::strcmp(element, "string") == 0) {
                scan.found = true;
                scan.executable = scan.text;
            }
            // Any value at entry depth clears the key, so a key whose value is not a string cannot
            // pair with a later string.
            scan.lastKey.clear();
        }
        scan.collecting = false;
    }
    --scan.depth;
}

// Expat may deliver text in pieces. Appending stops once the text passes 255 characters, which
// leaves the name too long for isPlainFileName rather than cutting it to a shorter, different
// name.
void XMLCALL characters(void* data, const XML_Char* text, int length)
{
    PropertyListScan& scan = *static_cast<PropertyListScan*>(data);
    if (scan.collecting && scan.text.size() <= kLongestFileName)
        scan.text.append(text, size_t(length));
}

// A name that stays inside Contents/MacOS.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestFileName || name == "." || name == "..")
        return false;
    for (const char letter : name) {
        if (letter == '/' || static_cast<unsigned char>(letter) < 0x20)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// ELF
// ---------------------------------------------------------------------------
#if defined(__x86_64__)
constexpr Elf64_Half kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kThisMachine = EM_AARCH64;
#else
// With an unknown processor, headersProblem skips the machine check.
constexpr Elf64_Half kThisMachine = EM_NONE;  // not checked
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kThisByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kThisByteOrder = ELFDATA2MSB;
#endif

// Subtracting instead of adding avoids wrapping: offset 100, length 50 and size 120 fail because
// 50 exceeds 20, and a huge length cannot overflow back into range.
bool inside(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// pread can return fewer bytes than asked, so reading resumes where it stopped; an interrupted
// read is retried, and end of file or an error gives false.
bool readAt(int fd, void* target, size_t length, uint64_t offset)
{
    auto* bytes = static_cast<uint8_t*>(target);
    while (length > 0) {
        const ssize_t got = pread(fd, bytes, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        length -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

std::string headersProblem(int fd, uint64_t size)
{
    Elf64_Ehdr header {};
    // The identification bytes are read first, so a short or foreign file is reported as not ELF
    // rather than as truncated.
    if (size < EI_NIDENT || !readAt(fd, header.e_ident, EI_NIDENT, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF shared object";
    if (header.e_ident[EI_CLASS] != ELFCLASS64)
        return "not a 64-bit ELF file";
    if (header.e_ident[EI_DATA] != kThisByteOrder)
        return "an ELF file of the other byte order";
    if (size < sizeof(header) || !readAt(fd, &header, sizeof(header), 0))
        return "damaged (truncated inside its ELF header)";
    if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT ||
        header.e_ehsize != sizeof(Elf64_Ehdr))
        return "damaged (bad ELF header)";
    if (header.e_type != ET_DYN)
        return "an ELF file but not a shared object";
    if (kThisMachine != EM_NONE && header.e_machine != kThisMachine)
        return "built for another kind of processor (ELF machine " + std::to_string(header.e_machine) + ")";

    if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        !inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), size))
        return "damaged (its program headers lie outside the file)";
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
        return "damaged (program headers unreadable)";
    bool loads = false;
    bool dynamic = false;
    for (const Elf64_Phdr& segment : segments) {
        // Unused entries are skipped; every other segment must lie inside the file, and a shared
        // object needs at least one loadable and one dynamic segment.
        if (segment.p_type == PT_NULL)
            continue;
        if (!inside(segment.p_offset, segment.p_filesz, size))
            return "damaged (truncated: a segment runs past the end of the file)";
        if (segment.p_type == PT_LOAD) {
            loads = true;
            // A loadable segment cannot hold more bytes on disk than it occupies in memory.
            if (segment.p_filesz > segment.p_memsz)
                return "damaged (a segment larger in the file than in memory)";
        }
        dynamic = dynamic || segment.p_type == PT_DYNAMIC;
    }
    if (!loads || !dynamic)
        return "damaged (no loadable or dynamic segment)";

    // Sections: the count may live in the first section header when it is large.
    if (header.e_shoff == 0)
        return std::string();
    if (header.e_shentsize != sizeof(Elf64_Shdr) || !inside(header.e_shoff, sizeof(Elf64_Shdr), size))
        return "damaged (truncated: its section headers lie outside the file)";
    uint64_t count = header.e_shnum;
    // When e_shnum is zero, the real count is in the first section header's sh_size, as ELF's
    // extended numbering has it.
    if (count == 0) {
        Elf64_Shdr first {};
        if (!readAt(fd, &first, sizeof(first), header.e_shoff))
            return "damaged (section headers unreadable)";
        count = first.sh_size;
    }
    // Dividing the size first keeps count times the entry size from overflowing before inside
    // checks it.
    if (count > size / sizeof(Elf64_Shdr) || !inside(header.e_shoff, count * sizeof(Elf64_Shdr), size))
        return "damaged (truncated: its section headers lie outside the file)";
    // SHN_XINDEX and SHN_UNDEF are accepted as they stand; any other index must name an existing
    // section.
    if (header.e_shstrndx != SHN_XINDEX && header.e_shstrndx >= count && header.e_shstrndx != SHN_UNDEF)
        return "damaged (bad section name table index)";
    std::vector<Elf64_Shdr> sections(count);
    if (!readAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff))
        return "damaged (section headers unreadable)";
    for (const Elf64_Shdr& section : sections) {
        // NOBITS and NULL sections take no bytes in the file, so their offsets are not checked.
        if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
            !inside(section.sh_offset, section.sh_size, size))
            return "damaged (truncated: a section runs past the end of the file)";
    }
    return std::string();
}

} // namespace

bool bundleExecutableName(const std::vector<uint8_t>& propertyList, std::string& name, std::string& error)
{
    PropertyListScan scan;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        error = "out of memory reading the property list";
        return false;
    }
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characters);
    const bool parsed = XML_Parse(parser, reinterpret_cast<const char*>(propertyList.data()),
                                  int(propertyList.size()), XML_TRUE) == XML_STATUS_OK;
    // The line and the reason are read before the parser is freed.
    const unsigned long line = XML_GetCurrentLineNumber(parser);
    const std::string reason = parsed ? std::string() : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    if (!parsed) {
        error = "not a readable property list (" + reason + " at line " + std::to_string(line) + ")";
        return false;
    }
    if (!scan.found) {
        error = std::string("names no ") + kExecutableKey;
        return false;
    }
    if (!isPlainFileName(scan.executable)) {
        error = std::string("names an unusable ") + kExecutableKey + " " + quoted(scan.executable);
        return false;
    }
    name = scan.executable;
    return true;
}

std::string sharedObjectProblem(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device before the regular-file check
    // turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot be opened: ") + systemReason(errno);
    struct stat info {};
    std::string problem;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = "not a regular file";
    else
        problem = headersProblem(fd, uint64_t(info.st_size));
    ::close(fd);
    return problem;
}
