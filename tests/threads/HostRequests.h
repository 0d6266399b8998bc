// One round of what a host may ask of an instrument from any thread but its
// audio thread: programs, parameters, names and value texts, state, rate and
// block size. The thread tests make rounds on two host threads at once,
// under ThreadSanitizer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plugin-interface/AxoEffectRecord.h"

inline void makeNonAudioRequests(AxoEffectRecord* record, int32_t round)
{
    const auto request = [record](int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                                  float option = 0.0f) {
        return record->requestEntry(record, code, index, value, pointer, option);
    };
    const int32_t program = round % record->programCount;
    const int32_t parameter = (round * 7) % record->parameterCount;
    char text[256] = {};

    request(kAxoRequestSetProgram, 0, program);
    (void)request(kAxoRequestGetProgram);
    char name[32];
    std::snprintf(name, sizeof(name), "Round %d", round);
    request(kAxoRequestSetProgramName, 0, 0, name);
    request(kAxoRequestGetProgramName, 0, 0, text);
    request(kAxoRequestGetProgramNameAt, program, 0, text);
    (void)request(kAxoRequestHasChannelProgramChanged, round % 16);

    record->setParameterEntry(record, parameter, static_cast<float>(round % 10) / 10.0f);
    (void)record->getParameterEntry(record, parameter);
    char number[] = "50";
    request(kAxoRequestSetParameterFromText, parameter, 0, number);
    request(kAxoRequestGetParameterName, parameter, 0, text);
    request(kAxoRequestGetParameterUnit, parameter, 0, text);
    request(kAxoRequestGetParameterValueText, parameter, 0, text);

    AxoPinProperties pin = {};
    request(kAxoRequestDescribeOutput, 0, 0, &pin);
    request(kAxoRequestGetPluginName, 0, 0, text);
    request(kAxoRequestGetMakerName, 0, 0, text);
    request(kAxoRequestGetProductTitle, 0, 0, text);
    (void)request(kAxoRequestGetVersionNumber);
    (void)request(kAxoRequestGetCategory);
    (void)request(kAxoRequestGetInterfaceVersion);
    char capability[] = "receiveAxoEvents";
    (void)request(kAxoRequestQueryCapability, 0, 0, capability);

    // One program every round, the bank now and then: saved, copied, loaded again.
    for (const int32_t oneProgram : {1, round % 8 == 0 ? 0 : 1}) {
        void* data = nullptr;
        const intptr_t size = request(kAxoRequestGetStateData, oneProgram, 0, &data);
        if (size <= 0 || data == nullptr)
            break;
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        request(kAxoRequestSetStateData, oneProgram, size, copy.data());
    }

    request(kAxoRequestSetSampleRate, 0, 0, nullptr, round % 2 != 0 ? 48000.0f : 44100.0f);
    request(kAxoRequestSetBlockSize, 0, round % 3 != 0 ? 128 : 512);
}
