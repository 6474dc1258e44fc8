// Renders assets/harley.gif: a motorcycle and its rider in silhouette on a
// desert road at sunset, 640x480, 256 colours, not interlaced.
//
// The scene is drawn in full colour with 4x4 supersampling (sky and sun
// gradients, layered mountain ridges, a plain with dunes, the road with the
// sun's reflection, the machine with a rim of light along its edges, stars and
// grain), reduced to 256 colours by median cut and Floyd-Steinberg dithering,
// and written with giflib's encoder.
//
// Build and run: scripts/make-harley.sh (writes assets/harley.gif).
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Samples a painted scene at sub-pixel points, averages them into an image, reduces that to a
// palette and writes the indexed rows as a GIF. main asks scene() for a colour at each sample;
// scene() tests the layers from front to back and the first hit paints the point. Coordinates are
// output pixels with y growing downward, so a smaller y is higher up. Shapes, noise and grain are
// pure functions of the coordinates, so no call depends on an earlier one until the palette and
// the dithering, which need the finished image.
constexpr int width = 640;
constexpr int height = 480;
constexpr int supersample = 4;
constexpr double horizon = 300;
constexpr double road_top = 418;
constexpr double road_ground = 458;  // where the tyres touch
// The disc spans y 180 to 404, but scene() draws the sun only above the horizon at 300, so its
// lower 104 pixels stay hidden.
constexpr double sun_x = 318, sun_y = 292, sun_r = 112;

// Channels are nominally 0..1 but are not limited while layers add light; main clamps them after
// averaging the samples.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }
double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
// Smoothstep from 0 at e0 to 1 at e1, flat at both ends. With e0 greater than e1 it runs the other
// way, which mountains() uses; the two must differ because their difference is the divisor.
double smooth(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Colour ramp through the given stops at positions 0..1.
Rgb ramp(const std::vector<std::pair<double, Rgb>>& stops, double t)
{
    // The stops must be non-empty and in rising order of position. Values of t outside them take
    // the end colours.
    if (t <= stops.front().first)
        return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].first) {
            // Position within the pair, then eased: in the sky, t = 0.075 between stops 0 and 0.30
            // gives u = 0.25, which smooth() turns into a blend of about 0.16.
            const double u = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
            return mix(stops[i - 1].second, stops[i].second, smooth(0, 1, u));
        }
    return stops.back().second;
}

// Value noise in one and two dimensions.
double hash(int x, int y = 0)
{
    // Lattice hash with no state. The work is done in unsigned 32-bit arithmetic, where overflow
    // wraps and negative coordinates convert cleanly; the low 24 bits are scaled to 0..1
    // inclusive.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0xFFFFFF);
}
double noise1(double x)
{
    // floor, not truncation, keeps f in 0..1 for negative x too, so the curve stays continuous
    // across zero.
    const int i = static_cast<int>(std::floor(x));
    const double f = x - i;
    return hash(i) + (hash(i + 1) - hash(i)) * smooth(0, 1, f);
}
double noise2(double x, double y)
{
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const double fx = smooth(0, 1, x - i), fy = smooth(0, 1, y - j);
    // Blends along x on the two lattice rows j and j + 1, then between those rows along y.
    const double a = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * fx;
    const double b = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * fx;
    return a + (b - a) * fy;
}
double fractal1(double x, int octaves)
{
    // Amplitudes 0.5, 0.25 and so on sum to less than 1, so the result stays in 0..1: six octaves
    // reach at most about 0.98. The factor 2.03 and the shift per octave keep the lattice points
    // of the octaves from lining up.
    double sum = 0, amp = 0.5, f = 1;
    for (int o = 0; o < octaves; ++o, amp *= 0.5, f *= 2.03)
        sum += amp * noise1(x * f + o * 17.3);
    return sum;
}
double fractal2(double x, double y, int octaves)
{
    double sum = 0, amp = 0.5, f = 1;
    for (int o = 0; o < octaves; ++o, amp *= 0.5, f *= 2.1)
        sum += amp * noise2(x * f + o * 5.1, y * f - o * 3.7);
    return sum;
}

