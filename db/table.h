// A table: a DBF file (the dBase III header with the field types C, N, D, L
// and M) and, when it has memo fields, its DBT memo file of 512-byte blocks.
//
// Layout (from the published dBase III file format descriptions):
//   header, 32 bytes: version (03h, 83h with a memo file), date of the last
//   update (YY-1900, MM, DD), record count (uint32 LE), header size (uint16),
//   record size (uint16), 20 reserved bytes;
//   one 32-byte descriptor a field: name (11 bytes, zero padded), type, 4
//   reserved bytes, length, decimals, 14 reserved bytes (a character field
//   longer than 255 keeps its length in the length and decimals bytes, high
//   byte in the decimals, as the compiler's own driver writes it);
//   0Dh after the descriptors; the records, each a deletion flag (' ' or
//   '*') and the fields' bytes; 1Ah after the last record.
// A memo field holds its first block number as ten digits (blanks: none); a
// memo's text runs from its block to the first 1Ah 1Ah; block 0 starts with
// the number of the next free block.
//
// The header's count is written after the record it counts, so a run killed
// in the middle of an append leaves a table with its last whole record.
//
// Sharing: opened shared, the table holds a shared flock(2), exclusive an
// exclusive one, so an exclusive use is refused to any other open and the
// reverse. Record and file locks are open-file-description locks (fcntl
// F_OFD_SETLK) on the byte ranges the compiler's driver locks under DOS:
// record n at 1,000,000,000 + n (one byte), the whole file at 1,000,000,000
// (1,000,000,000 bytes); an append takes the header byte 1,000,000,000 for
// its moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/drive.h"
#include "host/value.h"

namespace dosgfx::db {

struct Field {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N D L M
    int length = 0;
    int decimals = 0;
    size_t offset = 0;  // within the record, after the deletion flag
};

struct OpenMode {
    bool shared = false;
    bool readonly = false;
};

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens DOS name `name` (".DBF" added when it has no extension); raises
    // DbError: open failures (a second exclusive use too: sub::open with
    // gen::open, which NETERR() reports), a damaged header.
    static std::unique_ptr<Table> open(Drive& drive, std::string name, OpenMode mode);
    // Makes an empty table (and its memo file when a field is M). Raises
    // DbError for a bad structure or a file that cannot be made.
    static void create(Drive& drive, std::string name, std::vector<Field> fields);
    // Checks and completes a structure (offsets, upper-case names); raises
    // DbError for a bad one.
    static std::vector<Field> checked_structure(std::vector<Field> fields);

    const std::string& name() const { return name_; }  // as opened, with its extension
    const std::vector<Field>& fields() const { return fields_; }
    int field_index(std::string_view name) const;  // -1 when none
    size_t record_size() const { return record_size_; }
    size_t header_size() const { return header_size_; }
    bool shared() const { return mode_.shared; }
    bool readonly() const { return mode_.readonly; }
    bool has_memo() const { return memo_fd_ >= 0; }

    // Records in the table; a shared table reads its header's count again.
    uint32_t record_count();
    // The count last read, without a read.
    uint32_t known_count() const { return count_; }
    // The last update's date as a Julian day.
    int32_t last_update();

    // Reads record `recno` (1..count) into `record` (record_size bytes);
    // false past the end.
    bool read(uint32_t recno, uint8_t* record);
    void write(uint32_t recno, const uint8_t* record);
    // Adds a record: its bytes, then the new count. Returns its number.
    uint32_t append(const uint8_t* record);
    // Cuts the table to `count` records (ZAP: 0; PACK after moving).
    void truncate(uint32_t count);
    // Writes the header's date of update and pushes the writes to the disk.
    void commit();

    // Field values of a record buffer.
    Value get(const uint8_t* record, const Field& field);
    // Puts a value into a record buffer; raises DbError for a value of the
    // wrong type or a number too wide.
    void put(uint8_t* record, const Field& field, const Value& value);
    void blank(uint8_t* record) const;

    // Memo text of a block number (0: empty); raises DbError when the block
    // lies past the memo file.
    std::string read_memo(uint32_t block);
    // Writes a memo's text, in its old blocks when it fits there; returns
    // its block (0 for an empty text).
    uint32_t write_memo(uint32_t old_block, std::string_view text);

    // Locks (non-blocking; false when another holds it).
    bool lock_record(uint32_t recno);
    void unlock_record(uint32_t recno);
    bool lock_file();
    bool file_locked() const { return file_locked_; }
    void unlock_file();

    static constexpr uint64_t lock_base = 1000000000;
    static constexpr uint64_t file_lock_size = 1000000000;
    static constexpr size_t memo_block = 512;
    static constexpr size_t max_fields = 1024;

private:
    Table() = default;
    void read_header();
    void write_count(uint32_t count);
    void touch();
    bool set_lock(uint64_t start, uint64_t length, bool lock);
    bool wait_lock(uint64_t start, uint64_t length);

    std::string name_;
    int fd_ = -1;
    int memo_fd_ = -1;
    OpenMode mode_;
    std::vector<Field> fields_;
    size_t header_size_ = 0;
    size_t record_size_ = 0;
    uint32_t count_ = 0;
    bool touched_ = false;
    bool file_locked_ = false;
    // An exclusive table's appended records not yet written: written
    // together, then the count (so the count never counts a record the file
    // does not hold whole), at a commit, a close, a cut, or when they fill
    // append_buffer_bytes.
    std::vector<uint8_t> pending_;
    uint32_t pending_records() const { return static_cast<uint32_t>(pending_.size() / record_size_); }
    void write_appends();
    static constexpr size_t append_buffer_bytes = 64 * 1024;
};

// The name with `extension` (".DBF") when it has none.
std::string with_extension(std::string name, std::string_view extension);

}  // namespace dosgfx::db
