// One movable host block held for the length of a call: taken, locked, and
// on every way out unlocked and freed.
#pragma once

#include <cstdint>
#include <span>

#include "host/host_api.h"

namespace dosgfx {

class WorkBlock {
public:
    WorkBlock() = default;
    WorkBlock(const WorkBlock&) = delete;
    WorkBlock& operator=(const WorkBlock&) = delete;
    ~WorkBlock() { release(); }

    // Allocates `size` bytes with host_block_alloc(size, 0) and locks them.
    // False when the host has no room or the lock gives no pointer; nothing
    // is then held.
    [[nodiscard]] bool take(uint32_t size);
    // Unlocks and frees what is held (nothing when nothing is).
    void release();

    FarPtr pointer() const { return pointer_; }
    uint32_t size() const { return size_; }
    // The block's bytes, for a loop over conventional memory.
    std::span<uint8_t> bytes() const;

private:
    BlockHandle handle_ = 0;
    FarPtr pointer_{};
    uint32_t size_ = 0;
};

}  // namespace dosgfx
