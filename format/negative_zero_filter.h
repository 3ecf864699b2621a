// Formatted numbers never show a minus sign on a zero value: the filter turns -0.0 into +0.0
// before the digit conversion sees it.
#pragma once

#include "format/digit_conversion.h"

// Where the filter continues: the digit-conversion routine itself until the frame patches that
// routine, then the trampoline that re-creates its former entry (or an earlier replacement). A
// cell of the patch: the frame writes it through its address; read it freely.
extern DigitConversionRoutine g_digitContinuation;

// Points the filter's continuation at `routine` and returns the one it held: what the frame's
// patch does to the cell, as a call, for a test that stands in for the digit conversion.
DigitConversionRoutine ContinueDigitConversionWith(DigitConversionRoutine routine);

extern "C" int HOST_CDECL NegativeZeroFilter(double value, int32_t ndigits, DigitRecord* record,
                                             char* buffer, int32_t size);
