// The compiled form of a library's files as bytes: a header (mark, format,
// fingerprint of the files), then the compiled program of those files alone
// field by field, little-endian, every count and string length checked when
// it is read back.
#include "lang/library_form.h"

#include <bit>

namespace dosgfx::lang {

namespace {

constexpr std::string_view mark = "DGXLIB";
// Raised whenever the compiled form (code.h, compiler.h) or this layout
// changes, so that a form of another build is never taken for this one's.
constexpr uint32_t format = 1;
// The operations this build has: a form made with other operations is not
// read.
constexpr uint32_t operations = op_count;

// FNV-1a over the files' names and texts, each ended by its length.
uint64_t fingerprint(const std::vector<const SourceFile*>& files)
{
    uint64_t h = 14695981039346656037ull;
    auto add = [&](std::string_view bytes) {
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
        uint64_t n = bytes.size();
        for (int i = 0; i < 8; ++i)
            h = (h ^ ((n >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    for (const SourceFile* f : files) {
        add(f->name);
        add(f->text);
    }
    return h;
}

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void text(std::string_view s)
    {
        u32(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    void pos(const SourcePos& p)
    {
        i32(p.file);
        i32(p.line);
        i32(p.column);
    }
    void value(const Value& v)
    {
        u8(static_cast<uint8_t>(v.type()));
        switch (v.type()) {
        case Value::Type::nil:
            break;
        case Value::Type::character:
            text(v.as_string());
            break;
        case Value::Type::numeric: {
            Number n = v.as_number();
            u64(std::bit_cast<uint64_t>(n.value));
            u8(n.integer ? 1 : 0);
            i32(n.decimals);
            i32(n.width);
            break;
        }
        case Value::Type::logical:
            u8(v.as_logical() ? 1 : 0);
            break;
        case Value::Type::date:
            i32(v.as_date());
            break;
        default:
            // The compiler makes constants of literals only.
            throw std::logic_error("a compiled constant of type " + std::string(type_name(v.type())));
        }
    }
    void proto(const Proto& p)
    {
        text(p.name);
        u8(p.is_block ? 1 : 0);
        u8(p.is_macro ? 1 : 0);
        i32(p.file);
        i32(p.params);
        i32(p.slots);
        i32(p.cells);
        i32(p.max_stack);
        u32(static_cast<uint32_t>(p.param_cells.size()));
        for (const auto& [slot, cell] : p.param_cells) {
            i32(slot);
            i32(cell);
        }
        u32(static_cast<uint32_t>(p.code.size()));
        for (const Instr& in : p.code) {
            u8(static_cast<uint8_t>(in.op));
            u8(static_cast<uint8_t>(in.sub));
            i32(in.a);
            i32(in.b);
            i32(in.c);
            i32(in.d);
        }
        for (const SourcePos& place : p.places)
            pos(place);
        u32(static_cast<uint32_t>(p.constants.size()));
        for (const Value& v : p.constants)
            value(v);
        u32(static_cast<uint32_t>(p.captures.size()));
        for (const Capture& c : p.captures) {
            u8(c.from_cell ? 1 : 0);
            i32(c.index);
        }
        u32(static_cast<uint32_t>(p.blocks.size()));
        for (const auto& b : p.blocks)
            proto(*b);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads what Writer wrote; any read past the end or count out of reason
// makes the form unusable (ok() false), never a fault.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool at_end() const { return at_ == in_.size(); }
    uint8_t u8()
    {
        if (at_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<uint8_t>(in_[at_++]);
    }
    uint32_t u32()
    {
        if (in_.size() - at_ < 4) {
            ok_ = false;
            at_ = in_.size();
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + at_);
        at_ += 4;
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t{u8()} << (8 * i);
        return v;
    }
    // A count of items each taking at least `least` bytes: one the rest of
    // the form cannot hold is refused.
    size_t count(size_t least)
    {
        uint32_t n = u32();
        if (!ok_ || n > (in_.size() - at_) / least) {
            ok_ = false;
            return 0;
        }
        return n;
    }
    std::string text()
    {
        size_t n = count(1);
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }
    SourcePos pos()
    {
        SourcePos p;
        p.file = i32();
        p.line = i32();
        p.column = i32();
        return p;
    }
    Value value()
    {
        switch (static_cast<Value::Type>(u8())) {
        case Value::Type::nil:
            return Value();
        case Value::Type::character:
            return Value::string(text());
        case Value::Type::numeric: {
            Number n;
            n.value = std::bit_cast<double>(u64());
            n.integer = u8() != 0;
            n.decimals = i32();
            n.width = i32();
            return Value::number(n);
        }
        case Value::Type::logical:
            return Value::logical(u8() != 0);
        case Value::Type::date:
            return Value::date(i32());
        default:
            ok_ = false;
            return Value();
        }
    }
    std::unique_ptr<Proto> proto(int depth = 0)
    {
        auto p = std::make_unique<Proto>();
        if (depth > 1000) {
            ok_ = false;
            return p;
        }
        p->name = text();
        p->is_block = u8() != 0;
        p->is_macro = u8() != 0;
        p->file = i32();
        p->params = i32();
        p->slots = i32();
        p->cells = i32();
        p->max_stack = i32();
        for (size_t n = count(8); n > 0 && ok_; --n) {
            int slot = i32();
            p->param_cells.emplace_back(slot, i32());
        }
        size_t code = count(18);
        p->code.reserve(code);
        for (size_t n = code; n > 0 && ok_; --n) {
            Instr in;
            uint8_t op = u8();
            uint8_t sub = u8();
            if (op >= operations || sub >= operations)
                ok_ = false;
            in.op = static_cast<Op>(op);
            in.sub = static_cast<Op>(sub);
            in.a = i32();
            in.b = i32();
            in.c = i32();
            in.d = i32();
            p->code.push_back(in);
        }
        p->places.reserve(code);
        for (size_t n = code; n > 0 && ok_; --n)
            p->places.push_back(pos());
        for (size_t n = count(1); n > 0 && ok_; --n)
            p->constants.push_back(value());
        for (size_t n = count(5); n > 0 && ok_; --n) {
            Capture c;
            c.from_cell = u8() != 0;
            c.index = i32();
            p->captures.push_back(c);
        }
        for (size_t n = count(1); n > 0 && ok_; --n)
            p->blocks.push_back(proto(depth + 1));
        return p;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Every file number in the proto and its blocks as the program numbers it.
void move_files(Proto& p, const std::vector<int>& files)
{
    p.file = files[static_cast<size_t>(p.file)];
    for (SourcePos& place : p.places)
        place.file = files[static_cast<size_t>(place.file)];
    for (auto& b : p.blocks)
        move_files(*b, files);
}

// The unit's statics, memory variables and call sites as the program's.
void renumber(Proto& p, int statics, const std::vector<int>& memvars, int calls)
{
    for (Instr& in : p.code) {
        switch (in.op) {
        case Op::load_static:
        case Op::store_static:
            in.a += statics;
            break;
        case Op::load_memvar:
        case Op::store_memvar:
        case Op::private_:
        case Op::public_:
            in.a = memvars[static_cast<size_t>(in.a)];
            break;
        case Op::param_private:
            in.b = memvars[static_cast<size_t>(in.b)];
            break;
        case Op::push_ref:
        case Op::add_into:
            if (in.b == static_cast<int32_t>(RefKind::static_))
                in.a += statics;
            else if (in.b == static_cast<int32_t>(RefKind::memvar))
                in.a = memvars[static_cast<size_t>(in.a)];
            break;
        case Op::call_pending:
            in.a += calls;
            break;
        default:
            break;
        }
    }
    for (auto& b : p.blocks)
        renumber(*b, statics, memvars, calls);
}

// Whether every number the unit's code holds points inside the unit, so
// that a form damaged in a way its reading cannot see is still refused.
bool numbers_hold(const Proto& p, const CompiledProgram& unit, int files)
{
    if (p.file < 0 || p.file >= files)
        return false;
    for (const SourcePos& place : p.places)
        if (place.file < 0 || place.file >= files)
            return false;
    auto within = [](int32_t v, size_t n) { return v >= 0 && static_cast<size_t>(v) < n; };
    const size_t statics = static_cast<size_t>(unit.statics);
    for (const Instr& in : p.code) {
        bool ok = true;
        switch (in.op) {
        case Op::load_static:
        case Op::store_static:
            ok = within(in.a, statics);
            break;
        case Op::load_memvar:
        case Op::store_memvar:
        case Op::private_:
        case Op::public_:
            ok = within(in.a, unit.memvars.size());
            break;
        case Op::param_private:
            ok = within(in.b, unit.memvars.size());
            break;
        case Op::push_ref:
        case Op::add_into:
            if (in.b == static_cast<int32_t>(RefKind::static_))
                ok = within(in.a, statics);
            else if (in.b == static_cast<int32_t>(RefKind::memvar))
                ok = within(in.a, unit.memvars.size());
            break;
        case Op::call_pending:
            ok = within(in.a, unit.calls.size());
            break;
        case Op::push_const:
        case Op::arith_const:
            ok = within(in.a, p.constants.size());
            break;
        case Op::arith_compare_jump:
            ok = within(in.b, p.constants.size()) && within(in.d, p.constants.size());
            break;
        case Op::make_block:
            ok = within(in.a, p.blocks.size());
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    for (const auto& b : p.blocks)
        if (!numbers_hold(*b, unit, files))
            return false;
    return true;
}

}  // namespace

std::string compile_library_form(const std::vector<SourceFile>& files, const HeaderReader& read_header)
{
    std::vector<std::string> names;
    std::vector<const SourceFile*> given;
    for (const SourceFile& f : files) {
        names.push_back(f.name);
        given.push_back(&f);
    }
    CompiledProgram program = compile_program(files, names, read_header);
    Writer w;
    for (char c : mark)
        w.u8(static_cast<uint8_t>(c));
    w.u32(format);
    w.u32(operations);
    w.u64(fingerprint(given));
    w.u32(static_cast<uint32_t>(files.size()));
    // The headers the files include, after them.
    w.u32(static_cast<uint32_t>(names.size() - files.size()));
    for (size_t i = files.size(); i < names.size(); ++i)
        w.text(names[i]);
    w.i32(program.statics);
    w.u32(static_cast<uint32_t>(program.memvars.size()));
    for (const std::string& m : program.memvars)
        w.text(m);
    w.u32(static_cast<uint32_t>(program.calls.size()));
    for (const CallSite& c : program.calls) {
        w.text(c.name);
        w.i32(c.file);
        w.pos(c.pos);
    }
    w.u32(static_cast<uint32_t>(program.by_ref_targets.size()));
    for (const std::string& t : program.by_ref_targets)
        w.text(t);
    w.u32(static_cast<uint32_t>(program.static_inits.size()));
    for (const auto& init : program.static_inits)
        w.proto(*init);
    w.u32(static_cast<uint32_t>(program.routines.size()));
    for (const CompiledRoutine& r : program.routines) {
        w.text(r.name);
        w.u8(static_cast<uint8_t>(r.kind));
        w.u8(static_cast<uint8_t>((r.is_static ? 1 : 0) | (r.is_init ? 2 : 0) | (r.is_exit ? 4 : 0) |
                                  (r.is_start ? 8 : 0)));
        w.pos(r.pos);
        w.proto(*r.proto);
    }
    return w.take();
}

std::optional<LibraryUnit> read_library_form(std::string_view form, const std::vector<const SourceFile*>& files)
{
    Reader r(form);
    for (char c : mark)
        if (r.u8() != static_cast<uint8_t>(c))
            return std::nullopt;
    if (r.u32() != format || r.u32() != operations || r.u64() != fingerprint(files) || r.u32() != files.size() ||
        !r.ok())
        return std::nullopt;
    LibraryUnit unit;
    unit.files = files.size();
    for (size_t n = r.count(4); n > 0 && r.ok(); --n)
        unit.headers.push_back(r.text());
    CompiledProgram& p = unit.program;
    p.statics = r.i32();
    if (p.statics < 0)
        return std::nullopt;
    for (size_t n = r.count(4); n > 0 && r.ok(); --n)
        p.memvar(r.text());
    for (size_t n = r.count(16); n > 0 && r.ok(); --n) {
        CallSite c;
        c.name = r.text();
        c.file = r.i32();
        c.pos = r.pos();
        p.calls.push_back(std::move(c));
    }
    for (size_t n = r.count(4); n > 0 && r.ok(); --n)
        p.by_ref_targets.insert(r.text());
    for (size_t n = r.count(8); n > 0 && r.ok(); --n)
        p.static_inits.push_back(r.proto());
    for (size_t n = r.count(8); n > 0 && r.ok(); --n) {
        CompiledRoutine c;
        c.name = r.text();
        c.kind = r.u8() == 0 ? RoutineKind::procedure : RoutineKind::function;
        uint8_t flags = r.u8();
        c.is_static = (flags & 1) != 0;
        c.is_init = (flags & 2) != 0;
        c.is_exit = (flags & 4) != 0;
        c.is_start = (flags & 8) != 0;
        c.pos = r.pos();
        c.proto = r.proto();
        p.routines.push_back(std::move(c));
    }
    if (!r.ok() || !r.at_end() || p.memvars.size() != p.memvar_numbers.size())
        return std::nullopt;
    const int count = static_cast<int>(files.size() + unit.headers.size());
    for (const CallSite& c : p.calls)
        if (c.file < 0 || c.file >= count || c.pos.file < 0 || c.pos.file >= count)
            return std::nullopt;
    for (const auto& init : p.static_inits)
        if (!numbers_hold(*init, p, count))
            return std::nullopt;
    for (const CompiledRoutine& c : p.routines)
        if (c.pos.file < 0 || c.pos.file >= count || !numbers_hold(*c.proto, p, count))
            return std::nullopt;
    return unit;
}

void link_library_unit(LibraryUnit unit, CompiledProgram& program, int first_file, std::vector<std::string>& names)
{
    CompiledProgram& u = unit.program;
    std::vector<int> files;
    for (size_t i = 0; i < unit.files; ++i)
        files.push_back(first_file + static_cast<int>(i));
    for (std::string& h : unit.headers) {
        files.push_back(static_cast<int>(names.size()));
        names.push_back(std::move(h));
    }
    const int statics = program.statics;
    const int calls = static_cast<int>(program.calls.size());
    std::vector<int> memvars;
    for (const std::string& m : u.memvars)
        memvars.push_back(program.memvar(m));
    auto adopt = [&](Proto& p) {
        move_files(p, files);
        renumber(p, statics, memvars, calls);
    };
    for (auto& init : u.static_inits) {
        adopt(*init);
        program.static_inits.push_back(std::move(init));
    }
    for (CompiledRoutine& r : u.routines) {
        adopt(*r.proto);
        r.pos.file = files[static_cast<size_t>(r.pos.file)];
        program.routines.push_back(std::move(r));
    }
    for (CallSite& c : u.calls) {
        c.file = files[static_cast<size_t>(c.file)];
        c.pos.file = files[static_cast<size_t>(c.pos.file)];
        program.calls.push_back(std::move(c));
    }
    program.statics += u.statics;
    program.by_ref_targets.insert(u.by_ref_targets.begin(), u.by_ref_targets.end());
}

}  // namespace dosgfx::lang
