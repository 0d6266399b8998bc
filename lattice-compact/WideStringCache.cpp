/*
 * Keeps one process-wide cache of widened texts and characters. getWideStringCache builds it once
 * under std::call_once and registers destroyWideStringCache for unload. Text copies are keyed by
 * pointer, so equal texts at different addresses get separate copies. startWideStringCache only
 * forces that first build.
 */
#include "lattice-compact/WideStringCache.h"

#include "common/ModuleUnload.h"
#include "lattice-compact/CompactStartup.h"

#include <cstring>
#include <map>
#include <mutex>

namespace Lattice {

class WideStringCache
{
public:
    std::map<const char*, uint16_t*> copies;
    std::map<char, uint16_t> characters;
};

namespace {

WideStringCache* gCache = nullptr;
std::once_flag gCacheOnce;

uint16_t widen(char narrow)
{
    // The cast through signed char makes bytes above 0x7F sign-extend: byte 0xE9 becomes 0xFFE9,
    // not 0x00E9.
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(narrow)));
}

} // namespace

WideStringCache* getWideStringCache()
{
    std::call_once(gCacheOnce, [] {
        gCache = new WideStringCache;
        axo::releaseAtModuleUnload<destroyWideStringCache>();
    });
    return gCache;
}

const uint16_t* toWideStringCached(WideStringCache* cache, const char* narrow)
{
    if (!cache || !narrow)
        return nullptr;
    const auto found = cache->copies.find(narrow);
    if (found != cache->copies.end())
        return found->second;
    const size_t length = std::strlen(narrow);
    uint16_t* copy = new uint16_t[length + 1];
    for (size_t i = 0; i < length; ++i)
        copy[i] = widen(narrow[i]);
    copy[length] = 0;
    // The map owns the copy until destroyWideStringCache frees it; the narrow text must stay at
    // its address, or a later text there is answered with this copy.
    cache->copies.emplace(narrow, copy);
    return copy;
}

uint16_t toWideCharCached(WideStringCache* cache, char narrow)
{
    if (!cache)
        return widen(narrow);
    const auto found = cache->characters.find(narrow);
    if (found != cache->characters.end())
        return found->second;
    const uint16_t wide = widen(narrow);
    cache->characters.emplace(narrow, wide);
    return wide;
}

void destroyWideStringCache()
{
    if (!gCache)
        return;
    // Only the text copies are heap arrays; the characters map holds plain values.
    for (auto& entry : gCache->copies)
        delete[] entry.second;
    delete gCache;
    gCache = nullptr;
}

} // namespace Lattice

namespace Lattice {

void startWideStringCache() { getWideStringCache(); }

} // namespace Lattice
