#include "host/script/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>

#include "host/core/json_text.h"

namespace panelhost {
namespace {

bool byte_is_digit(char c) { return c >= '0' && c <= '9'; }

// A variable argument that names its variable by id: it begins as a number does.
bool names_an_id(std::string_view text) {
    return !text.empty() && (byte_is_digit(text[0]) || text[0] == '-' || text[0] == '+');
}

// A short decimal ("-12.375": a sign, at most 15 digits, a point) from `p`
// on, read up to `end` or the first byte that is none of these: its value
// into `value` and where it stopped returned, or null for none. Its digits
// make a whole number below 2^53 and its power of ten is exact, so one
// division gives the correctly rounded value, the one strtod gives. One
// pass: each byte is a digit, the one point or where the number stops.
const char* read_short_decimal(const char* p, const char* end, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p != end && *p == '-';
    p += negative;
    const char* const first = p;
    const char* point = nullptr;  // none yet
    std::uint64_t whole = 0;      // wraps past 19 digits, which are refused below
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) whole = whole * 10 + digit;
        else if (*p == '.' && point == nullptr) point = p;
        else break;
    }
    const auto digits = (p - first) - (point != nullptr);
    if (digits == 0 || digits > 15) return nullptr;
    const double v = static_cast<double>(whole) / kPowers[point != nullptr ? p - point - 1 : 0];
    value = negative ? -v : v;
    return p;
}

// The value of a text that is a short decimal and nothing else.
std::optional<double> short_decimal(const char* p, const char* end) {
    double value;
    if (read_short_decimal(p, end, value) != end) return std::nullopt;
    return value;
}
} // namespace

std::int32_t int32_arg(std::string_view text, std::string_view what) {
    const std::int64_t v = parse_integer(text, what);
    if (v < INT32_MIN || v > INT32_MAX) throw ScriptError(std::string(what) + " " + token_text(text) + " does not fit in 32 bits");
    return static_cast<std::int32_t>(v);
}

std::uint32_t word_arg(std::string_view text, std::string_view what) {
    const std::int64_t v = parse_integer(text, what);
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        throw ScriptError(std::string(what) + " " + token_text(text) + " does not fit in 32 bits");
    return static_cast<std::uint32_t>(v);
}

std::string token_text(std::string_view token) {
    constexpr std::size_t kShown = 64;
    if (token.size() <= kShown + 16) return std::string(token);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(token.substr(0, cut)) + "... (" + std::to_string(token.size()) + " bytes)";
}

namespace {

// How the tokenizer reads each byte: a blank between tokens, the comment
// mark, a double quote, a stop (the NUL or newline just after the line, a
// token's byte within it), or part of a token.
enum : unsigned char { kPart, kBlank, kComment, kQuote, kStop };
constexpr auto kByteClass = [] {
    std::array<unsigned char, 256> c{};
    c[' '] = c['\t'] = c['\r'] = kBlank;
    c['#'] = kComment;
    c['"'] = kQuote;
    c['\0'] = c['\n'] = kStop;
    return c;
}();
unsigned char byte_class(const char* p) { return kByteClass[static_cast<unsigned char>(*p)]; }
// The bytes that end a token: a blank, the comment mark and the stops.
constexpr auto kEndsToken = [] {
    std::array<bool, 256> e{};
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = kByteClass[i] != kPart && kByteClass[i] != kQuote;
    return e;
}();

// The first byte from `p` on that ends a token, past stops within the line.
const char* token_end(const char* p, const char* end) {
    for (;;) {
        while (!kEndsToken[static_cast<unsigned char>(*p)]) ++p;
        if (p == end || byte_class(p) != kStop) return p;
        ++p;
    }
}

// The tokens of one line, written over the vector's entries from the first
// on (it grows only when a line has more tokens than any before it).
class TokenWriter {
public:
    explicit TokenWriter(std::vector<std::string_view>& tokens)
        : tokens_(tokens), next_(tokens.data()), limit_(tokens.data() + tokens.size()) {}
    void put(const char* from, const char* to) {
        if (next_ == limit_) grow();
        *next_++ = std::string_view(from, static_cast<std::size_t>(to - from));
    }
    std::size_t count() const { return static_cast<std::size_t>(next_ - tokens_.data()); }

private:
    [[gnu::noinline]] void grow() {
        const std::size_t n = tokens_.size();
        tokens_.resize(n < 4 ? 4 : 2 * n);
        next_ = tokens_.data() + n;
        limit_ = tokens_.data() + tokens_.size();
    }

