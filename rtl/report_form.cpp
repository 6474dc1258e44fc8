// __REPORTFORM and __LABELFORM, the functions behind REPORT FORM and LABEL
// FORM: a report or labels laid out from a .FRM or .LBL file of drive C:,
// for the records of the scope, on the console, the printer and the extra
// file (TO FILE).
//
// The .FRM file (1990 bytes) holds a pool of expressions (55 lengths, 55
// offsets and 1440 bytes of text, each ended by a zero byte), 25 records of
// 12 bytes for the columns (the first unused) and 24 bytes of parameters:
// the page heading, group and subgroup expressions and headers, page width,
// lines per page, left and right margins, column count, double spacing,
// summary, page eject after a group and the option byte (bit 0 no eject
// before the report, bit 1 eject after it, bit 2 plain pages). The file
// starts and ends with the word 2.
//
// The .LBL file (1034 bytes) holds a remark, the label's height, width,
// left margin, lines and spaces between labels and labels across, then
// sixteen 60-byte expressions, one for each line of the label.
//
// Expressions are evaluated as macros in the current work area, the
// records visited through DBEVAL as a program would. A file that is not
// there is the FRMLBL open error; one that is short or whose numbers point
// outside it is the FRMLBL corruption error; nothing past its bytes is read.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/builtins_support.h"
#include "rtl/output_target.h"

