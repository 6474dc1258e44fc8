// The functions behind the standard commands (std.ch) that need the host:
// __MEMFILEWRITE / __MEMFILEREAD (SAVE TO and RESTORE FROM, through the
// language's __MSAVE and __MRESTORE), __COPYFILE (COPY FILE), __TYPEFILE
// (TYPE), __XSAVESCREEN / __XRESTSCREEN (SAVE SCREEN, RESTORE SCREEN
// alone) and __TEXTSAVE / __TEXTRESTORE (TEXT TO PRINTER, TEXT TO FILE). ACCEPT's __ACCEPT and EJECT's __EJECT are the keys' and the
// printer's (builtins_keys.cpp, builtins.cpp).
//
// A memory file on drive C: (NAME.mem when the name has no extension) holds
// each variable as a 32-byte header, then its value, and ends with Ctrl-Z:
//   0-10  the name, upper case, zero-padded (10 characters and a zero)
//   11    the type: 'C', 'N', 'D' or 'L' with bit 7 set
//   12-15 zero
//   16    a string's length, low byte (with its closing zero); a number's
//         width as ? shows it; 8 for a date, 1 for a logical
//   17    a string's length, high byte; a number's decimals
//   18-31 zero
// then a string's bytes and a zero, a number or a date (its Julian day) as
// an IEEE double, little-endian, or a logical's byte (1 true).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "host/ascii.h"
#include "host/date.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

// DOS's codes of a file not found and not allowed.
constexpr int dos_file_not_found = 2;
constexpr int dos_access_denied = 5;

// The drive's DOS error of its last call, or `otherwise` when it has none.
int dos_error(const Drive& drive, int otherwise)
{
    return drive.error() != 0 ? drive.error() : otherwise;
}

constexpr size_t header_bytes = 32;
constexpr size_t name_bytes = 11;
constexpr size_t max_memory_file_bytes = size_t{16} << 20;

std::string memory_file_name(std::string name)
{
    size_t slash = name.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') == std::string::npos)
        name += ".mem";
    return name;
}

void put_double(std::string& out, double d)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &d, 8);
    out.append(reinterpret_cast<const char*>(bytes), 8);
}

double get_double(const unsigned char* p)
{
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// __MEMFILEWRITE(file, names, values): .T. when the file is written; a
// file that cannot be written is the error BASE/2006.
Value memfile_write(BuiltinContext& context, const Args& args)
{
    std::string file = memory_file_name(string_arg(args, 1));
    const Array& names = array_arg(args, 2);
    const Array& values = array_arg(args, 3);
    std::string out;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (!names[i].is_string())
            continue;
        const Value& v = values[i];
        std::string header(header_bytes, '\0');
        std::string name = ascii_upper(names[i].as_string()).substr(0, name_bytes - 1);
        header.replace(0, name.size(), name);
        std::string data;
        if (v.is_string()) {
            size_t length = v.as_string().size() + 1;
            if (length > 0xFFFF)
                continue;  // longer than a memory file can say
            header[11] = static_cast<char>('C' | 0x80);
            header[16] = static_cast<char>(length & 0xFF);
            header[17] = static_cast<char>(length >> 8);
            data = v.as_string();
            data += '\0';
        } else if (v.is_number()) {
            int decimals = v.as_number().decimals;
            header[11] = static_cast<char>('N' | 0x80);
            header[16] = static_cast<char>(decimals > 0 ? 11 + decimals : 10);
            header[17] = static_cast<char>(decimals);
            put_double(data, v.as_double());
        } else if (v.is_date()) {
            header[11] = static_cast<char>('D' | 0x80);
            header[16] = 8;
            put_double(data, v.as_date());
        } else if (v.is_logical()) {
            header[11] = static_cast<char>('L' | 0x80);
            header[16] = 1;
            data = v.as_logical() ? "\x01" : std::string(1, '\0');
        } else {
            continue;
        }
        out += header;
        out += data;
    }
    out += '\x1A';
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    if (!context.host.drive.write_file(file, bytes))
        file_error(eg_create, 2006, file, dos_error(context.host.drive, dos_access_denied));
    return Value::logical(true);
}

// A whole file of drive C: (at most `limit` bytes), or nothing when it
// cannot be opened or is larger.
std::optional<std::string> read_whole(Drive& drive, const std::string& name, size_t limit)
{
    int handle = drive.open(name, 0);
    if (handle < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (true) {
        size_t n = drive.read(handle, buffer, sizeof buffer);
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            drive.close(handle);
            return std::nullopt;
        }
    }
    drive.close(handle);
    return bytes;
}

