// A source file's text as the language reads it: code page 437, the PC's
// own. A file saved as UTF-8 (valid UTF-8 with a byte above 127) is mapped
// to code page 437, each character to its byte; a character that code page
// 437 has no byte for is an error at its place. Any other file is taken as
// code page 437 already.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dosgfx::lang {

enum class SourceEncoding : uint8_t { guess, cp437, utf8 };

// "cp437", "utf-8" (or "utf8"), any case; nothing for another name.
std::optional<SourceEncoding> source_encoding_named(std::string_view name);

// Whether `text` is valid UTF-8 with at least one byte above 127.
bool looks_like_utf8(std::string_view text);

// The text in code page 437. Raises LangError (with `file` and the place)
// for a character with no byte there, or for text that is not UTF-8 when
// UTF-8 is asked for.
std::string source_to_cp437(std::string_view text, SourceEncoding encoding, const std::string& file);

// The byte of code page 437 that shows `code_point`, or nothing.
std::optional<uint8_t> cp437_byte(uint32_t code_point);

}  // namespace dosgfx::lang
