#include "db/ntx.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "db/errors.h"
#include "db/file_io.h"
#include "db/table.h"
#include "host/date.h"

namespace dosgfx::db {

namespace {

constexpr uint16_t signature = 6;
constexpr size_t expression_bytes = 256;
constexpr uint64_t lock_offset = 1000000000;
// Header offsets.
constexpr size_t at_version = 2, at_root = 4, at_free = 8, at_item_size = 12, at_key_size = 14, at_key_decimals = 16,
                 at_max_items = 18, at_half = 20, at_expression = 22, at_unique = 278, at_descending = 280, at_condition = 282;

}  // namespace

std::string NtxIndex::number_key(double value, int size, int decimals)
{
    char buffer[400];
    if (!std::isfinite(value))
        value = 0;
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", size, decimals, value);
    std::string s;
    if (n < 0 || n > size)
        s.assign(static_cast<size_t>(size), '*');
    else
        s.assign(buffer, static_cast<size_t>(n));
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        s[i++] = '0';
    if (i < s.size() && s[i] == '-') {
        s[i] = '0';
        for (char& c : s)
            if (c >= '0' && c <= '9')
                c = static_cast<char>(44 - (c - '0'));
    }
    return s;
}

std::string NtxIndex::date_key(int32_t julian)
{
    if (julian <= 0)
        return std::string(8, ' ');
    CivilDate c = civil_date(julian);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", c.year % 10000, c.month, c.day);
    return std::string(buffer, 8);
}

NtxIndex::~NtxIndex()
{
    if (fd_ >= 0) {
        if (!readonly_) {
            try {
                flush();
            } catch (...) {
            }
        }
        ::close(fd_);
    }
}

std::unique_ptr<NtxIndex> NtxIndex::create(Drive& drive, std::string name, const IndexInfo& info)
{
    if (info.key_size < 1 || info.key_size > static_cast<int>(max_key_size))
        fail(gen::create, sub::key_length, "index key of " + std::to_string(info.key_size) + " bytes (1 to 256)");
    std::unique_ptr<NtxIndex> x(new NtxIndex);
    x->name_ = with_extension(std::move(name), ".NTX");
    x->fd_ = drive.open_descriptor(x->name_, true, true);
    if (x->fd_ < 0)
        fail_file(gen::create, sub::create, x->name_, "Create error: " + x->name_);
    ::flock(x->fd_, LOCK_EX | LOCK_NB);
    x->info_ = info;
    x->max_items_ = static_cast<int>((page_size - 2) / static_cast<size_t>(info.key_size + 10)) - 1;
    x->half_ = x->max_items_ / 2;
    x->end_ = page_size;
    Page& root = x->new_page();
    x->root_ = root.offset;
    x->header_dirty_ = true;
    x->flush();
    return x;
}

std::unique_ptr<NtxIndex> NtxIndex::open(Drive& drive, std::string name, bool shared, bool readonly)
{
    std::unique_ptr<NtxIndex> x(new NtxIndex);
    x->name_ = with_extension(std::move(name), ".NTX");
    x->shared_ = shared;
    x->readonly_ = readonly;
    x->fd_ = drive.open_descriptor(x->name_, !readonly, false);
    if (x->fd_ < 0)
        open_failure(x->name_, drive.has_file(x->name_) ? dos_access_denied : dos_file_not_found,
                     "Open error: " + x->name_);
    if (::flock(x->fd_, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        open_failure(x->name_, dos_sharing_violation, "Open error: " + x->name_ + " (in use by another)");
    x->read_header();
    return x;
}

void NtxIndex::read_header()
{
    uint8_t h[page_size];
    auto corrupt = [&](const std::string& why) { fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": " + why); };
    if (!read_at(fd_, h, page_size, 0))
        corrupt("no index header");
    uint16_t sig = get16(h);
    if ((sig & 0xFF) != 6 && (sig & 0xFF) != 3)
        corrupt("not an index file");
    version_ = get16(h + at_version);
    root_ = get32(h + at_root);
    info_.key_size = get16(h + at_key_size);
    info_.key_decimals = get16(h + at_key_decimals);
    max_items_ = get16(h + at_max_items);
    half_ = get16(h + at_half);
    if (info_.key_size < 1 || info_.key_size > static_cast<int>(max_key_size) || get16(h + at_item_size) != info_.key_size + 8)
        corrupt("bad key size");
    int most = static_cast<int>((page_size - 2) / static_cast<size_t>(info_.key_size + 10)) - 1;
    if (max_items_ < 2 || max_items_ > most || half_ < 1 || half_ > max_items_)
        corrupt("bad page geometry");
    auto text = [&](size_t at) {
        size_t n = 0;
        while (n < expression_bytes && h[at + n] != 0)
            ++n;
        return std::string(reinterpret_cast<const char*>(h + at), n);
    };
    info_.expression = text(at_expression);
    info_.condition = text(at_condition);
    info_.unique = h[at_unique] != 0;
    info_.descending = h[at_descending] != 0;
    uint64_t size = file_size(fd_);
    end_ = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFC00u) / page_size * page_size);
    if (root_ < page_size || root_ % page_size != 0 || root_ >= end_)
        corrupt("root page outside the file");
    free_ = get32(h + at_free);
    if (free_ != 0 && (free_ < page_size || free_ % page_size != 0 || free_ >= end_ || free_ == root_))
        corrupt("free page outside the file");
    pages_.clear();
    path_.clear();
}

