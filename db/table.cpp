#include "db/table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <chrono>
#include <thread>

#include "db/errors.h"
#include "db/file_io.h"
#include "host/ascii.h"
#include "host/date.h"

namespace dosgfx::db {

namespace {

constexpr uint8_t version_plain = 0x03;
constexpr uint8_t version_memo = 0x83;
constexpr size_t header_bytes = 32;
constexpr size_t descriptor_bytes = 32;
constexpr uint8_t end_of_descriptors = 0x0D;
constexpr uint8_t end_of_file = 0x1A;
constexpr uint32_t max_records = 1000000000;  // the lock range holds no more

std::string upper_name(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return out;
}

std::string memo_name(const std::string& table_name)
{
    size_t dot = table_name.find_last_of('.');
    size_t slash = table_name.find_last_of("\\/:");
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? table_name.substr(0, dot)
                                                                                                 : table_name;
    return stem + ".DBT";
}

// The text of a number in a field `length` wide with `decimals` decimals,
// right-aligned; empty when it does not fit.
std::string number_text(double v, int length, int decimals)
{
    char buffer[400];
    if (!std::isfinite(v))
        return {};
    // Halves round away from zero, as the language rounds (printf would
    // round them to even).
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(v * scale) / scale;
    if (std::isfinite(rounded))
        v = rounded;
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", length, decimals, v);
    if (n < 0 || n > length)
        return {};
    std::string s(buffer, static_cast<size_t>(n));
    if (s.find_first_not_of(" -0.") == std::string::npos && s.find('-') != std::string::npos) {
        // A negative zero after rounding shows as zero.
        std::snprintf(buffer, sizeof buffer, "%*.*f", length, decimals, 0.0);
        s = buffer;
    }
    return s;
}

}  // namespace

std::string with_extension(std::string name, std::string_view extension)
{
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        name += extension;
    return name;
}

Table::~Table()
{
    if (fd_ >= 0) {
        if (touched_ && !mode_.readonly) {
            try {
                commit();
            } catch (...) {  // a failing disk at close loses nothing more
            }
        }
        ::close(fd_);
    }
    if (memo_fd_ >= 0)
        ::close(memo_fd_);
}

std::vector<Field> Table::checked_structure(std::vector<Field> fields)
{
    if (fields.empty() || fields.size() > max_fields)
        fail(gen::create, sub::create, "a table needs 1 to " + std::to_string(max_fields) + " fields");
    size_t offset = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        f.name = upper_name(f.name);
        if (f.name.size() > 10)
            f.name.resize(10);
        if (f.name.empty())
            fail(gen::create, sub::create, "field " + std::to_string(i + 1) + " has no name");
        for (size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name)
                fail(gen::create, sub::create, "field name " + f.name + " twice");
        f.type = static_cast<char>(ascii_upper(static_cast<unsigned char>(f.type)));
        switch (f.type) {
        case 'C':
            if (f.length < 1 || f.length > 65535)
                fail(gen::create, sub::create, "field " + f.name + ": a character field is 1 to 65535 wide");
            f.decimals = 0;
            break;
        case 'N':
            if (f.length < 1 || f.length > 19 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
                fail(gen::create, sub::create, "field " + f.name + ": a numeric field is 1 to 19 wide, decimals below width - 1");
            break;
        case 'D': f.length = 8; f.decimals = 0; break;
        case 'L': f.length = 1; f.decimals = 0; break;
        case 'M': f.length = 10; f.decimals = 0; break;
        default:
            fail(gen::create, sub::create, "field " + f.name + ": unknown type " + std::string(1, f.type));
        }
        f.offset = offset + 1;
        offset += static_cast<size_t>(f.length);
    }
    if (offset + 1 > 65535)
        fail(gen::create, sub::create, "a record is at most 65535 bytes");
    return fields;
}

void Table::create(Drive& drive, std::string name, std::vector<Field> fields)
{
    fields = checked_structure(std::move(fields));
    name = with_extension(std::move(name), ".DBF");
    bool memo = false;
    size_t record = 1;
    for (const Field& f : fields) {
        memo = memo || f.type == 'M';
        record += static_cast<size_t>(f.length);
    }
    size_t header = header_bytes + descriptor_bytes * fields.size() + 1;
    std::vector<uint8_t> bytes(header + 1, 0);
    bytes[0] = memo ? version_memo : version_plain;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    bytes[1] = static_cast<uint8_t>(tm.tm_year % 256);
    bytes[2] = static_cast<uint8_t>(tm.tm_mon + 1);
    bytes[3] = static_cast<uint8_t>(tm.tm_mday);
    put16(&bytes[8], static_cast<uint32_t>(header));
    put16(&bytes[10], static_cast<uint32_t>(record));
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t* d = &bytes[header_bytes + descriptor_bytes * i];
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        d[11] = static_cast<uint8_t>(fields[i].type);
        if (fields[i].type == 'C') {
            d[16] = static_cast<uint8_t>(fields[i].length & 0xFF);
            d[17] = static_cast<uint8_t>(fields[i].length >> 8);
        } else {
            d[16] = static_cast<uint8_t>(fields[i].length);
            d[17] = static_cast<uint8_t>(fields[i].decimals);
        }
    }
    bytes[header - 1] = end_of_descriptors;
    bytes[header] = end_of_file;
    int fd = drive.open_descriptor(name, true, true);
    if (fd < 0)
        fail_file(gen::create, sub::create, name, "Create error: " + name);
    bool ok = write_at(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (!ok)
        fail_file(gen::write, sub::write, name, "cannot write " + name);
    if (memo) {
        std::vector<uint8_t> block(memo_block, 0);
        put32(block.data(), 1);
        block[16] = 0x03;  // the version byte dBase III writes
        std::string mname = memo_name(name);
        int mfd = drive.open_descriptor(mname, true, true);
        if (mfd < 0)
            fail_file(gen::create, sub::create, mname, "Create error: " + mname);
        ok = write_at(mfd, block.data(), block.size(), 0);
        ::close(mfd);
        if (!ok)
            fail_file(gen::write, sub::write, mname, "cannot write " + mname);
    }
}

std::unique_ptr<Table> Table::open(Drive& drive, std::string name, OpenMode mode)
{
    std::unique_ptr<Table> t(new Table);
    t->name_ = with_extension(std::move(name), ".DBF");
    t->mode_ = mode;
    t->fd_ = drive.open_descriptor(t->name_, !mode.readonly, false);
    if (t->fd_ < 0)
        open_failure(t->name_, drive.has_file(t->name_) ? dos_access_denied : dos_file_not_found,
                     "Open error: " + t->name_);
    if (::flock(t->fd_, (mode.shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        open_failure(t->name_, dos_sharing_violation, "Open error: " + t->name_ + " (in use by another)");
    t->read_header();
    bool memo = false;
    for (const Field& f : t->fields_)
        memo = memo || f.type == 'M';
    if (memo) {
        std::string mname = memo_name(t->name_);
        t->memo_fd_ = drive.open_descriptor(mname, !mode.readonly, false);
        if (t->memo_fd_ < 0)
            open_failure(mname, drive.has_file(mname) ? dos_access_denied : dos_file_not_found,
                         "Open error: the memo file " + mname);
    }
    return t;
}

void Table::read_header()
{
    uint8_t h[header_bytes];
    auto corrupt = [&](const std::string& why) { fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": " + why); };
    if (!read_at(fd_, h, sizeof h, 0))
        corrupt("no header");
    if (h[0] != version_plain && h[0] != version_memo && h[0] != 0x02 && h[0] != 0x8B)
        corrupt("not a table");
    count_ = get32(&h[4]);
    header_size_ = get16(&h[8]);
    record_size_ = get16(&h[10]);
    if (header_size_ < header_bytes + descriptor_bytes + 1)
        corrupt("header too small");
    size_t nfields = (header_size_ - header_bytes - 1) / descriptor_bytes;
    std::vector<uint8_t> d(nfields * descriptor_bytes + 1);
    if (!read_at(fd_, d.data(), d.size(), header_bytes))
        corrupt("header cut short");
    std::vector<Field> fields;
    size_t offset = 1;
    for (size_t i = 0; i < nfields; ++i) {
        const uint8_t* p = &d[i * descriptor_bytes];
        if (p[0] == end_of_descriptors)
            break;
        Field f;
        size_t len = 0;
        while (len < 11 && p[len] != 0)
            ++len;
        f.name = upper_name(std::string_view(reinterpret_cast<const char*>(p), len));
        while (!f.name.empty() && f.name.back() == ' ')
            f.name.pop_back();
        f.type = static_cast<char>(p[11]);
        if (f.type == 'C') {
            f.length = p[16] | (p[17] << 8);
        } else {
            f.length = p[16];
            f.decimals = p[17];
        }
        if (f.name.empty() || f.length == 0 || std::strchr("CNDLM", f.type) == nullptr || f.type == 0)
            corrupt("field " + std::to_string(i + 1) + " is not one this driver reads");
        if ((f.type == 'D' && f.length != 8) || (f.type == 'L' && f.length != 1) || (f.type == 'M' && f.length != 10) ||
            (f.type == 'N' && f.length > 20))
            corrupt("field " + f.name + " has a wrong width");
        f.offset = offset;
        offset += static_cast<size_t>(f.length);
        fields.push_back(std::move(f));
    }
    if (fields.empty())
        corrupt("no fields");
    if (offset != record_size_)
        corrupt("the record size is not the fields' widths");
    fields_ = std::move(fields);
    // The file must hold every record the header counts; past them at most
    // one record that another's append is writing (its count not yet
    // written) and the end-of-file byte.
    uint64_t size = file_size(fd_);
    uint64_t needed = header_size_ + static_cast<uint64_t>(count_) * record_size_;
    if (count_ > max_records || size < needed)
        corrupt("the header counts " + std::to_string(count_) + " records, more than the file holds");
    if (size > needed + record_size_ + 1)
        corrupt("the file holds more records than the header counts (" + std::to_string(count_) + ")");
}

int Table::field_index(std::string_view name) const
{
    std::string key = upper_name(name);
    if (key.size() > 10)
        key.resize(10);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == key)
            return static_cast<int>(i);
    return -1;
}

uint32_t Table::record_count()
{
    if (mode_.shared) {
        uint8_t c[4];
        if (read_at(fd_, c, 4, 4)) {
            uint32_t n = get32(c);
            uint64_t size = file_size(fd_);
            if (n <= max_records && header_size_ + static_cast<uint64_t>(n) * record_size_ <= size)
                count_ = n;
            else
                fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": the header counts more records than the file holds");
        }
    }
    return count_;
}

int32_t Table::last_update()
{
    uint8_t h[4];
    if (!read_at(fd_, h, 4, 0))
        return 0;
    return julian_day(1900 + h[1], h[2], h[3]);
}

bool Table::read(uint32_t recno, uint8_t* record)
{
    if (recno == 0 || recno > count_)
        return false;
    if (uint32_t on_disk = count_ - pending_records(); recno > on_disk) {
        std::memcpy(record, &pending_[static_cast<size_t>(recno - on_disk - 1) * record_size_], record_size_);
        return true;
    }
    if (!read_at(fd_, record, record_size_, header_size_ + static_cast<uint64_t>(recno - 1) * record_size_))
        fail_file(gen::read, sub::read, name_, "read error: " + name_ + " record " + std::to_string(recno));
    return true;
}

void Table::write(uint32_t recno, const uint8_t* record)
{
    if (mode_.readonly)
        fail(gen::readonly, sub::readonly, "Write not allowed: " + name_ + " is open READONLY");
    if (recno == 0 || recno > count_)
        fail(gen::bound, sub::write, "no record " + std::to_string(recno) + " in " + name_);
    if (uint32_t on_disk = count_ - pending_records(); recno > on_disk) {
        std::memcpy(&pending_[static_cast<size_t>(recno - on_disk - 1) * record_size_], record, record_size_);
        return;
    }
    if (!write_at(fd_, record, record_size_, header_size_ + static_cast<uint64_t>(recno - 1) * record_size_))
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    touched_ = true;
}

void Table::write_count(uint32_t count)
{
    uint8_t c[4];
    put32(c, count);
    if (!write_at(fd_, c, 4, 4))
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    count_ = count;
}

uint32_t Table::append(const uint8_t* record)
{
    if (mode_.readonly)
        fail(gen::readonly, sub::readonly, "Write not allowed: " + name_ + " is open READONLY");
    if (!mode_.shared) {
        if (count_ >= max_records)
            fail(gen::limit, sub::limit, "table is full: " + name_);
        pending_.insert(pending_.end(), record, record + record_size_);
        ++count_;
        touched_ = true;
        if (pending_.size() >= append_buffer_bytes)
            write_appends();
        return count_;
    }
    // Another process appends under the same header lock; the count is read
    // again inside it.
    bool locked = false;
    if (mode_.shared && !file_locked_) {
        locked = wait_lock(lock_base, 1);
        if (!locked)
            fail(gen::append_lock, sub::append_lock, "Append lock failed: " + name_);
    }
    try {
        uint32_t n = record_count();
        if (n >= max_records)
            fail(gen::limit, sub::limit, "table is full: " + name_);
        // The record and the end-of-file byte in one write, then the count.
        std::vector<uint8_t> bytes(record, record + record_size_);
        bytes.push_back(end_of_file);
        if (!write_at(fd_, bytes.data(), bytes.size(), header_size_ + static_cast<uint64_t>(n) * record_size_))
            fail_file(gen::write, sub::write, name_, "write error: " + name_);
        write_count(n + 1);
    } catch (...) {
        if (locked)
            set_lock(lock_base, 1, false);
        throw;
    }
    if (locked)
        set_lock(lock_base, 1, false);
    touched_ = true;
    return count_;
}

void Table::write_appends()
{
    if (pending_.empty())
        return;
    uint32_t on_disk = count_ - pending_records();
    pending_.push_back(end_of_file);
    bool ok = write_at(fd_, pending_.data(), pending_.size(), header_size_ + static_cast<uint64_t>(on_disk) * record_size_);
    pending_.pop_back();
    if (!ok) {
        // The records that did not reach the file are no records.
        count_ = on_disk;
        pending_.clear();
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    }
    pending_.clear();
    write_count(count_);
}

void Table::truncate(uint32_t count)
{
    if (mode_.readonly)
        fail(gen::readonly, sub::readonly, "Write not allowed: " + name_ + " is open READONLY");
    write_appends();
    if (count > count_)
        return;
    write_count(count);
    uint64_t end = header_size_ + static_cast<uint64_t>(count) * record_size_;
    uint8_t eof = end_of_file;
    if (!write_at(fd_, &eof, 1, end) || ::ftruncate(fd_, static_cast<off_t>(end + 1)) != 0)
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    touched_ = true;
}

void Table::touch()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    uint8_t d[3] = {static_cast<uint8_t>(tm.tm_year % 256), static_cast<uint8_t>(tm.tm_mon + 1), static_cast<uint8_t>(tm.tm_mday)};
    if (!write_at(fd_, d, 3, 1))
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
}

