#include "app/key_script.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "host/ascii.h"
#include "pc/key_press.h"
#include "pc/clock.h"

namespace dosgfx {

namespace {

struct NamedKey {
    std::string_view name;
    uint16_t key;
};
// Names are compared without regard to case, so the lower-case spelling here is enough.
// key_names_help repeats the list for the error message and has to be changed along with it.
constexpr NamedKey named_keys[] = {
    {"enter", pc::key::enter},    {"esc", pc::key::esc},         {"space", pc::key::space},     {"tab", pc::key::tab},
    {"backspace", pc::key::backspace},
    {"f1", 0x3B00},           {"f2", 0x3C00},            {"f3", 0x3D00},            {"f4", 0x3E00},
    {"f5", 0x3F00},           {"f6", 0x4000},            {"f7", 0x4100},            {"f8", 0x4200},
    {"f9", 0x4300},           {"f10", 0x4400},           {"f11", pc::key::f11},         {"f12", pc::key::f12},
    {"up", pc::key::up},          {"down", pc::key::down},       {"left", pc::key::left},       {"right", pc::key::right},
    {"home", pc::key::home},      {"end", pc::key::end},         {"pgup", pc::key::page_up},    {"pgdn", pc::key::page_down},
    {"ins", pc::key::insert},     {"del", pc::key::del},
};

constexpr std::string_view key_names_help =
    "Enter, Esc, Space, Tab, Backspace, F1-F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, "
    "Quote, a letter or digit, any of them after Alt+, Ctrl+ or Shift+ (Alt+X, Ctrl+A, Shift+Tab), "
    "\"text\" or wait:SECONDS";

// The keys a modifier may go with, by their place on the keyboard (set-1
// make codes; the arrows and the block above them are the extended ones), so
// a combination makes the key word the keyboard BIOS makes of it.
struct ScanKey {
    std::string_view name;
    uint8_t scan;
    bool extended;
};
constexpr ScanKey scan_keys[] = {
    {"esc", 0x01, false},   {"backspace", 0x0E, false}, {"tab", 0x0F, false},    {"enter", 0x1C, false},
    {"space", 0x39, false}, {"f1", 0x3B, false},        {"f2", 0x3C, false},     {"f3", 0x3D, false},
    {"f4", 0x3E, false},    {"f5", 0x3F, false},        {"f6", 0x40, false},     {"f7", 0x41, false},
    {"f8", 0x42, false},    {"f9", 0x43, false},        {"f10", 0x44, false},    {"f11", 0x57, false},
    {"f12", 0x58, false},   {"home", 0x47, true},       {"up", 0x48, true},      {"pgup", 0x49, true},
    {"left", 0x4B, true},   {"right", 0x4D, true},      {"end", 0x4F, true},     {"down", 0x50, true},
    {"pgdn", 0x51, true},   {"ins", 0x52, true},        {"del", 0x53, true},
};
// Letters and digits by their row of a US keyboard.
constexpr std::string_view letter_rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr uint8_t letter_row_first_scan[] = {0x02, 0x10, 0x1E, 0x2C};

std::optional<ScanKey> scan_key_for(std::string_view name)
{
    for (const ScanKey& k : scan_keys)
        if (ascii_iequals(name, k.name))
            return k;
    if (name.size() == 1) {
        const char c = ascii_lower(name[0]);
        for (size_t row = 0; row < std::size(letter_rows); ++row)
            if (size_t at = letter_rows[row].find(c); at != std::string_view::npos)
                return ScanKey{name, static_cast<uint8_t>(letter_row_first_scan[row] + at), false};
    }
    return std::nullopt;
}

// "Alt+X", "Ctrl+Shift+Tab": modifiers, each once, then a key.
std::optional<uint16_t> combination_for_name(std::string_view name)
{
    pc::KeyModifiers mods;
    bool any = false;
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string_view::npos || plus + 1 >= name.size())
            break;
        const std::string_view modifier = name.substr(0, plus);
        bool* flag = ascii_iequals(modifier, "alt")     ? &mods.alt
                     : ascii_iequals(modifier, "ctrl")  ? &mods.ctrl
                     : ascii_iequals(modifier, "shift") ? &mods.shift
                                                        : nullptr;
        if (flag == nullptr || *flag)
            return std::nullopt;
        *flag = true;
        any = true;
        name.remove_prefix(plus + 1);
    }
    if (!any)
        return std::nullopt;
    const std::optional<ScanKey> key = scan_key_for(name);
    if (!key)
        return std::nullopt;
    return pc::key_word_for_press(key->scan, key->extended, mods);
}

// Waits longer than this are taken for a typing error (it is over 100 days).
constexpr double max_wait_seconds = 1e7;

// Also stores in *skipped how many blanks were dropped at the front, which the parser adds to the
// item's position to get its column. Blank text gives an empty result, with *skipped equal to its
// whole length.
std::string_view trim(std::string_view s, size_t* skipped)
{
    size_t first = 0;
    while (first < s.size() && (s[first] == ' ' || s[first] == '\t'))
        ++first;
    size_t last = s.size();
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t'))
        --last;
    *skipped = first;
    return s.substr(first, last - first);
}