void NtxIndex::write_header()
{
    uint8_t h[page_size] = {};
    put16(h, signature);
    put16(h + at_version, version_);
    put32(h + at_root, root_);
    put32(h + at_free, free_);
    put16(h + at_item_size, static_cast<uint32_t>(info_.key_size + 8));
    put16(h + at_key_size, static_cast<uint32_t>(info_.key_size));
    put16(h + at_key_decimals, static_cast<uint32_t>(info_.key_decimals));
    put16(h + at_max_items, static_cast<uint32_t>(max_items_));
    put16(h + at_half, static_cast<uint32_t>(half_));
    std::memcpy(h + at_expression, info_.expression.data(), std::min(info_.expression.size(), expression_bytes - 1));
    std::memcpy(h + at_condition, info_.condition.data(), std::min(info_.condition.size(), expression_bytes - 1));
    h[at_unique] = info_.unique ? 1 : 0;
    h[at_descending] = info_.descending ? 1 : 0;
    if (!write_at(fd_, h, page_size, 0))
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    header_dirty_ = false;
}

void NtxIndex::sync()
{
    if (!shared_ || locked_)
        return;
    uint8_t h[8];
    if (!read_at(fd_, h, sizeof h, 0))
        fail_file(gen::read, sub::read, name_, "read error: " + name_);
    uint16_t version = get16(h + at_version);
    if (version != version_ || get32(h + at_root) != root_) {
        read_header();
    }
}

void NtxIndex::begin_change()
{
    if (readonly_)
        fail(gen::readonly, sub::readonly, "Write not allowed: " + name_ + " is open READONLY");
    if (!shared_)
        return;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(lock_offset);
    fl.l_len = 1;
    bool ok = false;
    for (int attempt = 0; attempt < 5000 && !ok; ++attempt) {
        ok = ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ok)
        fail_file(gen::write, sub::write, name_, "index lock failed: " + name_);
    locked_ = false;
    sync();
    locked_ = true;
}

void NtxIndex::end_change()
{
    ++version_;
    header_dirty_ = true;
    if (!shared_)
        return;
    flush();
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(lock_offset);
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    locked_ = false;
}

