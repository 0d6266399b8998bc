// A minimal instrument, built as a bundle to check what the entry object exports.
#include "plugin-interface/AudioEffectX.h"

namespace {

struct ProbeInstrument : AudioEffectX
{
    explicit ProbeInstrument(AxoCallback callback) : AudioEffectX(callback, 1, 1)
    {
        setUniqueId(axoFourCC('P', 'r', 'o', 'b'));
        setInstrumentFlag(true);
    }
    void processBlock(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) override {}
};

}  // namespace

AudioEffect* createPluginEffect(AxoCallback callback)
{
    return new ProbeInstrument(callback);
}
