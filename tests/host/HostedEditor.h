// A bundle, its instrument and the editor in a host window, going in the
// host's order: the editor closes before the instrument, and the instrument
// goes before its bundle unloads.
#pragma once

#include "host/EditorSession.h"
#include "host/HostedInstrument.h"
#include "host/PluginBundle.h"

#include <memory>
#include <string>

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