NtxIndex::Page& NtxIndex::page(uint32_t offset)
{
    auto it = pages_.find(offset);
    if (it != pages_.end())
        return *it->second;
    auto corrupt = [&](const std::string& why) {
        fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": page " + std::to_string(offset) + " " + why);
    };
    if (offset < page_size || offset % page_size != 0 || offset >= end_)
        corrupt("lies outside the file");
    uint8_t raw[page_size];
    if (!read_at(fd_, raw, page_size, offset))
        corrupt("cannot be read");
    auto p = std::make_unique<Page>();
    p->offset = offset;
    p->count = get16(raw);
    if (p->count > max_items_)
        corrupt("counts more keys than a page holds");
    const size_t item = static_cast<size_t>(info_.key_size) + 8;
    p->keys.resize(static_cast<size_t>(p->count) * static_cast<size_t>(info_.key_size));
    p->recnos.resize(p->count);
    p->children.resize(static_cast<size_t>(p->count) + 1);
    for (size_t i = 0; i <= p->count; ++i) {
        size_t at = get16(raw + 2 + 2 * i);
        if (at < 2 + 2 * (static_cast<size_t>(max_items_) + 1) || at + item > page_size)
            corrupt("has an item outside it");
        uint32_t child = get32(raw + at);
        if (child != 0 && (child % page_size != 0 || child >= end_ || child < page_size || child == offset))
            corrupt("points at a page outside the file");
        p->children[i] = child;
        if (i < p->count) {
            p->recnos[i] = get32(raw + at + 4);
            std::memcpy(&p->keys[i * static_cast<size_t>(info_.key_size)], raw + at + 8, static_cast<size_t>(info_.key_size));
        }
    }
    bool leaf = p->children[0] == 0;
    for (uint32_t c : p->children)
        if ((c == 0) != leaf)
            corrupt("mixes leaf and branch items");
    Page& ref = *p;
    pages_.emplace(offset, std::move(p));
    return ref;
}

NtxIndex::Page& NtxIndex::new_page()
{
    if (free_ != 0)
        return reuse_free_page();
    auto p = std::make_unique<Page>();
    p->offset = end_;
    end_ += page_size;
    p->children.assign(1, 0);
    p->dirty = true;
    Page& ref = *p;
    pages_[ref.offset] = std::move(p);
    return ref;
}

// The first page of the free list, emptied for a new use; the list goes on
// from the page its first item points at. A page freed by another writer
// may still count keys (the count of a free page means nothing), so it is
// read as bytes, not as a key page.
NtxIndex::Page& NtxIndex::reuse_free_page()
{
    const uint32_t offset = free_;
    uint32_t next = 0;
    auto cached = pages_.find(offset);
    if (cached != pages_.end()) {
        if (!cached->second->free)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": the free list names page " + std::to_string(offset) + ", which is in use");
        next = cached->second->children.empty() ? 0 : cached->second->children[0];
    } else {
        uint8_t raw[page_size];
        if (!read_at(fd_, raw, page_size, offset))
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": free page " + std::to_string(offset) + " cannot be read");
        size_t at = get16(raw + 2);
        if (at + 4 > page_size)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": free page " + std::to_string(offset) + " has an item outside it");
        next = get32(raw + at);
    }
    if (next != 0 && (next < page_size || next % page_size != 0 || next >= end_ || next == offset || next == root_))
        fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": free page " + std::to_string(offset) + " points outside the file");
    free_ = next;
    header_dirty_ = true;
    // The same object when the page is cached, so no reference to it dangles.
    std::unique_ptr<Page>& slot = pages_[offset];
    if (!slot)
        slot = std::make_unique<Page>();
    Page& p = *slot;
    p.offset = offset;
    p.count = 0;
    p.keys.clear();
    p.recnos.clear();
    p.children.assign(1, 0);
    p.dirty = true;
    p.free = false;
    return p;
}

// An emptied page goes to the head of the free list: its first item's
// child field holds the page that was the head.
void NtxIndex::free_page(Page& p)
{
    p.count = 0;
    p.keys.clear();
    p.recnos.clear();
    p.children.assign(1, free_);
    p.dirty = true;
    p.free = true;
    free_ = p.offset;
    header_dirty_ = true;
}

