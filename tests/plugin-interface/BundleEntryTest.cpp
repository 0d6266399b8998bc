/*
 * Loads the probe bundle with dlopen, looks up its plugin entry by name and calls it with a host
 * that reports the interface version. It then checks the returned record's magic, unique id and
 * category, and that the close request answers 1, before unloading the bundle.
 */
#include "plugin-interface/AxoEffectRecord.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Answers only the version query; every other code gets 0.
intptr_t versionHost(AxoEffectRecord* /*record*/, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

TEST(BundleEntry, LoadedBundleHandsOutAWorkingRecord)
{
    void* const module = dlopen(AXO_PROBE_BUNDLE_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();

    const auto entry = reinterpret_cast<AxoPluginMainFunction>(dlsym(module, AXO_PLUGIN_MAIN_NAME));
    ASSERT_NE(entry, nullptr);

    AxoEffectRecord* const record = entry(versionHost);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, kAxoMagic);
    EXPECT_EQ(record->uniqueId, axoFourCC('P', 'r', 'o', 'b'));
    EXPECT_EQ(record->requestEntry(record, kAxoRequestGetCategory, 0, 0, nullptr, 0.0f), kAxoCategoryInstrument);
    EXPECT_EQ(record->requestEntry(record, kAxoRequestClose, 0, 0, nullptr, 0.0f), 1);
    dlclose(module);
}

}  // namespace
