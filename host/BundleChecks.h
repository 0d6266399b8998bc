// What the host checks in a bundle before it loads anything from it: the
// executable's name, from Contents/Info.plist as on a Mac, and that the binary
// is a sound shared object for this machine. The dynamic loader maps what the
// headers describe without looking, so a truncated or bit-flipped binary would
// otherwise crash the host inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The CFBundleExecutable string of the property list's top dictionary. False
// with the reason for a list that is not XML, has no such string, or names
// something that is not a plain file name.
bool bundleExecutableName(const std::vector<uint8_t>& propertyList, std::string& name, std::string& error);

// Why the file at `path` cannot be loaded as a shared object of this machine
// (not ELF, another class, byte order or machine, not a shared object, headers
// or segments that lie outside the file), or empty when it can.
std::string sharedObjectProblem(const std::string& path);
