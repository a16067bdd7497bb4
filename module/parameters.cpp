#include "module/parameters.h"

#include <cstring>

namespace vandor {

const char* find_parameter(const char* text, const char* key) {
    const char* found = std::strstr(text, key);
    if (found == nullptr) return nullptr;
    // A key counts only before the first comment character of every kind.
    static const char comment_characters[] = {'/', '#', '\''};
    for (char c : comment_characters) {
        const char* comment = std::strchr(text, c);
        if (comment != nullptr && comment < found) return nullptr;
    }
    return found;
}

} // namespace vandor
