// The host's memory manager: fixed and movable blocks in the virtual PC's
// conventional memory, so that every address it hands out is a real one a
// BIOS call can be given.
//
// Blocks are whole paragraphs (16 bytes) in an arena below the video memory,
// found first fit. A movable block may move while it is unlocked: when a
// request does not fit, the unlocked movable blocks are slid down to close
// the gaps and the request is tried again. Every block is counted, so a test
// can assert that a call gave back all it took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace pc {
class Memory;
}

namespace dosgfx {

enum class BlockKind : uint8_t {
    fixed,    // host_fixed_alloc and low_memory_alloc
    movable,  // host_block_alloc
    frame,    // the host's own storage for lent parameters
};

class MemoryManager {
public:
    // The default arena: 1000h:0000 up to 9000h:FFFF.
    static constexpr uint32_t default_first_paragraph = 0x1000;
    static constexpr uint32_t default_end_paragraph = 0xA000;

    explicit MemoryManager(pc::Memory& memory, uint32_t first_paragraph = default_first_paragraph,
                           uint32_t end_paragraph = default_end_paragraph);

    // A block of `size` bytes at a paragraph boundary; returns its linear
    // address. Raises HostError("memory exhausted") when it cannot be had.
    uint32_t allocate(uint32_t size, BlockKind kind);
    // Frees the fixed or frame block that starts at `linear`. Raises
    // HostError when no block of that kind starts there.
    void free(uint32_t linear, BlockKind kind);

    // Movable blocks by handle. Handles are never reused, so a stale one is
    // always recognised; every misuse raises HostError. Handle 0 when the
    // block cannot be had (no room, or every handle used).
    uint32_t allocate_movable(uint32_t size);
    struct Locked {
        uint32_t linear = 0;
        uint32_t size = 0;
    };
    Locked lock(uint32_t handle);
    void unlock(uint32_t handle);
    void free_movable(uint32_t handle);

    struct Stats {
        size_t fixed_blocks = 0;
        size_t movable_blocks = 0;
        size_t frame_blocks = 0;
        size_t bytes = 0;  // requested sizes of the fixed and movable blocks
        uint32_t free_paragraphs = 0;
        uint32_t largest_free_paragraphs = 0;
    };
    Stats stats() const;

    uint32_t first_paragraph() const { return first_; }
    uint32_t end_paragraph() const { return end_; }

    // Slides every unlocked movable block down to close the gaps; returns the
    // number of blocks moved.
    size_t compact();

private:
    struct Block {
        uint32_t paragraphs = 0;
        uint32_t size = 0;
        BlockKind kind = BlockKind::fixed;
        uint32_t handle = 0;
        uint32_t locks = 0;
    };
    bool find_gap(uint32_t paragraphs, uint32_t* start) const;
    uint32_t place(uint32_t size, BlockKind kind, uint32_t handle);
    bool try_place(uint32_t size, BlockKind kind, uint32_t handle, uint32_t* start);
    Block& movable_block(uint32_t handle, const char* what);

    pc::Memory& memory_;
    uint32_t first_;
    uint32_t end_;
    std::map<uint32_t, Block> blocks_;                   // by first paragraph
    std::unordered_map<uint32_t, uint32_t> movable_;     // handle -> first paragraph
    uint32_t next_handle_ = 1;
};

}  // namespace dosgfx