void Table::commit()
{
    if (mode_.readonly)
        return;
    write_appends();
    if (touched_) {
        touch();
        touched_ = false;
    }
    ::fdatasync(fd_);
    if (memo_fd_ >= 0)
        ::fdatasync(memo_fd_);
}

void Table::blank(uint8_t* record) const
{
    std::memset(record, ' ', record_size_);
}

Value Table::get(const uint8_t* record, const Field& field)
{
    const char* p = reinterpret_cast<const char*>(record + field.offset);
    size_t len = static_cast<size_t>(field.length);
    switch (field.type) {
    case 'C':
        return Value::string(std::string(p, len));
    case 'N': {
        std::string text(p, len);
        size_t b = text.find_first_not_of(' ');
        double v = 0;
        if (b != std::string::npos) {
            char* end = nullptr;
            v = std::strtod(text.c_str() + b, &end);
            if (!std::isfinite(v))
                v = 0;
        }
        // A field's number shows in the field's own width, as a program
        // printing it expects (`? age` of an N(3) field is three columns).
        const int whole = field.decimals == 0 ? field.length : field.length - field.decimals - 1;
        const Number n{field.decimals == 0 ? std::trunc(v) : v, field.decimals == 0, field.decimals,
                       std::max(whole, 1)};
        return Value::number(n);
    }
    case 'D': {
        int y = 0, m = 0, d = 0;
        for (int i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9')
                return Value::date(0);
        y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
        m = (p[4] - '0') * 10 + (p[5] - '0');
        d = (p[6] - '0') * 10 + (p[7] - '0');
        return Value::date(julian_day(y, m, d));
    }
    case 'L':
        return Value::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'M': {
        uint32_t block = 0;
        for (size_t i = 0; i < len; ++i) {
            if (p[i] >= '0' && p[i] <= '9')
                block = block * 10 + static_cast<uint32_t>(p[i] - '0');
            else if (p[i] != ' ')
                fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": memo field " + field.name + " holds no block number");
        }
        return Value::string(read_memo(block));
    }
    default:
        return Value();
    }
}