void NtxIndex::write_page(const Page& p)
{
    uint8_t raw[page_size] = {};
    const size_t item = static_cast<size_t>(info_.key_size) + 8;
    const size_t items_at = 2 + 2 * (static_cast<size_t>(max_items_) + 1);
    put16(raw, p.count);
    for (size_t i = 0; i <= static_cast<size_t>(max_items_); ++i) {
        size_t at = items_at + i * item;
        put16(raw + 2 + 2 * i, static_cast<uint32_t>(at));
        if (i <= p.count) {
            put32(raw + at, p.children[i]);
            if (i < p.count) {
                put32(raw + at + 4, p.recnos[i]);
                std::memcpy(raw + at + 8, &p.keys[i * static_cast<size_t>(info_.key_size)], static_cast<size_t>(info_.key_size));
            }
        }
    }
    if (!write_at(fd_, raw, page_size, p.offset))
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
}

void NtxIndex::flush()
{
    if (readonly_ || fd_ < 0)
        return;
    for (auto& [offset, p] : pages_)
        if (p->dirty) {
            write_page(*p);
            p->dirty = false;
        }
    if (header_dirty_)
        write_header();
}

int NtxIndex::compare(const uint8_t* a, std::string_view b) const
{
    size_t n = std::min(b.size(), static_cast<size_t>(info_.key_size));
    return std::memcmp(a, b.data(), n);
}

void NtxIndex::down_left(uint32_t offset)
{
    for (;;) {
        Page& p = page(offset);
        path_.push_back({offset, 0});
        if (p.leaf())
            return;
        if (path_.size() > 64)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": pages form a loop");
        offset = p.children[0];
    }
}

void NtxIndex::down_right(uint32_t offset)
{
    for (;;) {
        Page& p = page(offset);
        if (p.leaf()) {
            path_.push_back({offset, p.count - 1});
            return;
        }
        path_.push_back({offset, p.count});
        if (path_.size() > 64)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": pages form a loop");
        offset = p.children[p.count];
    }
}

bool NtxIndex::step_forward()
{
    if (path_.empty())
        return false;
    Page& p = page(path_.back().page);
    int i = path_.back().index;
    if (!p.leaf()) {
        path_.back().index = i + 1;
        down_left(p.children[static_cast<size_t>(i) + 1]);
        if (page(path_.back().page).count > 0)
            return true;
    } else {
        path_.back().index = i + 1;
    }
    // Up while the step is past the page's last key.
    while (!path_.empty() && path_.back().index >= page(path_.back().page).count)
        path_.pop_back();
    return !path_.empty();
}

bool NtxIndex::step_back()
{
    if (path_.empty())
        return false;
    Page& p = page(path_.back().page);
    int i = path_.back().index;
    if (!p.leaf()) {
        down_right(p.children[static_cast<size_t>(i)]);
        if (path_.back().index >= 0)
            return true;
    } else {
        path_.back().index = i - 1;
    }
    while (!path_.empty() && path_.back().index < 0) {
        path_.pop_back();
        if (!path_.empty())
            path_.back().index -= 1;
    }
    return !path_.empty();
}

