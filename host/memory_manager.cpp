/*
 * Hands out blocks of an arena of 16-byte paragraphs in emulated memory, first fit, and closes
 * gaps when a request finds no room. The map of blocks, ordered by first paragraph, is the only
 * record of what is in use: gaps are worked out from the space between neighbours. Movable blocks
 * are also reached through a table from handle to first paragraph, and the two must change
 * together. Locking a block pins it, because compaction takes out and replaces just the movable
 * blocks whose lock count is zero.
 */
#include "host/memory_manager.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "pc/memory.h"

namespace dosgfx {

namespace {

constexpr uint32_t paragraph = 16;

// Rounds up without adding 15 first, which would overflow for sizes near 4 GB. 16 bytes give 1
// paragraph and 17 give 2.
uint32_t paragraphs_for(uint32_t size)
{
    // A block of size 0 still takes a paragraph, so that it has an address of
    // its own and can be told from every other block.
    uint32_t n = size / paragraph + (size % paragraph != 0 ? 1 : 0);
    return n == 0 ? 1 : n;
}

[[noreturn]] void exhausted(uint32_t size)
{
    throw HostError("memory exhausted (" + std::to_string(size) + " bytes wanted)");
}

}  // namespace

MemoryManager::MemoryManager(pc::Memory& memory, uint32_t first_paragraph, uint32_t end_paragraph)
    : memory_(memory), first_(first_paragraph), end_(end_paragraph)
{
}

// Walks the blocks in address order, with candidate at the end of the last one passed. Blocks
// never overlap and all lie inside the arena, so the unsigned differences cannot go below zero. On
// failure *start is left as it was.
bool MemoryManager::find_gap(uint32_t paragraphs, uint32_t* start) const
{
    uint32_t candidate = first_;
    for (const auto& [first, block] : blocks_) {
        if (first - candidate >= paragraphs) {
            *start = candidate;
            return true;
        }
        candidate = first + block.paragraphs;
    }
    if (end_ - candidate >= paragraphs) {
        *start = candidate;
        return true;
    }
    return false;
}

bool MemoryManager::try_place(uint32_t size, BlockKind kind, uint32_t handle, uint32_t* start)
{
    uint32_t paragraphs = paragraphs_for(size);
    // A request larger than the whole arena fails here, before it can cause a pointless
    // compaction.
    if (paragraphs > end_ - first_)
        return false;
    if (!find_gap(paragraphs, start)) {
        // When compact() moved nothing the gaps are the same as before, so a second search is
        // skipped.
        if (compact() == 0 || !find_gap(paragraphs, start))
            return false;
    }
    blocks_.emplace(*start, Block{paragraphs, size, kind, handle, 0});
    return true;
}

uint32_t MemoryManager::place(uint32_t size, BlockKind kind, uint32_t handle)
{
    uint32_t start = 0;
    if (!try_place(size, kind, handle, &start))
        exhausted(size);
    return start;
}

uint32_t MemoryManager::allocate(uint32_t size, BlockKind kind)
{
    if (kind == BlockKind::movable)
        throw HostError("movable blocks are allocated by handle");
    return place(size, kind, 0) * paragraph;
}

void MemoryManager::free(uint32_t linear, BlockKind kind)
{
    // The division drops the offset within a paragraph, so the remainder test is needed to refuse
    // an address inside the first paragraph of a block.
    auto it = blocks_.find(linear / paragraph);
    if (linear % paragraph != 0 || it == blocks_.end() || it->second.kind != kind)
        throw HostError("free of a pointer that is not a block of the host");
    blocks_.erase(it);
}

uint32_t MemoryManager::allocate_movable(uint32_t size)
{
    // The counter wraps to 0 after the last 32-bit handle, and from then on each request is
    // refused.
    if (next_handle_ == 0)
        return 0;  // every handle used once
    uint32_t handle = next_handle_;
    uint32_t start = 0;
    if (!try_place(size, BlockKind::movable, handle, &start))
        return 0;
    // The handle is used up only on success, so a failed request leaves the same number for the
    // next one.
    ++next_handle_;
    movable_.emplace(handle, start);
    return handle;
}

MemoryManager::Block& MemoryManager::movable_block(uint32_t handle, const char* what)
{
    auto it = movable_.find(handle);
    if (it == movable_.end())
        throw HostError(std::string(what) + " of a freed or unknown block handle " + std::to_string(handle));
    return blocks_.at(it->second);
}

// Locks nest: each lock needs its own unlock before the block may move again. The address holds
// only while the count is above zero.
MemoryManager::Locked MemoryManager::lock(uint32_t handle)
{
    Block& block = movable_block(handle, "lock");
    ++block.locks;
    return Locked{movable_.at(handle) * paragraph, block.size};
}

void MemoryManager::unlock(uint32_t handle)
{
    Block& block = movable_block(handle, "unlock");
    // A surplus unlock leaves the count at 0; wrapping below it would pin the block for good.
    if (block.locks > 0)
        --block.locks;
}

void MemoryManager::free_movable(uint32_t handle)
{
    movable_block(handle, "free");
    // The block goes first, since its paragraph is known only through the handle's entry.
    blocks_.erase(movable_.at(handle));
    movable_.erase(handle);
}

size_t MemoryManager::compact()
{
    // Take every unlocked movable block out, keeping its bytes, and put each
    // back, in address order, into the first gap that fits. A block never
    // lands above where it was (its own old place is a gap that fits), so it
    // never lands on the old place of a block still to come.
    struct Moving {
        uint32_t first;
        Block block;
        std::vector<uint8_t> bytes;
    };
    std::vector<Moving> moving;
    // All movable blocks must be out before the first is put back. With a locked block in
    // paragraphs 1000h-1001h and unlocked ones of 4 at 1005h and 3 at 1009h, the two land at 1002h
    // and 1006h.
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        const Block& block = it->second;
        if (block.kind == BlockKind::movable && block.locks == 0) {
            auto span = memory_.plain_span(it->first * paragraph, size_t{block.paragraphs} * paragraph);
            moving.push_back(Moving{it->first, block, std::vector<uint8_t>(span.begin(), span.end())});
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
    size_t moved = 0;
    for (Moving& m : moving) {
        uint32_t start = m.first;
        find_gap(m.block.paragraphs, &start);
        if (start != m.first) {
            std::memcpy(memory_.plain_span(start * paragraph, m.bytes.size()).data(), m.bytes.data(), m.bytes.size());
            ++moved;
        }
        blocks_.emplace(start, m.block);
        // Handles survive the move because the table is updated here; an address from an earlier
        // lock does not.
        movable_[m.block.handle] = start;
    }
    return moved;
}

// Measures the gaps by the same walk as find_gap, plus the tail after the last block. Frame blocks
// are counted but add nothing to bytes.
MemoryManager::Stats MemoryManager::stats() const
{
    Stats stats;
    uint32_t candidate = first_;
    auto gap = [&](uint32_t length) {
        stats.free_paragraphs += length;
        if (length > stats.largest_free_paragraphs)
            stats.largest_free_paragraphs = length;
    };
    for (const auto& [first, block] : blocks_) {
        gap(first - candidate);
        candidate = first + block.paragraphs;
        switch (block.kind) {
        case BlockKind::fixed:
            ++stats.fixed_blocks;
            stats.bytes += block.size;
            break;
        case BlockKind::movable:
            ++stats.movable_blocks;
            stats.bytes += block.size;
            break;
        case BlockKind::frame:
            ++stats.frame_blocks;
            break;
        }
    }
    gap(end_ - candidate);
    return stats;
}

}  // namespace dosgfx
