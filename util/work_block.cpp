/*
 * Between calls a nonzero handle_ means a block both allocated and locked, which take sets up and
 * release undoes.
 */
#include "util/work_block.h"

#include "host/host.h"

namespace dosgfx {

bool WorkBlock::take(uint32_t size)
{
    // Drops any earlier block, whose handle would otherwise be overwritten and lost.
    release();
    try {
        handle_ = host_block_alloc(size, 0);
    } catch (const HostError&) {
        handle_ = 0;  // the host has no room: a result of ours, not an error
    }
    if (handle_ == 0)
        return false;
    pointer_ = host_block_lock(handle_);
    if (!pointer_) {
        host_block_free(handle_);
        handle_ = 0;
        return false;
    }
    size_ = size;
    return true;
}

void WorkBlock::release()
{
    if (handle_ == 0)
        return;
    host_block_unlock(handle_);
    host_block_free(handle_);
    // The zero handle makes a later release, such as the destructor's, do nothing.
    handle_ = 0;
    pointer_ = {};
    size_ = 0;
}

std::span<uint8_t> WorkBlock::bytes() const
{
    if (handle_ == 0 || size_ == 0)
        return {};
    return far_span(pointer_, 0, size_);
}

}  // namespace dosgfx
