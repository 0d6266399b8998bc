// A bundle, its instrument and the editor in a host window, going in the
// host's order: the editor closes before the instrument, and the instrument
// goes before its bundle unloads. And what 'axohost editor' prints for one
// gesture.
#pragma once

#include "host/EditorSession.h"
#include "host/HostedInstrument.h"
#include "host/PluginBundle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct HostedEditor
{
    PluginBundle bundle;
    std::unique_ptr<HostedInstrument> instrument;
    EditorSession editor;

    // Loads, opens the instrument and opens its editor; false with a reason.
    bool start(const std::string& path, std::string& error)
    {
        if (!bundle.load(path, error))
            return false;
        instrument = HostedInstrument::create(bundle.entry(), error);
        if (!instrument)
            return false;
        instrument->open();
        return editor.open(*instrument, error);
    }
    ~HostedEditor()
    {
        editor.close();
        instrument.reset();
    }
};

// Output of one gesture on one parameter that only raises it: "begin P",
// "automation P VALUE" lines with rising values, "end P". The last value.
inline float expectRisingEditOutput(const std::string& output, int parameter)
{
    std::vector<std::string> lines;
    for (size_t at = 0, next; (next = output.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(output.substr(at, next - at));
    EXPECT_GE(lines.size(), 3u) << output;
    if (lines.size() < 3)
        return 0;
    EXPECT_EQ(lines.front(), "begin " + std::to_string(parameter));
    EXPECT_EQ(lines.back(), "end " + std::to_string(parameter));
    const std::string automation = "automation " + std::to_string(parameter) + " %f";
    float previous = 0;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        float value = -1;
        EXPECT_EQ(std::sscanf(lines[i].c_str(), automation.c_str(), &value), 1) << lines[i];
        EXPECT_GT(value, previous) << lines[i];
        previous = value;
    }
    return previous;
}