void Table::put(uint8_t* record, const Field& field, const Value& value)
{
    char* p = reinterpret_cast<char*>(record + field.offset);
    size_t len = static_cast<size_t>(field.length);
    auto type_error = [&] { fail_field(gen::data_type, sub::data_type, field.name, "Data type error: field " + field.name); };
    switch (field.type) {
    case 'C': {
        if (!value.is_string())
            type_error();
        const std::string& s = value.as_string();
        size_t n = std::min(len, s.size());
        std::memcpy(p, s.data(), n);
        std::memset(p + n, ' ', len - n);
        return;
    }
    case 'N': {
        if (!value.is_number())
            type_error();
        std::string text = number_text(value.as_double(), field.length, field.decimals);
        if (text.empty())
            fail_field(gen::data_width, sub::data_width, field.name, "Data width error: field " + field.name);
        std::memcpy(p, text.data(), len);
        return;
    }
    case 'D': {
        if (!value.is_date())
            type_error();
        int32_t j = value.as_date();
        if (j <= 0) {
            std::memset(p, ' ', 8);
            return;
        }
        CivilDate c = civil_date(j);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", c.year % 10000, c.month, c.day);
        std::memcpy(p, buffer, 8);
        return;
    }
    case 'L':
        if (!value.is_logical())
            type_error();
        *p = value.as_logical() ? 'T' : 'F';
        return;
    case 'M': {
        if (!value.is_string())
            type_error();
        uint32_t old = 0;
        for (size_t i = 0; i < len; ++i)
            if (p[i] >= '0' && p[i] <= '9')
                old = old * 10 + static_cast<uint32_t>(p[i] - '0');
        uint32_t block = write_memo(old, value.as_string());
        if (block == 0) {
            std::memset(p, ' ', len);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%10u", block);
            std::memcpy(p, buffer, 10);
        }
        return;
    }
    default:
        return;
    }
}