bool NtxIndex::lower_bound(std::string_view key)
{
    path_.clear();
    uint32_t offset = root_;
    for (;;) {
        Page& p = page(offset);
        int lo = 0, hi = p.count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (compare(&p.keys[static_cast<size_t>(mid) * static_cast<size_t>(info_.key_size)], key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        path_.push_back({offset, lo});
        if (p.leaf())
            break;
        if (path_.size() > 64)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": pages form a loop");
        offset = p.children[static_cast<size_t>(lo)];
    }
    while (!path_.empty() && path_.back().index >= page(path_.back().page).count)
        path_.pop_back();
    return !path_.empty();
}

uint32_t NtxIndex::recno() const
{
    if (path_.empty())
        return 0;
    const Page& p = *pages_.at(path_.back().page);
    return p.recnos[static_cast<size_t>(path_.back().index)];
}

std::string_view NtxIndex::key() const
{
    if (path_.empty())
        return {};
    const Page& p = *pages_.at(path_.back().page);
    return std::string_view(reinterpret_cast<const char*>(&p.keys[static_cast<size_t>(path_.back().index) * static_cast<size_t>(info_.key_size)]),
                            static_cast<size_t>(info_.key_size));
}

bool NtxIndex::first()
{
    sync();
    path_.clear();
    if (info_.descending) {
        down_right(root_);
        while (!path_.empty() && path_.back().index < 0) {
            path_.pop_back();
            if (!path_.empty())
                path_.back().index -= 1;
        }
        return !path_.empty();
    }
    down_left(root_);
    while (!path_.empty() && path_.back().index >= page(path_.back().page).count)
        path_.pop_back();
    return !path_.empty();
}

bool NtxIndex::last()
{
    bool d = info_.descending;
    info_.descending = !d;
    bool r = false;
    try {
        r = first();
    } catch (...) {
        info_.descending = d;
        throw;
    }
    info_.descending = d;
    return r;
}

bool NtxIndex::next()
{
    return info_.descending ? step_back() : step_forward();
}

bool NtxIndex::prev()
{
    return info_.descending ? step_forward() : step_back();
}

bool NtxIndex::seek(std::string_view key)
{
    sync();
    if (key.size() > static_cast<size_t>(info_.key_size))
        key = key.substr(0, static_cast<size_t>(info_.key_size));
    if (!info_.descending) {
        if (!lower_bound(key))
            return false;
        return compare(reinterpret_cast<const uint8_t*>(this->key().data()), key) == 0;
    }
    // Descending: the last entry (in ascending order) whose key is at most
    // `key` over its length.
    std::string above(key);
    // The first entry past every key with this prefix.
    bool found_above = false;
    {
        // Increment the prefix as a number in base 256; all FFh: none above.
        size_t i = above.size();
        while (i > 0 && static_cast<uint8_t>(above[i - 1]) == 0xFF)
            --i;
        if (i > 0) {
            above.resize(i);
            above[i - 1] = static_cast<char>(static_cast<uint8_t>(above[i - 1]) + 1);
            found_above = lower_bound(above);
        }
    }
    if (found_above) {
        if (!step_back())
            return false;
    } else {
        path_.clear();
        down_right(root_);
        while (!path_.empty() && path_.back().index < 0) {
            path_.pop_back();
            if (!path_.empty())
                path_.back().index -= 1;
        }
        if (path_.empty())
            return false;
    }
    return compare(reinterpret_cast<const uint8_t*>(this->key().data()), key) == 0;
}

bool NtxIndex::find(std::string_view key, uint32_t recno)
{
    sync();
    if (!lower_bound(key))
        return false;
    while (!path_.empty() && this->key() == key) {
        if (this->recno() == recno)
            return true;
        if (!step_forward())
            return false;
    }
    path_.clear();
    return false;
}

void NtxIndex::insert_entry(Page& p, int at, const uint8_t* key, uint32_t recno, uint32_t right_child)
{
    const size_t ks = static_cast<size_t>(info_.key_size);
    p.keys.insert(p.keys.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(at) * ks), key, key + ks);
    p.recnos.insert(p.recnos.begin() + at, recno);
    p.children.insert(p.children.begin() + at + 1, right_child);
    ++p.count;
    p.dirty = true;
}

void NtxIndex::erase_entry(Page& p, int at, bool erase_right_child)
{
    const size_t ks = static_cast<size_t>(info_.key_size);
    auto k = p.keys.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(at) * ks);
    p.keys.erase(k, k + static_cast<std::ptrdiff_t>(ks));
    p.recnos.erase(p.recnos.begin() + at);
    p.children.erase(p.children.begin() + at + (erase_right_child ? 1 : 0));
    --p.count;
    p.dirty = true;
}