// Seconds of a wait item: digits with an optional fraction, nothing else.
std::optional<double> parse_seconds(std::string_view text)
{
    // The characters are checked first because strtod alone would also take signs, exponents and
    // leading blanks.
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone "." passes the loop, so a digit is required as well; "5." and ".5" are both accepted.
    if (!digits)
        return std::nullopt;
    // strtod, not stod: a number past what a double holds comes back as
    // infinity (refused as too long by the caller) instead of throwing.
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string printable(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte above 7Fh would be negative and index outside hex without
        // this cast. A tab comes out as \x09.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

}  // namespace

std::optional<uint16_t> key_for_name(std::string_view name)
{
    for (const auto& k : named_keys)
        if (ascii_iequals(name, k.name))
            return k.key;
    if (ascii_iequals(name, "quote"))
        return pc::key_for_char('"');
    if (auto combination = combination_for_name(name))
        return combination;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return pc::key_for_char(name[0]);
    return std::nullopt;
}

// Stops at the first error and drops the keys gathered so far. error may be null, and on success
// *error is left as it was.
std::optional<pc::KeyScript> try_parse_key_script(std::string_view script_text, std::string* error)
{
    std::vector<pc::ScriptedKey> keys;
    // Cycles from the start of the script. It grows only at wait items, so "Enter,wait:2,Space"
    // puts Enter at 0 and Space two seconds later.
    uint64_t offset = 0;
    int item_number = 0;
    size_t pos = 0;

    // Takes a zero-based column and reports it counted from 1. It returns nullopt so that each
    // check can report and leave in one statement.
    auto fail = [&](size_t column, std::string_view item, std::string_view what) -> std::optional<pc::KeyScript> {
        if (error != nullptr)
            *error = "key script item " + std::to_string(item_number) + " at column " + std::to_string(column + 1) +
                     " (" + printable(item) + "): " + std::string(what);
        return std::nullopt;
    };

    // A blank script is valid and holds no keys; without this test the loop would refuse it as an
    // empty item.
    size_t skipped = 0;
    if (trim(script_text, &skipped).empty())
        return pc::KeyScript{};

    // The comparison includes the end so that a trailing comma is noticed: after "Enter," pos is
    // 6, equal to the size, and one more pass finds the empty item.
    while (pos <= script_text.size()) {
        ++item_number;
        // Find the end of this item: the next comma outside quotes.
        size_t end = pos;
        bool quoted = false;
        // Inside quotes a backslash also skips the character after it, so \" does not end the
        // text: in "a\",b" the comma still belongs to the item. An unclosed quote runs to the end
        // of the script and is reported below.
        while (end < script_text.size() && (quoted || script_text[end] != ',')) {
            if (script_text[end] == '"')
                quoted = !quoted;
            else if (quoted && script_text[end] == '\\' && end + 1 < script_text.size())
                ++end;
            ++end;
        }
        std::string_view raw = script_text.substr(pos, end - pos);
        std::string_view item = trim(raw, &skipped);
        const size_t column = pos + skipped;

        if (item.empty())
            return fail(column, item, "empty item (two commas in a row, or one at an end?)");

        if (item.front() == '"') {
            // Text typed key by key; \" and \\ stand for themselves, \n is
            // Enter and \t is Tab.
            std::string text;
            size_t i = 1;
            bool closed = false;
            for (; i < item.size(); ++i) {
                char c = item[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\') {
                    if (i + 1 >= item.size())
                        return fail(column, item, "text ends inside an escape");
                    char e = item[++i];
                    if (e == 'n')
                        c = '\n';
                    else if (e == 't')
                        c = '\t';
                    else if (e == '"' || e == '\\')
                        c = e;
                    else
                        return fail(column, item, "unknown escape in text (use \\\", \\\\, \\n or \\t)");
                }
                text += c;
            }
            if (!closed)
                return fail(column, item, "text without its closing quote");
            // i stands just past the closing quote and the item is already trimmed, so anything
            // left is extra text, as in "ab"c.
            if (i != item.size())
                return fail(column, item, "something follows the closing quote (a comma missing?)");
            for (char c : text) {
                auto code = static_cast<unsigned char>(c);
                // Escapes are resolved by now, so newline and tab are allowed beside printable
                // ASCII. Other characters are refused without asking key_for_char.
                bool typeable = (code >= 0x20 && code < 0x7F) || c == '\n' || c == '\t';
                auto k = typeable ? pc::key_for_char(c) : std::nullopt;
                if (!k)
                    return fail(column, item, "text holds a character no key types (only printable ASCII)");
                keys.push_back({offset, *k});
            }
        } else if (item.size() >= 5 && ascii_iequals(item.substr(0, 5), "wait:")) {
            // No blank may follow the colon, since parse_seconds refuses it; "wait:" alone fails
            // for want of a digit.
            auto seconds = parse_seconds(item.substr(5));
            if (!seconds)
                return fail(column, item, "wait needs a number of seconds, e.g. wait:2 or wait:0.5");
            // The infinity that strtod gives for an oversized number is refused here, before it
            // reaches the conversion to cycles.
            if (!(*seconds <= max_wait_seconds))
                return fail(column, item, "wait is too long");
            // Waits add up: "wait:2,wait:3,Space" puts Space five seconds in. The sum saturates so
            // that a long row of waits cannot wrap round to an earlier time.
            offset = pc::saturating_add(offset, pc::seconds_to_cycles(*seconds));
        } else if (auto k = key_for_name(item)) {
            keys.push_back({offset, *k});
        } else {
            return fail(column, item, "unknown key name (use " + std::string(key_names_help) + ")");
        }

        if (end >= script_text.size())
            break;
        pos = end + 1;
    }
    return pc::KeyScript(std::move(keys));
}

pc::KeyScript parse_key_script(std::string_view script_text)
{
    std::string error;
    auto script = try_parse_key_script(script_text, &error);
    if (!script)
        throw KeyScriptError(error);
    return std::move(*script);
}

}  // namespace dosgfx
