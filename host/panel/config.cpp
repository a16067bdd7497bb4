#include "host/panel/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <ostream>
#include <istream>
#include <map>
#include <sstream>

namespace panelhost {
namespace {

// Keys of a window section that the simulator knows. The bench uses file,
// size_mm, position, visible, ident and the gauge lines; the rest it accepts
// and leaves alone.
constexpr std::string_view kWindowKeys[] = {
    "file",      "file_640",   "file_800",  "file_1024",         "file_1280", "file_1600",
    "size_mm",   "position",   "visible",   "ident",             "window_size", "window_pos",
    "zorder",    "type",       "nomenu",    "sizeable",          "pixel_size",  "child_3d",
    "background_color", "window_size_ratio", "render_3d_window",
};

// Sections of a panel.cfg that hold no windows; their keys are not checked.
constexpr std::string_view kOtherSections[] = {"views", "color", "default view", "fltsim"};

// Places and sizes in design units stay within this, so that every sum of
// them fits an int.
constexpr int kMaxUnits = 32767;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "gauge07" -> 7; "window00" -> 0 with prefix "window". None unless the rest is
// one or more digits.
std::optional<int> numbered(std::string_view key, std::string_view prefix) {
    if (!starts_with(key, prefix) || key.size() == prefix.size() || key.size() - prefix.size() > 4)
        return std::nullopt;
    int n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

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
    field = trim(field);
    return !field.empty() && (std::isdigit(static_cast<unsigned char>(field.front())) || field.front() == '-' ||
                              field.front() == '+' || field.front() == '.');
}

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

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

class Reader {
public:
    PanelParse run(std::istream& in) {
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            line_ = number;
            read_line(raw);
        }
        apply_titles();
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        return std::move(result_);
    }

private:
    enum class Section { none, titles, window, other, unknown };

    void error(std::string message) { result_.diagnostics.push_back({Diagnostic::Severity::error, line_, std::move(message)}); }
    void warning(std::string message) {
        result_.diagnostics.push_back({Diagnostic::Severity::warning, line_, std::move(message)});
    }

