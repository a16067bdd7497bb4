/*
 * Turns the text of a panel.cfg into a PanelParse: the windows with their gauges, and diagnostics
 * that each carry a line number. A Reader takes the text line by line; a section heading sets its
 * state, and that state decides whether a key goes to the titles, to the newest window or nowhere.
 * Titles and windows may come in either order, so they are matched only once the last line is
 * read. A fault in the text becomes a diagnostic and reading goes on, so callers must ask
 * has_errors() themselves. The functions at the end read the file within a size limit, format
 * diagnostics and pick a window.
 */
#include "host/panel/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "host/core/catalogue.h"

// Windows has neither non-blocking opens of files nor close-on-exec flags,
// and opens in text mode unless told: the bytes as they are, on both sides.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
// Defined as 0, a flag the platform lacks drops out of the OR in the open() call below.
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace panelhost {
namespace {

// Keys of a window section that the simulator (2000) knows. The bench uses
// file, size_mm, position, visible, ident, background_color and the gauge
// lines; the rest it accepts and leaves alone.
constexpr std::string_view kWindowKeys[] = {
    "file",      "file_640",   "file_800",  "file_1024",         "file_1280", "file_1600",
    "size_mm",   "position",   "visible",   "ident",             "window_size", "window_pos",
    "zorder",    "type",       "nomenu",    "sizeable",          "pixel_size",  "child_3d",
    "background_color", "window_size_ratio", "render_3d_window",
};

// Keys that later editions read and 2000 does not: a note, once a file.
constexpr std::string_view kLaterWindowKeys[] = {
    "alpha_blend", "no_luminous", "file_1024_night", "file_night", "textures_below_panel", "disable_alpha_write",
};
constexpr std::string_view kLaterEditions = "later editions of the simulator (2002 and after)";

// Sections of a panel.cfg that hold no windows; their keys are not checked.
constexpr std::string_view kOtherSections[] = {"views", "color", "default view", "fltsim"};

// Places and sizes in design units stay within this, so that every sum of
// them fits an int.
constexpr int kMaxUnits = 32767;

// Used for section names, keys and idents, which are compared without regard to case. The cast to
// unsigned char is needed because std::tolower is undefined for negative values, which bytes from
// 0x80 up are where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the same text, so it lives no longer than that text does. Text of
// nothing but white space gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// substr stops at the end of s, so an s shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "gauge07" -> 7; "window00" -> 0 with prefix "window". None unless the rest is
// one to four digits.
std::optional<int> numbered(std::string_view key, std::string_view prefix) {
    // At most four digits keeps the sum below at 9999 or less, so it cannot overflow. A bare
    // "gauge" and "gauge12345" both fail here, and "gauge1a" fails in the loop.
    if (!starts_with(key, prefix) || key.size() == prefix.size() || key.size() - prefix.size() > 4)
        return std::nullopt;
    int n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The simulator asks for "Window%02d": two digits below 100, no leading zero above.
bool two_digit_form(std::string_view key, std::string_view prefix, int n) {
    // Expects a key that numbered() has accepted with the same prefix, so at least one digit
    // follows it. "window07" passes, "window7" and "window007" do not; "window100" passes,
    // "window0100" does not.
    const std::size_t digits = key.size() - prefix.size();
    return n < 100 ? digits == 2 : key[prefix.size()] != '0';
}

// Writes a number the way the simulator spells it: 7 gives "07", 120 gives "120". It is meant for
// numbers from 0 up.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Takes a whole decimal int with white space round it, or gives none: "12abc", "1.5", an empty
// text and a value too large for an int are all refused. std::from_chars does not accept a leading
// plus sign, so that is taken off first.
std::optional<int> parse_int(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A field that begins like a number is meant as one.
bool looks_numeric(std::string_view field) {
    // Decides between a size and the parameter text in a gauge line. A field such as ".5" or
    // "12px" therefore counts as a number, and parse_int then refuses it, so a mistyped size is
    // reported instead of passing for parameters.
    field = trim(field);
    return !field.empty() && (std::isdigit(static_cast<unsigned char>(field.front())) || field.front() == '-' ||
                              field.front() == '+' || field.front() == '.');
}

// There is always at least one field, so callers may use the first without a check: an empty text
// gives one empty field, and "a,,b" gives three with an empty one in the middle. The fields are
// untrimmed views into s, and gauge_line counts on their exact lengths.
std::vector<std::string_view> split_commas(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

std::string quoted(std::string_view s) { return '"' + shown_text(s) + '"'; }

// The line without its comment: from the first `;` or `//` on.
std::string_view without_comment(std::string_view s) {
    // find gives npos, the largest size_t, where a mark is absent, so the smaller of the two is
    // the first mark there is, and with neither the whole line is kept.
    const std::size_t semicolon = s.find(';');
    const std::size_t slashes = s.find("//");
    return s.substr(0, std::min(semicolon, slashes));
}

// Splits the code point into groups of six bits from the low end, each behind a 0x80 mark, with
// the rest in the lead byte. For example 0x20AC takes three bytes: E2, 82, AC. Callers must pass
// no surrogates, as they are not checked for here.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text (after its mark) as UTF-8; a lone surrogate is U+FFFD.
std::string from_utf16(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // Reads the two bytes at i as one unit; the caller must make sure that i + 1 is inside the
    // text.
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    // Steps by whole units, so an odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // A high surrogate counts only with a low one after it; the i + 3 test keeps unit(i + 2)
        // inside the text. For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // and the extra step then passes over the second unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

// The length of the well-formed UTF-8 character at `i` (0: none there).
std::size_t utf8_length_at(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. Continuation bytes (80 to BF), C0, C1 and anything above F4
    // cannot begin a character and give 0.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
    // Setting n to 0 also ends the loop. A character cut off by the end of s counts as none, which
    // shown_text relies on when it cuts a text in the middle of one.
    for (std::size_t k = 1; n > 1 && k < n; ++k)
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 0;
    return n;
}

// Plain ASCII and an empty text pass. One bad byte is enough to fail, and title_key then converts
// the whole title from the 8-bit code page.
bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_length_at(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// 8-bit text of the western editions' code page, Windows-1252, as UTF-8
// (the five bytes it leaves undefined as the C1 code points, as Windows does).
std::string from_windows_1252(std::string_view s) {
    static const std::uint16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        // Outside 80 to 9F the byte is its own code point: E9 becomes U+00E9, written as C3 A9.
        const auto c = static_cast<unsigned char>(ch);
        append_utf8(out, c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c);
    }
    return out;
}

// Which UTF-16 the bytes are, if they are: by the mark, or by the zero high
// bytes of a text that begins in ASCII.
std::optional<bool> utf16_big_endian(std::string_view b, bool& marked) {
    // The result holds true for big-endian and false for little-endian, and is empty for 8-bit
    // text. `marked` tells the caller whether there are two bytes of mark to skip. Without a mark,
    // two characters in a row must have the zero byte on the same side.
    marked = false;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return marked = true, false;
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') return marked = true, true;
    if (b.size() >= 4 && b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) return false;
    if (b.size() >= 4 && b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0) return true;
    return std::nullopt;
}

// Holds the state of one pass over one text. The views handed between its methods point into that
// text, so whatever goes into the result is copied into strings. An object serves for a single
// run(), which moves the result out.
class Reader {
public:
    PanelParse run(std::string_view text) {
        std::string decoded;
        bool marked = false;
        // This asks whether the optional holds a value, not what the value is: little-endian text
        // gives an optional holding false and must still come in here.
        if (const auto big = utf16_big_endian(text, marked)) {
            // `text` is made to point into `decoded`, which is why that string is declared outside
            // this block: it has to last until the final line is read.
            decoded = from_utf16(text.substr(marked ? 2 : 0), *big);
            text = decoded;
            line_ = 1;
            note(std::string("the file is UTF-16 (") + (*big ? "big" : "little") +
                 "-endian); read as such (the simulator reads 8-bit text)");
        }
        if (starts_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 mark
        // Lines end in CR LF, LF or a lone CR.
        int number = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find_first_of("\r\n", at);
            if (end == std::string_view::npos) end = text.size();
            line_ = ++number;
            read_line(text.substr(at, end - at));
            at = end;
            // The CR is stepped over before the LF, so CR LF ends one line and the numbers match
            // those an editor shows. Two LFs in a row still count as two lines, the second one
            // empty.
            if (at < text.size() && text[at] == '\r') ++at;
            if (at < text.size() && text[at] == '\n') ++at;
        }
        finish();
        // finish() reports at the lines of windows and titles after everything else, so the list
        // is out of order until now. The stable sort keeps several messages on one line in the
        // order they were made.
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        return std::move(result_);
    }

private:
    // none holds until the first heading, and a key there is an error. Under other and unknown the
    // keys are dropped without a word, since the heading has already been dealt with.
    enum class Section { none, titles, window, other, unknown };

    // Stamps the message with line_, so line_ must be set before anything is reported. finish()
    // speaks of earlier lines and so fills in its diagnostics directly.
    void add(Diagnostic::Severity s, std::string message) { result_.diagnostics.push_back({s, line_, std::move(message)}); }
    void error(std::string message) { add(Diagnostic::Severity::error, std::move(message)); }
    void warning(std::string message) { add(Diagnostic::Severity::warning, std::move(message)); }
    void note(std::string message) { add(Diagnostic::Severity::note, std::move(message)); }

    void read_line(std::string_view raw) {
        std::string_view text = trim(raw);
        if (text.empty() || text.front() == ';' || starts_with(text, "//")) return;
        // The text cannot become empty here, because it does not begin with a comment mark, so
        // front() below always has a character to look at.
        text = trim(without_comment(text));
        if (text.front() == '[') {
            open_section(text);
            return;
        }
        // Only the first "=" divides the line; further ones belong to the value. The key is
        // lowered, while the value keeps its case.
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            error("line is not KEY=VALUE or [SECTION]");
            return;
        }
        const std::string key = lower(trim(text.substr(0, eq)));
        const std::string_view value = trim(text.substr(eq + 1));
        if (key.empty()) {
            error("line has no key before \"=\"");
            return;
        }
        switch (section_) {
        case Section::none: error("key " + quoted(key) + " comes before any section"); break;
        case Section::titles: title_key(key, value); break;
        case Section::window: window_key(key, value); break;
        case Section::other:
        case Section::unknown: break;
        }
    }

    // Once a file for each thing of another edition.
    void edition_note(const std::string& what, std::string_view edition) {
        if (told_.insert(what).second) note(what + " is read by " + std::string(edition) + "; this bench ignores it");
    }

    void open_section(std::string_view text) {
        if (text.back() != ']') {
            error("section line " + shown_text(text) + " has no closing \"]\"");
            // The state changes even though the heading is broken. Otherwise the keys that follow
            // would land in the window opened before it.
            section_ = Section::unknown;
            return;
        }
        const std::string name = lower(trim(text.substr(1, text.size() - 2)));
        const std::string shown = shown_text(trim(text.substr(1, text.size() - 2)));
        if (auto first = sections_.find(name); first != sections_.end()) {
            warning("duplicate section [" + shown + "] (first on line " + std::to_string(first->second) +
                    "); its keys are ignored");
            section_ = Section::unknown;
            return;
        }
        // Every name that gets this far is recorded, unknown ones too, so a second section of the
        // same name is caught above whatever its kind.
        sections_.emplace(name, line_);
        // Duplicate keys are judged within one section, so each new section starts with an empty
        // list.
        keys_.clear();
        if (name == "window titles") {
            section_ = Section::titles;
            titles_line_ = line_;
        } else if (auto n = numbered(name, "window")) {
            section_ = Section::window;
            if (!two_digit_form(name, "window", *n))
                warning("[" + shown + "] is taken as window " + two_digits(*n) + ", but the simulator reads only [Window" +
                        two_digits(*n) + "]");
            // The check by name above misses two spellings of one number: [Window7] and [Window07]
            // differ as names but are both window 7. Refusing the second keeps window numbers
            // unique in the result, which finish() and PanelConfig::window rely on.
            if (auto same = window_lines_.find(*n); same != window_lines_.end()) {
                warning("[" + shown + "] is window " + std::to_string(*n) + " again (first on line " +
                        std::to_string(same->second) + "); its keys are ignored");
                section_ = Section::unknown;
                return;
            }
            window_lines_.emplace(*n, line_);
            PanelWindow w;
            w.line = line_;
            w.number = *n;
            result_.config.windows.push_back(std::move(w));
        } else if (std::find(std::begin(kOtherSections), std::end(kOtherSections), name) !=
                   std::end(kOtherSections)) {
            section_ = Section::other;
        } else if (numbered(name, "vcockpit") || numbered(name, "vpainting")) {
            // Both names begin with "v", so the second letter tells them apart.
            edition_note(std::string("[") + (name[1] == 'c' ? "VCockpitNN" : "VPaintingNN") + "] (the virtual cockpit)",
                         kLaterEditions);
            section_ = Section::other;
        } else if (name == "8 bit colors") {
            edition_note("[8 Bit Colors]", "Flight Simulator 98 (its 256-colour screens)");
            section_ = Section::other;
        } else {
            warning("unknown section [" + shown + "]");
            section_ = Section::unknown;
        }
    }

    // False (with a warning) for the second of two equal keys in a section.
    bool first_of_key(const std::string& key) {
        // emplace leaves an existing entry alone, so the first line of the key stays on record and
        // a third occurrence is also reported against it.
        auto [it, fresh] = keys_.emplace(key, line_);
        if (!fresh) warning("duplicate " + shown_text(key) + " (first on line " + std::to_string(it->second) + "); ignored");
        return fresh;
    }

    void title_key(const std::string& key, std::string_view value) {
        const auto n = numbered(key, "window");
        if (!n) {
            warning("unknown key " + quoted(key) + " in [Window Titles]");
            return;
        }
        if (!two_digit_form(key, "window", *n))
            warning(shown_text(key) + " is taken as the title of window " + two_digits(*n) +
                    ", but the simulator reads only Window" + two_digits(*n));
        // Shown as UTF-8: a title that is not is the simulator's 8-bit text.
        const std::string title = is_utf8(value) ? std::string(value) : from_windows_1252(value);
        // The key list compares spellings and titles_ compares numbers: "window1" and "window01"
        // are different keys for the same window, and the title that came first stays.
        if (first_of_key(key) && !titles_.count(*n)) titles_.emplace(*n, std::pair(title, line_));
    }

    void window_key(const std::string& key, std::string_view value) {
        // The newest window is the open one: section_ stays at window only when open_section has
        // just added an entry, and a refused heading sets it to unknown.
        PanelWindow& w = result_.config.windows.back();
        const std::string section = "[Window" + two_digits(w.number) + "]";
        if (numbered(key, "gauge")) {
            if (first_of_key(key)) gauge_line(w, key, value);
            return;
        }
        if (std::find(std::begin(kLaterWindowKeys), std::end(kLaterWindowKeys), key) != std::end(kLaterWindowKeys)) {
            edition_note(key + "=", kLaterEditions);
            return;
        }
        if (std::find(std::begin(kWindowKeys), std::end(kWindowKeys), key) == std::end(kWindowKeys)) {
            std::vector<std::string_view> known(std::begin(kWindowKeys), std::end(kWindowKeys));
            known.insert(known.end(), std::begin(kLaterWindowKeys), std::end(kLaterWindowKeys));
            std::string_view near;
            // The limit grows with the key, and a name must come in below `best` to be suggested.
            // For "visble", six letters, best starts at 3, so names up to 2 edits away qualify and
            // "visible" at 1 is offered. Among equals the earlier name in the list stays.
            std::size_t best = std::max<std::size_t>(1, key.size() / 3) + 1;
            for (std::string_view k : known)
                if (const std::size_t d = edit_distance(key, k); d < best) best = d, near = k;
            warning("unknown key " + quoted(key) + " in " + section +
                    (near.empty() ? std::string() : "; did you mean \"" + std::string(near) + "\"?"));
            return;
        }
        if (!first_of_key(key)) return;
        if (key == "file") {
            w.file = std::string(value);
            w.file_line = line_;
        } else if (key == "size_mm") {
            const auto fields = split_commas(value);
            const auto width = parse_int(fields[0]);
            // A missing height stands in as 0 only to get through the checks below; size_h is then
            // left unset. "640" is accepted as a width alone, "640,0" is refused as not more than
            // 0, and "640," is a bad number because its second field is empty.
            const auto height = fields.size() > 1 ? parse_int(fields[1]) : std::optional<int>(0);
            w.size_line = line_;
            if (fields.size() > 2 || !width || !height) {
                error("bad number in size_mm=" + shown_text(value) + " (expected WIDTH[, HEIGHT])");
            } else if (*width <= 0 || *height < 0 || (fields.size() > 1 && *height == 0)) {
                error("size_mm=" + shown_text(value) + " must be more than 0");
            } else if (*width > kMaxUnits || *height > kMaxUnits) {
                error("size_mm=" + shown_text(value) + " is more than " + std::to_string(kMaxUnits) + " design units");
            } else {
                w.size_w = width;
                if (fields.size() > 1) w.size_h = height;
            }
        } else if (key == "position") {
            const auto p = parse_int(value);
            if (!p) error("bad number " + quoted(value) + " for position");
            else if (*p < 0 || *p > 8) warning("position=" + std::to_string(*p) + " is not 0 to 8");
            else w.position = *p;
        } else if (key == "visible") {
            const auto v = parse_int(value);
            if (!v || (*v != 0 && *v != 1)) error("visible=" + shown_text(value) + " is not 0 or 1");
            else w.visible = *v == 1;
        } else if (key == "ident") {
            w.ident = std::string(value);
            w.ident_line = line_;
            // A repeated ident is still stored in this window; the warning names the first window
            // that used it, in any mix of case.
            if (auto same = idents_.find(lower(value)); same != idents_.end())
                warning("ident=" + shown_text(value) + " is also [Window" + two_digits(same->second.first) +
                        "]'s (line " + std::to_string(same->second.second) + ")");
            else idents_.emplace(lower(value), std::pair(w.number, line_));
        } else if (key == "background_color") {
            const auto fields = split_commas(value);
            std::array<std::uint8_t, 3> rgb{};
            bool ok = fields.size() == 3;
            // The loop stops at the first bad part, and the window takes the colour only when all
            // three are good, so it is never half set.
            for (std::size_t i = 0; ok && i < 3; ++i) {
                const auto c = parse_int(fields[i]);
                ok = c && *c >= 0 && *c <= 255;
                if (ok) rgb[i] = static_cast<std::uint8_t>(*c);
            }
            if (ok) w.background_color = rgb;
            else warning("background_color=" + shown_text(value) + " is not R,G,B (each 0 to 255); ignored");
        }
    }

    void gauge_line(PanelWindow& w, const std::string& key, std::string_view value) {
        const auto fields = split_commas(value);
        const std::string_view name = trim(fields[0]);
        const std::size_t bang = name.find('!');
        PanelGauge g;
        if (bang == std::string_view::npos && !name.empty()) {
            // The 98 form: a module of one gauge, named alone.
            g.module = g.gauge = std::string(name);
            // Marks this form, because here the gauge name is just the module's name repeated.
            g.first_gauge = true;
        } else if (bang == std::string_view::npos || bang == 0 || bang + 1 == name.size()) {
            error(key + ": " + quoted(name) + " is not MODULE!GAUGE or MODULE");
            return;
        } else {
            g.module = std::string(trim(name.substr(0, bang)));
            g.gauge = std::string(trim(name.substr(bang + 1)));
        }
        if (fields.size() < 3) {
            error(key + " needs MODULE!GAUGE, x, y");
            return;
        }
        g.line = line_;
        g.key = key;
        const char* const names[] = {"x", "y", "width", "height"};
        std::optional<int> numbers[4];
        std::size_t i = 1;
        // Goes through x, y, width and height in turn. Where it stops matters: i is left at the
        // first field that belongs to the parameter text, or at the number of fields when there is
        // none.
        for (; i < fields.size() && i <= 4; ++i) {
            const std::string_view field = trim(fields[i]);
            if (field.empty()) {
                if (i > 2) continue;  // a size left empty: the gauge's own
                warning(key + " gives no " + names[i - 1] + "; read as 0");
                numbers[i - 1] = 0;
                continue;
            }
            if (i > 2 && !looks_numeric(field)) break;  // the parameter text begins here
            numbers[i - 1] = parse_int(field);
            if (!numbers[i - 1]) {
                error("bad number " + quoted(field) + " for " + names[i - 1] + " of " + key);
                return;
            }
            // Only the sizes must not be negative; x and y may be, which places a gauge partly
            // beyond the left or top edge.
            if (i > 2 && *numbers[i - 1] < 0) {
                error(std::string(names[i - 1]) + " of " + key + " must not be negative");
                return;
            }
            if (*numbers[i - 1] > kMaxUnits || *numbers[i - 1] < -kMaxUnits) {
                error(std::string(names[i - 1]) + " of " + key + " is beyond " + std::to_string(kMaxUnits) +
                      " design units");
                return;
            }
        }
        // Both hold a value here: there are at least three fields, and in the first two numbers an
        // empty field becomes 0 and a bad one has already returned.
        g.x = *numbers[0];
        g.y = *numbers[1];
        // A size that is absent or left empty stays without a value, which is different from a
        // written 0.
        g.width = numbers[2];
        g.height = numbers[3];
        if (i < fields.size()) {
            // The parameter text is the rest of the line, commas and all.
            std::size_t at = 0;
            // Adds up the lengths of the fields before the text, plus one comma each. For
            // "a!b,10,20,foo,bar" the loop stops at i = 3, so at = 4 + 3 + 3 = 10 and the text is
            // "foo,bar". This works only while the fields are untrimmed pieces of this same value.
            for (std::size_t k = 0; k < i; ++k) at += fields[k].size() + 1;
            const std::string_view text = trim(value.substr(at));
            if (!text.empty()) g.parameters = std::string(text);
        }
        w.gauges.push_back(std::move(g));
    }

    void finish() {
        // Runs after the last line, when all titles and windows are known. A window without a
        // title is reported only if the file has a [Window Titles] section at all; a title without
        // a window is reported at the title's own line.
        for (PanelWindow& w : result_.config.windows)
            if (auto t = titles_.find(w.number); t != titles_.end()) w.title = t->second.first;
            else if (titles_line_ > 0)
                result_.diagnostics.push_back({Diagnostic::Severity::warning, w.line,
                                               "[Window" + two_digits(w.number) +
                                                   "] has no title in [Window Titles]: the simulator's menu does "
                                                   "not list it"});
        for (const auto& [n, title] : titles_)
            if (!window_lines_.count(n))
                result_.diagnostics.push_back({Diagnostic::Severity::warning, title.second,
                                               "Window" + two_digits(n) + " has a title but there is no [Window" +
                                                   two_digits(n) + "]"});
    }

    PanelParse result_;
    int line_ = 0;
    Section section_ = Section::none;
    std::map<std::string, int> sections_;  // lower-case name -> line
    std::map<std::string, int> keys_;      // of the open section
    std::map<int, int> window_lines_;      // window number -> line of its section
    std::map<int, std::pair<std::string, int>> titles_;          // window number -> title, line
    std::map<std::string, std::pair<int, int>> idents_;          // lower-case ident -> window, line
    std::set<std::string> told_;           // edition notes given
    // 0 until [Window Titles] is opened; finish() takes that to mean there is no such section.
    int titles_line_ = 0;
};

} // namespace

// Makes text from a file fit to print in a message: ASCII control characters and bytes that are no
// UTF-8 character appear as \x and two hex digits, so 1B is shown as \x1B. Everything else is
// copied unchanged.
std::string shown_text(std::string_view text, std::size_t max) {
    // The 16 bytes of slack keep a text from being cut when the note about its length would take
    // up about as much room as the cut saves. With max at 80, 96 bytes are shown whole, while 97
    // give the first 80 and "... (97 bytes)".
    const bool cut = text.size() > max + 16;
    const std::string_view part = cut ? text.substr(0, max) : text;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < part.size();) {
        const auto c = static_cast<unsigned char>(part[i]);
        std::size_t n = utf8_length_at(part, i);
        // These are valid one-byte UTF-8, so they are sent to the hex branch by hand.
        if (n == 1 && (c < 0x20 || c == 0x7F)) n = 0;
        if (n == 0) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(part.substr(i, n));
            i += n;
        }
    }
    if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Gives the usual compiler form, such as "panel.cfg:12: error: ...", which many editors can jump
// to.
std::string format_diagnostic(const std::string& file, const Diagnostic& d) {
    const char* kind = d.severity == Diagnostic::Severity::error     ? "error: "
                       : d.severity == Diagnostic::Severity::warning ? "warning: "
                                                                     : "note: ";
    return file + ":" + std::to_string(d.line) + ": " + kind + d.message;
}

// The pointer leads into this config, so it lasts only as long as the config and its window list
// stay as they are. Null means there is no window of that number.
const PanelWindow* PanelConfig::window(int number) const {
    for (const PanelWindow& w : windows)
        if (w.number == number) return &w;
    return nullptr;
}

// Warnings and notes do not count, so a panel that has only those still passes.
bool PanelParse::has_errors() const {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::error; });
}

PanelParse parse_panel_config(std::istream& in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_panel_config(std::string_view(text));
}

PanelParse parse_panel_config(std::string_view text) { return Reader().run(text); }

// Gives the file's bytes, or none with `error` saying why; `error` is left untouched on success.
// An empty file is a success with an empty string.
std::optional<std::string> read_regular_file(const std::string& path, std::uintmax_t max_bytes, std::string& error) {
    // Opened without waiting (a pipe or a device would block), then judged by
    // what was opened, not by the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        // Windows opens no folder: it is told by its attributes instead.
        struct stat folder {};
        if (::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            error = shown_path(path) + " is a folder, not a file";
            return std::nullopt;
        }
        error = "cannot read " + shown_path(path) + (errno == ENOENT ? std::string() : std::string(" (") + std::strerror(errno) + ")");
        return std::nullopt;
    }
    // Type and size are asked of the open descriptor, so they belong to the very file that is
    // read, even if the name has since come to mean another one.
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + shown_path(path) + " (" + std::strerror(errno) + ")";
    } else if (S_ISDIR(st.st_mode)) {
        error = shown_path(path) + " is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        error = shown_path(path) + " is not a regular file (a pipe, a device or a socket)";
    } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        error = shown_path(path) + " is " + std::to_string(st.st_size) + " bytes; the bench reads at most " +
                std::to_string(max_bytes);
    } else {
        // The size has been checked against max_bytes by now, so the limit also bounds this
        // allocation.
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        // read() may return fewer bytes than asked for, or be interrupted by a signal, so it is
        // repeated from where it got to. It never goes beyond the size measured above, so a file
        // that grows meanwhile cannot exceed the limit.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);  // a file that shrank meanwhile: what was there
        ::close(fd);
        return bytes;
    }
    ::close(fd);
    return std::nullopt;
}

// None means only that the file could not be read, and the reason has gone to `err`. Faults in its
// contents are left in the returned diagnostics, which are not printed here.
std::optional<PanelParse> read_panel_file(const std::string& path, std::ostream& err) {
    std::string error;
    const std::optional<std::string> text = read_regular_file(path, kMaxPanelFileBytes, error);
    if (!text) {
        err << "panelhost: " << error << "\n";
        return std::nullopt;
    }
    return parse_panel_config(std::string_view(*text));
}

const PanelWindow* chosen_window(const PanelConfig& config, int number, const std::string& path, std::ostream& err) {
    if (config.windows.empty()) {
        err << "panelhost: " << path << " has no [WindowNN] section\n";
        return nullptr;
    }
    // A negative number asks for the default, the first window in file order, which need not be
    // the one with the lowest number.
    if (number < 0) return &config.windows.front();
    const PanelWindow* w = config.window(number);
    if (w == nullptr) err << "panelhost: " << path << " has no [Window" << two_digits(number) << "]\n";
    return w;
}

} // namespace panelhost
