// What the display hears from the input model and asks of it, inside the
// library: the timeline's state changes become events, and the harness
// delivers time-due steps between run-loop advances.
#pragma once

#include <AxoStandin/Input.h>

#include <cstdint>

namespace axo::standin {

struct InputHooks {
  // A step (or the release at the end of a script) changed the state. Runs
  // with the input lock held, so it may only record.
  void (*stateChanged)(const InputState& before, const InputState& after) = nullptr;
  // After each pump of the event loop (RunCurrentEventLoop), no lock held.
  void (*pumped)() = nullptr;
};
void setInputHooks(InputHooks hooks);

// Applies the steps due now without counting a poll.
void applyDueInputSteps();
// The clock reading at which the next step falls due by time (UINT64_MAX
// when the next one is not timed, or there is none).
uint64_t nextTimedInputStepNanoseconds();

}  // namespace axo::standin
