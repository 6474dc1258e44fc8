#include "rtl/memo_lines.h"

#include <algorithm>

namespace dosgfx {

namespace {

MemoLayout normalised(MemoLayout layout)
{
    layout.width = std::max(layout.width, 1);
    if (layout.tab >= layout.width)
        layout.tab = layout.width - 1;
    if (layout.tab <= 0)
        layout.tab = 1;
    return layout;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool at_pair(std::string_view text, size_t at, char first)
{
    return at + 1 < text.size() && text[at] == first && text[at + 1] == '\n';
}

}  // namespace

std::vector<MemoLine> memo_lines(std::string_view text, MemoLayout layout)
{
    layout = normalised(layout);
    const auto width = static_cast<size_t>(layout.width);
    const auto tab = static_cast<size_t>(layout.tab);
    std::vector<MemoLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        MemoLine line{at, text.size(), text.size()};
        size_t col = 0;
        size_t blank_at = 0;  // just after the line's last blank, 0 for none
        while (at < text.size()) {
            if (at_pair(text, at, soft_return)) {
                if (layout.wrap) {
                    at += 2;
                    continue;
                }
                line.end = at;
                line.next = at + 2;
                break;
            }
            if (at_pair(text, at, '\r')) {
                line.end = at;
                line.next = at + 2;
                break;
            }
            if (!layout.wrap && col >= width) {
                line.end = line.next = at;
                break;
            }
            const char c = text[at++];
            col += c == '\t' ? tab - col % tab : 1;
            if (col > width) {
                if (!layout.wrap || !is_blank(c)) {
                    if (layout.wrap && blank_at != 0)
                        at = blank_at;
                    else if (at - 1 > line.start)
                        --at;  // the character that does not fit starts the next line
                }
                line.end = line.next = at;
                break;
            }
            if (col > 1 && is_blank(c))
                blank_at = at;
        }
        if (at >= text.size() && line.next == text.size())
            line.end = std::min(line.end, text.size());
        lines.push_back(line);
        at = line.next;
    }
    return lines;
}

std::string memo_line_text(std::string_view text, const MemoLine& line, MemoLayout layout)
{
    layout = normalised(layout);
    const auto width = static_cast<size_t>(layout.width);
    const auto tab = static_cast<size_t>(layout.tab);
    std::string shown;
    for (size_t at = line.start; at < line.end && shown.size() < width; ++at) {
        if (at_pair(text, at, soft_return)) {
            ++at;
            continue;
        }
        if (text[at] == '\t')
            shown.append(tab - shown.size() % tab, ' ');
        else
            shown += text[at];
    }
    shown.resize(width, ' ');
    return shown;
}

}  // namespace dosgfx
