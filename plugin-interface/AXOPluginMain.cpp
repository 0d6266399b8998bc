// The bundle's only exported symbol. Kept in its own object library so that a
// bundle always links it, whatever else it pulls from the static library.
#include "plugin-interface/AudioEffect.h"

extern "C" __attribute__((visibility("default"))) AxoEffectRecord* AXOPluginMain(AxoCallback callback)
{
    if (callback == nullptr)
        return nullptr;
    // A host that answers 0 to the version request gets no instrument.
    if (callback(nullptr, kAxoHostVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    AudioEffect* const effect = createPluginEffect(callback);
    if (effect == nullptr)
        return nullptr;
    return effect->getHostRecord();
}
