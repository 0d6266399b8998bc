// The bundle's instrument: the bass effect with its editor.
#include "bass/RiDovada.h"

DiRurizoRodi::DiRurizoRodi(AxoCallback callback) : RiDovada(callback)
{
}

AudioEffect* createPluginEffect(AxoCallback callback)
{
    return new DiRurizoRodi(callback);
}
