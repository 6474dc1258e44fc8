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
    // A block does not move while it is locked, so every lock of it shares
    // the pointer (the descriptor) its first lock made.
    auto& entry = impl.locked_blocks[handle];
    if (entry.locks == 0) {
        try {
            entry.pointer = impl.address_space->pointer_to(locked.linear, locked.size);
        } catch (...) {
            impl.locked_blocks.erase(handle);
            impl.memory.unlock(handle);
            throw;
        }
    }
    ++entry.locks;
    return entry.pointer;
}

namespace {

// Gives back the pointer of a block whose last lock ends (or that is freed).
void drop_locks(Host::Impl& impl, BlockHandle handle, bool all)
{
    auto it = impl.locked_blocks.find(handle);
    if (it == impl.locked_blocks.end())
        return;
    if (all || --it->second.locks == 0) {
        impl.address_space->release_pointer(it->second.pointer);
        impl.locked_blocks.erase(it);
    }
}

}  // namespace

void host_block_unlock(BlockHandle handle)
{
    Host::Impl& impl = current_impl();
    impl.memory.unlock(handle);
    drop_locks(impl, handle, false);
}

void host_block_free(BlockHandle handle)
{
    Host::Impl& impl = current_impl();
    impl.memory.free_movable(handle);
    drop_locks(impl, handle, true);
}

}  // namespace dosgfx
