// Basic scalar type and linkage of the Quartz 2D stand-in.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdbool.h>

#ifdef __cplusplus
#define CG_EXTERN_C_BEGIN extern "C" {
#define CG_EXTERN_C_END }
#else
#define CG_EXTERN_C_BEGIN
#define CG_EXTERN_C_END
#endif

#define CG_EXTERN extern __attribute__((visibility("default")))

typedef double CGFloat;
#define CGFLOAT_IS_DOUBLE 1
