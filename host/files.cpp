// File services on the C: drive.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/host_impl.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace dosgfx {

namespace {

constexpr size_t read_chunk = 0x10000;

}  // namespace

int host_file_open(FarPtr name, int mode)
{
    if (name.is_null())
        return -1;
    std::string text(far_strlen(name), '\0');
    far_copy_out(text.data(), name, 0, text.size());
    return current_impl().drive.open(text, mode);
}

int host_file_open(const char* name, int mode)
{
    if (name == nullptr)
        return -1;
    return current_impl().drive.open(name, mode);
}

int32_t host_file_read(int handle, FarPtr buffer, uint32_t count)
{
    Host::Impl& impl = current_impl();
    if (count == 0)
        return 0;
    count = std::min<uint32_t>(count, std::numeric_limits<int32_t>::max());
    // The whole request must fit behind the pointer before anything is read:
    // a read never writes past a buffer.
    const uint32_t linear = impl.address_space->resolve(buffer, 0, count);
    if (impl.machine.memory().is_plain_ram(linear, count)) {
        // Plain RAM (conventional, or extended under the extender) takes the
        // bytes directly.
        auto bytes = impl.machine.memory().plain_span(linear, count);
        return static_cast<int32_t>(impl.drive.read(handle, bytes.data(), count));
    }
    // Anything else (video memory) goes through the adapter, a chunk at a time.
    std::vector<uint8_t> chunk(std::min<size_t>(count, read_chunk));
    uint32_t done = 0;
    while (done < count) {
        size_t want = std::min<size_t>(chunk.size(), count - done);
        size_t got = impl.drive.read(handle, chunk.data(), want);
        far_copy_in(buffer, done, chunk.data(), got);
        done += static_cast<uint32_t>(got);
        if (got < want)
            break;
    }
    return static_cast<int32_t>(done);
}

int32_t host_file_read(int handle, void* buffer, uint32_t count)
{
    if (buffer == nullptr || count == 0)
        return 0;
    count = std::min<uint32_t>(count, std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(current_impl().drive.read(handle, buffer, count));
}

int32_t host_file_seek(int handle, int32_t offset, int origin)
{
    return current_impl().drive.seek(handle, offset, origin);
}

void host_file_close(int handle)
{
    current_impl().drive.close(handle);
}

}  // namespace dosgfx
