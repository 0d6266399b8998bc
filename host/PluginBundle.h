// Loading an instrument bundle: the executable that Contents/Info.plist names
// (CFBundleExecutable) in Contents/MacOS is checked, then loaded once in a
// short-lived child process, in a process group of its own, that also makes,
// opens and closes one instance through AXOPluginMain and unloads the binary
// again (the loader, the bundle's initialisers or finalisers, its entry or the
// instance's open and close may crash, hang or end that process instead of the
// host), then opened by absolute path and its AXOPluginMain looked up. The bundle stays loaded until the object is
// destroyed, so every instrument made from it must be closed first.
#pragma once

#include "plugin-interface/AxoEffectRecord.h"

#include <string>

class PluginBundle
{
public:
    // How long the trial in a child process may take to answer: so much of
    // its processor time, which a busy machine spreads out but never adds to,
    // and for a child that waits instead of working, so long in all.
    static constexpr int kDefaultTrialCpuMilliseconds = 10000;
    static constexpr int kDefaultTrialWallMilliseconds = 120000;

    PluginBundle() = default;
    ~PluginBundle();
    PluginBundle(const PluginBundle&) = delete;
    PluginBundle& operator=(const PluginBundle&) = delete;

    // Accepts a bundle folder (relative paths are made absolute first).
    // On failure answers false with a one-line reason in `error`.
    bool load(const std::string& bundlePath, std::string& error);
    void unload();
    // For tests of the limits.
    void setTrialLimits(int cpuMilliseconds, int wallMilliseconds)
    {
        trialCpuMilliseconds = cpuMilliseconds;
        trialWallMilliseconds = wallMilliseconds;
    }

    bool isLoaded() const { return moduleHandle != nullptr; }
    AxoPluginMainFunction entry() const { return pluginMain; }
    const std::string& binaryPath() const { return moduleBinaryPath; }
    const std::string& bundleName() const { return name; }

private:
    void* moduleHandle = nullptr;
    AxoPluginMainFunction pluginMain = nullptr;
    std::string moduleBinaryPath;
    std::string name;  // the executable's name
    int trialCpuMilliseconds = kDefaultTrialCpuMilliseconds;
    int trialWallMilliseconds = kDefaultTrialWallMilliseconds;
};
