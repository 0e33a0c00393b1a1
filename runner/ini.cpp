/*
 * Keeps one INI file in memory as a list of lines, each holding its raw text beside the section,
 * key and value read from it. ini_open() fills the list, the read and write calls search it from
 * the top, and ini_close() joins the raw texts again, which is how comments and unknown lines
 * survive. All of them share the single IniFile behind ini(), so a read or write needs an
 * ini_open() before it. A write changes memory only; the disk is touched on close, and only if
 * something was written.
 */
#include "runner/ini.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runner/files.h"
#include "runner/runner.h"

namespace qm {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kDecimals = 6;

struct IniLine {
    enum Kind { Section, Key, Other };
    Kind kind = Other;
    std::string text;     // the line as it stands in the file
    std::string section;  // Section: its name; Key: the section it belongs to
    std::string key;
    std::string value;
};

struct IniFile {
    bool open = false;
    std::string name;
    std::vector<IniLine> lines;
    bool crlf = false;
    bool written = false;
    // Cleared when the file could not be read; ini_close() then refuses to write over it.
    bool readable = true;
};

IniFile& ini() {
    static IniFile file;
    return file;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

IniLine parse_line(std::string text, const std::string& section) {
    IniLine line;
    std::string_view s = text;
    // Only the view skips the mark. The raw text keeps it, so it is written back with the line.
    if (s.starts_with(kByteOrderMark)) s.remove_prefix(kByteOrderMark.size());
    s = trimmed(s);
    const std::size_t close = s.find(']');
    const std::size_t eq = s.find('=');
    // A header needs its closing bracket: "[a=1" falls through to the next test and becomes a key
    // named "[a".
    if (s.starts_with('[') && close != std::string_view::npos) {
        line.kind = IniLine::Section;
        line.section = trimmed(s.substr(1, close - 1));
    } else if (!s.starts_with(';') && !s.starts_with('#') && eq != std::string_view::npos &&
               !trimmed(s.substr(0, eq)).empty()) {
        line.kind = IniLine::Key;
        line.section = section;
        line.key = trimmed(s.substr(0, eq));
        line.value = trimmed(s.substr(eq + 1));
    }
    // Moved last because s is a view into text; the fields above have already copied what they
    // need.
    line.text = std::move(text);
    return line;
}

void parse(std::string_view bytes, IniFile& file) {
    std::string section;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        // Without a further line feed the rest becomes empty and the loop ends. So "a\nb" and
        // "a\nb\n" both give two lines, with no empty one at the end.
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
            // The list is still empty only for the first line, so that line decides the line end
            // that serialised() uses for the whole file.
            if (file.lines.empty()) file.crlf = true;
        }
        IniLine line = parse_line(std::string(text), section);
        if (line.kind == IniLine::Section) section = line.section;
        file.lines.push_back(std::move(line));
    }
}

std::string serialised(const IniFile& file) {
    const std::string_view eol = file.crlf ? "\r\n" : "\n";
    std::string out;
    for (const IniLine& line : file.lines) {
        out += line.text;
        out += eol;
    }
    return out;
}

// Returns the first match in file order, which makes the first of several equal keys the one that
// counts. The pointer goes into the line list and does not survive an insertion.
IniLine* find_key(std::string_view section, std::string_view key) {
    for (IniLine& line : ini().lines)
        if (line.kind == IniLine::Key && line.section == section && line.key == key) return &line;
    return nullptr;
}

// Where a new key of the section goes: after its first block's last key (or its header); nullopt
// when the file has no such section.
std::optional<std::size_t> insertion_point(std::string_view section) {
    const std::vector<IniLine>& lines = ini().lines;
    std::size_t i = 0;
    std::optional<std::size_t> at;
    if (!section.empty()) {
        while (i < lines.size() && !(lines[i].kind == IniLine::Section && lines[i].section == section)) ++i;
        if (i == lines.size()) return std::nullopt;
        // Steps past the header, as the loop below would otherwise stop on it at once.
        at = ++i;
    } else {
        // The unnamed section needs no header: it starts at the top, even in an empty file.
        at = 0;
    }
    // Blank lines and comments do not move the position. With "[A]", "x=1", "", "[B]" a new key of
    // A gets position 2, ahead of the blank line.
    for (; i < lines.size() && lines[i].kind != IniLine::Section; ++i)
        if (lines[i].kind == IniLine::Key) at = i + 1;
    return at;
}

// The decimal number at the start of the text: sign, digits, point, digits, exponent.
double leading_number(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i) ++digits;
    // A lone sign or point is no number. Leaving here also means text[0] below exists.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and accepts the exponent only if a digit follows, so "2em" still
        // reads as 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    // from_chars takes no leading '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + i, value);
    // A number outside the range of a double comes back with an error code and reads as 0.
    return ec == std::errc{} && std::isfinite(value) ? value : 0;
}

std::string fixed_text(Real value) {
    char buffer[400];  // the largest double in fixed notation has 309 digits before the point
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.value(),
                                         std::chars_format::fixed, kDecimals);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0.000000");
}

bool check_open(const char* service) {
    if (!ini().open) show_debug_message(std::string(service) + ": no ini file is open");
    return ini().open;
}

}  // namespace

void ini_open(std::string_view name) {
    // Closing writes out pending changes and leaves a fresh IniFile, so the parse below appends to
    // an empty list.
    if (ini().open) ini_close();
    IniFile& file = ini();
    file.open = true;
    file.name = name;
    const WholeFile whole = file_read_whole(name);
    file.readable = whole.status != WholeFile::Unreadable;
    parse(whole.bytes, file);
}

Real ini_read_real(std::string_view section, std::string_view key, Real fallback) {
    if (!check_open("ini_read_real")) return fallback;
    const IniLine* line = find_key(section, key);
    return line ? Real(leading_number(line->value)) : fallback;
}

void ini_write_real(std::string_view section, std::string_view key, Real value) {
    if (!check_open("ini_write_real")) return;
    const std::string text = fixed_text(value);
    ini().written = true;
    if (IniLine* line = find_key(section, key)) {
        line->value = text;
        // The line is rebuilt from its key and the number, so "Vol = 2 ; big" becomes
        // "Vol=1.000000" when 1 is written.
        line->text = line->key + "=" + text;
        return;
    }
    std::vector<IniLine>& lines = ini().lines;
    std::optional<std::size_t> at = insertion_point(section);
    if (!at) {
        // New lines go through parse_line() like those from the file, so later lookups find them
        // in the same way.
        lines.push_back(parse_line("[" + std::string(section) + "]", ""));
        at = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*at),
                 parse_line(std::string(key) + "=" + text, std::string(section)));
}

void ini_close() {
    if (!check_open("ini_close")) return;
    IniFile file = std::move(ini());
    // Moving only copies the plain flags, so open would stay true without this reset. Doing it
    // before the write leaves no file open, however the write ends.
    ini() = IniFile{};
    if (!file.written) return;
    if (!file.readable) {
        show_debug_message("The file " + file.name + " was not written: it could not be read, so writing it would lose what it holds");
        return;
    }
    file_write_whole(file.name, serialised(file));
}

}  // namespace qm