namespace dosgfx {

namespace {

constexpr int eg_corruption = 32;
constexpr size_t frm_size = 1990;
constexpr size_t lbl_size = 1034;

struct HostBlock : CodeBlock {
    std::function<Value(const std::vector<Value>&)> body;
    explicit HostBlock(std::function<Value(const std::vector<Value>&)> b) : body(std::move(b)) {}
    Value eval(const std::vector<Value>& args) const override { return body(args); }
};

bool truthy(const Args& args, int n)
{
    const Value* v = arg(args, n);
    return v && v->is_logical() && v->as_logical();
}

[[noreturn]] void corrupt(const std::string& file, const std::string& why)
{
    ErrorFacts facts;
    facts.gen_code = eg_corruption;
    facts.sub_code = 0;
    facts.subsystem = "FRMLBL";
    facts.description = "Corruption detected";
    facts.filename = file;
    throw HostError("Corruption detected: " + file + ": " + why, std::move(facts));
}

// The file's name with `extension` when it has none.
std::string form_name(const Args& args, const char* extension)
{
    const Value* v = arg(args, 1);
    if (!v || !v->is_string())
        argument_error(1, "a file name");
    std::string name = v->as_string();
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    const size_t slash = name.find_last_of("\\/:");
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        name += extension;
    return name;
}

// The first `size` bytes of the file; a shorter file is corrupt.
std::string read_form(BuiltinContext& context, const std::string& name, size_t size)
{
    Drive& drive = context.host.drive;
    const int handle = drive.open(name, 0x40);
    if (handle < 0)
        file_error(eg_open, 0, name, drive.error(), "FRMLBL");
    std::string bytes(size, '\0');
    size_t have = 0;
    while (have < size) {
        const size_t got = drive.read(handle, bytes.data() + have, size - have);
        if (got == 0)
            break;
        have += got;
    }
    drive.close(handle);
    if (have < size)
        corrupt(name, "the file is " + std::to_string(have) + " bytes, not " + std::to_string(size));
    return bytes;
}

unsigned word(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | (static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8);
}

bool yes(char c)
{
    return c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::string text_of(const Value& v)
{
    return v.is_string() ? v.as_string() : std::string();
}

// Reports ----------------------------------------------------------------------

struct Column {
    int width = 0;
    bool total = false;
    int decimals = 0;
    std::string contents;
    std::vector<std::string> header;
    char type = 'U';
    std::string picture;
};

struct Group {
    std::string expression;
    std::string header;
    char type = 'U';
    bool eject_after = false;
};

struct Report {
    int width = 0;
    int lines = 0;
    int left_margin = 0;
    int right_margin = 0;
    int spacing = 1;
    bool summary = false;
    bool plain = false;
    bool eject_before = true;
    bool eject_after = false;
    std::vector<std::string> header;  // the form's page title lines
    std::vector<Group> groups;
    std::vector<Column> columns;
    std::string heading;  // HEADING's
};

// Text split at ";" into at most `count` parts, each at most 254 bytes.
std::vector<std::string> split_header(std::string text, size_t count)
{
    std::vector<std::string> parts;
    while (parts.size() < count) {
        const std::string item = text.substr(0, 254);
        const size_t semi = item.find(';');
        size_t next;
        if (semi != std::string::npos) {
            parts.push_back(item.substr(0, semi));
            next = semi + 1;
        } else {
            parts.push_back(item.find_first_not_of(' ') == std::string::npos ? std::string() : item);
            next = 254;
        }
        text = next < text.size() ? text.substr(next) : std::string();
    }
    return parts;
}

class ReportRun {
public:
    ReportRun(BuiltinContext& context, std::string name)
        : context_(context), host_(context.host.host), name_(std::move(name))
    {
    }

    void load(const std::string& bytes);
    void run(const Args& args);

private:
    std::string expression(const std::string& bytes, unsigned pointer) const;
    Value eval(const std::string& text) { return host_.call("__MACROEVAL", {Value::string(text)}); }
    std::string shown(const Value& v, char type);
    void print(const std::string& line)
    {
        host_.call("QQOUT", {Value::string(line)});
        host_.call("QOUT", {});
    }
    void eject()
    {
        if (form_feeds_)
            host_.call("__EJECT", {});
    }
    void new_page()
    {
        eject();
        if (report_.plain)
            lines_left_ = 1000;
        else
            page_header();
    }
    void page_header();
    void record();
    std::string totals_line(size_t level);
    int mlcount(const std::string& text, int width);
    std::string memoline(const std::string& text, int width, int line);
    std::string margin() const { return std::string(static_cast<size_t>(report_.left_margin), ' '); }

    BuiltinContext& context_;
    Host& host_;
    std::string name_;
    Report report_;
    std::vector<std::vector<double>> totals_;  // [0] the report's, [1 + g] the group's
    std::vector<std::string> group_values_;
    int page_ = 1;
    int lines_left_ = 0;
    int max_lines_ = 0;
    bool first_ = true;
    bool form_feeds_ = false;
};

std::string ReportRun::expression(const std::string& bytes, unsigned pointer) const
{
    if (pointer == 0xFFFF)
        return {};
    if (pointer >= 55)
        corrupt(name_, "expression " + std::to_string(pointer) + " is past the 55 of the pool");
    const unsigned length = word(bytes, 4 + 2 * pointer);
    const unsigned offset = word(bytes, 114 + 2 * pointer);
    if (length == 0)
        return {};
    if (offset + length - 1 > 1440)
        corrupt(name_, "expression " + std::to_string(pointer) + " reaches past the pool");
    std::string text = bytes.substr(224 + offset, length - 1);
    if (!text.empty() && text[0] == '\0')
        return {};
    return text;
}

void ReportRun::load(const std::string& bytes)
{
    if (word(bytes, 0) != 2 || word(bytes, frm_size - 2) != 2)
        corrupt(name_, "not a report form");
    const size_t params = 1964;
    report_.width = static_cast<int>(word(bytes, params + 10));
    report_.lines = static_cast<int>(word(bytes, params + 12));
    report_.left_margin = static_cast<int>(word(bytes, params + 14));
    report_.right_margin = static_cast<int>(word(bytes, params + 16));
    const unsigned columns = word(bytes, params + 18);
    if (columns > 24)
        corrupt(name_, std::to_string(columns) + " columns, more than 24");
    report_.spacing = yes(bytes[params + 20]) ? 2 : 1;
    report_.summary = yes(bytes[params + 21]);
    const uint8_t options = static_cast<uint8_t>(bytes[params + 23]);
    if (options <= 8) {
        report_.plain = (options & 4) != 0;
        report_.eject_after = (options & 2) != 0;
        report_.eject_before = (options & 1) == 0;
    }
    std::vector<std::string> header = split_header(expression(bytes, word(bytes, params)), 4);
    while (!header.empty() && header.back().find_first_not_of(' ') == std::string::npos)
        header.pop_back();
    report_.header = header;

    const bool used = host_.call("USED", {}).as_logical();
    for (int g = 0; g < 2; ++g) {
        Group group;
        group.expression = expression(bytes, word(bytes, params + 2 + 2 * g));
        if (group.expression.find_first_not_of(' ') == std::string::npos)
            continue;
        if (g == 1 && report_.groups.empty())
            continue;
        if (used)
            group.type = host_.call("VALTYPE", {eval(group.expression)}).as_string()[0];
        group.header = expression(bytes, word(bytes, params + 6 + 2 * g));
        group.eject_after = g == 0 && yes(bytes[params + 22]);
        report_.groups.push_back(std::move(group));
    }
    for (unsigned n = 0; n < columns; ++n) {
        const size_t at = 1664 + 12 + 12 * n;
        Column column;
        column.width = static_cast<int>(word(bytes, at));
        column.total = yes(bytes[at + 5]);
        column.decimals = static_cast<int>(word(bytes, at + 6));
        column.contents = expression(bytes, word(bytes, at + 8));
        std::string heads = expression(bytes, word(bytes, at + 10));
        size_t from = 0;
        for (;;) {
            const size_t semi = heads.find(';', from);
            column.header.push_back(heads.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
            if (semi == std::string::npos)
                break;
            from = semi + 1;
        }
        if (used) {
            column.type = host_.call("VALTYPE", {eval(column.contents)}).as_string()[0];
            const size_t width = static_cast<size_t>(column.width);
            switch (column.type) {
            case 'C':
            case 'M': column.picture = std::string(width, 'X'); break;
            case 'D': column.picture = "@D"; break;
            case 'N':
                if (column.decimals != 0 && column.width > column.decimals)
                    column.picture = std::string(width - static_cast<size_t>(column.decimals) - 1, '9') + "." +
                                     std::string(static_cast<size_t>(column.decimals), '9');
                else
                    column.picture = std::string(width, '9');
                break;
            case 'L': column.picture = "@L" + std::string(width > 0 ? width - 1 : 0, 'X'); break;
            default: break;
            }
        }
        report_.columns.push_back(std::move(column));
    }
}

std::string ReportRun::shown(const Value& v, char type)
{
    switch (type) {
    case 'D':
    case 'd': return host_.call("DTOC", {v}).as_string();
    case 'L':
    case 'l': return v.is_logical() && v.as_logical() ? "T" : "F";
    case 'N':
    case 'n': return host_.call("STR", {v}).as_string();
    case 'C':
    case 'c':
    case 'M':
    case 'm': return text_of(v);
    default: return "INVALID EXPRESSION";
    }
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string ltrim(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

int ReportRun::mlcount(const std::string& text, int width)
{
    const int tab = std::min(4, std::max(width - 1, 0));
    return static_cast<int>(host_
                                .call("MLCOUNT", {Value::string(rtrim(text)), Value::integer(width),
                                                  Value::integer(tab), Value::logical(true)})
                                .as_double());
}

std::string ReportRun::memoline(const std::string& text, int width, int line)
{
    const int tab = std::min(4, std::max(width - 1, 0));
    return text_of(host_.call("MEMOLINE", {Value::string(text), Value::integer(width), Value::integer(line),
                                           Value::integer(tab), Value::logical(true)}));
}

void ReportRun::page_header()
{
    std::vector<std::string> lines;
    const int heading_width = report_.width - report_.left_margin - 30;
    const std::string page_no = "Page No." + text_of(host_.call("STR", {Value::integer(page_), Value::integer(6)}));
    if (!report_.plain) {
        if (report_.heading.empty()) {
            lines.push_back(page_no);
        } else {
            const size_t parts =
                static_cast<size_t>(std::count(report_.heading.begin(), report_.heading.end(), ';')) + 1;
            for (const std::string& part : split_header(report_.heading, parts)) {
                const int count = std::max(mlcount(ltrim(part), heading_width), 1);
                for (int n = 1; n <= count; ++n)
                    lines.push_back(
                        std::string(15, ' ') +
                        text_of(host_.call("PADC", {Value::string(rtrim(memoline(ltrim(part), heading_width, n))),
                                                    Value::integer(heading_width)})));
            }
            std::string& first = lines.front();
            if (first.size() < 14)
                first.resize(14, ' ');
            first.replace(0, 14, page_no);
        }
        lines.push_back(text_of(host_.call("DTOC", {host_.call("DATE", {})})));
    }
    const int page_size = report_.width - report_.right_margin;
    for (const std::string& line : report_.header) {
        const int count = std::max(mlcount(ltrim(line), 79), 1);
        for (int n = 1; n <= count; ++n) {
            const std::string text = rtrim(memoline(ltrim(line), 79, n));
            const int pad = (page_size - report_.left_margin - static_cast<int>(text.size())) / 2;
            lines.push_back(std::string(static_cast<size_t>(std::max(pad, 0)), ' ') + text);
        }
    }
    lines.push_back("");
    const size_t before = lines.size();
    size_t depth = 0;
    for (const Column& c : report_.columns)
        depth = std::max(depth, c.header.size());
    lines.resize(before + depth);
    for (size_t i = 0; i < report_.columns.size(); ++i) {
        const Column& c = report_.columns[i];
        const size_t width = static_cast<size_t>(c.width);
        for (size_t n = 0; n < depth; ++n) {
            std::string& line = lines[before + n];
            if (i > 0)
                line += ' ';
            if (n >= c.header.size()) {
                line += std::string(width, ' ');
            } else {
                std::string h = c.header[n].substr(0, width);
                if (c.type == 'N')
                    line += std::string(width - h.size(), ' ') + h;
                else
                    line += h + std::string(width - h.size(), ' ');
            }
        }
    }
    lines.push_back("");
    lines.push_back("");
    for (const std::string& line : lines)
        print(margin() + line);
    ++page_;
    lines_left_ = report_.lines - static_cast<int>(lines.size());
    max_lines_ = lines_left_;
}

std::string ReportRun::totals_line(size_t level)
{
    std::string line;
    for (size_t i = 0; i < report_.columns.size(); ++i) {
        const Column& c = report_.columns[i];
        if (i > 0)
            line += ' ';
        if (c.total)
            line += text_of(host_.call("TRANSFORM", {Value::number(totals_[level][i]), Value::string(c.picture)}));
        else
            line += std::string(static_cast<size_t>(c.width), ' ');
    }
    return line;
}

void ReportRun::record()
{
    const bool any_totals =
        std::any_of(report_.columns.begin(), report_.columns.end(), [](const Column& c) { return c.total; });
    std::vector<double> values(report_.columns.size(), 0);
    for (size_t i = 0; i < report_.columns.size(); ++i)
        if (report_.columns[i].total) {
            const Value v = eval(report_.columns[i].contents);
            values[i] = v.is_number() ? v.as_double() : 0;
            totals_[0][i] += values[i];
        }
    std::vector<std::string> heads;
    bool changed = false;
    bool eject_group = false;
    if (!first_ && any_totals) {
        for (size_t g = report_.groups.size(); g-- > 0;) {
            if (g == 0)
                eject_group = report_.groups[0].eject_after;
            if (shown(eval(report_.groups[0].expression), report_.groups[0].type) != group_values_[0])
                changed = true;
            if (changed || shown(eval(report_.groups[g].expression), report_.groups[g].type) != group_values_[g]) {
                heads.push_back(g == 0 ? "** Subtotal **" : "* Subsubtotal *");
                std::string line = totals_line(g + 1);
                std::fill(totals_[g + 1].begin(), totals_[g + 1].end(), 0.0);
                heads.push_back(line);
            }
        }
    }
    if (!heads.empty() && eject_group && changed) {
        if (static_cast<int>(heads.size()) > lines_left_)
            new_page();
        for (const std::string& h : heads)
            print(margin() + h);
        heads.clear();
        new_page();
    }
    for (size_t g = 0; g < report_.groups.size(); ++g) {
        const std::string value = shown(eval(report_.groups[g].expression), report_.groups[g].type);
        if (value != group_values_[g]) {
            heads.push_back("");
            if (g == 0 && !first_ && !any_totals && report_.groups[0].eject_after)
                lines_left_ = 0;
            heads.push_back(std::string(g == 0 ? "** " : "* ") + report_.groups[g].header + " " + value);
        }
    }
    first_ = false;
    if (!heads.empty()) {
        if (static_cast<int>(heads.size()) > lines_left_)
            new_page();
        for (const std::string& h : heads)
            print(margin() + h);
        lines_left_ -= static_cast<int>(heads.size());
        if (lines_left_ == 0)
            new_page();
    }
    for (size_t i = 0; i < report_.columns.size(); ++i)
        if (report_.columns[i].total)
            for (size_t g = 1; g < totals_.size(); ++g)
                totals_[g][i] += values[i];
    for (size_t g = 0; g < report_.groups.size(); ++g)
        group_values_[g] = shown(eval(report_.groups[g].expression), report_.groups[g].type);
    if (report_.summary)
        return;

    // The record's lines: character and memo columns wrap in their width
    // (";" breaks a character value's line), the others take the first.
    std::vector<Value> cells;
    int count = 1;
    for (const Column& c : report_.columns) {
        Value v = eval(c.contents);
        if (c.type == 'C' && v.is_string()) {
            std::string s = v.as_string();
            std::string broken;
            for (char ch : s)
                broken += ch == ';' ? std::string("\r\n") : std::string(1, ch);
            v = Value::string(broken);
        }
        if ((c.type == 'C' || c.type == 'M') && v.is_string())
            count = std::max(count, mlcount(v.as_string(), c.width));
        cells.push_back(std::move(v));
    }
    std::vector<std::string> out(static_cast<size_t>(count));
    for (size_t i = 0; i < report_.columns.size(); ++i) {
        const Column& c = report_.columns[i];
        const size_t width = static_cast<size_t>(c.width);
        for (int n = 1; n <= count; ++n) {
            std::string cell;
            if (c.type == 'C' || c.type == 'M')
                cell = memoline(rtrim(text_of(cells[i])), c.width, n);
            else if (n == 1)
                cell = text_of(host_.call("TRANSFORM", {cells[i], Value::string(c.picture)}));
            if (cell.size() < width)
                cell.resize(width, ' ');
            std::string& line = out[static_cast<size_t>(n - 1)];
            if (i > 0)
                line += ' ';
            line += cell;
        }
    }
    if (static_cast<int>(out.size()) > lines_left_) {
        if (static_cast<int>(out.size()) > max_lines_) {
            // Longer than a page: line by line over the pages, the last
            // line too (the old layout dropped it).
            for (size_t n = 0; n < out.size(); ++n) {
                print(margin() + out[n]);
                if (--lines_left_ == 0)
                    new_page();
            }
        } else {
            new_page();
            for (const std::string& line : out)
                print(margin() + line);
            lines_left_ -= static_cast<int>(out.size());
        }
    } else {
        for (const std::string& line : out)
            print(margin() + line);
        lines_left_ -= static_cast<int>(out.size());
    }
    if (report_.spacing > 1 && lines_left_ >= report_.spacing - 1)
        for (int n = 2; n <= report_.spacing; ++n) {
            print("");
            --lines_left_;
        }
}

void ReportRun::run(const Args& args)
{
    form_feeds_ = truthy(args, 2);
    load(read_form(context_, name_, frm_size));
    max_lines_ = report_.lines;
    if (truthy(args, 13))
        report_.summary = true;
    if (truthy(args, 12))
        report_.eject_before = false;
    const Value* heading = arg(args, 11);
    report_.heading = heading && heading->is_string() ? heading->as_string() : std::string();
    if (truthy(args, 10)) {
        report_.plain = true;
        report_.heading.clear();
        form_feeds_ = false;
    }
    lines_left_ = report_.lines;
    host_.call("QOUT", {});
    --lines_left_;
    if (report_.eject_before)
        eject();
    page_header();
    totals_.assign(report_.groups.size() + 1, std::vector<double>(report_.columns.size(), 0.0));
    group_values_.assign(report_.groups.size(), std::string("\x01unset"));

    std::vector<Value> call{Value::block(std::make_shared<HostBlock>([this](const std::vector<Value>&) {
        record();
        return Value();
    }))};
    for (int n = 5; n <= 9; ++n)
        call.push_back(arg(args, n) ? *arg(args, n) : Value());
    host_.call("DBEVAL", call);

    const bool any_totals =
        std::any_of(report_.columns.begin(), report_.columns.end(), [](const Column& c) { return c.total; });
    if (any_totals) {
        for (size_t g = report_.groups.size(); g-- > 0;) {
            if (lines_left_ < 2)
                new_page();
            print(margin() + (g == 0 ? "** Subtotal **" : "* Subsubtotal *"));
            host_.call("QQOUT", {Value::string(margin() + totals_line(g + 1))});
            host_.call("QOUT", {});
        }
        if (lines_left_ < 2)
            new_page();
        print(margin() + "*** Total ***");
        host_.call("QQOUT", {Value::string(margin() + totals_line(0))});
        host_.call("QOUT", {});
    }
    if (report_.eject_after)
        eject();
}

// (cForm, lPrinter, cFile, lNoConsole, bFor, bWhile, nNext, nRecord, lRest,
// lPlain, cHeading, lNoEject, lSummary)
Value report_form(BuiltinContext& context, const Args& args)
{
    Host& host = context.host.host;
    const std::string name = form_name(args, ".FRM");
    OutputTarget target(host, truthy(args, 2), arg(args, 3));
    const Value old_console = host.call("SET", {Value::integer(set_number::console)});
    if (truthy(args, 4))
        host.call("SET", {Value::integer(set_number::console), Value::logical(false)});
    try {
        ReportRun(context, name).run(args);
    } catch (...) {
        host.call("SET", {Value::integer(set_number::console), old_console});
        target.restore();
        throw;
    }
    host.call("SET", {Value::integer(set_number::console), old_console});
    target.restore();
    return Value();
}

// Labels -------------------------------------------------------------------------

struct LabelForm {
    int height = 0;
    int width = 0;
    int left_margin = 0;
    int lines = 0;
    int spaces = 0;
    int across = 0;
    std::vector<std::string> fields;  // one a line, "" for none
};

LabelForm load_label(const std::string& name, const std::string& bytes)
{
    LabelForm form;
    form.height = static_cast<int>(word(bytes, 61));
    form.width = static_cast<int>(word(bytes, 63));
    form.left_margin = static_cast<int>(word(bytes, 65));
    form.lines = static_cast<int>(word(bytes, 67));
    form.spaces = static_cast<int>(word(bytes, 69));
    form.across = static_cast<int>(word(bytes, 71));
    if (form.height > 16)
        corrupt(name, "a label of " + std::to_string(form.height) + " lines, more than 16");
    for (int i = 0; i < form.height; ++i)
        form.fields.push_back(rtrim(bytes.substr(73 + 60 * static_cast<size_t>(i), 60)));
    return form;
}

class LabelRun {
public:
    LabelRun(Host& host, LabelForm form) : host_(host), form_(std::move(form))
    {
        band_.assign(form_.fields.size(), std::string(static_cast<size_t>(form_.left_margin), ' '));
        blank_ = std::string(static_cast<size_t>(form_.width + form_.spaces), ' ');
    }

    void print(const std::string& line)
    {
        host_.call("QQOUT", {Value::string(line)});
        host_.call("QOUT", {});
    }

    void label()
    {
        std::vector<std::string> lines;
        for (const std::string& field : form_.fields) {
            if (field.empty()) {
                lines.push_back(blank_);
                continue;
            }
            const Value v = host_.call("__MACROEVAL", {Value::string(field)});
            std::string text = text_of(host_.call("PADR", {v, Value::integer(form_.width)})) +
                               std::string(static_cast<size_t>(form_.spaces), ' ');
            if (text.find_first_not_of(' ') != std::string::npos)
                lines.push_back(std::move(text));
        }
        lines.resize(form_.fields.size(), blank_);
        for (size_t n = 0; n < band_.size(); ++n) {
            checked_string_size(static_cast<double>(band_[n].size() + lines[n].size()));
            band_[n] += lines[n];
        }
        if (column_ == form_.across) {
            for (std::string& line : band_)
                print(rtrim(line));
            for (int n = 0; n < form_.lines; ++n)
                print("");
            band_.assign(form_.fields.size(), std::string(static_cast<size_t>(form_.left_margin), ' '));
            column_ = 1;
            pending_ = false;
        } else {
            ++column_;
            pending_ = true;
        }
    }

    void finish()
    {
        if (pending_)
            for (const std::string& line : band_)
                print(line);
    }

    // Rows of asterisks the size of the labels until the answer is N.
    void samples()
    {
        checked_string_size(static_cast<double>(form_.left_margin) +
                            static_cast<double>(form_.across) * (form_.width + form_.spaces));
        std::string row(static_cast<size_t>(form_.left_margin), ' ');
        for (int n = 0; n < form_.across; ++n)
            row += std::string(static_cast<size_t>(form_.width), '*') +
                   std::string(static_cast<size_t>(form_.spaces), ' ');
        for (;;) {
            for (int n = 0; n < form_.height; ++n)
                print(row);
            for (int n = 0; n < form_.lines; ++n)
                print("");
            host_.call("SETPOS", {host_.call("ROW", {}), Value::integer(0)});
            host_.call("DISPOUT", {Value::string("Do you want more samples? (Y/N)")});
            const int key = static_cast<int>(host_.call("INKEY", {Value::integer(0)}).as_double());
            const std::string answer = key > 0 && key < 256 ? std::string(1, static_cast<char>(key)) : std::string();
            host_.call("DISPOUT", {Value::string(answer)});
            const int row_now = static_cast<int>(host_.call("ROW", {}).as_double());
            const int max_row = static_cast<int>(host_.call("MAXROW", {}).as_double());
            if (row_now == max_row) {
                host_.call("SCROLL", {Value::integer(0), Value::integer(0), Value::integer(max_row),
                                      host_.call("MAXCOL", {}), Value::integer(1)});
                host_.call("SETPOS", {Value::integer(max_row), Value::integer(0)});
            } else {
                host_.call("SETPOS", {Value::integer(row_now + 1), Value::integer(0)});
            }
            if (answer == "N" || answer == "n")
                break;
        }
    }

private:
    Host& host_;
    LabelForm form_;
    std::vector<std::string> band_;
    std::string blank_;
    int column_ = 1;
    bool pending_ = true;
};

// (cForm, lPrinter, cFile, lNoConsole, bFor, bWhile, nNext, nRecord, lRest,
// lSample)
Value label_form(BuiltinContext& context, const Args& args)
{
    Host& host = context.host.host;
    const std::string name = form_name(args, ".LBL");
    OutputTarget target(host, truthy(args, 2), arg(args, 3));
    const Value old_console = host.call("SET", {Value::integer(set_number::console)});
    if (truthy(args, 4))
        host.call("SET", {Value::integer(set_number::console), Value::logical(false)});
    const Value old_margin = host.call("SET", {Value::integer(set_number::margin), Value::integer(0)});
    auto put_back = [&] {
        host.call("SET", {Value::integer(set_number::margin), old_margin});
        host.call("SET", {Value::integer(set_number::console), old_console});
        target.restore();
    };
    try {
        LabelForm form = load_label(name, read_form(context, name, lbl_size));
        form.left_margin += old_margin.is_number() ? static_cast<int>(old_margin.as_double()) : 0;
        LabelRun run(host, std::move(form));
        if (truthy(args, 10))
            run.samples();
        std::vector<Value> call{Value::block(std::make_shared<HostBlock>([&run](const std::vector<Value>&) {
            run.label();
            return Value();
        }))};
        for (int n = 5; n <= 9; ++n)
            call.push_back(arg(args, n) ? *arg(args, n) : Value());
        host.call("DBEVAL", call);
        run.finish();
    } catch (...) {
        put_back();
        throw;
    }
    put_back();
    return Value();
}

constexpr Builtin table[] = {
    {"__REPORTFORM", report_form},
    {"__LABELFORM", label_form},
};

}  // namespace

std::span<const Builtin> report_form_builtins()
{
    return table;
}

}  // namespace dosgfx
