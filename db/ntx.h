// An index file in the compiler's own NTX layout: a B-tree of 1024-byte
// pages with fixed-size keys. Layout, from the published descriptions of the
// format (the file-format notes that circulated with the compiler's third-
// party tools; offsets little-endian):
//   page 0, the header: signature (uint16, 6), version (uint16, counted up
//   by every change so that a sharing process knows its copy is old), root
//   page (uint32, byte offset), first free page (uint32, 0 for none), item size (uint16,
//   key size + 8), key size, key decimals, most keys a page, half of that
//   (uint16 each), the key expression (256 bytes, zero padded), unique flag,
//   a byte, descending flag, a byte, the FOR condition (256 bytes);
//   a key page: count of keys n (uint16), max+1 offsets (uint16) of the
//   page's items, the items: left child page (uint32 byte offset, 0 in a
//   leaf), record number (uint32), the key's bytes. Item n (after the last
//   key) holds only the rightmost child.
//   most keys a page = (1024 - 2) / (key size + 10) - 1.
// Free pages: a page emptied by a merge (or a root that lost its last key)
// joins a list whose head is the header's first free page; each free page
// holds the next one in the child field of its first item. A new page is
// the list's head when there is one, so the file grows only when no page is
// free.
// Keys compare byte by byte. A numeric key is the number's STR() text with
// leading blanks as zeros, and for a negative number the sign and every
// digit d written as the character 44 - d (',' for 0 .. '#' for 9), so that
// the bytes sort as the numbers do; a date key is its DTOS() text; a
// logical key "T" or "F".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/drive.h"

namespace dosgfx::db {

struct IndexInfo {
    std::string expression;
    std::string condition;  // FOR, empty for none
    char key_type = 'C';    // C N D L
    int key_size = 0;
    int key_decimals = 0;
    bool unique = false;
    bool descending = false;
};

class NtxIndex {
public:
    ~NtxIndex();
    NtxIndex(const NtxIndex&) = delete;
    NtxIndex& operator=(const NtxIndex&) = delete;

    // Makes an empty index file (replacing one that is there).
    static std::unique_ptr<NtxIndex> create(Drive& drive, std::string name, const IndexInfo& info);
    // Opens an index; raises DbError for a file that is no index or whose
    // header is damaged.
    static std::unique_ptr<NtxIndex> open(Drive& drive, std::string name, bool shared, bool readonly);

    const std::string& name() const { return name_; }
    const IndexInfo& info() const { return info_; }
    int key_size() const { return info_.key_size; }

    // Changes (the key exactly key_size bytes). A unique index keeps the
    // first record of a key only.
    void insert(std::string_view key, uint32_t recno);
    // False when the entry is not there.
    bool remove(std::string_view key, uint32_t recno);
    // Drops every key (ZAP, REINDEX).
    void clear();
    // Writes changed pages and the header.
    void flush();

    // Navigation in the index's order (descending flips it). Each returns
    // false when it runs off the end; then the cursor is nowhere.
    bool first();
    bool last();
    bool next();
    bool prev();
    // The first entry whose key begins with `key` or sorts after it, in the
    // index's order (`key` may be shorter than key_size: a partial key).
    // Returns whether the entry's key begins with `key`; at_end() tells when
    // there is no entry at or after it.
    bool seek(std::string_view key);
    // Puts the cursor on the entry (key, recno); false when it is not there.
    bool find(std::string_view key, uint32_t recno);
    bool at_end() const { return path_.empty(); }
    // Drops the cursor (the area moved by record number).
    void forget() { path_.clear(); }
    // A shared index: reads its header again, dropping the pages and the
    // cursor when another process changed it.
    void refresh() { sync(); }
    uint32_t recno() const;
    std::string_view key() const;

    // Key encodings.
    static std::string number_key(double value, int size, int decimals);
    static std::string date_key(int32_t julian_day);

    static constexpr size_t page_size = 1024;
    static constexpr size_t max_key_size = 256;

private:
    struct Page {
        uint32_t offset = 0;
        uint16_t count = 0;
        std::vector<uint8_t> keys;       // count * key_size
        std::vector<uint32_t> recnos;    // count
        std::vector<uint32_t> children;  // count + 1
        bool dirty = false;
        bool free = false;  // on the free list
        bool leaf() const { return children[0] == 0; }
    };
    struct Step {
        uint32_t page;
        int index;  // the key on the last step; the child gone down on the others
    };

    NtxIndex() = default;
    void read_header();
    void write_header();
    void sync();  // a shared index: drops the pages when another changed it
    void begin_change();
    void end_change();
    Page& page(uint32_t offset);
    Page& new_page();  // from the free list, else at the end of the file
    Page& reuse_free_page();
    void free_page(Page& p);
    void write_page(const Page& p);
    int compare(const uint8_t* a, std::string_view b) const;
    bool lower_bound(std::string_view key);  // ascending; false when past the end
    void down_left(uint32_t offset);
    void down_right(uint32_t offset);
    bool step_forward();
    bool step_back();
    void fix_underflow(std::vector<Step>& path);
    void insert_entry(Page& p, int at, const uint8_t* key, uint32_t recno, uint32_t right_child);
    void erase_entry(Page& p, int at, bool erase_right_child);

    std::string name_;
    int fd_ = -1;
    bool shared_ = false;
    bool readonly_ = false;
    IndexInfo info_;
    uint16_t version_ = 0;
    uint32_t root_ = 0;
    uint32_t end_ = 0;   // where a new page goes when none is free
    uint32_t free_ = 0;  // the first page of the free list (0: none)
    int max_items_ = 0;
    int half_ = 0;
    bool header_dirty_ = false;
    bool locked_ = false;
    std::unordered_map<uint32_t, std::unique_ptr<Page>> pages_;
    std::vector<Step> path_;
};

}  // namespace dosgfx::db