// ---------------------------------------------------------------------------
// The machine and rider as a set of shapes: inside() tells whether a point is
// covered.

struct Point {
    double x, y;
};

double segment_distance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Projects p onto the line and clamps to the segment, so a stroke tested against a half width
    // has round ends.
    const double t = clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool in_polygon(Point p, const std::vector<Point>& poly)
{
    // Even-odd rule: each edge crossed by a ray from p toward larger x flips the answer. The
    // half-open y test counts a shared vertex once and skips horizontal edges, so the division
    // below never sees a zero height.
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if (((poly[i].y > p.y) != (poly[j].y > p.y)) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

struct Wheel {
    Point centre;
    double radius;
};

bool in_wheel(Point p, const Wheel& w)
{
    // Works inward from the tyre, so each test may assume the larger radii are settled. For radius
    // 50 the tyre is 39 to 50, the gap 35 to 39, the rim 32 to 35 and the hub below 9, with spokes
    // between hub and rim.
    const double d = std::hypot(p.x - w.centre.x, p.y - w.centre.y);
    if (d > w.radius)
        return false;
    if (d > w.radius - 11)  // tyre
        return true;
    if (d > w.radius - 15)  // gap between tyre and rim shows the light
        return false;
    if (d > w.radius - 18)  // rim
        return true;
    if (d < 9)  // hub
        return true;
    // Spokes: 16 thin lines crossing at the hub, laced.
    const double angle = std::atan2(p.y - w.centre.y, p.x - w.centre.x);
    for (int k = 0; k < 16; ++k) {
        // Spokes sit 22.5 degrees apart and lean by up to 0.12 radian with distance from the hub,
        // alternately one way and the other.
        const double a = k * M_PI / 8 + (k % 2 ? 0.12 : -0.12) * (d / w.radius);
        double diff = std::fmod(std::fabs(angle - a), 2 * M_PI);
        // atan2 gives -pi..pi while a runs to almost 2 pi, so the difference is taken the short
        // way round the circle.
        diff = std::min(diff, 2 * M_PI - diff);
        // Angle times distance is arc length, which keeps a spoke about 2.2 pixels thick at each
        // radius.
        if (diff * d < 1.1)
            return true;
    }
    return false;
}

// Centre height is road_ground minus the radius, so both tyres touch the road at y 458. The
// strokes in in_machine() repeat these hubs as plain numbers, such as 196, 408, and must move with
// them.
const Wheel rear{{196, road_ground - 50}, 50};
const Wheel front{{462, road_ground - 50}, 50};

bool in_machine(Point p)
{
    if (in_wheel(p, rear) || in_wheel(p, front))
        return true;
    struct Stroke {
        Point a, b;
        double half_width;
    };
    // Thick lines with round ends, as point pairs and half widths. The tables are static because
    // this test runs for many samples per pixel.
    static const Stroke strokes[] = {
        // frame and swingarm
        {{196, 408}, {300, 392}, 5.5},
        {{300, 392}, {392, 318}, 5},
        {{300, 392}, {272, 322}, 5},
        // fork, raked
        {{462, 408}, {418, 300}, 4.5},
        {{456, 406}, {412, 302}, 3},
        // handlebar and grip, mirror stalk
        {{414, 300}, {392, 282}, 3.2},
        {{392, 282}, {378, 284}, 4},
        {{408, 296}, {418, 266}, 1.6},
        // exhaust pipes, two, sweeping back
        {{330, 410}, {150, 396}, 5.5},
        {{318, 398}, {146, 384}, 4.5},
        // foot peg, tail light
        {{322, 404}, {340, 404}, 2.5},
        {{232, 330}, {222, 332}, 3},
    };
    for (const auto& s : strokes)
        if (segment_distance(p, s.a, s.b) < s.half_width)
            return true;
    static const std::vector<Point> tank = {{318, 318}, {338, 300}, {372, 296}, {402, 304}, {408, 318},
                                            {392, 330}, {340, 334}};
    static const std::vector<Point> seat = {{232, 324}, {262, 314}, {300, 320}, {322, 326}, {318, 336},
                                            {270, 334}, {236, 334}};
    static const std::vector<Point> engine = {{292, 352}, {312, 334}, {352, 334}, {372, 350}, {368, 396},
                                              {350, 412}, {306, 412}, {290, 396}};
    static const std::vector<Point> rear_fender = {{138, 400}, {146, 366}, {170, 344}, {206, 336}, {240, 340},
                                                   {246, 350}, {210, 350}, {176, 360}, {156, 380}, {152, 404}};
    static const std::vector<Point> front_fender = {{424, 388}, {438, 362}, {466, 354}, {496, 364},
                                                    {508, 384}, {496, 380}, {466, 368}, {442, 376}};
    static const std::vector<Point> headlamp = {{418, 300}, {438, 292}, {446, 302}, {440, 316}, {422, 314}};
    for (const auto* poly : {&tank, &seat, &engine, &rear_fender, &front_fender, &headlamp})
        if (in_polygon(p, *poly))
            return true;
    // cylinders: a V of two fins stacks
    for (int k = 0; k < 6; ++k) {
        // Six fins climb from y 340 to 317.5. The left stack shifts 2 pixels left per fin and the
        // right one 2 pixels right, which opens the V; fins 3.2 pixels thick at a pitch of 4.5
        // leave 1.3 of background between them where no other shape covers it.
        const double y = 340 - k * 4.5;
        if (segment_distance(p, {318 - k * 2.0, y}, {332 - k * 2.0, y}) < 1.6)
            return true;
        if (segment_distance(p, {344 + k * 2.0, y}, {358 + k * 2.0, y}) < 1.6)
            return true;
    }
    return false;
}

bool in_rider(Point p)
{
    struct Stroke {
        Point a, b;
        double half_width;
    };
    static const Stroke limbs[] = {
        {{288, 314}, {342, 336}, 14},  // thigh
        {{342, 336}, {336, 396}, 10},  // shin
        {{326, 401}, {350, 401}, 6},   // boot
        {{338, 238}, {370, 264}, 9},   // upper arm
        {{370, 264}, {388, 283}, 7.5}, // forearm
        {{330, 228}, {338, 214}, 9},   // neck
    };
    for (const auto& s : limbs)
        if (segment_distance(p, s.a, s.b) < s.half_width)
            return true;
    static const std::vector<Point> torso = {{264, 326}, {266, 292}, {282, 258}, {306, 236}, {334, 224},
                                             {352, 230}, {354, 246}, {334, 266}, {318, 292}, {312, 328}};
    // A scarf streaming back in the wind.
    static const std::vector<Point> scarf = {{332, 222}, {306, 226}, {282, 236}, {258, 232}, {240, 242},
                                             {226, 240}, {242, 250}, {262, 246}, {286, 246}, {312, 236},
                                             {334, 232}};
    if (in_polygon(p, torso) || in_polygon(p, scarf))
        return true;
    // Helmet: a round shell with a visor peak.
    if (std::hypot(p.x - 342, p.y - 198) < 20 && p.y < 214)
        return true;
    if (in_polygon(p, {{350, 190}, {368, 196}, {362, 206}, {348, 206}}))
        return true;
    return false;
}

bool in_silhouette(Point p)
{
    return in_machine(p) || in_rider(p);
}

// ---------------------------------------------------------------------------
// The backdrop.

double far_ridge(double x)
{
    // Subtracting raises the ridge. The line stays between about y 168 and 287, so it is above the
    // horizon for all x.
    return horizon - 38 - 70 * fractal1(x / 130.0, 6) + 25 * std::sin(x / 210.0);
}
double near_ridge(double x)
{
    // The power 1.6 flattens low ground more than peaks: noise 0.5 becomes about 0.33. The base is
    // never negative, as a fractional power needs. Where the line dips below the horizon, scene()
    // shows the layer behind.
    return horizon - 6 - 50 * std::pow(fractal1(x / 90.0 + 40, 6), 1.6) - 12 * std::cos(x / 150.0);
}

Rgb sky(double x, double y)
{
    const double t = y / horizon;
    Rgb c = ramp({{0.0, {0.05, 0.03, 0.16}},
                  {0.30, {0.20, 0.07, 0.32}},
                  {0.55, {0.55, 0.16, 0.40}},
                  {0.78, {0.93, 0.38, 0.30}},
                  {0.92, {1.00, 0.62, 0.30}},
                  {1.00, {1.00, 0.80, 0.45}}},
                 t);
    // Glow around the sun.
    const double d = std::hypot(x - sun_x, (y - sun_y) * 1.3);
    // The glow fades by a factor e per 140 pixels; the 1.3 on the vertical distance makes it wider
    // than it is tall.
    c = c + Rgb{1.0, 0.55, 0.25} * (0.45 * std::exp(-d / 140.0));
    // Thin clouds lit from below.
    const double band = std::exp(-std::pow((y - 150) / 26.0, 2)) + 0.7 * std::exp(-std::pow((y - 205) / 14.0, 2));
    // Noise cells of 120 by 18 pixels stretch the clouds sideways, and band confines them to soft
    // strips around y 150 and 205.
    const double cloud = smooth(0.52, 0.78, fractal2(x / 120.0, y / 18.0, 5)) * band;
    c = mix(c, Rgb{0.98, 0.50, 0.52} * (0.6 + 0.5 * t), cloud * 0.8);
    // Stars high up.
    if (t < 0.45) {
        // One hash per 3x3 pixel cell, so a star is a small block. About 0.35 percent of cells
        // pass the threshold, and the factor 0.45 - t fades the stars to nothing at y 135.
        const int gx = static_cast<int>(x / 3), gy = static_cast<int>(y / 3);
        const double h = hash(gx, gy + 1000);
        if (h > 0.9965)
            c = c + Rgb{1, 1, 1} * ((h - 0.9965) / 0.0035 * (0.45 - t) * 1.8);
    }
    return c;
}

Rgb sun(double x, double y)
{
    // Runs over the whole disc, top to bottom, so at the horizon t is only about 0.54 and the
    // reddest end of the ramp is never reached in the picture.
    const double t = clamp01((y - (sun_y - sun_r)) / (2 * sun_r));
    return ramp({{0.0, {1.0, 0.97, 0.62}}, {0.5, {1.0, 0.72, 0.30}}, {1.0, {1.0, 0.38, 0.30}}}, t) +
           Rgb{0.1, 0.05, 0.0} * noise2(x / 9.0, y / 9.0);
}

bool in_sun(double x, double y)
{
    if (std::hypot(x - sun_x, y - sun_y) > sun_r)
        return false;
    // Bands cut across the lower half, wider toward the horizon.
    if (y > sun_y - 30) {
        // Cuts start every 16 pixels from y 262 and widen with k: the first is about 2.3 pixels
        // high, the one at 278 about 4.4, and the one at 294 runs on to the horizon. Returning
        // false lets the sky show through them.
        const double k = (y - (sun_y - 30)) / 60.0;
        const double period = 16.0;
        const double phase = std::fmod(y - (sun_y - 30), period);
        if (phase < 2 + 7 * k)
            return false;
    }
    return true;
}

Rgb mountains(double x, double y, bool near)
{
    if (near) {
        const double shade = 0.7 + 0.3 * fractal2(x / 40.0, y / 20.0, 4);
        // The edges of smooth() are given in falling order, so the warm light is full on the ridge
        // line and gone 12 pixels below it.
        return Rgb{0.16, 0.06, 0.18} * shade + Rgb{0.35, 0.12, 0.10} * smooth(near_ridge(x) + 12, near_ridge(x), y);
    }
    // 0 on the ridge line and 1 at the horizon, so the far range grows paler toward its foot.
    const double haze = smooth(far_ridge(x), horizon, y);
    return mix(Rgb{0.36, 0.14, 0.34}, Rgb{0.62, 0.26, 0.32}, haze) * (0.85 + 0.15 * fractal2(x / 30.0, y / 30.0, 3));
}

Rgb plain(double x, double y)
{
    const double depth = (y - horizon) / (road_top - horizon);  // 0 far .. 1 near
    Rgb c = ramp({{0.0, {0.62, 0.30, 0.26}}, {0.35, {0.42, 0.18, 0.20}}, {1.0, {0.20, 0.08, 0.12}}}, depth);
    // Dunes: ridges compressed toward the horizon.
    const double z = 1.0 / (depth + 0.05);
    const double dune = fractal2(x / (60.0 + 260 * depth) + z * 0.3, z * 1.7, 4);
    c = c * (0.78 + 0.4 * dune);
    // The sun's light laid on the far plain.
    const double glow = std::exp(-std::fabs(x - sun_x) / 120.0) * std::exp(-depth * 3.0);
    c = c + Rgb{0.55, 0.30, 0.12} * (0.6 * glow);
    // Scrub: small dark tufts.
    if (hash(static_cast<int>(x / 5), static_cast<int>(y / 3) + 500) > 0.985 - 0.01 * depth)
        c = c * 0.55;
    return c;
}

Rgb road(double x, double y)
{
    // scene() calls this from road_top down, so t goes from 0 there to 1 at the bottom of the
    // picture.
    const double t = (y - road_top) / (height - road_top);
    Rgb c = ramp({{0.0, {0.26, 0.15, 0.20}}, {1.0, {0.10, 0.06, 0.10}}}, t);
    // Grain of the asphalt.
    c = c * (0.85 + 0.3 * noise2(x / 2.5, y / 2.5));
    // The sun's reflection on the road.
    c = c + Rgb{0.75, 0.42, 0.18} * (0.5 * std::exp(-std::pow((x - sun_x) / 90.0, 2)) * (1 - t * 0.6));
    // Edge line at the top and a dashed centre line.
    if (y < road_top + 3)
        c = mix(c, Rgb{0.85, 0.75, 0.60}, 0.8);
    // Dashes of 44 pixels with gaps of 36; the shift by 10 starts the picture inside a dash, which
    // ends at x 34, and the next covers 70 to 114.
    if (std::fabs(y - 468) < 2.2 && std::fmod(x + 10, 80) < 44)
        c = mix(c, Rgb{0.95, 0.82, 0.45}, 0.85);
    return c;
}

// The silhouette: near black, with the rim facing the sun lit orange.
Rgb silhouette(double x, double y)
{
    // Distance toward the sun: points whose neighbour nearer the sun is
    // outside the shape make the lit rim.
    const double dx = sun_x - x, dy = sun_y - y;
    // len is never zero in this render: samples lie at odd multiples of 1/8 pixel, while the sun's
    // centre has whole coordinates.
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    // Counts how many of the points 1 and 2 pixels nearer the sun are uncovered: one gives a blend
    // of 0.5 with the orange, two give 0.75, so the rim is at most about 2 pixels deep and fades
    // inward.
    int lit = 0;
    for (int step = 1; step <= 2; ++step)
        if (!in_silhouette({x + ux * step, y + uy * step}))
            ++lit;
    Rgb c{0.035, 0.02, 0.05};
    if (lit > 0)
        c = mix(c, Rgb{1.0, 0.62, 0.28}, 0.25 + 0.25 * lit);
    // The headlamp glass catches the light.
    if (std::hypot(x - 440, y - 304) < 5)
        c = Rgb{1.0, 0.92, 0.7};
    return c;
}

Rgb shadow_on_road(double x, double y, Rgb c)
{
    // A soft shadow under the machine, thrown toward the viewer.
    const double d = std::hypot((x - 330) / 200.0, (y - road_ground - 4) / 9.0);
    // An ellipse centred at 330, 462, with half axes 200 and 9. The road keeps 45 percent of its
    // light inside 0.6 of that size and all of it from 1.1 outward.
    return c * (0.45 + 0.55 * smooth(0.6, 1.1, d));
}

Rgb scene(double x, double y)
{
    // The order of the tests is the depth order: machine and rider hide all else, the near ridge
    // hides the far one, and both hide the sun. The backdrop functions rely on it for their ranges
    // of y.
    const Point p{x, y};
    if (in_silhouette(p))
        return silhouette(x, y);
    if (y < horizon) {
        if (y > near_ridge(x))
            return mountains(x, y, true);
        if (y > far_ridge(x))
            return mountains(x, y, false);
        if (in_sun(x, y))
            return sun(x, y);
        return sky(x, y);
    }
    if (y < road_top)
        return plain(x, y);
    return shadow_on_road(x, y, road(x, y));
}

// ---------------------------------------------------------------------------
// Reduction to 256 colours.

using Pixel = std::array<uint8_t, 3>;

// Median cut: split the box with the widest channel range at its median
// until there are 256 boxes; each colour is its box's mean.
std::vector<Pixel> median_cut(const std::vector<Pixel>& pixels, size_t colours)
{
    // widest and range describe members only after measure(), so it must run again after each
    // change to them.
    struct Box {
        std::vector<Pixel> members;
        int widest = 0;
        int range = 0;
        void measure()
        {
            // Starting below zero lets the first channel win even in a box of one colour, which
            // then has range 0.
            range = -1;
            for (int c = 0; c < 3; ++c) {
                int lo = 255, hi = 0;
                for (const auto& p : members) {
                    lo = std::min<int>(lo, p[c]);
                    hi = std::max<int>(hi, p[c]);
                }
                if (hi - lo > range) {
                    range = hi - lo;
                    widest = c;
                }
            }
        }
    };
    std::vector<Box> boxes(1);
    boxes[0].members = pixels;
    boxes[0].measure();
    while (boxes.size() < colours) {
        // The box to split: the largest range weighted by population.
        size_t pick = 0;
        double best = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // The root tempers the population: range 40 with 10000 pixels scores 400 times 10, or
            // 4000, and beats range 200 with 100 pixels, which scores 2000.
            const double score = boxes[i].range * std::sqrt(static_cast<double>(boxes[i].members.size()));
            if (boxes[i].members.size() > 1 && score > best) {
                best = score;
                pick = i;
            }
        }
        // Nothing is left to split: the remaining boxes hold one pixel or one repeated colour. The
        // palette is then padded with black.
        if (best <= 0)
            break;
        Box& b = boxes[pick];
        const int c = b.widest;
        // A picked box has at least two pixels, so both halves are non-empty and the means below
        // never divide by zero. Five pixels split into 2 and 3. Pixels equal to the median may
        // fall on both sides.
        auto mid = b.members.begin() + static_cast<long>(b.members.size() / 2);
        std::nth_element(b.members.begin(), mid, b.members.end(),
                         [c](const Pixel& l, const Pixel& r) { return l[c] < r[c]; });
        Box other;
        other.members.assign(mid, b.members.end());
        b.members.erase(mid, b.members.end());
        b.measure();
        other.measure();
        // This may move the vector's storage and leave b dangling, so all work on b is done before
        // it.
        boxes.push_back(std::move(other));
    }
    std::vector<Pixel> palette;
    for (const auto& b : boxes) {
        double s[3] = {0, 0, 0};
        for (const auto& p : b.members)
            for (int c = 0; c < 3; ++c)
                s[c] += p[c];
        const double n = static_cast<double>(b.members.size());
        palette.push_back({static_cast<uint8_t>(std::lround(s[0] / n)), static_cast<uint8_t>(std::lround(s[1] / n)),
                           static_cast<uint8_t>(std::lround(s[2] / n))});
    }
    while (palette.size() < colours)
        palette.push_back({0, 0, 0});
    // Dark to light, so the table reads as a ramp.
    std::sort(palette.begin(), palette.end(), [](const Pixel& a, const Pixel& b) {
        // Green weighs most and blue least, roughly as the eye sees brightness. Sorting has to
        // happen before any index is chosen, because indices refer to this final order.
        return a[0] * 3 + a[1] * 6 + a[2] < b[0] * 3 + b[1] * 6 + b[2];
    });
    return palette;
}

int nearest(const std::vector<Pixel>& palette, double r, double g, double b)
{
    // Full scan with squared differences weighted 3, 6, 1 like the sort. The inputs may lie
    // outside 0..255, since dithering adds error to them; on a tie the lower index wins.
    int best = 0;
    double best_d = 1e30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const double dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
        const double d = 3 * dr * dr + 6 * dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "assets/harley.gif";

    // Render with supersampling, plus a little film grain.
    std::vector<Pixel> image(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb sum;
            for (int sy = 0; sy < supersample; ++sy)
                for (int sx = 0; sx < supersample; ++sx)
                    sum = sum + scene(x + (sx + 0.5) / supersample, y + (sy + 0.5) / supersample);
            // Averaging happens before clamping, so samples brighter than white still count in
            // full at an edge.
            Rgb c = sum * (1.0 / (supersample * supersample));
            // Vignette.
            const double vx = (x - width / 2.0) / (width / 2.0), vy = (y - height / 2.0) / (height / 2.0);
            // Darkens by distance from the centre: a corner has 0.6 + 0.8 = 1.4, whose power 1.3
            // is about 1.55, so it keeps about 57 percent of its light.
            c = c * (1.0 - 0.28 * std::pow(vx * vx * 0.6 + vy * vy * 0.8, 1.3));
            // One value for all three channels, at most about 3 levels of 255 either way, so the
            // grain changes brightness only.
            const double grain = (hash(x, y + 7777) - 0.5) * 0.025;
            image[static_cast<size_t>(y) * width + x] = {
                static_cast<uint8_t>(std::lround(255 * clamp01(c.r + grain))),
                static_cast<uint8_t>(std::lround(255 * clamp01(c.g + grain))),
                static_cast<uint8_t>(std::lround(255 * clamp01(c.b + grain)))};
        }

    const std::vector<Pixel> palette = median_cut(image, 256);

    // Floyd-Steinberg error diffusion onto the palette, serpentine.
    std::vector<std::array<double, 3>> work(image.size());
    // Doubles, because the diffused error is fractional and may push a channel below 0 or above
    // 255.
    for (size_t i = 0; i < image.size(); ++i)
        work[i] = {double(image[i][0]), double(image[i][1]), double(image[i][2])};
    std::vector<GifByteType> indices(image.size());
    for (int y = 0; y < height; ++y) {
        const bool ltr = (y % 2) == 0;
        for (int k = 0; k < width; ++k) {
            const int x = ltr ? k : width - 1 - k;
            const size_t i = static_cast<size_t>(y) * width + x;
            auto& w = work[i];
            const int idx = nearest(palette, w[0], w[1], w[2]);
            indices[i] = static_cast<GifByteType>(idx);
            const double err[3] = {w[0] - palette[idx][0], w[1] - palette[idx][1], w[2] - palette[idx][2]};
            auto spread = [&](int dx, int dy, double f) {
                // Odd rows run right to left, so dx is mirrored and the error still goes to pixels
                // not yet visited. Shares that fall off the sides or the bottom are dropped.
                const int nx = x + (ltr ? dx : -dx), ny = y + dy;
                if (nx < 0 || nx >= width || ny >= height)
                    return;
                auto& n = work[static_cast<size_t>(ny) * width + nx];
                for (int c = 0; c < 3; ++c)
                    n[c] += err[c] * f;
            };
            // The four shares add up to 16/16, so away from the borders the whole error is passed
            // on.
            spread(1, 0, 7 / 16.0);
            spread(-1, 1, 3 / 16.0);
            spread(0, 1, 5 / 16.0);
            spread(1, 1, 1 / 16.0);
        }
    }

    int error = 0;
    // The false lets an existing file be overwritten.
    GifFileType* gif = EGifOpenFileName(out, false, &error);
    if (gif == nullptr) {
        std::fprintf(stderr, "make-harley: cannot write %s: %s\n", out, GifErrorString(error));
        return 1;
    }
    std::array<GifColorType, 256> colours{};
    for (size_t i = 0; i < 256; ++i)
        colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Selects GIF89; it must come before the screen descriptor, which writes the header.
    EGifSetGifVersion(gif, true);
    // The palette goes out as the global colour table, and the null map makes the image use it.
    // After a failure the remaining steps are skipped.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, &indices[static_cast<size_t>(y) * width], width) == GIF_OK;
    GifFreeMapObject(map);
    // The close is the left operand, so it runs even when an earlier write failed.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) {
        std::fprintf(stderr, "make-harley: writing %s failed: %s\n", out, GifErrorString(error));
        return 1;
    }
    std::printf("make-harley: wrote %s (%dx%d, 256 colours)\n", out, width, height);
    return 0;
}
