// A fixed-size block of bytes that starts zeroed without being written: the
// pages come zeroed from the system (calloc of a large block maps them), so
// memory nobody touches costs nothing at start-up. Video memory (2 MB) and
// the PC's address space are the users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace pc {

class ZeroedBuffer {
public:
    ZeroedBuffer() = default;
    explicit ZeroedBuffer(size_t size) { reset(size); }

    // Drops what was there and holds `size` zero bytes.
    void reset(size_t size)
    {
        bytes_.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
        if (!bytes_)
            throw std::bad_alloc();
        size_ = size;
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t size_ = 0;
};

}  // namespace pc
