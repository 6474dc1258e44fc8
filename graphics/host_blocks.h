// Movable host blocks for the working memory of one call, taken together and
// given back together on every way out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/far_ptr.h"
#include "host/host_api.h"

namespace dosgfx {

// Movable host blocks taken together and given back together: all unlocked
// first, then all freed, each in the order they were taken. A block that
// cannot be had leaves none taken.
template <size_t N>
class HostBlocks {
public:
    HostBlocks() = default;
    HostBlocks(const HostBlocks&) = delete;
    HostBlocks& operator=(const HostBlocks&) = delete;
    ~HostBlocks() { release(); }

    [[nodiscard]] bool take(const std::array<uint32_t, N>& sizes)
    {
        for (size_t i = 0; i < N; ++i) {
            handles_[i] = host_block_alloc(sizes[i], 0);  // 0: the host has no room
            if (handles_[i] == 0) {
                release();
                return false;
            }
            allocated_ = i + 1;
        }
        for (size_t i = 0; i < N; ++i) {
            pointers_[i] = host_block_lock(handles_[i]);
            if (!pointers_[i]) {
                release();
                return false;
            }
            locked_ = i + 1;
            spans_[i] = far_span(pointers_[i], 0, sizes[i]);
        }
        return true;
    }

    void release()
    {
        for (size_t i = 0; i < locked_; ++i)
            host_block_unlock(handles_[i]);
        for (size_t i = 0; i < allocated_; ++i)
            host_block_free(handles_[i]);
        locked_ = allocated_ = 0;
    }

    FarPtr pointer(size_t i) const { return pointers_[i]; }
    std::span<uint8_t> bytes(size_t i) const { return spans_[i]; }

private:
    std::array<BlockHandle, N> handles_{};
    std::array<FarPtr, N> pointers_{};
    std::array<std::span<uint8_t>, N> spans_{};
    size_t allocated_ = 0;
    size_t locked_ = 0;
};

}  // namespace dosgfx
