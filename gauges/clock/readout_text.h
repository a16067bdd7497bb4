// Text of the clock, timer and placard readouts, written into a string
// element's text buffer. The host provides that buffer afresh for each call of
// the element's callback: room for the element's character count and the
// terminator, and not one byte more.
#pragma once

#include "module/gauge_records.h"

namespace vandor {

// The printf-style text of `format`, when it fits in the element's character
// count. "%[0][width][.precision]f" conversions with a precision of at most 3
// are written by the module itself, the same text on both builds (a NaN reads
// "nan" whatever its sign, as the Windows C library writes it); any other
// format is handed to the C library. A text that would be longer is not cut short, because a shortened
// number reads as another value: the readout shows a dash in every character
// place instead.
void write_readout_text(gauge::StringElement* element, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Time of day as hh:mm:ss in 24-hour form, each field rounded to a whole
// number and zero-padded to two digits, the values as the host gives them.
void write_time_of_day(gauge::StringElement* element, double hours, double minutes, double seconds);

} // namespace vandor
