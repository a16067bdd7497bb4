// Keys of a gauge's parameter text: the text after the gauge's name in the
// host's panel configuration. Settings are one-character keys directly
// followed by their values; "/", "#" and "'" each open a comment that hides
// every key behind it. The caller reads the value after the key itself.
#pragma once

namespace vandor {

// The position of `key`'s first occurrence in `text`, or null when there is
// none or when a comment character occurs before it. Both are zero-terminated;
// `text` is not null. Bytes are compared exactly, with no regard to words.
const char* find_parameter(const char* text, const char* key);

} // namespace vandor
