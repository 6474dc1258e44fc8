// GIFVIEW, the library's full GIF function: each screen it shows after an
// image is compared with Pillow's composited frame of the same file (where
// Pillow's pixel is opaque), every change between two screens must lie in
// the image's rectangle or the one its predecessor disposed of, nothing
// outside the logical screen is written, and every block and file is given
// back. Pillow decodes, our own builder writes the files, so the rectangles
// are exactly the ones the case names. Skipped, saying so, where the
// system's Python has no Pillow.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gif_lib.h>

#include <cctype>

#include "gif_builder.h"
#include "gif_fixture.h"
#include "graphics/gif.h"
#include "graphics/gif_decoder.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pictures.h"
#include "support/run_program.h"

namespace giftest {
namespace {

// ---------------------------------------------------------------------------
// Pillow as the oracle: every frame composited, as RGBA.

constexpr const char* system_python = "/usr/bin/python3";

struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

bool pillow_available()
{
    static const bool available = [] {
        const std::string command = std::string(system_python) + " -c 'import PIL.Image' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }();
    return available;
}

// Pillow's frames of the file, or nothing when Pillow cannot read it whole.
std::optional<std::vector<RgbaFrame>> pillow_frames(const fs::path& gif, const fs::path& out_dir)
{
    static constexpr const char* script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "n = 0\n"
        "try:\n"
        "    while True:\n"
        "        im.seek(n)\n"
        "        f = im.convert('RGBA')\n"
        "        open('%s/%d.rgba' % (sys.argv[2], n), 'wb').write(f.tobytes())\n"
        "        print(f.size[0], f.size[1])\n"
        "        n += 1\n"
        "except EOFError:\n"
        "    pass\n";
    const fs::path script_path = out_dir / "frames.py";
    std::ofstream(script_path) << script;
    const std::string command = std::string(system_python) + " " + script_path.string() + " " + gif.string() + " " +
                                out_dir.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::vector<RgbaFrame> frames;
    int w = 0, h = 0;
    while (std::fscanf(pipe, "%d %d", &w, &h) == 2) {
        RgbaFrame f{w, h, {}};
        std::ifstream in(out_dir / (std::to_string(frames.size()) + ".rgba"), std::ios::binary);
        f.rgba.assign(std::istreambuf_iterator<char>(in), {});
        frames.push_back(std::move(f));
    }
    if (::pclose(pipe) != 0 || frames.empty())
        return std::nullopt;
    return frames;
}

// ---------------------------------------------------------------------------
// Files of several images, each image at its place with its own control.

struct Frame {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    int disposal = 0;
    int transparent = -1;
    uint16_t delay = 0;
    bool interlaced = false;
    Bytes local_colours;
    uint32_t seed = 1;
    int bits = 8;  // of the pixels and of the code size
    std::vector<uint8_t> pixels;  // when not empty, the image's own, row by row
};

// Rows in the order an interlaced image sends them.
std::vector<uint8_t> interlace(const std::vector<uint8_t>& rows, int width, int height)
{
    std::vector<uint8_t> out;
    const int first[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = first[pass]; y < height; y += step[pass])
            out.insert(out.end(), rows.begin() + y * width, rows.begin() + (y + 1) * width);
    return out;
}

Bytes graphic_control(const Frame& f)
{
    const auto flags = static_cast<uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0));
    return {0x21, 0xF9, 4, flags, static_cast<uint8_t>(f.delay), static_cast<uint8_t>(f.delay >> 8),
            static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0), 0};
}

Bytes looping(uint16_t count)
{
    Bytes b = {0x21, 0xFF, 11};
    for (const char c : std::string("NETSCAPE2.0"))
        b.push_back(static_cast<uint8_t>(c));
    b.insert(b.end(), {3, 1, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0});
    return b;
}

struct Animation {
    uint16_t width = 0, height = 0;
    uint8_t background = 0;
    std::optional<uint16_t> loops;  // the application extension's count
    std::vector<Frame> frames;
};

