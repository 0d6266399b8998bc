// The effect a host gets: the engine with its editor. Kept out of the engine's
// library so that the engine's tests and benchmarks stay free of the toolkit.
#include "synth/Oxan.h"
#include "synth/editor/OxanEditor.h"

namespace Quillmark {

OxanEdit::OxanEdit(AxoCallback callback) : Oxan(callback)
{
    // The editor attaches itself; the effect deletes it.
    new OxanEditor(this);
}

OxanEdit::~OxanEdit() {}

} // namespace Quillmark
