/*
 * Records each editor call: pumpIdle counts pumps and hands the count to onPump; beginEdit and
 * endEdit keep the tag and log it when a log is set.
 */
#include "tests/compact-support/RecordingEditor.h"

namespace CompactTest {

void RecordingEditor::pumpIdle()
{
    ++pumps;
    if (onPump)
        onPump(pumps);
}

void RecordingEditor::beginEdit(int64_t tag)
{
    begins.push_back(tag);
    if (log)
        log->add("editor.beginEdit " + std::to_string(tag));
}

void RecordingEditor::endEdit(int64_t tag)
{
    ends.push_back(tag);
    if (log)
        log->add("editor.endEdit " + std::to_string(tag));
}

} // namespace CompactTest