void NtxIndex::insert(std::string_view key, uint32_t recno)
{
    if (key.size() != static_cast<size_t>(info_.key_size))
        fail(gen::data_width, sub::key_length, "key of " + std::to_string(key.size()) + " bytes for " + name_);
    begin_change();
    const size_t ks = static_cast<size_t>(info_.key_size);
    if (info_.unique) {
        path_.clear();
        if (lower_bound(key) && this->key() == key) {
            path_.clear();
            end_change();
            return;
        }
    }
    // Down to the leaf, after every entry with a smaller (key, recno).
    std::vector<Step> path;
    uint32_t offset = root_;
    for (;;) {
        Page& p = page(offset);
        int lo = 0, hi = p.count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            const uint8_t* k = &p.keys[static_cast<size_t>(mid) * ks];
            int c = compare(k, key);
            if (c < 0 || (c == 0 && p.recnos[static_cast<size_t>(mid)] <= recno))
                lo = mid + 1;
            else
                hi = mid;
        }
        path.push_back({offset, lo});
        if (p.leaf())
            break;
        if (path.size() > 64)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": pages form a loop");
        offset = p.children[static_cast<size_t>(lo)];
    }
    std::vector<uint8_t> carry(reinterpret_cast<const uint8_t*>(key.data()), reinterpret_cast<const uint8_t*>(key.data()) + ks);
    uint32_t carry_recno = recno;
    uint32_t carry_child = 0;
    for (size_t level = path.size(); level-- > 0;) {
        Page& p = page(path[level].page);
        insert_entry(p, path[level].index, carry.data(), carry_recno, carry_child);
        if (p.count <= max_items_) {
            carry_child = 0;
            break;
        }
        // Split: the middle key goes up, the keys after it to a new page.
        int mid = p.count / 2;
        Page& right = new_page();
        Page& left = page(path[level].page);  // new_page may have moved nothing, but look again
        right.keys.assign(left.keys.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(mid) + 1) * ks), left.keys.end());
        right.recnos.assign(left.recnos.begin() + mid + 1, left.recnos.end());
        right.children.assign(left.children.begin() + mid + 1, left.children.end());
        right.count = static_cast<uint16_t>(left.count - mid - 1);
        carry.assign(left.keys.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(mid) * ks),
                     left.keys.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(mid) + 1) * ks));
        carry_recno = left.recnos[static_cast<size_t>(mid)];
        carry_child = right.offset;
        left.keys.resize(static_cast<size_t>(mid) * ks);
        left.recnos.resize(static_cast<size_t>(mid));
        left.children.resize(static_cast<size_t>(mid) + 1);
        left.count = static_cast<uint16_t>(mid);
        left.dirty = true;
        if (level == 0) {
            Page& root = new_page();
            root.children[0] = left.offset;
            insert_entry(root, 0, carry.data(), carry_recno, carry_child);
            root_ = root.offset;
            header_dirty_ = true;
        }
    }
    path_.clear();
    end_change();
}

bool NtxIndex::remove(std::string_view key, uint32_t recno)
{
    if (key.size() != static_cast<size_t>(info_.key_size))
        return false;
    begin_change();
    const size_t ks = static_cast<size_t>(info_.key_size);
    // Find the entry, keeping the whole path from the root.
    bool found = false;
    if (lower_bound(key)) {
        while (!path_.empty() && this->key() == key) {
            if (this->recno() == recno) {
                found = true;
                break;
            }
            if (!step_forward())
                break;
        }
    }
    if (!found) {
        path_.clear();
        end_change();
        return false;
    }
    // lower_bound and step_forward keep every page from the root on the
    // path (only pages past their last key are popped): rebuild it whole.
    std::vector<Step> path = path_;
    path_.clear();
    {
        // The path from the root to the entry's page, as child indexes.
        std::vector<Step> full;
        uint32_t target = path.back().page;
        // Walk down by following the recorded steps; the recorded path
        // starts at the root since popping only happens past a page's end.
        full = path;
        if (full.front().page != root_ || target != full.back().page)
            fail_file(gen::corruption, sub::corruption, name_, "Corruption detected: " + name_ + ": lost its path");
        path = std::move(full);
    }
    Page& p = page(path.back().page);
    int at = path.back().index;
    if (!p.leaf()) {
        // Replace it with the greatest entry of its left subtree.
        path.back().index = at;
        uint32_t offset = p.children[static_cast<size_t>(at)];
        for (;;) {
            Page& q = page(offset);
            if (q.leaf()) {
                path.push_back({offset, q.count - 1});
                break;
            }
            path.push_back({offset, q.count});
            offset = q.children[q.count];
        }
        Page& leaf = page(path.back().page);
        int li = path.back().index;
        std::memcpy(&p.keys[static_cast<size_t>(at) * ks], &leaf.keys[static_cast<size_t>(li) * ks], ks);
        p.recnos[static_cast<size_t>(at)] = leaf.recnos[static_cast<size_t>(li)];
        p.dirty = true;
        erase_entry(leaf, li, true);
    } else {
        erase_entry(p, at, true);
    }
    fix_underflow(path);
    end_change();
    return true;
}

