// The functions behind the standard commands (std.ch) that need the host:
// __MEMFILEWRITE / __MEMFILEREAD (SAVE TO and RESTORE FROM, through the
// language's __MSAVE and __MRESTORE), __COPYFILE (COPY FILE), __TYPEFILE
// (TYPE) and __XSAVESCREEN / __XRESTSCREEN (SAVE SCREEN, RESTORE SCREEN
// alone). ACCEPT's __ACCEPT and EJECT's __EJECT are the keys' and the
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
#include <cstring>
#include <optional>
#include <string>

#include "host/ascii.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

// error.ch's codes of a file not made and not opened, and DOS's.
constexpr int eg_create = 20;
constexpr int eg_open = 21;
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

// __COPYFILE(from, to): .T. when the copy is written (COPY FILE).
Value copy_file(BuiltinContext& context, const Args& args)
{
    std::optional<std::string> bytes = read_whole(context.host.drive, string_arg(args, 1), max_string_bytes);
    if (!bytes)
        return Value::logical(false);
    std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    return Value::logical(context.host.drive.write_file(string_arg(args, 2), span));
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

constexpr Builtin table[] = {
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