// __MEMFILEREAD(file): an array of {name, value}; a file that cannot be
// read is the error BASE/2005 (the block's .F. goes on without it, NIL). A damaged file gives the variables before the damage.
Value memfile_read(BuiltinContext& context, const Args& args)
{
    std::string file = memory_file_name(string_arg(args, 1));
    std::optional<std::string> whole = read_whole(context.host.drive, file, max_memory_file_bytes);
    if (!whole)
        file_error(eg_open, 2005, file,
                   context.host.drive.has_file(file) ? dos_access_denied : dos_file_not_found);
    const std::string& bytes = *whole;
    Array pairs;
    size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    while (i + header_bytes <= bytes.size() && p[i] != 0x1A) {
        const unsigned char* h = p + i;
        size_t name_length = 0;
        while (name_length < name_bytes && h[name_length] != 0)
            ++name_length;
        std::string name(reinterpret_cast<const char*>(h), name_length);
        int type = h[11] & 0x7F;
        size_t length = type == 'C' ? static_cast<size_t>(h[16]) | (static_cast<size_t>(h[17]) << 8)
                        : type == 'L' ? 1
                                      : 8;
        i += header_bytes;
        if (i + length > bytes.size() || name.empty())
            break;
        const unsigned char* d = p + i;
        Value v;
        if (type == 'C')
            v = Value::string(std::string(reinterpret_cast<const char*>(d), length == 0 ? 0 : length - 1));
        else if (type == 'N')
            v = Value::number(Number{get_double(d), false, h[17]});
        else if (type == 'D')
            v = Value::date(static_cast<int32_t>(get_double(d)));
        else if (type == 'L')
            v = Value::logical(d[0] != 0);
        else
            break;
        i += length;
        pairs.push_back(Value::array({Value::string(name), v}));
    }
    return Value::array(std::move(pairs));
}

// __COPYFILE(from, to): .T. when the copy is written (COPY FILE); a file
// that does not open or cannot be made is the error BASE/2012.
Value copy_file(BuiltinContext& context, const Args& args)
{
    Drive& drive = context.host.drive;
    const std::string& from = string_arg(args, 1);
    const std::string& to = string_arg(args, 2);
    std::optional<std::string> bytes = read_whole(drive, from, max_string_bytes);
    if (!bytes)
        file_error(eg_open, 2012, from, drive.has_file(from) ? dos_access_denied : dos_file_not_found);
    std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!drive.write_file(to, span))
        file_error(eg_create, 2012, to, dos_error(drive, dos_access_denied));
    return Value::logical(true);
}

// __TYPEFILE(file [, printer]): the file's text on the console, from a new
// line (TYPE); there is no printer, so the second argument changes nothing.
// .F. when the file cannot be read.
Value type_file(BuiltinContext& context, const Args& args)
{
    std::optional<std::string> bytes = read_whole(context.host.drive, string_arg(args, 1), max_string_bytes);
    if (!bytes)
        return Value::logical(false);
    if (size_t z = bytes->find('\x1A'); z != std::string::npos)
        bytes->resize(z);  // a DOS text file ends at Ctrl-Z
    console_output(context, *bytes, true);  // where ? writes: the screen, SET ALTERNATE's file
    return Value::logical(true);
}

// __XSAVESCREEN() / __XRESTSCREEN(): SAVE SCREEN and RESTORE SCREEN
// without a variable, through one buffer of the program's.
Value save_screen(BuiltinContext& context, const Args&)
{
    Terminal& t = context.host.terminal;
    context.state.saved_screen = t.save(0, 0, t.max_row(), t.max_col());
    return Value();
}

Value restore_screen(BuiltinContext& context, const Args&)
{
    Terminal& t = context.host.terminal;
    if (!context.state.saved_screen.empty())
        t.restore(0, 0, t.max_row(), t.max_col(), context.state.saved_screen);
    return Value();
}