// The pixels of a frame's image, row by row: a photo-like picture with
// pixels of the transparent index in it, in runs and alone, so that what
// lies under them shows.
std::vector<uint8_t> frame_pixels(const Frame& f)
{
    if (!f.pixels.empty())
        return f.pixels;
    std::vector<uint8_t> pixels = f.width && f.height ? photo(f.width, f.height, f.seed, f.bits) : std::vector<uint8_t>{};
    for (size_t i = 0; f.transparent >= 0 && i < pixels.size(); i += 3 + (i % 7))
        pixels[i] = static_cast<uint8_t>(f.transparent);
    return pixels;
}

Bytes build(const Animation& a)
{
    GifBuilder g;
    g.header(a.width, a.height, ramp_colours(8), "89a", a.background);
    if (a.loops)
        g.raw(looping(*a.loops));
    for (const Frame& f : a.frames) {
        g.raw(graphic_control(f));
        const std::vector<uint8_t> pixels = frame_pixels(f);
        ImageSpec image;
        image.left = f.left;
        image.top = f.top;
        image.width = f.width;
        image.height = f.height;
        image.interlaced = f.interlaced;
        image.local_colours = f.local_colours;
        image.min_code_size = std::max(2, f.bits);
        LzwOptions options;
        options.min_code_size = image.min_code_size;
        image.data = lzw_encode(f.interlaced ? interlace(pixels, f.width, f.height) : pixels, options);
        g.image(image);
    }
    g.trailer();
    return g.bytes();
}

Bytes reversed_colours(int bits)
{
    return colour_table(bits, [](int i) {
        struct {
            int r, g, b;
        } c{255 - ((i * 53) & 255), (i * 29) & 255, (i * 7 + 90) & 255};
        return c;
    });
}

// ---------------------------------------------------------------------------
// The machine, a screen mode and what GIFVIEW showed after each image.

struct ScreenMode {
    uint16_t vbe;  // 0: mode 13h
    uint32_t width, height;
    uint16_t line_bytes = 0;  // set with 4F06h when not 0
};

struct Capture {
    GifMachine* machine = nullptr;
    uint32_t pitch = 0;
    uint32_t lines = 0;
    std::vector<std::vector<uint8_t>> screens;  // the visible lines, pitch bytes each
    std::vector<std::vector<uint8_t>> dacs;
    std::vector<uint64_t> times;
};

bool capture_frame(void* context, uint32_t)
{
    auto* c = static_cast<Capture*>(context);
    const auto& vram = c->machine->machine().vga().vram();
    c->screens.emplace_back(vram.data(), vram.data() + static_cast<size_t>(c->pitch) * c->lines);
    c->dacs.push_back(c->machine->dac());
    c->times.push_back(c->machine->machine().clock().now());
    return true;
}

