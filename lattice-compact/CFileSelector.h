// The platform-neutral face of the compact toolkit's file selector: a request
// to open files, name a file to save or choose a folder, with the file types
// it accepts. The Cocoa layer's CocoaFileSelector runs it as a panel.
#pragma once

#include "lattice-compact/CBaseObject.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Lattice {

class CFrame;

// Sent to the run's delegate, with the selector as sender, when a run ends
// (chosen or cancelled). Receivers compare the pointer, never the text.
extern const char* const kMsgFileSelectorSelectEnd;

class CFileExtension : public CBaseObject
{
public:
    CFileExtension(const char* description, const char* extension, const char* mimeType = nullptr,
                   uint32_t macType = 0);
    CFileExtension(const CFileExtension& other);
    CFileExtension& operator=(const CFileExtension&) = delete;
    ~CFileExtension() override;

    // Equal when both hold the same extension text, or both the same MIME
    // type, or both the same non-zero Mac type; a key that differs leaves
    // the others to decide, and the description never counts.
    bool operator==(const CFileExtension& other) const;

    const char* getDescription() const { return description; }
    const char* getExtension() const { return extension; }
    const char* getMimeType() const { return mimeType; }
    uint32_t getMacType() const { return macType; }

private:
    void init(const char* newDescription, const char* newExtension, const char* newMimeType);

    char* description = nullptr;  // heap copies, or null
    char* extension = nullptr;
    char* mimeType = nullptr;
    uint32_t macType = 0;  // four-character code, 0 for none
};

// "All Files": any extension, made on first use, gone at unload.
const CFileExtension& allFilesExtension();

class CNewFileSelector : public CBaseObject
{
public:
    explicit CNewFileSelector(CFrame* frame);
    ~CNewFileSelector() override;

    // What the platform class does: a run that tells the delegate when it
    // ends (as a sheet when it can), a cancel of the panel it shows, and a
    // modal run. Both runs answer true once they started.
    virtual bool runInternal(CBaseObject* delegate) = 0;
    virtual void cancelInternal() = 0;
    virtual bool runModalInternal() = 0;

    // Null clears.
    void setTitle(const char* title);
    void setInitialDirectory(const char* directory);
    void setDefaultSaveName(const char* name);
    // A copy is appended.
    void addFileExtension(const CFileExtension& extension);
    // Only the first call counts: the first equal entry of the list becomes
    // the default, or a copy appended when there is none.
    void setDefaultExtension(const CFileExtension& extension);
    void setAllowMultipleSelection(bool state) { allowMultipleSelection = state; }

    CFrame* getFrame() const { return frame; }
    const char* getTitle() const { return title; }
    const char* getInitialDirectory() const { return initialDirectory; }
    const char* getDefaultSaveName() const { return defaultSaveName; }
    const CFileExtension* getDefaultExtension() const { return defaultExtension; }
    bool getAllowMultipleSelection() const { return allowMultipleSelection; }
    const std::list<CFileExtension>& getExtensions() const { return extensions; }

    // The chosen paths (UTF-8) of every run that ended with OK, in order:
    // nothing clears them between runs.
    int64_t getNumResults() const { return int64_t(results.size()); }
    // Null past the end.
    const char* getResult(int64_t index) const;

protected:
    // Takes a heap copy of the text.
    void addResult(const char* path);

    CFrame* frame;  // carries the panel as a sheet on its host window
    char* title = nullptr;
    char* initialDirectory = nullptr;
    char* defaultSaveName = nullptr;
    const CFileExtension* defaultExtension = nullptr;  // an entry of extensions
    bool allowMultipleSelection = false;
    std::list<CFileExtension> extensions;  // a list, so the default's address holds
    std::vector<char*> results;            // heap copies
};

} // namespace Lattice
