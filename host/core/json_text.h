// Texts that a gauge wrote, as JSON strings. A gauge writes bytes, not
// Unicode: a placard shows whatever its parameter text holds, Latin-1 letters
// included. JSON strings hold Unicode, so a text is printed as UTF-8 with two
// escapes, which make it reversible:
//   - a byte that is not part of a well-formed UTF-8 sequence is written as
//     the four characters \xHH (HH its value in upper-case hexadecimal);
//   - a backslash is written as two backslashes.
// Well-formed UTF-8 text without backslashes prints as it stands. Reading
// back: "\\" is a backslash, "\xHH" the byte HH, anything else itself.
#pragma once

#include <string>
#include <string_view>

namespace panelhost {

std::string json_text(std::string_view bytes);

} // namespace panelhost
