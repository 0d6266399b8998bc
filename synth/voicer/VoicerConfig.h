// The voice manager is compiled twice from these sources: inside the
// synthesizer's namespace, and without a namespace for the bass instrument
// (its library defines AXO_VOICER_GLOBAL for itself and for everything that
// links it).
#pragma once

#if defined(AXO_VOICER_GLOBAL)
#define VOICER_NAMESPACE_BEGIN
#define VOICER_NAMESPACE_END
#define VOICER_CURVE_SETTERS_PUBLIC 1
#else
#define VOICER_NAMESPACE_BEGIN namespace Quillmark {
#define VOICER_NAMESPACE_END }
#define VOICER_CURVE_SETTERS_PUBLIC 0
#endif
