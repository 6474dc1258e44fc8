// Memory services: fixed and movable blocks from the host's memory manager.
#include "host/host_api.h"
#include "host/host_impl.h"

namespace dosgfx {

FarPtr host_fixed_alloc(uint32_t size)
{
    return current_impl().allocate_fixed(size, BlockKind::fixed);
}

void host_fixed_free(FarPtr block)
{
    if (block.is_null())
        return;
    current_impl().free_fixed(block, BlockKind::fixed);
}

BlockHandle host_block_alloc(uint32_t size, int /*flags*/)
{
    return current_impl().memory.allocate_movable(size);
}

FarPtr host_block_lock(BlockHandle handle)
{
    Host::Impl& impl = current_impl();
    MemoryManager::Locked locked = impl.memory.lock(handle);
    return impl.address_space->pointer_to(locked.linear, locked.size);
}

void host_block_unlock(BlockHandle handle)
{
    current_impl().memory.unlock(handle);
}

void host_block_free(BlockHandle handle)
{
    current_impl().memory.free_movable(handle);
}

}  // namespace dosgfx