std::string Table::read_memo(uint32_t block)
{
    if (block == 0)
        return {};
    auto corrupt = [&] { fail_file(gen::corruption, sub::corruption, memo_name(name_), "Corruption detected: memo block " + std::to_string(block) + " lies past the memo file of " + name_); };
    if (memo_fd_ < 0)
        corrupt();
    uint64_t size = file_size(memo_fd_);
    uint64_t start = static_cast<uint64_t>(block) * memo_block;
    if (start >= size)
        corrupt();
    std::string text;
    std::vector<char> chunk(memo_block);
    uint64_t at = start;
    while (at < size) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(memo_block, size - at));
        if (!read_at(memo_fd_, chunk.data(), n, at))
            fail_file(gen::read, sub::read, name_, "read error: memo of " + name_);
        text.append(chunk.data(), n);
        // The end mark may straddle two blocks: look from one byte back.
        size_t from = text.size() > n ? text.size() - n - 1 : 0;
        size_t end = text.find("\x1A\x1A", from);
        if (end != std::string::npos) {
            text.resize(end);
            return text;
        }
        at += n;
        if (text.size() > (size_t{1} << 24))
            break;
    }
    // No end mark before the end of the file: the text up to a lone 1Ah,
    // as the memo's last block may end there.
    size_t end = text.find('\x1A');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