// The day of a file's time stamp, as DIRECTORY gives it.
int32_t stamp_date(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return julian_day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// __DIR([skeleton]) (DIR): without a skeleton, the tables (.DBF) of the
// current folder with the record count and the date of the last update
// their headers give, and their size; with one, the files it matches in
// DOS's columns: name, extension, size, date. A blank line ends the list.
Value dir(BuiltinContext& context, const Args& args)
{
    Drive& drive = context.host.drive;
    const std::string format = context.state.text(set_number::dateformat);
    std::string skeleton = given(args, 1) && args[0].is_string() ? args[0].as_string() : std::string();
    while (!skeleton.empty() && skeleton.back() == ' ')
        skeleton.pop_back();
    while (!skeleton.empty() && skeleton.front() == ' ')
        skeleton.erase(0, 1);
    auto right = [](int64_t n, int width) {
        char text[32];
        std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(n));
        return std::string(text);
    };
    auto padded = [](std::string text, size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    if (skeleton.empty()) {
        console_output(context, "Database Files    # Records    Last Update     Size", true);
        for (const Drive::Entry& entry : drive.list("*.DBF", false)) {
            // A table's header: its version byte (one of the table kinds'),
            // the year since 1900, month and day of the last update, and
            // the record count (32 bits, little-endian).
            int64_t records = 0;
            int32_t updated = 0;
            static constexpr unsigned char versions[] = {0x03, 0x06, 0x30, 0x31, 0x83, 0x86, 0xE5, 0xE6, 0xF5, 0xF6};
            unsigned char header[8] = {};
            int handle = drive.open(entry.name, 0);
            if (handle >= 0) {
                if (drive.read(handle, header, sizeof header) == sizeof header &&
                    std::find(std::begin(versions), std::end(versions), header[0]) != std::end(versions)) {
                    records = static_cast<int64_t>(header[4] | header[5] << 8 | header[6] << 16 |
                                                   static_cast<uint32_t>(header[7]) << 24);
                    if (header[2] >= 1 && header[2] <= 12 && header[3] >= 1 && header[3] <= 31)
                        updated = julian_day(1900 + header[1], header[2], header[3]);
                }
                drive.close(handle);
            }
            console_output(context,
                           padded(entry.name, 15) + right(records, 12) + "    " + date_text(updated, format) +
                               right(entry.size, 12),
                           true);
        }
    } else {
        for (const Drive::Entry& entry : drive.list(skeleton, false)) {
            const size_t dot = entry.name.rfind('.');
            std::string name = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
            std::string extension = dot == std::string::npos ? std::string() : entry.name.substr(dot + 1);
            console_output(context,
                           padded(name, 8) + " " + padded(extension, 3) + " " + right(entry.size, 8) + "  " +
                               date_text(stamp_date(entry.modified), format),
                           true);
        }
    }
    console_output(context, "", true);
    return Value();
}

// __TEXTSAVE(target) / __TEXTRESTORE(): TEXT TO PRINTER sends its lines to
// the printer too (SET PRINTER ON), TEXT TO FILE name to the file too, as
// SET EXTRA TO name does; after ENDTEXT the settings are as they were.
Value text_save(BuiltinContext& context, const Args& args)
{
    const std::string target = string_arg(args, 1);
    BuiltinState::TextTarget& saved = context.state.text_target;
    Host& host = context.host.host;
    saved = {};
    saved.printer = ascii_upper(target) == "PRINTER";
    if (saved.printer) {
        saved.old_printer = host.call("SET", {Value::integer(set_number::printer), Value::logical(true)});
    } else {
        saved.old_extrafile = host.call("SET", {Value::integer(set_number::extrafile), Value::string(target)});
        saved.old_extra = host.call("SET", {Value::integer(set_number::extra), Value::logical(true)});
    }
    saved.active = true;
    return Value();
}

Value text_restore(BuiltinContext& context, const Args&)
{
    BuiltinState::TextTarget& saved = context.state.text_target;
    if (!saved.active)
        return Value();
    saved.active = false;
    Host& host = context.host.host;
    if (saved.printer) {
        host.call("SET", {Value::integer(set_number::printer), saved.old_printer});
    } else {
        host.call("SET", {Value::integer(set_number::extra), saved.old_extra});
        // The file is closed (SET EXTRA TO with no name), then the one
        // before it, if any, is named again.
        host.call("SET", {Value::integer(set_number::extrafile), Value::string("")});
        if (saved.old_extrafile.is_string() && !saved.old_extrafile.as_string().empty())
            host.call("SET", {Value::integer(set_number::extrafile), saved.old_extrafile, Value::logical(true)});
    }
    return Value();
}

constexpr Builtin table[] = {
    {"__DIR", dir},
    {"__TEXTSAVE", text_save},
    {"__TEXTRESTORE", text_restore},
    {"__COPYFILE", copy_file},
    {"__TYPEFILE", type_file},
    {"__XSAVESCREEN", save_screen},
    {"__XRESTSCREEN", restore_screen},
    {"__MEMFILEWRITE", memfile_write},
    {"__MEMFILEREAD", memfile_read},
};

}  // namespace

std::span<const Builtin> command_builtins()
{
    return table;
}

}  // namespace dosgfx
