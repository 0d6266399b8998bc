// The bundle's instrument: the bass effect with its editor.
#include "bass/RiDovada.h"
#include "bass/editor/Rq7qzEditor.h"

DiRurizoRodi::DiRurizoRodi(AxoCallback callback) : RiDovada(callback), bassEditor(new Rq7qzEditor(this))
{
}

DiRurizoRodi::~DiRurizoRodi()
{
    // The base deletes the editor only after this object is gone; a frame torn
    // down from there could call back into a half-destroyed effect.
    if (bassEditor->isOpen())
        bassEditor->close();
}

void DiRurizoRodi::refreshEditor(int32_t index, float value)
{
    bassEditor->setParameter(index, value);
}

AudioEffect* createPluginEffect(AxoCallback callback)
{
    return new DiRurizoRodi(callback);
}
