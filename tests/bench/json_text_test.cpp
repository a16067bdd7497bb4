// Texts a gauge wrote, printed as JSON: valid UTF-8 always, and reversible.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/core/json_text.h"
#include "host/core/state.h"

namespace {

// The documented way back: "\\" is a backslash, "\xHH" the byte HH.
std::string read_back(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // This pair must be tested before the "\x" form: the printed text \\x41 then gives one
        // backslash and the plain characters x41, not the byte 41.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            // Base 16 turns the two digits after the x into the byte, so E9 gives 233. stoi throws
            // if no hex digit comes first, which fails the test.
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Three here and one from the loop step over all four characters of \xHH.
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

struct Case {
    const char* name;
    // Built from a literal without a length, so it would end at a zero byte.
    std::string bytes;
    std::string printed;
};

TEST(JsonText, EscapesWhatIsNotUtf8AndTheBackslash) {
    const Case cases[] = {
        {"ascii", "N700MS", "N700MS"},
        {"empty", "", ""},
        {"latin-1 letter", "D\xE9", "D\\xE9"},
        {"two-byte character", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte character", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte character", "\xF0\x9F\x9B\xA9", "\xF0\x9F\x9B\xA9"},
        {"cut two-byte sequence", "a\xC3", "a\\xC3"},
        {"cut three-byte sequence", "\xE2\x82z", "\\xE2\\x82z"},
        {"lone continuation byte", "\x80", "\\x80"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"byte FF", "\xFF", "\\xFF"},
        {"backslash", "A\\B", "A\\\\B"},
        {"backslash then x", "\\x41", "\\\\x41"},
        {"control character", "a\x01", "a\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = panelhost::json_text(c.bytes);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(read_back(printed), c.bytes);
        EXPECT_NO_THROW(panelhost::Json(printed).dump());  // the JSON library takes it as UTF-8
    }
}

TEST(JsonText, AnyBytesPrintAndReadBack) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(std::uniform_int_distribution<int>(0, 12)(rng), '\0');
        // Draws start at 1, so zero bytes are not covered. They are drawn as int because the
        // distribution is not defined for char.
        for (char& b : bytes) b = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
        const std::string printed = panelhost::json_text(bytes);
        ASSERT_EQ(read_back(printed), bytes);
        // A raw byte E9 left unescaped would still read back equal, so the comparison above cannot
        // replace this check.
        ASSERT_NO_THROW(panelhost::Json(printed).dump());
    }
}

} // namespace
