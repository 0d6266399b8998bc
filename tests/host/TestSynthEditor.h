// The test instrument's editor: one view with a handle for the volume.
#pragma once

#include "plugin-interface/AudioEffectX.h"

// The editor of `effect`, whose parameter 0 the handle sets (0..1).
AEffEditor* makeTestSynthEditor(AudioEffectX* effect);
// The host set a parameter: the editor shows it at its next idle.
void testSynthEditorParameterChanged(AEffEditor* editor, int32_t index);
