// The video BIOS, interrupt 10h.
//
// Functions (AH; AL or BL for the subfunctions)
//   00h  set mode AL (bit 7: keep video memory, remembered in 0040:0087h bit 7)
//   01h  cursor shape CH/CL          02h  cursor position BH page, DH row, DL column
//   03h  read cursor: CX shape, DX position of page BH
//   05h  select display page AL
//   06h/07h scroll up/down, 08h read character, 09h/0Ah write character,
//        0Eh teletype, 13h write string (video_text.cpp)
//   0Ch  write pixel AL (bit 7 XORs in the 16-colour modes) at CX, DX
//   0Dh  read pixel at CX, DX into AL
//   0Fh  AL mode (with bit 7 of 0087h), AH columns, BH page
//   10h  palette: 00h/01h/02h/03h/07h/08h/09h attribute registers, 10h/12h/15h/17h DAC
//   11h  30h font information: ES:BP by BH, CX character height, DL rows - 1
//   12h  BL=10h EGA information
//   1Ah  AL=00h display combination
//   4Fh  VESA BIOS extension (vbe.cpp), SVGA adapter only
// Anything else returns with every register unchanged.
#include "pc/bios/video.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/font.h"
#include "pc/machine.h"
#include "pc/bios/video_state.h"
#include "pc/vga/crtc.h"
#include "pc/vga/dac.h"
#include "pc/vga/video_rom.h"
#include "pc/vga/vga_memory.h"

