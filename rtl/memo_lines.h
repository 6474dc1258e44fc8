// How a memo's text falls into lines of a given width, as MEMOLINE,
// MLCOUNT, MLPOS and MEMOEDIT see it: a hard return (CR LF) ends a line;
// with word wrap a soft return (CHR(141) LF) is ignored and a line too long
// breaks after its last blank within the width (a word longer than the
// width breaks at the width); without it, a soft return ends a line and a
// long line is cut at the width. Tabs count to the next tab stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dosgfx {

struct MemoLayout {
    int width = 79;
    int tab = 4;
    bool wrap = true;
};

struct MemoLine {
    size_t start = 0;  // first byte of the line
    size_t end = 0;    // one past its last byte, before the return that ends it
    size_t next = 0;   // where the next line starts
};

inline constexpr char soft_return = '\x8D';

std::vector<MemoLine> memo_lines(std::string_view text, MemoLayout layout);
// The line as shown: soft returns dropped, tabs expanded, cut and padded
// to the width.
std::string memo_line_text(std::string_view text, const MemoLine& line, MemoLayout layout);

}  // namespace dosgfx
