// Finds the factory bank: the file "129.bin" in the bundle's resources, or
// else the resource 'AxBi' 129 of the bundle's resource file.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

namespace Quillmark {

// The bundle folder that holds this code (three levels above the binary), or null.
// Prints "Could not determine bundle location.\n" when the path has too few levels.
CFBundleRef findOwnBundle();

class FactoryBankLoader
{
public:
    // bundle may be null: the plug-in's own bundle is used (itself possibly null).
    FactoryBankLoader(int32_t identifier, CFBundleRef bundle);
    ~FactoryBankLoader();
    FactoryBankLoader(const FactoryBankLoader&) = delete;
    FactoryBankLoader& operator=(const FactoryBankLoader&) = delete;

    // Reads at most capacity bytes into buffer; size receives the bytes read.
    // False when neither the file nor the resource could be read.
    bool read(uint8_t* buffer, int32_t capacity, int32_t& size);

private:
    bool readFile(uint8_t* buffer, int32_t capacity, int32_t& size);
    bool readResource(uint8_t* buffer, int32_t capacity, int32_t& size);

    int32_t identifier;
    CFBundleRef bundle;  // retained, may be null
};

}  // namespace Quillmark
