// The parameter key search of the modules against its documented rule: the
// first byte of the input is the key, the rest (to a zero byte) the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "module/parameters.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || data[0] == 0) return 0;
    const char key[2] = {static_cast<char>(data[0]), '\0'};
    const std::string text = fuzzsupport::c_text(data + 1, size - 1);
    const char* found = vandor::find_parameter(text.c_str(), key);
    const auto expected = fuzzsupport::documented_find(text, key[0]);
    const bool agree = expected ? found == text.c_str() + *expected : found == nullptr;
    if (!agree) {
        std::fprintf(stderr, "find_parameter(\"%s\", \"%s\"): %ld, the rule says %ld\n", text.c_str(), key,
                     found ? static_cast<long>(found - text.c_str()) : -1L, expected ? static_cast<long>(*expected) : -1L);
        std::abort();
    }
    return 0;
}