    std::vector<std::string_view>& tokens_;
    std::string_view* next_;
    std::string_view* limit_;
};

// The line's tokens into the first entries of `tokens`; returns their count.
// The byte after the line (a string's NUL, a script's newline) stops every
// scan at its end: the byte loops test each byte once, against a table, and
// the end only where they stop.
inline std::size_t tokenize_view(std::string_view line, std::vector<std::string_view>& tokens) {
    TokenWriter out(tokens);
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
        while (byte_class(p) == kBlank) ++p;
        switch (byte_class(p)) {
        case kStop:
            if (p == end) return out.count();
            [[fallthrough]];
        case kPart: {  // a token up to a blank or a comment (a quote inside it is its own)
            const char* const from = p;
            p = token_end(p + 1, end);
            out.put(from, p);
            break;
        }
        case kComment:
            return out.count();
        case kQuote: {
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1)));
            if (close == nullptr) throw ScriptError("unclosed double quote");
            out.put(p + 1, close);
            p = close + 1;
            break;
        }
        }
    }
}

} // namespace

void tokenize_into(const std::string& line, std::vector<std::string_view>& tokens) {
    tokens.resize(tokenize_view(line, tokens));
}

std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string_view> views;
    tokenize_into(line, views);
    return {views.begin(), views.end()};
}

std::int64_t parse_integer(std::string_view text, std::string_view what) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) throw ScriptError(std::string(what) + " is not a number: \"" + token_text(text) + "\"");
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw ScriptError(std::string(what) + " is not a number: \"" + token_text(text) + "\"");
        if (v > (INT64_MAX - d) / base) throw ScriptError(std::string(what) + " is too large: \"" + token_text(text) + "\"");
        v = v * base + d;
    }
    return negative ? -v : v;
}

namespace {

// Any number text but a short decimal (apart, so that the common line's
// number is read without this one's frame of strings).
[[gnu::noinline]] double parse_other_double(std::string_view text, std::string_view what) {
    const char* const first = text.data();
    const char* const last = first + text.size();
    if (!text.empty() && (byte_is_digit(text[0]) || ((text[0] == '-' || text[0] == '.') && text.size() > 1 &&
                                                     byte_is_digit(text[1])))) {
        double v;
        const auto [end, error] = std::from_chars(first, last, v);
        if (error == std::errc() && end == last) return v;
    }
    if (text.empty()) throw ScriptError(std::string(what) + " is not a number: \"\"");
    const std::string terminated(text);  // strtod reads up to a NUL
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(terminated.c_str(), &end);
    if (end != terminated.c_str() + terminated.size()) throw ScriptError(std::string(what) + " is not a number: \"" + token_text(text) + "\"");
    if (errno == ERANGE && (v > 1 || v < -1)) throw ScriptError(std::string(what) + " is out of range: \"" + token_text(text) + "\"");
    return v;
}

// The errors of the lines' common paths, apart from them.
[[noreturn, gnu::cold, gnu::noinline]] void throw_unknown_variable(std::string_view text) {
    throw ScriptError(unknown_variable_message(token_text(text)));
}

[[noreturn, gnu::cold, gnu::noinline]] void throw_not_integer(const VariableName& name, double value) {
    throw ScriptError("variable " + std::string(name.info->name) + " holds a 32-bit integer, not " + Json(value).dump());
}

} // namespace

double parse_double(std::string_view text, std::string_view what) {
    // A short decimal is read exactly here; the other plain numbers (digits
    // with a sign, point and exponent) by from_chars (the same correctly
    // rounded value as strtod's, and no locale); everything else by strtod
    // as before: blanks in front, a '+', hex, inf, nan, a value out of range.
    if (const std::optional<double> v = short_decimal(text.data(), text.data() + text.size())) return *v;
    return parse_other_double(text, what);
}

namespace {

// A variable named by its id (apart: its messages' strings would make every
// named lookup's frame).
[[gnu::noinline]] VariableName variable_by_id(std::string_view text) {
    const std::int32_t id = int32_arg(text, "variable");
    return VariableName{id, find_variable_id(id), false, false};
}

} // namespace

