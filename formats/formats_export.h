/*
 * Gives marked names default symbol visibility under TAVRIN_FORMATS_BUILD, and expands to nothing
 * otherwise.
 */
#pragma once
#if defined(TAVRIN_FORMATS_BUILD)
#define FORMATS_EXPORT __attribute__((visibility("default")))
#else
#define FORMATS_EXPORT
#endif
