/*
 * Holds what a file-selector run needs: heap copies of the title, start directory and default save
 * name, the accepted file types as copied CFileExtension entries, and the chosen paths. Every
 * string setter goes through replaceCopy, so each slot owns its text or is null. The platform
 * subclass fills results through addResult while a run ends, and the destructor frees all of it.
 */
#include "lattice-compact/CFileSelector.h"

#include <cstdlib>
#include <cstring>

namespace Lattice {

const char* const kMsgFileSelectorSelectEnd = "CNewFileSelector Select End Message";

namespace {

char* copyOf(const char* text)
{
    return text ? strdup(text) : nullptr;
}

void replaceCopy(char*& slot, const char* text)
{
    // The copy is taken before the old text is freed, so passing the slot's own string back in
    // still works.
    char* const copy = copyOf(text);
    std::free(slot);
    slot = copy;
}

} // namespace

// ---------------------------------------------------------------------------
// CFileExtension
// ---------------------------------------------------------------------------
CFileExtension::CFileExtension(const char* description, const char* extension, const char* mimeType,
                               uint32_t macType)
    : macType(macType)
{
    init(description, extension, mimeType);
}

// A fresh base object, and new heap copies through init, so the two entries never share text.
CFileExtension::CFileExtension(const CFileExtension& other) : CBaseObject(), macType(other.macType)
{
    init(other.description, other.extension, other.mimeType);
}

CFileExtension::~CFileExtension()
{
    std::free(description);
    std::free(extension);
    std::free(mimeType);
}

void CFileExtension::init(const char* newDescription, const char* newExtension, const char* newMimeType)
{
    description = copyOf(newDescription);
    extension = copyOf(newExtension);
    mimeType = copyOf(newMimeType);
}

bool CFileExtension::operator==(const CFileExtension& other) const
{
    // Keys are tried in order and a match on any one is enough: ("Text", "txt") equals ("Plain",
    // "txt", "text/plain"). Two entries with no extension, no MIME type and Mac type 0 are never
    // equal.
    if (extension && other.extension && std::strcmp(extension, other.extension) == 0)
        return true;
    if (mimeType && other.mimeType && std::strcmp(mimeType, other.mimeType) == 0)
        return true;
    return macType != 0 && macType == other.macType;
}

const CFileExtension& allFilesExtension()
{
    // Built on the first call and kept for the program's life; its extension is the empty string,
    // not null.
    static const CFileExtension allFiles("All Files", "");
    return allFiles;
}

// ---------------------------------------------------------------------------
// CNewFileSelector
// ---------------------------------------------------------------------------
CNewFileSelector::CNewFileSelector(CFrame* frame) : frame(frame) {}

CNewFileSelector::~CNewFileSelector()
{
    // Null frees each string and leaves the slot empty.
    setTitle(nullptr);
    setInitialDirectory(nullptr);
    setDefaultSaveName(nullptr);
    for (char* path : results)
        std::free(path);
    results.clear();
    // The default points into extensions, so it is cleared before the list goes.
    defaultExtension = nullptr;
    extensions.clear();
}

void CNewFileSelector::setTitle(const char* text)
{
    replaceCopy(title, text);
}

void CNewFileSelector::setInitialDirectory(const char* directory)
{
    replaceCopy(initialDirectory, directory);
}

void CNewFileSelector::setDefaultSaveName(const char* name)
{
    replaceCopy(defaultSaveName, name);
}

void CNewFileSelector::addFileExtension(const CFileExtension& extension)
{
    extensions.emplace_back(extension);
}

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension)
{
    if (defaultExtension)
        return;
    for (const CFileExtension& entry : extensions) {
        if (entry == extension) {
            // The pointer stays valid as later entries are appended, because list nodes never
            // move.
            defaultExtension = &entry;
            return;
        }
    }
    extensions.emplace_back(extension);
    defaultExtension = &extensions.back();
}

const char* CNewFileSelector::getResult(int64_t index) const
{
    // Negative indices fail here too.
    if (index < 0 || index >= int64_t(results.size()))
        return nullptr;
    return results[size_t(index)];
}

void CNewFileSelector::addResult(const char* path)
{
    // A null path stores a null entry, which getResult then answers as null.
    results.push_back(copyOf(path));
}

} // namespace Lattice
