// Process-wide 16-bit copies of narrow texts, keyed by the text's address:
// the same literal always answers the same copy. Copies live until unload.
#pragma once

#include <cstdint>

namespace Lattice {

class WideStringCache;

// Made on first use (once, even with concurrent first calls); destroyed at unload.
WideStringCache* getWideStringCache();

// The cached copy for this address, made on first request: every byte
// sign-extended to 16 bits, then a zero. Null text answers null.
const uint16_t* toWideStringCached(WideStringCache* cache, const char* narrow);

// The 16-bit value of one narrow character (sign-extended), remembered.
uint16_t toWideCharCached(WideStringCache* cache, char narrow);

// Frees every copy; run at unload.
void destroyWideStringCache();

} // namespace Lattice
