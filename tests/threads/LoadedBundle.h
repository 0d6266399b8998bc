// A bundle as a host loads it (dlopen of its binary, then the entry point),
// and instances created through that entry point the way a host creates them.
#pragma once

#include <dlfcn.h>

#include <string>

#include "plugin-interface/AxoEffectRecord.h"

class LoadedBundle
{
public:
    explicit LoadedBundle(const std::string& name)
    {
        const std::string binary = std::string(AXO_BUNDLE_DIR) + "/" + name + ".bundle/Contents/MacOS/" + name;
        handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            entry = reinterpret_cast<AxoPluginMainFunction>(dlsym(handle, AXO_PLUGIN_MAIN_NAME));
    }
    ~LoadedBundle()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    LoadedBundle(const LoadedBundle&) = delete;
    LoadedBundle& operator=(const LoadedBundle&) = delete;

    void* handle = nullptr;
    AxoPluginMainFunction entry = nullptr;
};

inline intptr_t bundleTestHost(AxoEffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

inline intptr_t request(AxoEffectRecord* record, int32_t code, intptr_t value = 0, float option = 0.0f)
{
    return record->requestEntry(record, code, 0, value, nullptr, option);
}

// Opened as a host opens an instance it has: open, rate, block size, resume.
inline AxoEffectRecord* openInstance(AxoEffectRecord* record, int32_t blockSize)
{
    if (record == nullptr)
        return nullptr;
    request(record, kAxoRequestOpen);
    request(record, kAxoRequestSetSampleRate, 0, 44100.0f);
    request(record, kAxoRequestSetBlockSize, blockSize);
    request(record, kAxoRequestSetActive, 1);
    return record;
}

// Created as a host creates an instance: entry point, then opened.
inline AxoEffectRecord* createInstance(AxoPluginMainFunction entry, int32_t blockSize)
{
    return openInstance(entry(bundleTestHost), blockSize);
}

inline void closeInstance(AxoEffectRecord* record)
{
    request(record, kAxoRequestSetActive, 0);
    request(record, kAxoRequestClose);
}
