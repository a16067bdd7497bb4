#include "gauges/clock/readout_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vandor {

void write_readout_text(gauge::StringElement* element, const char* format, ...) {
    if (element->text == nullptr || element->char_count <= 0) return;
    const auto room = static_cast<std::size_t>(element->char_count);
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(element->text, room + 1, format, args);
    va_end(args);
    if (length >= 0 && static_cast<std::size_t>(length) <= room) return;
    std::memset(element->text, '-', room);
    element->text[room] = '\0';
}

void write_time_of_day(gauge::StringElement* element, double hours, double minutes, double seconds) {
    write_readout_text(element, "%02.0f:%02.0f:%02.0f", hours, minutes, seconds);
}

} // namespace vandor
