// The plug-in's folders: the host's Resources folder and the plug-in's folder
// inside the user's Application Support folder.
#include "common/axoutils/AxoPath.h"

#include "plugin-interface/AudioEffectX.h"

#include <Carbon/CarbonFiles.h>

#include <cstdio>

namespace {

// Longest folder name kept; folderName has one more byte for the terminator.
constexpr size_t kPluginNameMax = 63;

} // namespace

AxoPath* createResourcesPath(AudioEffectX* effect)
{
    if (!effect)
        return nullptr;
    const char* hostFolder = effect->getHostFolder();
    if (!hostFolder)
        return nullptr;
    AxoPath* path = new AxoPath(hostFolder);
    // AxoPlugObject's operator new answers null rather than throwing, so this check can be
    // reached.
    if (!path)
        return nullptr;
    // append puts one slash between the host folder and "Resources"; when the text has no room for
    // it, the path is deleted and null answered.
    if (!path->append("Resources")) {
        delete path;
        return nullptr;
    }
    return path;
}

AxoPath* createApplicationSupportPath(AudioEffectX* effect, const char* name)
{
    char folderName[kPluginNameMax + 1] = {0};
    if (name) {
        std::snprintf(folderName, sizeof(folderName), "%s", name);
    } else if (effect) {
        // Plug-in names are at most 63 characters; a longer answer is cut here.
        char pluginName[256] = {0};
        effect->getPluginName(pluginName);
        std::snprintf(folderName, sizeof(folderName), "%s", pluginName);
    }
    if (!folderName[0])
        return nullptr;

    FSRef folder;
    // With kDontCreateFolder, a missing Application Support folder answers null instead of being
    // made.
    if (FSFindFolder(kUserDomain, kApplicationSupportFolderType, kDontCreateFolder, &folder) != noErr)
        return nullptr;
    char folderPath[AxoPath::kCapacity];
    if (FSRefMakePath(&folder, reinterpret_cast<UInt8*>(folderPath), sizeof(folderPath)) != noErr)
        return nullptr;
    AxoPath* path = new AxoPath(folderPath);
    if (!path)
        return nullptr;
    // appendFolderAndTest adds the name plus a trailing slash and answers false when that folder
    // does not exist, so the object is deleted.
    if (!path->appendFolderAndTest(folderName)) {
        delete path;
        return nullptr;
    }
    return path;
}