VariableName parse_variable(std::string_view text) {
    if (names_an_id(text)) return variable_by_id(text);
    const std::optional<VariableName> name = find_variable_name(text);
    if (!name) throw_unknown_variable(text);
    return *name;
}

namespace {

// A catalogue name of an integer variable: the value delivered as that
// integer (apart from the common line's path, with its error).
[[gnu::noinline]] void set_integer_variable(VariableStore& store, const VariableName& name, double value) {
    const double host = host_value(name, value);
    const double whole = std::nearbyint(host);
    if (!(std::fabs(host - whole) < 1e-9) || whole < INT32_MIN || whole > INT32_MAX) throw_not_integer(name, value);
    store.set_integer(name.id, static_cast<std::int32_t>(whole));
}

} // namespace

void set_variable(VariableStore& store, const VariableName& name, double value) {
    if (name.by_name && name.info != nullptr && name.info->integer) return set_integer_variable(store, name, value);
    store.set_number(name.id, host_value(name, value));
}

ScriptRunner::ScriptRunner(Host& host, std::ostream& out) : host_(host), out_(out), bitmaps_(host.module()) {}

void ScriptRunner::print(const Json& line) {
    out_ << line.dump() << '\n';
    printed_ = true;
}

Instance& ScriptRunner::instance_arg(std::string_view text) {
    const std::int32_t id = int32_arg(text, "instance id");
    Instance* inst = host_.instance(id);
    if (inst == nullptr) throw ScriptError("no gauge instance " + std::to_string(id) + " is shown");
    return *inst;
}

Instance& ScriptRunner::updated_instance_arg(std::string_view text) {
    Instance& inst = instance_arg(text);
    if (!inst.updated) throw ScriptError("gauge instance " + std::to_string(inst.id) + " has not been updated yet");
    return inst;
}

void ScriptRunner::update_cycle() {
    host_.update_all();
    check_faults();
    if (after_update_) after_update_();
}

void ScriptRunner::check_faults() {
    if (!host_.has_faults()) return;
    const std::vector<GaugeFault> faults = host_.take_faults();
    throw ScriptError("GAUGE FAULT: " + faults.front().message);
}

namespace {

// A script's lines as std::getline reads them (a last line without a newline
// counts; an empty end does not), taken from what the stream holds at once: a
// file's block, what a pipe's writer wrote so far. It waits for input only
// when it holds none, so a writer that waits for each line's answer gets it.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(*in.rdbuf()) {}

    // The next line, valid until the next call, and followed by its newline
    // or a NUL (what tokenize_view needs).
    bool next(std::string_view& line) {
        // A whole line in the block: a view of it.
        if (take_line(line)) return true;
        // The line goes on in the next block, or ends the input: its parts
        // gathered in a string of its own.
        gathered_.assign(held_, at_);
        at_ = held_.size();  // taken: a last line without its newline is returned once
        for (;;) {
            if (!refill()) {
                line = gathered_;
                return !gathered_.empty();
            }
            std::string_view rest;
            if (take_line(rest)) {
                gathered_.append(rest);
                line = gathered_;
                return true;
            }
            gathered_.append(held_);
            at_ = held_.size();
        }
    }

private:
    bool refill() {
        constexpr std::streamsize kBlock = 1 << 16;
        std::streamsize ready = in_.in_avail();
        if (ready <= 0) {
            if (std::istream::traits_type::eq_int_type(in_.sgetc(), std::istream::traits_type::eof())) return false;
            ready = std::max<std::streamsize>(in_.in_avail(), 1);  // an unbuffered stream: a character
        }
        // Into a block of its own, not a string: a string's resize would
        // first clear the 64 KB that the read then writes over.
        if (block_ == nullptr) block_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kBlock));
        const std::streamsize got = in_.sgetn(block_.get(), std::min(ready, kBlock));
        held_ = std::string_view(block_.get(), static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
        at_ = 0;
        return !held_.empty();
    }

    // The held bytes up to the next newline, which is taken too.
    bool take_line(std::string_view& line) {
        if (at_ == held_.size()) return false;  // none held (nor a block yet)
        const char* from = held_.data() + at_;
        const void* newline = std::memchr(from, '\n', held_.size() - at_);
        if (newline == nullptr) return false;
        const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - from);
        line = std::string_view(from, length);
        at_ += length + 1;
        return true;
    }

    std::streambuf& in_;
    std::unique_ptr<char[]> block_;  // what the last read wrote
    std::string_view held_;          // of it, not yet returned from at_ on
    std::size_t at_ = 0;
    std::string gathered_;  // a line that spans blocks
};

} // namespace

