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

// Caps the temporary buffer of a routed read. A request for 150000 bytes goes in pieces of 65536,
// 65536 and 18928.
constexpr size_t read_chunk = 0x10000;

// Hands `got` straight back, so a return statement can report the read and give its result in one
// step. The count must already be capped to what int32_t holds, or be 0.
int32_t traced_read(Host::Impl& impl, int handle, uint32_t count, int32_t got)
{
    if (impl.file_trace) [[unlikely]]
        impl.file_trace({Host::FileCall::Kind::read, handle, static_cast<int32_t>(count), 0, got});
    return got;
}

}  // namespace

namespace {

// Whether `name` is a parameter the host lent whose text holds a zero byte:
// the name the program gave is then longer than the one in memory, and no
// file has it (a name is never cut at a zero byte).
bool lent_with_zero_byte(Host::Impl& impl, FarPtr name)
{
    for (const auto& frame : impl.frames)
        for (size_t i = 0; i < frame->lent.size(); ++i)
            if (frame->lent[i] == name) {
                const Value* value = frame->param(static_cast<int>(i) + 1);
                return value != nullptr && value->is_string() &&
                       value->as_string().find('\0') != std::string::npos;
            }
    return false;
}

}  // namespace

int host_file_open(FarPtr name, int mode)
{
    if (name.is_null() || lent_with_zero_byte(current_impl(), name))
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
    // Reading nothing never looks at the pointer, so a null buffer is fine here; the trace still
    // sees the call.
    if (count == 0)
        return traced_read(impl, handle, count, 0);
    // The result is a signed 32-bit count, so a request of 0xFFFFFFFF is cut to 0x7FFFFFFF.
    count = std::min<uint32_t>(count, std::numeric_limits<int32_t>::max());
    // The whole request must fit behind the pointer before anything is read:
    // a read never writes past a buffer.
    const uint32_t linear = impl.address_space->resolve(buffer, 0, count);
    if (uint8_t* const bytes = impl.machine.memory().plain_ram(linear, count)) {
        // Plain RAM (conventional, or extended under the extender) takes the
        // bytes directly.
        return traced_read(impl, handle, count, static_cast<int32_t>(impl.drive.read(handle, bytes, count)));
    }
    // Anything else (video memory) goes through the adapter, a chunk at a time.
    std::vector<uint8_t> chunk(std::min<size_t>(count, read_chunk));
    uint32_t done = 0;
    while (done < count) {
        size_t want = std::min<size_t>(chunk.size(), count - done);
        size_t got = impl.drive.read(handle, chunk.data(), want);
        far_copy_in(buffer, done, chunk.data(), got);
        done += static_cast<uint32_t>(got);
        // A short piece means the end of the file or a read error. With 70000 bytes left and
        // 100000 asked for, the second pass wants 34464, gets 4464 and ends the loop with 70000
        // done.
        if (got < want)
            break;
    }
    return traced_read(impl, handle, count, static_cast<int32_t>(done));
}

// A host buffer carries no limit to check against: the caller must provide room for `count` bytes.
int32_t host_file_read(int handle, void* buffer, uint32_t count)
{
    Host::Impl& impl = current_impl();
    if (buffer == nullptr || count == 0)
        return traced_read(impl, handle, count, 0);
    count = std::min<uint32_t>(count, std::numeric_limits<int32_t>::max());
    return traced_read(impl, handle, count, static_cast<int32_t>(impl.drive.read(handle, buffer, count)));
}

int32_t host_file_seek(int handle, int32_t offset, int origin)
{
    Host::Impl& impl = current_impl();
    const int32_t position = impl.drive.seek(handle, offset, origin);
    // Failed seeks are traced as well, with -1 as the position.
    if (impl.file_trace) [[unlikely]]
        impl.file_trace({Host::FileCall::Kind::seek, handle, offset, origin, position});
    return position;
}

void host_file_close(int handle)
{
    current_impl().drive.close(handle);
}

}  // namespace dosgfx
