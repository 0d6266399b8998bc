// The bundle's side of AXOPluginMain: the effect the host receives.
#include "plugin-interface/AxoEffectRecord.h"
#include "synth/Oxan.h"

AudioEffect* createPluginEffect(AxoCallback callback)
{
    return new Quillmark::OxanEdit(callback);
}