int ScriptRunner::run(std::istream& in, const std::string& script_name, std::ostream& err) {
    if (in.rdbuf() == nullptr || !in.good()) return 0;
    LineReader lines(in);
    std::string_view line;
    int number = 0;
    while (lines.next(line))
        if (!run_text(line, script_name, ++number, err)) return 1;
    return 0;
}

bool ScriptRunner::run_line(const std::string& line, const std::string& script_name, int number, std::ostream& err) {
    return run_text(line, script_name, number, err);
}

// A script's most common line, `set NAME VALUE` in its plain form: three
// words between blanks, a catalogue name (not an id), a short decimal and
// nothing after them. It is run here, without the general tokenizer and the
// command table; false for any other line (or a plain one whose name or value
// does not read), which then goes the general way. Either way the line has
// the same effect and the same message: this is only a shorter way there.
bool ScriptRunner::run_plain_set(std::string_view line) {
    // The byte after the line (its NUL or newline) is a stop: no word or
    // blank runs on past the end.
    const char* p = line.data();
    const char* const end = p + line.size();
    const auto blanks = [&p] {
        while (byte_class(p) == kBlank) ++p;
    };
    const auto word = [&p] {
        const char* const from = p;
        while (byte_class(p) == kPart) ++p;
        return std::string_view(from, static_cast<std::size_t>(p - from));
    };
    blanks();
    // "set" and a blank, byte by byte: none of them is a stop, so no byte
    // past the line's own stop is read.
    if (!(p[0] == 's' && p[1] == 'e' && p[2] == 't' && byte_class(p + 3) == kBlank)) return false;
    const std::string_view command(p, 3);
    p += 4;
    blanks();
    const std::string_view name = word();
    blanks();
    // The value read as it is passed: a number up to a blank or the end.
    const char* const value = p;
    double number;
    p = read_short_decimal(p, end, number);
    if (p == nullptr) return false;
    const std::string_view value_text(value, static_cast<std::size_t>(p - value));
    blanks();
    if (p != end || name.empty() || names_an_id(name)) return false;  // a comment, quote, stop, more words, an id
    const std::optional<VariableName> variable = find_variable_name(name);
    if (!variable) return false;
    if (filter_) {
        static const CommandSpec* const set_command = find_script_command("set").spec;
        if (tokens_.size() < 3) tokens_.resize(3);
        tokens_[0] = command;
        tokens_[1] = name;
        tokens_[2] = value_text;
        if (!filter_(*set_command, Args(tokens_.data(), 3))) return true;
    }
    set_variable(host_.variables(), *variable, number);
    return true;
}

bool ScriptRunner::run_text(std::string_view line, const std::string& script_name, int number, std::ostream& err) {
    try {
        if (!run_plain_set(line) && !run_command(line)) return true;  // no command: nothing to report
        // Each line's output leaves at once (a reader of a pipe sees it);
        // a line that printed nothing has nothing to send.
        if (printed_) flush_output();
        if (host_.has_warnings()) {
            flush_output();
            for (const std::string& w : host_.take_warnings()) err << "panelhost: warning: " << w << '\n';
        }
        if (host_.has_faults()) check_faults();
    } catch (const std::exception& e) {
        flush_output();
        err << script_name << ":" << number << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

bool ScriptRunner::run_command(std::string_view line) {
    // The count first: cutting the line may move the tokens' room.
    const std::size_t count_of_tokens = tokenize_view(line, tokens_);
    const Args args(tokens_.data(), count_of_tokens);
    if (args.empty()) return false;
    const auto [spec, count] = find_script_command(args[0]);
    if (spec == nullptr) throw ScriptError("unknown command \"" + token_text(args[0]) + "\"");
    if (spec->run == nullptr) throw ScriptError(native_only_message(*spec));
    if (args.size() - 1 < count.min || args.size() - 1 > count.max) throw ScriptError("usage: " + usage(*spec));
    if (!filter_ || filter_(*spec, args)) spec->run(*this, args);
    return true;
}

void ScriptRunner::flush_output() {
    out_.flush();
    printed_ = false;
}

} // namespace panelhost
