/*
 * Gives the marked symbols default visibility while TAVRIN_DATA_BUILD is defined, otherwise
 * nothing.
 */
#pragma once
#if defined(TAVRIN_DATA_BUILD)
#define DATA_EXPORT __attribute__((visibility("default")))
#else
#define DATA_EXPORT
#endif
