#include "pc/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cctype>

#include "pc/memory.h"

namespace pc {

namespace {

// Key words of the US layout for ASCII 00h-7Fh: scan code of the key that
// types the character (with Shift or Ctrl as needed), and the character.
// 0 where no key gives the character.
constexpr std::array<uint16_t, 128> make_ascii_keys()
{
    std::array<uint16_t, 128> keys{};
    auto set = [&keys](char c, uint8_t scan) {
        auto code = static_cast<uint8_t>(c);
        keys[code] = static_cast<uint16_t>(scan << 8 | code);
    };
    // Unshifted and shifted characters of each key, by scan code.
    constexpr struct {
        uint8_t scan;
        char plain;
        char shifted;
    } layout[] = {
        {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
        {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
        {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
        {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
        {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
        {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
        {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
        {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
        {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
        {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
    };
    for (const auto& k : layout) {
        set(k.plain, k.scan);
        set(k.shifted, k.scan);
        // Ctrl with a letter gives 01h-1Ah.
        if (k.plain >= 'a' && k.plain <= 'z')
            keys[static_cast<uint8_t>(k.plain - 'a' + 1)] = static_cast<uint16_t>(k.scan << 8 | (k.plain - 'a' + 1));
    }
    // Keys with a character of their own, and Ctrl forms of punctuation.
    keys[0x08] = key::backspace;
    keys[0x09] = key::tab;
    keys[0x0A] = key::enter;
    keys[0x0D] = key::enter;
    keys[0x1B] = key::esc;
    keys[0x1C] = 0x2B1C;  // Ctrl-backslash
    keys[0x1D] = 0x1B1D;  // Ctrl-]
    keys[0x1E] = 0x071E;  // Ctrl-^ (Ctrl-6)
    keys[0x1F] = 0x0C1F;  // Ctrl-_ (Ctrl-minus)
    keys[0x7F] = key::backspace;
    return keys;
}
constexpr std::array<uint16_t, 128> ascii_keys = make_ascii_keys();

struct NamedKey {
    std::string_view name;
    uint16_t key;
};
constexpr NamedKey named_keys[] = {
    {"enter", key::enter},    {"esc", key::esc},         {"space", key::space},     {"tab", key::tab},
    {"backspace", key::backspace},
    {"f1", 0x3B00},           {"f2", 0x3C00},            {"f3", 0x3D00},            {"f4", 0x3E00},
    {"f5", 0x3F00},           {"f6", 0x4000},            {"f7", 0x4100},            {"f8", 0x4200},
    {"f9", 0x4300},           {"f10", 0x4400},           {"f11", key::f11},         {"f12", key::f12},
    {"up", key::up},          {"down", key::down},       {"left", key::left},       {"right", key::right},
    {"home", key::home},      {"end", key::end},         {"pgup", key::page_up},    {"pgdn", key::page_down},
    {"ins", key::insert},     {"del", key::del},
};

constexpr std::string_view key_names_help =
    "Enter, Esc, Space, Tab, Backspace, F1-F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, "
    "a letter or digit, \"text\" or wait:SECONDS";

// Waits longer than this are taken for a typing error (it is over 100 days).
constexpr double max_wait_seconds = 1e7;

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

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
    if (!digits)
        return std::nullopt;
    // strtod, not stod: a number past what a double holds comes back as
    // infinity (refused as too long by the caller) instead of throwing.
    return std::strtod(std::string(text).c_str(), nullptr);
}

uint64_t saturating_add(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string printable(std::string_view text)
{
    std::string out;
    for (char c : text) {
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
        if (equal_ignoring_case(name, k.name))
            return k.key;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return key_for_char(name[0]);
    return std::nullopt;
}

std::optional<uint16_t> key_for_char(char c)
{
    auto code = static_cast<unsigned char>(c);
    if (code >= ascii_keys.size() || ascii_keys[code] == 0)
        return std::nullopt;
    return ascii_keys[code];
}

// Key script -------------------------------------------------------------------

std::optional<KeyScript> KeyScript::try_parse(std::string_view script_text, std::string* error)
{
    std::vector<ScriptedKey> keys;
    uint64_t offset = 0;
    int item_number = 0;
    size_t pos = 0;

    auto fail = [&](size_t column, std::string_view item, std::string_view what) -> std::optional<KeyScript> {
        if (error != nullptr)
            *error = "key script item " + std::to_string(item_number) + " at column " + std::to_string(column + 1) +
                     " (" + printable(item) + "): " + std::string(what);
        return std::nullopt;
    };

    size_t skipped = 0;
    if (trim(script_text, &skipped).empty())
        return KeyScript{};

    while (pos <= script_text.size()) {
        ++item_number;
        // Find the end of this item: the next comma outside quotes.
        size_t end = pos;
        bool quoted = false;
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
            if (i != item.size())
                return fail(column, item, "something follows the closing quote (a comma missing?)");
            for (char c : text) {
                auto code = static_cast<unsigned char>(c);
                bool typeable = (code >= 0x20 && code < 0x7F) || c == '\n' || c == '\t';
                auto k = typeable ? key_for_char(c) : std::nullopt;
                if (!k)
                    return fail(column, item, "text holds a character no key types (only printable ASCII)");
                keys.push_back({offset, *k});
            }
        } else if (item.size() >= 5 && equal_ignoring_case(item.substr(0, 5), "wait:")) {
            auto seconds = parse_seconds(item.substr(5));
            if (!seconds)
                return fail(column, item, "wait needs a number of seconds, e.g. wait:2 or wait:0.5");
            if (!(*seconds <= max_wait_seconds))
                return fail(column, item, "wait is too long");
            offset = saturating_add(offset, seconds_to_cycles(*seconds));
        } else if (auto k = key_for_name(item)) {
            keys.push_back({offset, *k});
        } else {
            return fail(column, item, "unknown key name (use " + std::string(key_names_help) + ")");
        }

        if (end >= script_text.size())
            break;
        pos = end + 1;
    }
    return KeyScript(std::move(keys));
}

KeyScript KeyScript::parse(std::string_view script_text)
{
    std::string error;
    auto script = try_parse(script_text, &error);
    if (!script)
        throw KeyScriptError(error);
    return std::move(*script);
}

void KeyScript::deliver(uint64_t now, const Store& store)
{
    while (next_ < keys_.size() && saturating_add(origin_, keys_[next_].offset_cycles) <= now) {
        if (!store(keys_[next_].key))
            break;
        ++next_;
    }
}

uint64_t KeyScript::next_key_time() const
{
    return next_ < keys_.size() ? saturating_add(origin_, keys_[next_].offset_cycles) : no_key_time;
}

// Key queue --------------------------------------------------------------------

void KeyQueue::push(uint16_t key)
{
    std::lock_guard lock(mutex_);
    if (!closed_)
        pending_.push_back(key);
}

void KeyQueue::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool KeyQueue::closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

void KeyQueue::deliver(uint64_t, const Store& store)
{
    std::lock_guard lock(mutex_);
    size_t taken = 0;
    while (taken < pending_.size() && store(pending_[taken]))
        ++taken;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
}

bool KeyQueue::can_ever_deliver() const
{
    std::lock_guard lock(mutex_);
    return !closed_ || !pending_.empty();
}

// The ring buffer ------------------------------------------------------------------

namespace {
// Offsets in segment 0040h.
constexpr uint32_t bda = 0x400;
constexpr uint32_t buffer_head = 0x1A;
constexpr uint32_t buffer_tail = 0x1C;
constexpr uint16_t buffer_first = 0x1E;
constexpr uint16_t buffer_limit = 0x3E;  // one past the last word
constexpr uint32_t buffer_start = 0x80;
constexpr uint32_t buffer_end = 0x82;
constexpr uint32_t shift_flags = 0x17;
constexpr uint32_t shift_flags2 = 0x18;
constexpr uint32_t keyboard_status3 = 0x96;
constexpr uint32_t keyboard_leds = 0x97;
constexpr uint8_t status3_enhanced = 0x10;
}  // namespace

Keyboard::Keyboard(Memory& memory, Clock& clock) : memory_(memory), clock_(clock)
{
    reset();
}

Keyboard::~Keyboard()
{
    if (event_ != 0)
        clock_.cancel(event_);
}

void Keyboard::reset()
{
    memory_.write16(bda + buffer_start, buffer_first);
    memory_.write16(bda + buffer_end, buffer_limit);
    memory_.write16(bda + buffer_head, buffer_first);
    memory_.write16(bda + buffer_tail, buffer_first);
    memory_.fill(bda + buffer_first, 0, buffer_limit - buffer_first);
    memory_.write8(bda + shift_flags, 0);
    memory_.write8(bda + shift_flags2, 0);
    memory_.write8(bda + keyboard_status3, status3_enhanced);
    memory_.write8(bda + keyboard_leds, 0);
}

void Keyboard::add_source(std::shared_ptr<KeySource> source)
{
    if (!source)
        return;
    source->start(clock_.now());
    sources_.push_back(std::move(source));
    pump();
}

void Keyboard::clear_sources()
{
    sources_.clear();
    schedule_next();
}

bool Keyboard::has_live_source() const
{
    return std::any_of(sources_.begin(), sources_.end(),
                       [](const auto& s) { return s->live() && s->can_ever_deliver(); });
}

void Keyboard::pump()
{
    const uint64_t now = clock_.now();
    const KeySource::Store store = [this](uint16_t key) { return this->store(key); };
    for (const auto& source : sources_)
        source->deliver(now, store);
    schedule_next();
}

bool Keyboard::can_ever_deliver() const
{
    return std::any_of(sources_.begin(), sources_.end(), [](const auto& s) { return s->can_ever_deliver(); });
}

uint64_t Keyboard::next_key_time() const
{
    uint64_t next = no_key_time;
    for (const auto& source : sources_)
        next = std::min(next, source->next_key_time());
    return next;
}

void Keyboard::schedule_next()
{
    // A scripted key comes in at its time even while the program is not
    // polling, as the keyboard interrupt would put it there. A key that is
    // due but found the buffer full waits for the next poll instead.
    uint64_t next = next_key_time();
    if (next <= clock_.now())
        next = no_key_time;
    if (next == event_time_)
        return;
    if (event_ != 0)
        clock_.cancel(event_);
    event_ = 0;
    event_time_ = next;
    if (next != no_key_time) {
        event_ = clock_.schedule(next, [this] {
            event_ = 0;
            event_time_ = no_key_time;
            pump();
        });
    }
}

bool Keyboard::store(uint16_t key)
{
    const uint16_t start = memory_.read16(bda + buffer_start);
    const uint16_t end = memory_.read16(bda + buffer_end);
    const uint16_t tail = memory_.read16(bda + buffer_tail);
    auto next = static_cast<uint16_t>(tail + 2);
    if (next >= end)
        next = start;
    if (next == memory_.read16(bda + buffer_head))
        return false;
    memory_.write16(bda + tail, key);
    memory_.write16(bda + buffer_tail, next);
    return true;
}

std::optional<uint16_t> Keyboard::peek_buffer() const
{
    const uint16_t head = memory_.read16(bda + buffer_head);
    if (head == memory_.read16(bda + buffer_tail))
        return std::nullopt;
    return memory_.read16(bda + head);
}

std::optional<uint16_t> Keyboard::take_buffer()
{
    auto key = peek_buffer();
    if (key) {
        auto next = static_cast<uint16_t>(memory_.read16(bda + buffer_head) + 2);
        if (next >= memory_.read16(bda + buffer_end))
            next = memory_.read16(bda + buffer_start);
        memory_.write16(bda + buffer_head, next);
    }
    return key;
}

size_t Keyboard::buffered() const
{
    const int start = memory_.read16(bda + buffer_start);
    const int end = memory_.read16(bda + buffer_end);
    const int head = memory_.read16(bda + buffer_head);
    const int tail = memory_.read16(bda + buffer_tail);
    int bytes = tail >= head ? tail - head : (end - start) - (head - tail);
    return bytes > 0 ? static_cast<size_t>(bytes / 2) : 0;
}

void Keyboard::clear_buffer()
{
    memory_.write16(bda + buffer_head, memory_.read16(bda + buffer_tail));
}

}  // namespace pc