void NtxIndex::fix_underflow(std::vector<Step>& path)
{
    const size_t ks = static_cast<size_t>(info_.key_size);
    for (size_t level = path.size() - 1; level > 0; --level) {
        Page& node = page(path[level].page);
        if (node.count >= half_)
            return;
        Page& parent = page(path[level - 1].page);
        int c = path[level - 1].index;  // node is parent.children[c]
        auto key_at = [&](Page& pg, int i) { return &pg.keys[static_cast<size_t>(i) * ks]; };
        if (c > 0) {
            Page& left = page(parent.children[static_cast<size_t>(c) - 1]);
            if (left.count > half_) {
                // Rotate right: the parent's key down, the left's last up.
                std::vector<uint8_t> sep(key_at(parent, c - 1), key_at(parent, c - 1) + ks);
                uint32_t sep_rec = parent.recnos[static_cast<size_t>(c) - 1];
                uint32_t moved_child = left.children[left.count];
                node.keys.insert(node.keys.begin(), sep.begin(), sep.end());
                node.recnos.insert(node.recnos.begin(), sep_rec);
                node.children.insert(node.children.begin(), moved_child);
                ++node.count;
                node.dirty = true;
                std::memcpy(key_at(parent, c - 1), key_at(left, left.count - 1), ks);
                parent.recnos[static_cast<size_t>(c) - 1] = left.recnos[static_cast<size_t>(left.count) - 1];
                parent.dirty = true;
                erase_entry(left, left.count - 1, true);
                return;
            }
        }
        if (c < parent.count) {
            Page& right = page(parent.children[static_cast<size_t>(c) + 1]);
            if (right.count > half_) {
                // Rotate left.
                insert_entry(node, node.count, key_at(parent, c), parent.recnos[static_cast<size_t>(c)], right.children[0]);
                std::memcpy(key_at(parent, c), key_at(right, 0), ks);
                parent.recnos[static_cast<size_t>(c)] = right.recnos[0];
                parent.dirty = true;
                right.keys.erase(right.keys.begin(), right.keys.begin() + static_cast<std::ptrdiff_t>(ks));
                right.recnos.erase(right.recnos.begin());
                right.children.erase(right.children.begin());
                --right.count;
                right.dirty = true;
                return;
            }
        }
        // Merge with a sibling: left + separator + right into left.
        int li = c > 0 ? c - 1 : c;
        Page& left = page(parent.children[static_cast<size_t>(li)]);
        Page& right = page(parent.children[static_cast<size_t>(li) + 1]);
        insert_entry(left, left.count, key_at(parent, li), parent.recnos[static_cast<size_t>(li)], right.children[0]);
        left.keys.insert(left.keys.end(), right.keys.begin(), right.keys.end());
        left.recnos.insert(left.recnos.end(), right.recnos.begin(), right.recnos.end());
        left.children.insert(left.children.end(), right.children.begin() + 1, right.children.end());
        left.count = static_cast<uint16_t>(left.count + right.count);
        left.dirty = true;
        // The right page, emptied, goes to the free list.
        free_page(right);
        erase_entry(parent, li, true);
        if (level - 1 == 0 && parent.count == 0) {
            // The root lost its last key: its one child is the root now.
            root_ = left.offset;
            free_page(parent);
            return;
        }
    }
}

void NtxIndex::clear()
{
    begin_change();
    pages_.clear();
    path_.clear();
    end_ = page_size;
    free_ = 0;
    if (::ftruncate(fd_, static_cast<off_t>(page_size)) != 0)
        fail_file(gen::write, sub::write, name_, "write error: " + name_);
    Page& root = new_page();
    root_ = root.offset;
    header_dirty_ = true;
    end_change();
}

}  // namespace dosgfx::db
