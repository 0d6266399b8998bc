// Saving and restoring an instrument's state. An instrument that keeps a state
// block has it written to the file byte for byte; one without gets a small text
// file of its current program and parameter values:
//
//   axohost-parameters 1
//   unique-id 0x61566153
//   program 3
//   parameter 0 0.5
//
// (an instrument without programs has no program line). Fields are separated
// by spaces or tabs; blank lines and lines whose first word begins with '#'
// are skipped.
#pragma once

#include "host/HostedInstrument.h"

#include <cstdint>
#include <string>
#include <vector>

bool saveInstrumentState(HostedInstrument& instrument, const std::string& path, std::string& error);
bool loadInstrumentState(HostedInstrument& instrument, const std::string& path, std::string& error);

// The text form for an instrument without a state block; false with the
// reason when the instrument answers a program or value a load would refuse.
bool formatParameterState(HostedInstrument& instrument, std::string& text, std::string& error);
bool applyParameterState(HostedInstrument& instrument, const std::string& text, std::string& error);
