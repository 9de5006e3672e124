/*
 * Marks symbols for export while the library itself is built; elsewhere the macro is empty.
 */
#pragma once
#if defined(TAVRIN_PLATFORM_BUILD)
#define PLATFORM_EXPORT __attribute__((visibility("default")))
#else
#define PLATFORM_EXPORT
#endif