class Listening {
public:
    explicit Listening(Capture& c) { dosgfx::set_gif_frame_listener(capture_frame, &c); }
    ~Listening() { dosgfx::set_gif_frame_listener(nullptr, nullptr); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

// Sets the mode (and line length) and marks the memory GIFVIEW could reach.
uint32_t select_mode(GifMachine& m, const ScreenMode& mode)
{
    uint32_t pitch = mode.width;
    if (mode.vbe == 0) {
        m.int10(0x0013);
    } else {
        m.int10(0x4F02, mode.vbe);
        if (mode.line_bytes != 0)
            pitch = m.int10(0x4F06, 0x0002, mode.line_bytes).bx;
    }
    auto& vram = m.machine().vga().vram();
    for (uint32_t i = 0; i < pitch * mode.height; ++i)
        vram.set_linear(i, GifMachine::marker(i));
    return pitch;
}

struct ScreenRect {
    int64_t x0, y0, x1, y1;
    bool holds(int64_t x, int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

ScreenRect clip(ScreenRect a, ScreenRect b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

struct Shown {
    bool result = false;
    dosgfx::GifViewEnd end = dosgfx::GifViewEnd::cannot_show;
    Capture capture;
};

Shown show(GifMachine& m, const ScreenMode& mode, const Bytes& file, std::vector<dosgfx::Value> more = {})
{
    Shown s;
    s.capture.machine = &m;
    s.capture.pitch = select_mode(m, mode);
    s.capture.lines = mode.height;
    m.write_file("ANIM.GIF", file);
    std::vector<dosgfx::Value> args = {dosgfx::Value::string("ANIM.GIF")};
    args.insert(args.end(), more.begin(), more.end());
    Listening listening(s.capture);
    const dosgfx::Value v = m.call("GIFVIEW", args);
    EXPECT_TRUE(v.is_logical());
    s.result = v.is_logical() && v.as_logical();
    s.end = dosgfx::last_gif_view_end();
    return s;
}

// What each pixel of the logical screen should show, worked out from the
// frames as the format describes them: never written yet (the screen's
// own), filled with the background colour by a disposal, or a pixel of an
// image, drawn with that image's colour table (0 the global one, n + 1
// image n's own).
struct ModelPixel {
    enum Kind : uint8_t { screen, background, image } kind = screen;
    uint8_t index = 0;
    int table = 0;
};

// Each screen against the model's indices and, where the DAC holds the
// colours the pixel was drawn with and Pillow's pixel is opaque and not one
// a disposal filled (Pillow fills with the transparent index's colour where
// the image had one; the format, and GIFVIEW, with the background colour),
// against Pillow's colours; and the writes against the rectangles they may
// touch.
void expect_frames(const Animation& a, const ScreenMode& mode, const Shown& s,
                   const std::optional<std::vector<RgbaFrame>>& pillow, int64_t ox, int64_t oy)
{
    const size_t images = a.frames.size();
    ASSERT_EQ(s.capture.screens.size(), images) << "images shown";
    if (pillow) {
        ASSERT_EQ(pillow->size(), images) << "Pillow's frames";
    }
    const ScreenRect screen{0, 0, mode.width, mode.height};
    const ScreenRect logical = clip({ox, oy, ox + a.width, oy + a.height}, screen);
    const uint32_t pitch = s.capture.pitch;
    std::vector<ModelPixel> model(static_cast<size_t>(a.width) * a.height);
    auto at = [&](int64_t x, int64_t y) -> ModelPixel& { return model[static_cast<size_t>(y * a.width + x)]; };
    std::vector<ModelPixel> saved;
    for (size_t n = 0; n < images; ++n) {
        SCOPED_TRACE("image " + std::to_string(n));
        const Frame& f = a.frames[n];
        // The one before it is disposed of.
        if (n > 0) {
            const Frame& b = a.frames[n - 1];
            for (int64_t y = b.top; y < std::min<int64_t>(b.top + b.height, a.height); ++y)
                for (int64_t x = b.left; x < std::min<int64_t>(b.left + b.width, a.width); ++x) {
                    if (b.disposal == 2)
                        at(x, y) = {ModelPixel::background, a.background, 0};
                    else if (b.disposal == 3)
                        at(x, y) = saved[static_cast<size_t>(y * a.width + x)];
                }
        }
        if (f.disposal == 3)
            saved = model;
        const int table = f.local_colours.empty() ? 0 : static_cast<int>(n) + 1;
        const std::vector<uint8_t> pixels = frame_pixels(f);
        for (int64_t y = 0; y < f.height; ++y)
            for (int64_t x = 0; x < f.width; ++x) {
                const uint8_t v = pixels[static_cast<size_t>(y * f.width + x)];
                if (f.left + x < a.width && f.top + y < a.height && v != f.transparent)
                    at(f.left + x, f.top + y) = {ModelPixel::image, v, table};
            }

        const auto& shown = s.capture.screens[n];
        const auto& dac = s.capture.dacs[n];
        int compared = 0;
        for (int64_t y = 0; y < a.height; ++y)
            for (int64_t x = 0; x < a.width; ++x) {
                if (!logical.holds(ox + x, oy + y))
                    continue;
                const size_t i = static_cast<size_t>((oy + y) * pitch + ox + x);
                const ModelPixel& p = at(x, y);
                const uint8_t expected = p.kind == ModelPixel::screen ? GifMachine::marker(static_cast<uint32_t>(i)) : p.index;
                ASSERT_EQ(shown[i], expected) << "pixel " << x << "," << y;
                if (!pillow || p.kind != ModelPixel::image || p.table != table)
                    continue;
                const RgbaFrame& q = (*pillow)[n];
                if (x >= q.width || y >= q.height)
                    continue;
                const uint8_t* rgba = &q.rgba[4 * static_cast<size_t>(y * q.width + x)];
                if (rgba[3] != 255)
                    continue;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(dac[3 * shown[i] + k], rgba[k] >> 2)
                        << "pixel " << x << "," << y << " component " << k << " against Pillow";
                ++compared;
            }
        if (pillow) {
            EXPECT_GT(compared, 0);
        }
        // Outside the logical screen nothing changes; inside, only the
        // image's rectangle and the one disposed of before it.
        const ScreenRect touched = clip({ox + f.left, oy + f.top, ox + f.left + f.width, oy + f.top + f.height}, logical);
        std::optional<ScreenRect> disposed;
        if (n > 0) {
            const Frame& b = a.frames[n - 1];
            if (b.disposal == 2 || b.disposal == 3)
                disposed = clip({ox + b.left, oy + b.top, ox + b.left + b.width, oy + b.top + b.height}, logical);
        }
        for (int64_t y = 0; y < static_cast<int64_t>(mode.height); ++y)
            for (int64_t x = 0; x < static_cast<int64_t>(pitch); ++x) {
                const size_t i = static_cast<size_t>(y * pitch + x);
                const uint8_t previous = n == 0 ? GifMachine::marker(static_cast<uint32_t>(i)) : s.capture.screens[n - 1][i];
                if (shown[i] == previous)
                    continue;
                ASSERT_TRUE(touched.holds(x, y) || (disposed && disposed->holds(x, y)))
                    << "written at " << x << "," << y << " outside the image's rectangle";
            }
    }
}

struct PillowCase {
    const char* name;
    ScreenMode mode;
    Animation animation;
};

Frame full(const Animation& a, uint32_t seed, int disposal = 0, int transparent = -1)
{
    Frame f;
    f.width = a.width;
    f.height = a.height;
    f.seed = seed;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

Frame part(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint32_t seed, int disposal = 0,
           int transparent = -1)
{
    Frame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.seed = seed;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

std::vector<PillowCase> pillow_cases()
{
    const ScreenMode mode13{0, 320, 200};
    const ScreenMode vbe101{0x101, 640, 480};
    std::vector<PillowCase> cases;
    auto add = [&](const char* name, ScreenMode mode, uint16_t w, uint16_t h, auto frames) {
        PillowCase c{name, mode, {}};
        c.animation.width = w;
        c.animation.height = h;
        c.animation.background = 7;
        frames(c.animation);
        cases.push_back(std::move(c));
    };
    add("interlaced", mode13, 200, 150, [](Animation& a) {
        Frame f = full(a, 3);
        f.interlaced = true;
        a.frames = {f};
        // Interlaced images of 1 to 9 rows end their passes early.
        for (uint16_t h = 1; h <= 9; ++h) {
            Frame g = part(static_cast<uint16_t>(h * 15), 20, 11, h, h);
            g.interlaced = true;
            a.frames.push_back(g);
        }
    });
    add("local tables", mode13, 160, 100, [](Animation& a) {
        Frame first = full(a, 4);
        Frame own = part(10, 10, 60, 40, 5);
        own.local_colours = reversed_colours(8);
        Frame small = part(90, 50, 30, 30, 6);
        small.local_colours = reversed_colours(4);
        small.bits = 4;
        a.frames = {first, own, part(40, 20, 50, 50, 7), small, part(0, 0, 20, 20, 8)};
    });
    for (int disposal = 0; disposal <= 3; ++disposal) {
        static const char* names[] = {"disposal 0 transparent", "disposal 1 transparent", "disposal 2 transparent",
                                      "disposal 3 transparent"};
        add(names[disposal], mode13, 120, 90, [disposal](Animation& a) {
            a.frames = {full(a, 9, 1), part(10, 10, 50, 40, 10, disposal, 33), part(30, 20, 60, 50, 11, disposal, 200),
                        part(5, 50, 100, 30, 12, disposal), part(0, 0, 120, 90, 13, 0, 5)};
        });
    }
    add("frames off the screen", mode13, 100, 80, [](Animation& a) {
        a.frames = {full(a, 14), part(70, 60, 60, 50, 15, 2), part(90, 0, 40, 30, 16, 3), part(200, 200, 20, 20, 17),
                    part(0, 70, 120, 20, 18)};
    });
    add("zero-size images", mode13, 64, 48, [](Animation& a) {
        a.frames = {full(a, 19), part(10, 10, 0, 0, 20), part(10, 10, 0, 12, 21, 2), part(5, 5, 20, 20, 22)};
    });
    add("banked, rows across window moves", vbe101, 600, 400, [](Animation& a) {
        Frame f = full(a, 23);
        f.interlaced = true;
        a.frames = {f, part(100, 150, 400, 200, 24, 3, 77), part(0, 300, 600, 100, 25, 2)};
    });
    add("logical screen larger than the screen", mode13, 400, 260, [](Animation& a) {
        a.frames = {full(a, 26), part(0, 0, 100, 100, 27), part(300, 200, 100, 60, 28, 0, 9)};
    });
    cases.push_back({"longer lines than the mode's", {0x101, 640, 480, 1024}, {}});
    cases.back().animation.width = 640;
    cases.back().animation.height = 480;
    cases.back().animation.frames = {full(cases.back().animation, 29), part(600, 400, 40, 80, 30)};
    cases.push_back({"1280x1024", {0x107, 1280, 1024}, {}});
    cases.back().animation.width = 1250;
    cases.back().animation.height = 1000;
    cases.back().animation.frames = {full(cases.back().animation, 31)};
    return cases;
}

TEST(GifView, EveryImageAsPillowCompositesIt)
{
    if (!pillow_available())
        GTEST_SKIP() << system_python << " has no Pillow (python3-pil): GIFVIEW not compared";
    for (const PillowCase& c : pillow_cases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = build(c.animation);
        TempFolder folder("gifview");
        const fs::path path = folder.path() / "a.gif";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        const auto pillow = pillow_frames(path, folder.path());
        if (!pillow)
            std::printf("  %s: Pillow cannot read the file; checked against the model only\n", c.name);

        GifMachine m;
        const Shown s = show(m, c.mode, file);
        EXPECT_TRUE(s.result);
        EXPECT_EQ(s.end, dosgfx::GifViewEnd::complete);
        // Centred; a logical screen larger than the screen shows its middle.
        const int64_t ox = (static_cast<int64_t>(c.mode.width) - c.animation.width) / 2;
        const int64_t oy = (static_cast<int64_t>(c.mode.height) - c.animation.height) / 2;
        expect_frames(c.animation, c.mode, s, pillow, ox, oy);
        m.expect_nothing_held(c.name);
    }
}

TEST(GifView, PlacedWhereTheCallerSays)
{
    // x, y as given (also partly off the screen); either one absent is
    // centred.
    struct Case {
        std::vector<dosgfx::Value> args;
        int64_t x, y;
    };
    const Case cases[] = {
        {{dosgfx::Value::nil(), dosgfx::Value::integer(0), dosgfx::Value::integer(0)}, 0, 0},
        {{dosgfx::Value::nil(), dosgfx::Value::integer(250), dosgfx::Value::integer(170)}, 250, 170},
        {{dosgfx::Value::nil(), dosgfx::Value::integer(-30), dosgfx::Value::integer(-20)}, -30, -20},
        {{dosgfx::Value::nil(), dosgfx::Value::integer(5)}, 5, (200 - 60) / 2},
        {{dosgfx::Value::nil(), dosgfx::Value::nil(), dosgfx::Value::integer(3)}, (320 - 80) / 2, 3},
    };
    Animation a;
    a.width = 80;
    a.height = 60;
    a.frames = {full(a, 40), part(20, 20, 40, 30, 41)};
    const Bytes file = build(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        GifMachine m;
        const ScreenMode mode{0, 320, 200};
        const Shown s = show(m, mode, file, c.args);
        ASSERT_TRUE(s.result);
        const auto pixels = photo(80, 60, 40, 8);
        const auto& screen = s.capture.screens.front();
        for (int64_t y = -1; y <= 60; ++y)
            for (int64_t x = -1; x <= 80; ++x) {
                const int64_t sx = c.x + x, sy = c.y + y;
                if (sx < 0 || sy < 0 || sx >= 320 || sy >= 200)
                    continue;
                const size_t i = static_cast<size_t>(sy * 320 + sx);
                const bool inside = x >= 0 && y >= 0 && x < 80 && y < 60;
                ASSERT_EQ(screen[i], inside ? pixels[static_cast<size_t>(y * 80 + x)] : GifMachine::marker(static_cast<uint32_t>(i)))
                    << x << "," << y;
            }
    }
}

TEST(GifView, DelaysInVirtualTimeLoopsAndAKey)
{
    Animation a;
    a.width = 32;
    a.height = 16;
    for (const uint16_t delay : {uint16_t{25}, uint16_t{0}, uint16_t{60}}) {
        Frame f = full(a, delay + 1u);
        f.delay = delay;
        a.frames.push_back(f);
    }
    // The images' times: each one's delay after the one before it.
    {
        GifMachine m;
        const Shown s = show(m, {0, 320, 200}, build(a));
        ASSERT_TRUE(s.result);
        ASSERT_EQ(s.capture.times.size(), 3u);
        const uint64_t cycles_per_cs = pc::pit_input_hz / 100;
        const uint64_t first = s.capture.times[1] - s.capture.times[0];
        const uint64_t second = s.capture.times[2] - s.capture.times[1];
        EXPECT_GE(first, 25 * cycles_per_cs);
        EXPECT_LT(first, 26 * cycles_per_cs);
        EXPECT_LT(second, cycles_per_cs);
    }
    // How many times: the caller's count, else the file's repeats after the
    // first time, else once.
    struct Loops {
        std::optional<uint16_t> in_file;
        std::optional<int> asked;
        size_t images;
    };
    for (const Loops& l : {Loops{std::nullopt, std::nullopt, 3}, Loops{2, std::nullopt, 9}, Loops{0, 2, 6},
                           Loops{5, 1, 3}, Loops{std::nullopt, 4, 12}}) {
        Animation looped = a;
        looped.loops = l.in_file;
        GifMachine m;
        std::vector<dosgfx::Value> more;
        if (l.asked)
            more.push_back(dosgfx::Value::integer(*l.asked));
        const Shown s = show(m, {0, 320, 200}, build(looped), more);
        EXPECT_TRUE(s.result);
        EXPECT_EQ(s.capture.screens.size(), l.images);
        m.expect_nothing_held("loops");
    }
    // A key waiting ends the show at the first delay: .F., the key taken.
    {
        Animation forever = a;
        forever.loops = 0;
        GifMachine m;
        m.machine().keyboard().store(0x1C0D);
        const Shown s = show(m, {0, 320, 200}, build(forever));
        EXPECT_FALSE(s.result);
        EXPECT_EQ(s.end, dosgfx::GifViewEnd::key);
        EXPECT_EQ(s.capture.screens.size(), 1u);
        EXPECT_EQ(m.machine().keyboard().buffered(), 0u) << "the key is taken";
        m.expect_nothing_held("key");
    }
}

TEST(GifView, DamagedFilesShowWhatTheyHold)
{
    Animation a;
    a.width = 100;
    a.height = 50;
    a.frames = {full(a, 50), part(10, 10, 30, 20, 51)};
    const Bytes whole = build(a);
    // Where the second image's descriptor starts, and its data.
    size_t second = 0;
    for (size_t i = whole.size() - 2; i > 0; --i)
        if (whole[i] == 0x2C && whole[i - 7] == 0xF9) {
            second = i;
            break;
        }
    ASSERT_GT(second, 0u);
    struct Case {
        const char* name;
        Bytes file;
        bool result;
        dosgfx::GifViewEnd end;
        size_t images;  // shown whole
    };
    Bytes unknown_block(whole.begin(), whole.end() - 1);
    unknown_block.push_back(0x55);
    Bytes no_trailer(whole.begin(), whole.end() - 1);
    const std::vector<Case> cases = {
        {"cut in the header", Bytes(whole.begin(), whole.begin() + 9), false, dosgfx::GifViewEnd::damaged, 0},
        {"cut in the colour table", Bytes(whole.begin(), whole.begin() + 300), false, dosgfx::GifViewEnd::damaged, 0},
        {"cut in the first image's data", Bytes(whole.begin(), whole.begin() + static_cast<long>(second / 2)), false,
         dosgfx::GifViewEnd::image_incomplete, 0},
        {"cut in the second descriptor", Bytes(whole.begin(), whole.begin() + static_cast<long>(second + 4)), false,
         dosgfx::GifViewEnd::damaged, 1},
        {"cut in the second image's data", Bytes(whole.begin(), whole.begin() + static_cast<long>(second + 40)), false,
         dosgfx::GifViewEnd::image_incomplete, 1},
        {"an unknown block", unknown_block, false, dosgfx::GifViewEnd::damaged, 2},
        {"no trailer", no_trailer, true, dosgfx::GifViewEnd::complete, 2},
    };
    const auto first_pixels = photo(100, 50, 50, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m;
        const Shown s = show(m, {0, 320, 200}, c.file, {dosgfx::Value::nil(), dosgfx::Value::integer(0),
                                                        dosgfx::Value::integer(0)});
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.end, c.end);
        EXPECT_EQ(s.capture.screens.size(), c.images);
        m.expect_nothing_held(c.name);
        if (c.end == dosgfx::GifViewEnd::image_incomplete && c.images == 0) {
            // What was decoded stays: the first rows are the picture's.
            const auto& vram = m.machine().vga().vram();
            for (size_t x = 0; x < 100; ++x)
                ASSERT_EQ(vram.data()[x], first_pixels[x]) << x;
        }
    }
}

TEST(GifView, RefusesWhatItCannotShow)
{
    Animation a;
    a.width = 16;
    a.height = 16;
    a.frames = {full(a, 60)};
    const Bytes file = build(a);
    {
        GifMachine m;
        m.int10(0x0012);  // 16 colours: not a mode GIFVIEW draws in
        m.write_file("ANIM.GIF", file);
        EXPECT_FALSE(m.call("GIFVIEW", {dosgfx::Value::string("ANIM.GIF")}).as_logical());
        EXPECT_EQ(dosgfx::last_gif_view_end(), dosgfx::GifViewEnd::cannot_show);
        m.expect_nothing_held("mode 12h");
    }
    {
        GifMachine m;
        m.int10(0x0013);
        for (const auto& args : {std::vector<dosgfx::Value>{dosgfx::Value::string("NONE.GIF")},
                                 std::vector<dosgfx::Value>{dosgfx::Value::integer(1)}, std::vector<dosgfx::Value>{}}) {
            EXPECT_FALSE(m.call("GIFVIEW", args).as_logical());
            EXPECT_EQ(dosgfx::last_gif_view_end(), dosgfx::GifViewEnd::cannot_show);
        }
        m.expect_nothing_held("no file");
    }
}

// The real files of the shared corpus that giflib reads whole, each in the
// smallest mode its logical screen fits, against the model and Pillow as
// above; the rest only give back everything they took. Skipped, saying so,
// where the corpus is not there.
std::optional<Animation> giflib_animation(const fs::path& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return std::nullopt;
    std::optional<Animation> a;
    if (DGifSlurp(gif) == GIF_OK) {
        a.emplace();
        a->width = static_cast<uint16_t>(gif->SWidth);
        a->height = static_cast<uint16_t>(gif->SHeight);
        a->background = gif->SColorMap != nullptr ? static_cast<uint8_t>(gif->SBackGroundColor) : 0;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            Frame f;
            f.left = static_cast<uint16_t>(image.ImageDesc.Left);
            f.top = static_cast<uint16_t>(image.ImageDesc.Top);
            f.width = static_cast<uint16_t>(image.ImageDesc.Width);
            f.height = static_cast<uint16_t>(image.ImageDesc.Height);
            if (image.ImageDesc.ColorMap != nullptr)
                f.local_colours.assign(3, 0);  // only its presence counts here
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
                f.disposal = control.DisposalMode;
                f.transparent = control.TransparentColor;
            }
            // DGifSlurp puts interlaced rows in their places.
            f.pixels.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(f.width) * f.height);
            a->frames.push_back(std::move(f));
        }
    }
    DGifCloseFile(gif, &error);
    return a;
}

std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    std::ifstream manifest(fs::path(DOSGFX_CORPUS_DIR) / "gif" / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // column names
    while (std::getline(manifest, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        if (!name.empty())
            files.push_back(name);
    }
    if (files.empty())
        files.push_back("");  // one case, to say the corpus is missing
    return files;
}

// The minimum code sizes the manifest lists for a file ("2,8").
std::vector<int> manifest_code_sizes(const std::string& name)
{
    std::ifstream manifest(fs::path(DOSGFX_CORPUS_DIR) / "gif" / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    std::vector<std::string> columns;
    for (std::stringstream header(line); std::getline(header, line, '\t');)
        columns.push_back(line);
    const auto column = std::find(columns.begin(), columns.end(), "min_code_sizes") - columns.begin();
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        if (fields.empty() || fields[0] != name || static_cast<size_t>(column) >= fields.size())
            continue;
        std::vector<int> sizes;
        std::stringstream list(fields[static_cast<size_t>(column)]);
        for (std::string n; std::getline(list, n, ',');)
            sizes.push_back(std::atoi(n.c_str()));
        return sizes;
    }
    return {};
}

class GifViewCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GifViewCorpus, AsGiflibAndPillowShowIt)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus at " << DOSGFX_CORPUS_DIR << ": GIFVIEW not checked on real files";
    const fs::path path = fs::path(DOSGFX_CORPUS_DIR) / "gif" / GetParam();
    std::ifstream in(path, std::ios::binary);
    const Bytes file(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(file.size(), 10u);
    const uint32_t width = file[6] | (file[7] << 8), height = file[8] | (file[9] << 8);
    static constexpr ScreenMode modes[] = {{0, 320, 200},       {0x100, 640, 400},  {0x101, 640, 480},
                                           {0x103, 800, 600},   {0x105, 1024, 768}, {0x107, 1280, 1024}};
    ScreenMode mode = modes[5];
    for (const ScreenMode& m : modes)
        if (width <= m.width && height <= m.height) {
            mode = m;
            break;
        }
    const std::optional<Animation> a = giflib_animation(path);
    GifMachine m;
    const Shown s = show(m, mode, file, {dosgfx::Value::integer(1)});
    m.expect_nothing_held(GetParam().c_str());
    if (!a) {
        RecordProperty("compared", "giflib cannot read it whole: blocks and files only");
        return;
    }
    const std::vector<int> sizes = manifest_code_sizes(GetParam());
    if (std::any_of(sizes.begin(), sizes.end(), [](int n) { return n < 2 || n > 8; })) {
        // A minimum code size outside 2..8 decodes nothing (gif_rules.h),
        // where giflib decodes what it can.
        EXPECT_EQ(s.end, dosgfx::GifViewEnd::image_incomplete);
        RecordProperty("compared", "a code size the library refuses");
        return;
    }
    EXPECT_TRUE(s.result);
    std::optional<std::vector<RgbaFrame>> pillow;
    TempFolder folder("gifview-corpus");
    if (pillow_available())
        pillow = pillow_frames(path, folder.path());
    RecordProperty("compared", pillow ? "model and Pillow" : "model only");
    const int64_t ox = (static_cast<int64_t>(mode.width) - a->width) / 2;
    const int64_t oy = (static_cast<int64_t>(mode.height) - a->height) / 2;
    expect_frames(*a, mode, s, pillow, ox, oy);
}

INSTANTIATE_TEST_SUITE_P(Files, GifViewCorpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string name = p.param.empty() ? "absent" : p.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace giftest