    void read_line(std::string_view raw) {
        if (line_ == 1 && starts_with(raw, "\xEF\xBB\xBF")) raw.remove_prefix(3);  // a UTF-8 mark
        const std::string_view text = trim(raw);
        if (text.empty() || text.front() == ';' || starts_with(text, "//")) return;
        if (text.front() == '[') {
            open_section(text);
            return;
        }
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

    void open_section(std::string_view text) {
        if (text.back() != ']') {
            error("section line " + std::string(text) + " has no closing \"]\"");
            section_ = Section::unknown;
            return;
        }
        const std::string name = lower(trim(text.substr(1, text.size() - 2)));
        const std::string shown(trim(text.substr(1, text.size() - 2)));
        if (auto first = sections_.find(name); first != sections_.end()) {
            warning("duplicate section [" + shown + "] (first on line " + std::to_string(first->second) +
                    "); its keys are ignored");
            section_ = Section::unknown;
            return;
        }
        sections_.emplace(name, line_);
        keys_.clear();
        if (name == "window titles") {
            section_ = Section::titles;
        } else if (auto n = numbered(name, "window")) {
            section_ = Section::window;
            PanelWindow w;
            w.line = line_;
            w.number = *n;
            result_.config.windows.push_back(std::move(w));
        } else if (std::find(std::begin(kOtherSections), std::end(kOtherSections), name) !=
                       std::end(kOtherSections) ||
                   numbered(name, "vcockpit")) {
            section_ = Section::other;
        } else {
            warning("unknown section [" + shown + "]");
            section_ = Section::unknown;
        }
    }

    // False (with a warning) for the second of two equal keys in a section.
    bool first_of_key(const std::string& key) {
        auto [it, fresh] = keys_.emplace(key, line_);
        if (!fresh) warning("duplicate " + key + " (first on line " + std::to_string(it->second) + "); ignored");
        return fresh;
    }

    void title_key(const std::string& key, std::string_view value) {
        const auto n = numbered(key, "window");
        if (!n) {
            warning("unknown key " + quoted(key) + " in [Window Titles]");
            return;
        }
        if (first_of_key(key)) titles_.emplace(*n, std::string(value));
    }

    void window_key(const std::string& key, std::string_view value) {
        PanelWindow& w = result_.config.windows.back();
        const std::string section = "[Window" + std::string(w.number < 10 ? "0" : "") + std::to_string(w.number) + "]";
        if (numbered(key, "gauge")) {
            if (first_of_key(key)) gauge_line(w, key, value);
            return;
        }
        if (std::find(std::begin(kWindowKeys), std::end(kWindowKeys), key) == std::end(kWindowKeys)) {
            warning("unknown key " + quoted(key) + " in " + section);
            return;
        }
        if (!first_of_key(key)) return;
        if (key == "file") {
            w.file = std::string(value);
            w.file_line = line_;
        } else if (key == "size_mm") {
            const auto fields = split_commas(value);
            const auto width = parse_int(fields[0]);
            const auto height = fields.size() > 1 ? parse_int(fields[1]) : std::optional<int>(0);
            if (fields.size() > 2 || !width || !height) {
                error("bad number in size_mm=" + std::string(value) + " (expected WIDTH[, HEIGHT])");
            } else if (*width <= 0 || *height < 0 || (fields.size() > 1 && *height == 0)) {
                error("size_mm=" + std::string(value) + " must be more than 0");
            } else if (*width > kMaxUnits || *height > kMaxUnits) {
                error("size_mm=" + std::string(value) + " is more than " + std::to_string(kMaxUnits) + " design units");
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
            if (!v || (*v != 0 && *v != 1)) error("visible=" + std::string(value) + " is not 0 or 1");
            else w.visible = *v == 1;
        } else if (key == "ident") {
            w.ident = std::string(value);
        }
    }

    void gauge_line(PanelWindow& w, const std::string& key, std::string_view value) {
        const auto fields = split_commas(value);
        const std::string_view name = trim(fields[0]);
        const std::size_t bang = name.find('!');
        if (bang == std::string_view::npos || bang == 0 || bang + 1 == name.size()) {
            error(key + ": " + quoted(name) + " is not MODULE!GAUGE");
            return;
        }
        if (fields.size() < 3) {
            error(key + " needs MODULE!GAUGE, x, y");
            return;
        }
        PanelGauge g;
        g.line = line_;
        g.key = key;
        g.module = std::string(trim(name.substr(0, bang)));
        g.gauge = std::string(trim(name.substr(bang + 1)));
        const char* const names[] = {"x", "y", "width", "height"};
        std::optional<int> numbers[4];
        std::size_t i = 1;
        for (; i < fields.size() && i <= 4; ++i) {
            if (i > 2 && !looks_numeric(fields[i])) break;  // the parameter text begins here
            numbers[i - 1] = parse_int(fields[i]);
            if (!numbers[i - 1]) {
                error("bad number " + quoted(trim(fields[i])) + " for " + names[i - 1] + " of " + key);
                return;
            }
            if (i > 2 && *numbers[i - 1] <= 0) {
                error(std::string(names[i - 1]) + " of " + key + " must be more than 0");
                return;
            }
            if (*numbers[i - 1] > kMaxUnits || *numbers[i - 1] < -kMaxUnits) {
                error(std::string(names[i - 1]) + " of " + key + " is beyond " + std::to_string(kMaxUnits) +
                      " design units");
                return;
            }
        }
        g.x = *numbers[0];
        g.y = *numbers[1];
        g.width = numbers[2];
        g.height = numbers[3];
        if (i < fields.size()) {
            // The parameter text is the rest of the line, commas and all.
            std::size_t at = 0;
            for (std::size_t k = 0; k < i; ++k) at += fields[k].size() + 1;
            g.parameters = std::string(trim(value.substr(at)));
        }
        w.gauges.push_back(std::move(g));
    }

    void apply_titles() {
        for (PanelWindow& w : result_.config.windows)
            if (auto t = titles_.find(w.number); t != titles_.end()) w.title = t->second;
    }

    PanelParse result_;
    int line_ = 0;
    Section section_ = Section::none;
    std::map<std::string, int> sections_;  // lower-case name -> line
    std::map<std::string, int> keys_;      // of the open section
    std::map<int, std::string> titles_;
};

} // namespace

std::string format_diagnostic(const std::string& file, const Diagnostic& d) {
    return file + ":" + std::to_string(d.line) + ": " +
           (d.severity == Diagnostic::Severity::error ? "error: " : "warning: ") + d.message;
}

const PanelWindow* PanelConfig::window(int number) const {
    for (const PanelWindow& w : windows)
        if (w.number == number) return &w;
    return nullptr;
}

bool PanelParse::has_errors() const {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::error; });
}

PanelParse parse_panel_config(std::istream& in) { return Reader().run(in); }

PanelParse parse_panel_config(std::string_view text) {
    std::istringstream in{std::string(text)};
    return parse_panel_config(in);
}

std::optional<PanelParse> read_panel_file(const std::string& path, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "panelhost: cannot read " << path << "\n";
        return std::nullopt;
    }
    return parse_panel_config(in);
}

const PanelWindow* chosen_window(const PanelConfig& config, int number, const std::string& path, std::ostream& err) {
    if (config.windows.empty()) {
        err << "panelhost: " << path << " has no [WindowNN] section\n";
        return nullptr;
    }
    if (number < 0) return &config.windows.front();
    const PanelWindow* w = config.window(number);
    if (w == nullptr) err << "panelhost: " << path << " has no [Window" << (number < 10 ? "0" : "") << number << "]\n";
    return w;
}

} // namespace panelhost
