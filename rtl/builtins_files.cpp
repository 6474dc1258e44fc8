// Low-level files and folders of drive C:: FOPEN FCREATE FREAD FREADSTR
// FWRITE FSEEK FCLOSE FERROR FERASE FRENAME, MEMOREAD MEMOWRIT, DIRECTORY
// ADIR, CURDIR DIRCHANGE DIRMAKE DIRREMOVE, and the lines of a memo:
// MEMOLINE MLCOUNT MLPOS.
//
// Every name goes through the drive, so nothing reaches outside its folder;
// a name that would is the DOS error of a missing file or path. FERROR
// gives the DOS error code of the last of these calls (0 for success).
// Handles the program leaves open are closed when it ends (Host::end_program).
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "rtl/builtins_support.h"
#include "host/ascii.h"
#include "host/date.h"
#include "rtl/memo_lines.h"

namespace dosgfx {

namespace {

// The bytes one FREAD or FREADSTR takes at most: what a DOS read of the
// period could (64 KB less one).
constexpr size_t max_read_bytes = 0xFFFF;
// MEMOWRIT ends the file with the DOS end-of-file mark, MEMOREAD drops it.
constexpr char end_of_file_mark = '\x1A';

int handle_arg(const Args& args, int n)
{
    return int_arg(args, n);
}

void set_error(BuiltinContext& context, int code)
{
    context.state.file_error = code;
}

int drive_error(BuiltinContext& context)
{
    return context.state.file_error = context.host.drive.error();
}

Value fopen(BuiltinContext& context, const Args& args)
{
    const int mode = optional_int(args, 2).value_or(0);
    const int handle = context.host.drive.open(string_arg(args, 1), mode);
    drive_error(context);
    return Value::integer(handle);
}

Value fcreate(BuiltinContext& context, const Args& args)
{
    const int attribute = optional_int(args, 2).value_or(0);
    const int handle = context.host.drive.create(string_arg(args, 1), attribute);
    drive_error(context);
    return Value::integer(handle);
}

// FREAD(handle, @buffer, count): reads into the buffer in place, never past
// its length (a count longer than the buffer reads nothing).
Value fread(BuiltinContext& context, const Args& args)
{
    const Value* buffer = arg(args, 2);
    if (!given(args, 1) || buffer == nullptr || !buffer->is_string() || !given(args, 3))
        return set_error(context, 0), Value::integer(0);
    const double wanted = number_arg(args, 3);
    const std::string& current = buffer->as_string();
    if (wanted < 0 || wanted > static_cast<double>(current.size()))
        return set_error(context, 0), Value::integer(0);
    const size_t count = std::min(static_cast<size_t>(wanted), max_read_bytes);
    std::string bytes = current;
    const size_t got = context.host.drive.read(handle_arg(args, 1), bytes.data(), count);
    drive_error(context);
    set_reference(args, 2, Value::string(std::move(bytes)));
    return Value::integer(static_cast<int64_t>(got));
}

// FREADSTR(handle, count): the bytes read, up to the first zero byte.
Value freadstr(BuiltinContext& context, const Args& args)
{
    const size_t count = std::min(static_cast<size_t>(to_count(number_arg(args, 2))), max_read_bytes);
    std::string bytes(count, '\0');
    const size_t got = context.host.drive.read(handle_arg(args, 1), bytes.data(), count);
    drive_error(context);
    bytes.resize(got);
    if (size_t zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    return Value::string(std::move(bytes));
}

Value fwrite(BuiltinContext& context, const Args& args)
{
    const std::string& text = string_arg(args, 2);
    size_t count = text.size();
    if (given(args, 3))
        count = std::min(count, static_cast<size_t>(to_count(number_arg(args, 3))));
    const size_t done = context.host.drive.write(handle_arg(args, 1), text.data(), count);
    drive_error(context);
    return Value::integer(static_cast<int64_t>(done));
}

// FSEEK(handle, offset [, origin]): the new position; a seek that cannot be
// made leaves the position and gives it, a bad handle gives 0.
Value fseek(BuiltinContext& context, const Args& args)
{
    Drive& drive = context.host.drive;
    const int handle = handle_arg(args, 1);
    const double offset = number_arg(args, 2);
    const int origin = optional_int(args, 3).value_or(0);
    const int32_t clamped = static_cast<int32_t>(std::clamp(offset, -2147483648.0, 2147483647.0));
    int32_t position = drive.seek(handle, clamped, origin);
    const int error = drive_error(context);
    if (position < 0) {
        position = std::max(drive.seek(handle, 0, 1), 0);
        set_error(context, error);
    }
    return Value::integer(position);
}

Value fclose(BuiltinContext& context, const Args& args)
{
    const bool closed = given(args, 1) && context.host.drive.close(handle_arg(args, 1));
    if (given(args, 1))
        drive_error(context);
    else
        set_error(context, 6);
    return Value::logical(closed);
}

Value ferror(BuiltinContext& context, const Args&)
{
    return Value::integer(context.state.file_error);
}

Value ferase(BuiltinContext& context, const Args& args)
{
    const bool done = context.host.drive.erase(string_arg(args, 1));
    drive_error(context);
    return Value::integer(done ? 0 : -1);
}

Value frename(BuiltinContext& context, const Args& args)
{
    const bool done = context.host.drive.rename(string_arg(args, 1), string_arg(args, 2));
    drive_error(context);
    return Value::integer(done ? 0 : -1);
}

Value memoread(BuiltinContext& context, const Args& args)
{
    if (!given(args, 1) || !args[0].is_string())
        return Value::string("");
    Drive& drive = context.host.drive;
    const int handle = drive.open(args[0].as_string(), 0x40);
    drive_error(context);
    if (handle < 0)
        return Value::string("");
    std::string text;
    char chunk[0x4000];
    while (size_t got = drive.read(handle, chunk, sizeof chunk)) {
        checked_string_size(static_cast<double>(text.size() + got));
        text.append(chunk, got);
    }
    drive.close(handle);
    if (!text.empty() && text.back() == end_of_file_mark)
        text.pop_back();
    return Value::string(std::move(text));
}

Value memowrit(BuiltinContext& context, const Args& args)
{
    if (!given(args, 1) || !args[0].is_string() || !given(args, 2) || !args[1].is_string())
        return Value::logical(false);
    std::string bytes = args[1].as_string();
    bytes += end_of_file_mark;
    const bool done = context.host.drive.write_file(
        args[0].as_string(), std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    drive_error(context);
    return Value::logical(done);
}

// A file's time as DOS keeps it: local date and "hh:mm:ss".
struct Stamp {
    int32_t date = 0;
    std::string time;
};

Stamp stamp_of(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return Stamp{julian_day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), text};
}

// The attribute letters as DOS programs show them: R, then A or D.
std::string attributes_of(const Drive::Entry& entry)
{
    std::string text;
    if (entry.read_only)
        text += 'R';
    text += entry.folder ? 'D' : 'A';
    return text;
}

// Whether an attribute argument asks for folders ("D", any case).
bool wants_folders(const Args& args, int n)
{
    if (!given(args, n) || !args[static_cast<size_t>(n - 1)].is_string())
        return false;
    const std::string& text = args[static_cast<size_t>(n - 1)].as_string();
    return text.find_first_of("dD") != std::string::npos;
}

// DIRECTORY([pattern] [, attributes]): one array per file, {name, size,
// date, time, attributes} (directry.ch's F_NAME .. F_ATTR); a "V" alone
// asks for the volume label, which drive C: has none of.
Value directory(BuiltinContext& context, const Args& args)
{
    std::string pattern = given(args, 1) && args[0].is_string() ? args[0].as_string() : std::string();
    Array rows;
    const std::string attributes =
        given(args, 2) && args[1].is_string() ? ascii_upper(args[1].as_string()) : std::string();
    if (attributes == "V")
        return Value::array(std::move(rows));
    for (const Drive::Entry& entry : context.host.drive.list(pattern, wants_folders(args, 2))) {
        const Stamp stamp = stamp_of(entry.modified);
        rows.push_back(Value::array({Value::string(entry.name), Value::integer(entry.size), Value::date(stamp.date),
                                     Value::string(stamp.time), Value::string(attributes_of(entry))}));
        checked_array_size(static_cast<double>(rows.size()));
    }
    return Value::array(std::move(rows));
}

// ADIR([pattern] [, names, sizes, dates, times, attributes]): the count of
// files; each array given gets as many as it holds. Folders count only when
// the attributes array is given.
Value adir(BuiltinContext& context, const Args& args)
{
    if (given(args, 1) && !args[0].is_string())
        return Value::integer(0);  // a skeleton that is no text matches nothing
    const std::string pattern = given(args, 1) ? args[0].as_string() : std::string("*.*");
    const bool folders = given(args, 6) && args[5].is_array();
    const std::vector<Drive::Entry> entries = context.host.drive.list(pattern, folders);
    for (int n = 2; n <= 6; ++n) {
        if (!given(args, n) || !args[static_cast<size_t>(n - 1)].is_array())
            continue;
        Array& target = array_arg(args, n);
        for (size_t i = 0; i < entries.size() && i < target.size(); ++i) {
            const Drive::Entry& e = entries[i];
            switch (n) {
            case 2:
                target[i] = Value::string(e.name);
                break;
            case 3:
                target[i] = Value::integer(e.size);
                break;
            case 4:
                target[i] = Value::date(stamp_of(e.modified).date);
                break;
            case 5:
                target[i] = Value::string(stamp_of(e.modified).time);
                break;
            default:
                target[i] = Value::string(attributes_of(e));
                break;
            }
        }
    }
    return Value::integer(static_cast<int64_t>(entries.size()));
}

Value curdir(BuiltinContext& context, const Args& args)
{
    if (given(args, 1) && args[0].is_string()) {
        const std::string& drive = args[0].as_string();
        if (!drive.empty() && ascii_upper(drive[0]) != 'C')
            return Value::string("");  // no such drive
    }
    return Value::string(context.host.drive.current_folder());
}

// DIRCHANGE/DIRMAKE/DIRREMOVE: 0, or the DOS error code.
Value dirchange(BuiltinContext& context, const Args& args)
{
    const bool done = context.host.drive.change_folder(string_arg(args, 1));
    return Value::integer(done ? 0 : drive_error(context));
}

Value dirmake(BuiltinContext& context, const Args& args)
{
    const bool done = context.host.drive.make_folder(string_arg(args, 1));
    return Value::integer(done ? 0 : drive_error(context));
}

Value dirremove(BuiltinContext& context, const Args& args)
{
    const bool done = context.host.drive.remove_folder(string_arg(args, 1));
    return Value::integer(done ? 0 : drive_error(context));
}

// The lines of a memo ----------------------------------------------------------

MemoLayout layout_arg(const Args& args, int width_at, int tab_at, int wrap_at)
{
    MemoLayout layout;
    layout.width = optional_int(args, width_at).value_or(79);
    layout.tab = optional_int(args, tab_at).value_or(4);
    if (given(args, wrap_at))
        layout.wrap = logical_arg(args, wrap_at);
    return layout;
}

const std::string& memo_arg(const Args& args)
{
    static const std::string empty;
    return given(args, 1) && args[0].is_string() ? args[0].as_string() : empty;
}

// MEMOLINE(text [, width, line, tab, wrap]): the line, its tabs expanded
// and padded to the width; "" past the last line.
Value memoline(BuiltinContext&, const Args& args)
{
    const MemoLayout layout = layout_arg(args, 2, 4, 5);
    if (layout.width <= 0)
        return Value::string("");
    const int line = optional_int(args, 3).value_or(1);
    const std::vector<MemoLine> lines = memo_lines(memo_arg(args), layout);
    if (line < 1 || static_cast<size_t>(line) > lines.size())
        return Value::string("");
    return Value::string(memo_line_text(memo_arg(args), lines[static_cast<size_t>(line - 1)], layout));
}

Value mlcount(BuiltinContext&, const Args& args)
{
    const MemoLayout layout = layout_arg(args, 2, 3, 4);
    if (layout.width <= 0)
        return Value::integer(0);
    return Value::integer(static_cast<int64_t>(memo_lines(memo_arg(args), layout).size()));
}

// MLPOS(text, width, line [, tab, wrap]): where the line starts (from 1).
Value mlpos(BuiltinContext&, const Args& args)
{
    const MemoLayout layout = layout_arg(args, 2, 4, 5);
    const std::string& text = memo_arg(args);
    if (layout.width <= 0)
        return Value::integer(0);
    const int line = optional_int(args, 3).value_or(1);
    const std::vector<MemoLine> lines = memo_lines(text, layout);
    if (line >= 1 && static_cast<size_t>(line) <= lines.size())
        return Value::integer(static_cast<int64_t>(lines[static_cast<size_t>(line - 1)].start) + 1);
    // Just past the last lines, the text's length; further on, 0.
    if (line >= 1 && static_cast<size_t>(line) <= lines.size() + 2)
        return Value::integer(static_cast<int64_t>(text.size()));
    return Value::integer(0);
}

constexpr Builtin table[] = {
    {"FOPEN", fopen},         {"FCREATE", fcreate, OddAnswer::minus_one},     {"FREAD", fread},         {"FREADSTR", freadstr, OddAnswer::empty},
    {"FWRITE", fwrite, OddAnswer::zero},       {"FSEEK", fseek, OddAnswer::zero},         {"FCLOSE", fclose, OddAnswer::no},       {"FERROR", ferror},
    {"FERASE", ferase, OddAnswer::minus_one},       {"FRENAME", frename, OddAnswer::minus_one},     {"MEMOREAD", memoread},   {"MEMOWRIT", memowrit},
    {"DIRECTORY", directory}, {"ADIR", adir, OddAnswer::zero},           {"CURDIR", curdir},       {"DIRCHANGE", dirchange},
    {"DIRMAKE", dirmake},     {"DIRREMOVE", dirremove}, {"MEMOLINE", memoline, OddAnswer::empty},
    {"MLCOUNT", mlcount, OddAnswer::zero}, {"MLPOS", mlpos, OddAnswer::zero},
};

}  // namespace

std::span<const Builtin> file_builtins()
{
    return table;
}

}  // namespace dosgfx
