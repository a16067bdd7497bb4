#include "module/parameters.h"

namespace vandor {

// One pass over the text, with no calls into the C library (the gauges search
// their texts in every update cycle, and in the Windows build each call of
// strstr or strchr leaves the module): a comment character met before a match
// hides the key; one that begins the match itself does not.
const char* find_parameter(const char* text, const char* key) {
    for (const char* at = text;; ++at) {
        const char* t = at;
        const char* k = key;
        while (*k != '\0' && *t == *k) {
            ++t;
            ++k;
        }
        if (*k == '\0') return at;
        if (*at == '\0' || *at == '/' || *at == '#' || *at == '\'') return nullptr;
    }
}

} // namespace vandor