uint32_t Table::write_memo(uint32_t old_block, std::string_view text)
{
    if (memo_fd_ < 0)
        fail_file(gen::write, sub::write, name_, "no memo file for " + name_);
    if (mode_.readonly)
        fail(gen::readonly, sub::readonly, "Write not allowed: " + name_ + " is open READONLY");
    if (text.empty())
        return 0;
    size_t blocks = (text.size() + 2 + memo_block - 1) / memo_block;
    uint64_t size = file_size(memo_fd_);
    uint32_t block = 0;
    if (old_block != 0 && static_cast<uint64_t>(old_block) * memo_block < size) {
        // The old text's blocks: reused when the new text fits in them.
        std::string old = read_memo(old_block);
        size_t old_blocks = (old.size() + 2 + memo_block - 1) / memo_block;
        if (blocks <= old_blocks)
            block = old_block;
    }
    bool locked = false;
    if (block == 0 && mode_.shared && !file_locked_) {
        locked = wait_lock(lock_base, 1);
        if (!locked)
            fail(gen::append_lock, sub::append_lock, "Append lock failed: memo of " + name_);
    }
    auto unlock = [&] {
        if (locked)
            set_lock(lock_base, 1, false);
    };
    try {
        if (block == 0) {
            uint8_t head[4];
            if (!read_at(memo_fd_, head, 4, 0))
                fail_file(gen::corruption, sub::corruption, memo_name(name_), "Corruption detected: memo file of " + name_ + " has no header");
            block = get32(head);
            size = file_size(memo_fd_);
            uint64_t end_block = (size + memo_block - 1) / memo_block;
            if (block == 0 || block < end_block)
                block = static_cast<uint32_t>(end_block == 0 ? 1 : end_block);
            uint8_t next[4];
            put32(next, static_cast<uint32_t>(block + blocks));
            if (!write_at(memo_fd_, next, 4, 0))
                fail_file(gen::write, sub::write, name_, "write error: memo of " + name_);
        }
        std::string bytes(text);
        bytes += "\x1A\x1A";
        bytes.resize(blocks * memo_block, '\0');
        if (!write_at(memo_fd_, bytes.data(), bytes.size(), static_cast<uint64_t>(block) * memo_block))
            fail_file(gen::write, sub::write, name_, "write error: memo of " + name_);
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
    return block;
}

bool Table::set_lock(uint64_t start, uint64_t length, bool lock)
{
    struct flock fl {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

bool Table::wait_lock(uint64_t start, uint64_t length)
{
    // Held briefly by the others (an append, a memo's new blocks): tried
    // again for up to five seconds, then given up as the network would.
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (set_lock(start, length, true))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool Table::lock_record(uint32_t recno)
{
    if (!mode_.shared || file_locked_)
        return true;
    return set_lock(lock_base + recno, 1, true);
}

void Table::unlock_record(uint32_t recno)
{
    // Under the file lock the byte is part of it and stays locked.
    if (mode_.shared && !file_locked_)
        set_lock(lock_base + recno, 1, false);
}

bool Table::lock_file()
{
    if (!mode_.shared)
        return true;
    file_locked_ = file_locked_ || set_lock(lock_base, file_lock_size, true);
    return file_locked_;
}

void Table::unlock_file()
{
    if (mode_.shared)
        set_lock(lock_base, file_lock_size, false);
    file_locked_ = false;
}

}  // namespace dosgfx::db