namespace pc {

namespace {

constexpr uint8_t vector_font_low = 0x1F;   // 8x8 characters 80h-FFh
constexpr uint8_t vector_font_graphics = 0x43;

void set_vector(Memory& memory, uint8_t vector, uint16_t segment, uint16_t offset)
{
    memory.write16(vector * 4u, offset);
    memory.write16(vector * 4u + 2, segment);
}

uint16_t font_offset_for(uint8_t height)
{
    switch (height) {
    case 8: return video_rom::font_8x8;
    case 14: return video_rom::font_8x14;
    default: return video_rom::font_8x16;
    }
}

// Text cursor emulation: a CGA-style shape (lines 0-7) is scaled to the
// character height, as VGA BIOSes do while 0040:0087h bit 0 is clear.
uint8_t emulate_cursor_line(uint8_t line, uint8_t height)
{
    if (height <= 8 || line > 7 || line < 4)
        return line;
    return static_cast<uint8_t>(line + height - 9);
}

}  // namespace

void VideoBios::State::read_far(uint16_t segment, uint16_t offset, uint8_t* dst, size_t count)
{
    while (count > 0) {
        size_t run = std::min<size_t>(count, 0x10000u - offset);
        memory.read_block(linear(segment, offset), dst, run);
        dst += run;
        count -= run;
        offset = static_cast<uint16_t>(offset + run);
    }
}

void VideoBios::State::write_far(uint16_t segment, uint16_t offset, const uint8_t* src, size_t count)
{
    while (count > 0) {
        size_t run = std::min<size_t>(count, 0x10000u - offset);
        memory.write_block(linear(segment, offset), src, run);
        src += run;
        count -= run;
        offset = static_cast<uint16_t>(offset + run);
    }
}

void VideoBios::State::load_palette(ModePorts& ports, PaletteKind kind)
{
    // Each kind's registers as the data port takes them, worked out once.
    using Components = std::array<uint8_t, 3 * 256>;
    static const std::array<Components, 4> tables = [] {
        std::array<Components, 4> all{};
        for (auto k : {PaletteKind::ega64, PaletteKind::mono, PaletteKind::vga256, PaletteKind::cga64}) {
            const auto palette = default_palette(k);
            Components& c = all[static_cast<size_t>(k)];
            for (size_t i = 0; i < palette.size(); ++i) {
                c[3 * i] = palette[i].r;
                c[3 * i + 1] = palette[i].g;
                c[3 * i + 2] = palette[i].b;
            }
        }
        return all;
    }();
    const Components& components = tables.at(static_cast<size_t>(kind));
    ports.out8(vga_port::dac_pel_mask, 0xFF);
    ports.out8(vga_port::dac_write_index, 0x00);
    ports.dac_data_block(components.data(), components.size());
}

void VideoBios::State::load_palette(PaletteKind kind)
{
    ModePorts ports(io, clock, vga);
    load_palette(ports, kind);
}

void VideoBios::State::set_mode(const VideoModeParams& p, bool keep_memory)
{
    program_registers(p);
    prepare_memory(p, keep_memory);
    record_mode(p, keep_memory);
}

template <uint16_t Port>
void VideoBios::State::program_crtc(ModePorts& ports, const VideoModeParams& p)
{
    auto crtc_at = [&ports](uint8_t index, uint8_t value) {
        ports.out16(Port, static_cast<uint16_t>(index | (value << 8)));
    };
    // Unlock 00h-07h, then the whole table (11h puts the lock back).
    crtc_at(Crtc::vertical_retrace_end, static_cast<uint8_t>(p.crtc[Crtc::vertical_retrace_end] & 0x7F));
    for (uint8_t i = 0; i < p.crtc.size(); ++i)
        crtc_at(i, p.crtc[i]);
    if (vga.has_extensions()) {
        crtc_at(Crtc::ext_mode, p.ext_mode);
        crtc_at(Crtc::ext_bank, 0);
        crtc_at(Crtc::ext_start_high, 0);
        crtc_at(Crtc::ext_clock, p.ext_clock);
        crtc_at(Crtc::ext_vertical_overflow, p.ext_vertical_overflow);
    }
}

void VideoBios::State::program_registers(const VideoModeParams& p)
{
    ModePorts ports(io, clock, vga);
    // A word write to an index port: the index, then the data.
    auto index_data = [](uint8_t index, uint8_t value) { return static_cast<uint16_t>(index | (value << 8)); };
    // Stop the sequencer while the clocks change.
    ports.out16(vga_port::sequencer_index, index_data(0x00, 0x01));
    ports.out8(vga_port::misc_output_write, p.misc_output);
    for (uint8_t i = 0; i < p.sequencer.size(); ++i)
        ports.out16(vga_port::sequencer_index, index_data(static_cast<uint8_t>(i + 1), p.sequencer[i]));
    ports.out16(vga_port::sequencer_index, index_data(0x00, 0x03));

    uint16_t crtc = (p.misc_output & 0x01) ? vga_port::crtc_colour : vga_port::crtc_mono;
    set_bda16(bda::crtc_base, crtc);
    // The port just recorded in the BIOS data area (crtc_w would read it
    // back for every register), known at compile time in each branch.
    if (crtc == vga_port::crtc_colour)
        program_crtc<vga_port::crtc_colour>(ports, p);
    else
        program_crtc<vga_port::crtc_mono>(ports, p);
    for (uint8_t i = 0; i < p.graphics.size(); ++i)
        ports.out16(vga_port::graphics_index, index_data(i, p.graphics[i]));
    ports.in8(static_cast<uint16_t>(crtc + vga_port::input_status1_offset));
    for (uint8_t i = 0; i < p.attribute.size(); ++i) {
        ports.out8(vga_port::attribute, i);
        ports.out8(vga_port::attribute, p.attribute[i]);
    }
    ports.out8(vga_port::attribute, 0x14);
    ports.out8(vga_port::attribute, 0x00);
    ports.out8(vga_port::attribute, 0x20);
    load_palette(ports, p.palette);
}

void VideoBios::State::prepare_memory(const VideoModeParams& p, bool keep_memory)
{
    VgaMemory& vram = vga.vram();
    if (!keep_memory) {
        vram.clear();
        if (p.is_text()) {
            // Spaces in light grey on black over all 32 KB of the text window.
            std::vector<uint8_t> blank(0x8000);
            for (size_t i = 0; i < blank.size(); i += 2) {
                blank[i] = 0x20;
                blank[i + 1] = 0x07;
            }
            memory.write_block(linear(p.segment, 0), blank.data(), blank.size());
        }
    }
    if (p.is_text()) {
        // The character generator: plane 2, 32 bytes per character.
        const RomFonts& glyphs = vga.fonts();
        for (unsigned c = 0; c < 256; ++c) {
            auto glyph = glyphs.glyph(p.char_height, static_cast<uint8_t>(c));
            for (unsigned row = 0; row < 32; ++row)
                vram.set_plane_byte(2, c * 32 + row, row < glyph.size() ? glyph[row] : uint8_t{0});
        }
    }
}

void VideoBios::State::record_mode(const VideoModeParams& p, bool keep_memory)
{
    mode = &p;
    logical_pitch = 0;
    set_bda8(bda::video_mode, p.bios_number);
    set_bda16(bda::columns, p.columns());
    set_bda16(bda::page_size, p.page_size);
    set_bda16(bda::page_start, 0);
    for (uint16_t i = 0; i < 16; ++i)
        set_bda8(static_cast<uint16_t>(bda::cursor_positions + i), 0);
    if (p.is_text())
        set_bda16(bda::cursor_type, 0x0607);
    set_bda8(bda::active_page, 0);
    set_bda8(bda::crt_mode, p.crt_mode);
    set_bda8(bda::crt_palette, p.kind == ModeKind::cga2 ? 0x3F : 0x30);
    set_bda8(bda::rows_minus_one, static_cast<uint8_t>(p.rows() - 1));
    set_bda16(bda::char_height, p.char_height);
    set_bda8(bda::video_control, static_cast<uint8_t>(0x60 | (keep_memory ? 0x80 : 0x00)));
    set_vector(memory, vector_font_graphics, video_rom::segment, font_offset_for(p.char_height));
}

bool VideoBios::State::set_bios_mode(uint8_t number, bool keep_memory)
{
    const VideoModeParams* p = find_bios_mode(number, vga.has_extensions());
    if (p == nullptr)
        return false;
    set_mode(*p, keep_memory);
    // 00h and 02h share their timing with 01h and 03h, but the BIOS records
    // the number that was asked for.
    set_bda8(bda::video_mode, number);
    return true;
}

VideoBios::VideoBios(Memory& memory, IoBus& io, Clock& clock, Vga& vga)
    : state_(std::make_unique<State>(State{memory, io, clock, vga}))
{
}

VideoBios::~VideoBios() = default;

void VideoBios::boot()
{
    State& s = *state_;
    if (s.vga.has_extensions()) {
        auto put = [&s](uint16_t offset, const void* data, size_t size) {
            auto span = s.memory.plain_span(video_rom::linear(offset), size);
            std::memcpy(span.data(), data, size);
        };
        std::vector<uint8_t> list;
        for (const VideoModeParams* m : vbe_modes()) {
            list.push_back(static_cast<uint8_t>(m->vbe_number));
            list.push_back(static_cast<uint8_t>(m->vbe_number >> 8));
        }
        list.push_back(0xFF);
        list.push_back(0xFF);
        put(video_rom::vbe_mode_list, list.data(), list.size());
        put(video_rom::vbe_oem_string, vbe_oem_string, std::strlen(vbe_oem_string) + 1);
        put(video_rom::vbe_vendor_name, vbe_vendor_name, std::strlen(vbe_vendor_name) + 1);
        put(video_rom::vbe_product_name, vbe_product_name, std::strlen(vbe_product_name) + 1);
        put(video_rom::vbe_product_revision, vbe_product_revision, std::strlen(vbe_product_revision) + 1);
    }
    set_vector(s.memory, vector_font_low, video_rom::segment, video_rom::font_8x8_upper);
    s.set_bda8(bda::switches, 0xF9);
    s.set_bda8(bda::vga_flags, 0x51);
    s.set_bda8(bda::dcc_index, 0x0B);
    s.set_bios_mode(0x03, false);
}

namespace {

void set_cursor_shape(VideoBios::State& s, uint16_t shape)
{
    s.set_bda16(bda::cursor_type, shape);
    auto start = static_cast<uint8_t>(shape >> 8);
    auto end = static_cast<uint8_t>(shape);
    auto height = static_cast<uint8_t>(s.bda16(bda::char_height));
    if (!(s.bda8(bda::video_control) & 0x01)) {
        start = static_cast<uint8_t>((start & 0x60) | emulate_cursor_line(start & 0x1F, height));
        end = emulate_cursor_line(end & 0x1F, height);
    }
    s.crtc_w(Crtc::cursor_start, start);
    s.crtc_w(Crtc::cursor_end, end);
}

void update_hardware_cursor(VideoBios::State& s)
{
    uint8_t page = s.bda8(bda::active_page) & 7;
    uint16_t position = s.bda16(static_cast<uint16_t>(bda::cursor_positions + page * 2));
    uint16_t columns = s.bda16(bda::columns);
    auto location = static_cast<uint16_t>(s.bda16(bda::page_start) / 2 + (position >> 8) * columns + (position & 0xFF));
    s.crtc_w(Crtc::cursor_location_high, static_cast<uint8_t>(location >> 8));
    s.crtc_w(Crtc::cursor_location_low, static_cast<uint8_t>(location));
}

void set_cursor_position(VideoBios::State& s, uint8_t page, uint16_t position)
{
    page &= 7;
    s.set_bda16(static_cast<uint16_t>(bda::cursor_positions + page * 2), position);
    if (page == s.bda8(bda::active_page))
        update_hardware_cursor(s);
}

}  // namespace

void VideoBios::State::set_cursor(uint8_t page, uint16_t position)
{
    set_cursor_position(*this, page, position);
}

namespace {

void select_page(VideoBios::State& s, uint8_t page)
{
    if (s.mode == nullptr || page > 7)
        return;
    uint32_t size = s.bda16(bda::page_size);
    uint32_t start = page * size;
    // Only the text and 16-colour modes have more than one page; a page must
    // fit in the plane memory they reach.
    if (s.mode->kind == ModeKind::vga256 || s.mode->kind == ModeKind::packed256 || s.mode->is_cga() || size == 0 ||
        start + size > (s.mode->is_text() ? 0x8000u : VgaMemory::plane_size))
        return;
    s.set_bda8(bda::active_page, page);
    s.set_bda16(bda::page_start, static_cast<uint16_t>(start));
    uint32_t address = s.mode->is_text() ? start / 2 : start;
    s.crtc_w(Crtc::start_address_high, static_cast<uint8_t>(address >> 8));
    s.crtc_w(Crtc::start_address_low, static_cast<uint8_t>(address));
    if (s.mode->is_text())
        update_hardware_cursor(s);
}

// Offset in the window and bit of a pixel in a 16-colour mode.
uint32_t planar_offset(VideoBios::State& s, uint8_t page, uint16_t x, uint16_t y)
{
    return page * static_cast<uint32_t>(s.bda16(bda::page_size)) + y * s.pitch() + x / 8u;
}

bool pixel_in_mode(const VideoModeParams& m, uint16_t x, uint16_t y)
{
    return x < m.width && y < m.height;
}

// Where the pixel at CX, DX (page BH) of the current graphics mode lives: an
// address in the window, with the pixel's bit in a 16-colour mode, or an
// offset in linear video memory in a VBE mode. Nothing in a text mode or off
// the screen.
struct PixelPlace {
    ModeKind kind;
    uint32_t where;
    uint8_t bit = 0;
};

std::optional<PixelPlace> locate_pixel(VideoBios::State& s, const Regs& r)
{
    const VideoModeParams* m = s.mode;
    if (m == nullptr || m->is_text() || !pixel_in_mode(*m, r.cx, r.dx))
        return std::nullopt;
    switch (m->kind) {
    case ModeKind::vga256:
        return PixelPlace{m->kind, linear(0xA000, static_cast<uint16_t>(r.dx * 320u + r.cx))};
    case ModeKind::packed256:
        // Straight to linear video memory with the BIOS's pitch: the bank
        // the program selected is left alone.
        return PixelPlace{m->kind, r.dx * s.pitch() + r.cx};
    case ModeKind::planar16: {
        uint32_t offset = planar_offset(s, r.bh(), r.cx, r.dx);
        if (offset >= VgaMemory::plane_size)
            return std::nullopt;
        return PixelPlace{m->kind, linear(0xA000, static_cast<uint16_t>(offset)),
                          static_cast<uint8_t>(0x80 >> (r.cx & 7))};
    }
    case ModeKind::cga4:
    case ModeKind::cga2:
        // The CGA modes' interleaved rows and packed pixels are the state's
        // own business (cga_read_pixel, cga_write_pixel).
        return PixelPlace{m->kind, 0};
    case ModeKind::text: break;
    }
    return std::nullopt;
}

void read_pixel(VideoBios::State& s, Regs& r)
{
    auto place = locate_pixel(s, r);
    if (!place)
        return;
    switch (place->kind) {
    case ModeKind::vga256: r.set_al(s.memory.read8(place->where)); break;
    case ModeKind::packed256: r.set_al(s.vga.vram().linear(place->where)); break;
    case ModeKind::planar16: {
        uint8_t saved_map = s.gc_r(0x04);
        uint8_t saved_mode = s.gc_r(0x05);
        s.gc_w(0x05, static_cast<uint8_t>(saved_mode & ~0x08));
        uint8_t colour = 0;
        for (uint8_t plane = 0; plane < 4; ++plane) {
            s.gc_w(0x04, plane);
            if (s.memory.read8(place->where) & place->bit)
                colour = static_cast<uint8_t>(colour | (1u << plane));
        }
        s.gc_w(0x04, saved_map);
        s.gc_w(0x05, saved_mode);
        r.set_al(colour);
        break;
    }
    case ModeKind::cga4:
    case ModeKind::cga2: r.set_al(s.cga_read_pixel(r.cx, r.dx)); break;
    case ModeKind::text: break;
    }
}

void write_pixel(VideoBios::State& s, Regs& r)
{
    auto place = locate_pixel(s, r);
    if (!place)
        return;
    switch (place->kind) {
    case ModeKind::vga256:
        // A plain store: bit 7 has no XOR meaning in the 256-colour modes.
        s.memory.write8(place->where, r.al());
        break;
    case ModeKind::packed256: s.vga.vram().set_linear(place->where, r.al()); break;
    case ModeKind::planar16: {
        uint8_t saved_mask = s.seq_r(0x02);
        uint8_t saved_mode = s.gc_r(0x05);
        uint8_t saved_rotate = s.gc_r(0x03);
        uint8_t saved_bits = s.gc_r(0x08);
        s.seq_w(0x02, 0x0F);
        s.gc_w(0x05, static_cast<uint8_t>((saved_mode & ~0x0B) | 0x02));  // write mode 2, read mode 0
        s.gc_w(0x03, (r.al() & 0x80) ? 0x18 : 0x00);                       // XOR or replace
        s.gc_w(0x08, place->bit);
        s.memory.read8(place->where);  // loads the latches
        s.memory.write8(place->where, static_cast<uint8_t>(r.al() & 0x0F));
        s.gc_w(0x08, saved_bits);
        s.gc_w(0x03, saved_rotate);
        s.gc_w(0x05, saved_mode);
        s.seq_w(0x02, saved_mask);
        break;
    }
    case ModeKind::cga4:
    case ModeKind::cga2: s.cga_write_pixel(r.cx, r.dx, r.al()); break;
    case ModeKind::text: break;
    }
}

void palette_service(VideoBios::State& s, Regs& r)
{
    switch (r.al()) {
    case 0x00:  // set one palette register
        if (r.bl() <= 0x0F)
            s.attr_w(r.bl(), r.bh());
        break;
    case 0x01: s.attr_w(0x11, r.bh()); break;
    case 0x02: {  // 16 palette registers and the overscan colour from ES:DX
        uint8_t table[17];
        s.read_far(r.es, r.dx, table, sizeof table);
        for (uint8_t i = 0; i < 17; ++i)
            s.attr_w(i == 16 ? 0x11 : i, table[i]);
        break;
    }
    case 0x03: {  // BL 0: background intensity, 1: blink
        if (r.bl() > 1)
            break;
        uint8_t mode = s.attr_r(0x10);
        s.attr_w(0x10, static_cast<uint8_t>((mode & ~0x08) | (r.bl() ? 0x08 : 0x00)));
        break;
    }
    case 0x07:
        if (r.bl() <= 0x0F)
            r.set_bh(s.attr_r(r.bl()));
        break;
    case 0x08: r.set_bh(s.attr_r(0x11)); break;
    case 0x09: {
        uint8_t table[17];
        for (uint8_t i = 0; i < 17; ++i)
            table[i] = s.attr_r(i == 16 ? 0x11 : i);
        s.write_far(r.es, r.dx, table, sizeof table);
        break;
    }
    case 0x10:  // one DAC register: BX index, DH red, CH green, CL blue
        s.io.out8(vga_port::dac_write_index, r.bl());
        s.io.out8(vga_port::dac_data, r.dh());
        s.io.out8(vga_port::dac_data, r.ch());
        s.io.out8(vga_port::dac_data, r.cl());
        break;
    case 0x12: {  // CX DAC registers from BX, three bytes each from ES:DX
        // The whole table is read before the first port write; one of 256
        // registers or fewer (every real call) on the stack.
        const size_t bytes = static_cast<size_t>(r.cx) * 3;
        std::array<uint8_t, 3 * 256> usual;
        std::vector<uint8_t> longer;
        uint8_t* table = usual.data();
        if (bytes > usual.size()) {
            longer.resize(bytes);
            table = longer.data();
        }
        s.read_far(r.es, r.dx, table, bytes);
        s.io.out8(vga_port::dac_write_index, r.bl());
        s.io.out8_block(vga_port::dac_data, table, bytes);
        break;
    }
    case 0x15:
        s.io.out8(vga_port::dac_read_index, r.bl());
        r.set_dh(s.io.in8(vga_port::dac_data));
        r.set_ch(s.io.in8(vga_port::dac_data));
        r.set_cl(s.io.in8(vga_port::dac_data));
        break;
    case 0x17: {
        std::vector<uint8_t> table(static_cast<size_t>(r.cx) * 3);
        s.io.out8(vga_port::dac_read_index, r.bl());
        for (uint8_t& v : table)
            v = s.io.in8(vga_port::dac_data);
        s.write_far(r.es, r.dx, table.data(), table.size());
        break;
    }
    default: break;
    }
}

void font_information(VideoBios::State& s, Regs& r)
{
    uint16_t segment = video_rom::segment;
    uint16_t offset = 0;
    switch (r.bh()) {
    case 0x00:
    case 0x01: {
        uint8_t vector = r.bh() == 0 ? vector_font_low : vector_font_graphics;
        offset = s.memory.read16(vector * 4u);
        segment = s.memory.read16(vector * 4u + 2);
        break;
    }
    case 0x02: offset = video_rom::font_8x14; break;
    case 0x03: offset = video_rom::font_8x8; break;
    case 0x04: offset = video_rom::font_8x8_upper; break;
    case 0x05: offset = video_rom::alt_9x14; break;
    case 0x06: offset = video_rom::font_8x16; break;
    case 0x07: offset = video_rom::alt_9x16; break;
    default: return;
    }
    r.es = segment;
    r.bp = offset;
    r.cx = s.bda16(bda::char_height);
    r.set_dl(s.bda8(bda::rows_minus_one));
}

}  // namespace

void VideoBios::service(Regs& r)
{
    State& s = *state_;
    switch (r.ah()) {
    case 0x00: s.set_bios_mode(static_cast<uint8_t>(r.al() & 0x7F), (r.al() & 0x80) != 0); break;
    case 0x01:
        if (s.mode != nullptr && s.mode->is_text())
            set_cursor_shape(s, r.cx);
        else
            s.set_bda16(bda::cursor_type, r.cx);
        break;
    case 0x02: set_cursor_position(s, r.bh(), r.dx); break;
    case 0x03:
        r.cx = s.bda16(bda::cursor_type);
        r.dx = s.bda16(static_cast<uint16_t>(bda::cursor_positions + (r.bh() & 7) * 2));
        break;
    case 0x05: select_page(s, r.al()); break;
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0E:
    case 0x13: s.text_service(r); break;
    case 0x0C: write_pixel(s, r); break;
    case 0x0D: read_pixel(s, r); break;
    case 0x0F:
        r.set_al(static_cast<uint8_t>(s.bda8(bda::video_mode) | (s.bda8(bda::video_control) & 0x80)));
        r.set_ah(static_cast<uint8_t>(s.bda16(bda::columns)));
        r.set_bh(s.bda8(bda::active_page));
        break;
    case 0x10: palette_service(s, r); break;
    case 0x11:
        if (r.al() == 0x30)
            font_information(s, r);
        break;
    case 0x12:
        if (r.bl() == 0x10) {
            r.set_bh(s.crtc_port() == vga_port::crtc_mono ? 1 : 0);
            r.set_bl(0x03);  // 256 KB
            r.cx = 0x0009;   // switch setting of a colour display
        }
        break;
    case 0x1A:
        if (r.al() == 0x00) {
            r.set_al(0x1A);
            r.bx = s.crtc_port() == vga_port::crtc_mono ? 0x0007 : 0x0008;  // VGA with a mono / colour display
        }
        break;
    case 0x4F:
        if (s.vga.has_extensions())
            s.vbe_service(r);
        break;
    default: break;
    }
}

void install_video_bios(Machine& machine)
{
    auto bios = std::make_shared<VideoBios>(machine.memory(), machine.io(), machine.clock(), machine.vga());
    bios->boot();
    machine.interrupts().set(0x10, [bios](Regs& regs) { bios->service(regs); });
}

}  // namespace pc
