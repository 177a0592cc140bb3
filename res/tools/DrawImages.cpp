// Draws the program's pictures into a folder: the main toolbar's strips (normal and hot), the
// menu images, the program and tray icons, the band background and the frames of the busy
// animation. make-images.sh builds and runs it and assembles the animation.
//
// Usage: DrawImages OUTPUT_FOLDER

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Colours and cairo objects

struct Rgb {
    // Channels run from 0 to 1 and are straight, not premultiplied; alpha is passed separately
    // wherever it is needed.
    double r;
    double g;
    double b;
};

// Splits 0xRRGGBB into channels divided by 255, so 0xfce94f becomes about (0.988, 0.914, 0.310).
// Being constexpr, it lets the palettes below be compile-time constants. Bits above the low 24 are
// ignored.
constexpr Rgb Hex(unsigned value) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// Linear blend: t = 0 gives a and t = 1 gives b. t is not clamped, so a value outside 0 to 1 would
// push channels out of range; the callers here keep it inside.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A palette in the manner of the classic desktop icon themes: light, middle and dark tones.
namespace tone {
// Within a hue a higher number is a darker tone, which is why gradients usually run from a low
// number to a high one and outlines take the highest.
constexpr Rgb kButter1 = Hex(0xfce94f), kButter3 = Hex(0xc4a000);
constexpr Rgb kChocolate1 = Hex(0xe9b96e), kChocolate2 = Hex(0xc17d11), kChocolate3 = Hex(0x8f5902);
constexpr Rgb kGreen1 = Hex(0x8ae234), kGreen2 = Hex(0x73d216), kGreen3 = Hex(0x4e9a06);
constexpr Rgb kBlue1 = Hex(0x729fcf), kBlue2 = Hex(0x3465a4), kBlue3 = Hex(0x204a87);
constexpr Rgb kRed2 = Hex(0xcc0000), kRed3 = Hex(0xa40000);
constexpr Rgb kGrey1 = Hex(0xeeeeec), kGrey2 = Hex(0xd3d7cf), kGrey3 = Hex(0xbabdb6),
              kGrey4 = Hex(0x888a85), kGrey5 = Hex(0x555753), kGrey6 = Hex(0x2e3436);
constexpr Rgb kWhite = Hex(0xffffff);
}  // namespace tone

using namespace tone;

// The deleters let unique_ptr own cairo objects. Cairo counts references: a context holds its own
// on its target surface, and a set source holds one on its pattern, so the owners may go out of
// scope in either order.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A new ARGB32 image starts fully transparent. Its pixels are native-endian 32-bit words with
// alpha in the top byte and premultiplied colour below, which is the layout that the per-pixel
// code in RenderGlobe, AdjustColours, BandBackground and MatteForGif reads and writes.
Surface NewSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Context NewContext(cairo_surface_t* surface) {
    return Context(cairo_create(surface));
}

// Replaces whatever pattern or surface was the source; the colour then stays in force until the
// next source is set or a cairo_restore brings back the earlier one.
void SetColour(cairo_t* cr, Rgb colour, double alpha = 1.0) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

// Only the direction from the first point to the second matters, since colour is constant across
// it; callers therefore pass x = 0 at both ends for a vertical gradient. Past either end cairo
// continues the end colour.
Pattern Linear(double x0, double y0, double x1, double y1, Rgb from, Rgb to) {
    Pattern pattern(cairo_pattern_create_linear(x0, y0, x1, y1));
    cairo_pattern_add_color_stop_rgb(pattern.get(), 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(pattern.get(), 1, to.r, to.g, to.b);
    return pattern;
}

// Both circles share a centre and the inner one has radius 0, so the blend starts at a point.
// Callers place that point up and left of the shape's middle to suggest light from there. Beyond
// the radius the outer colour continues.
Pattern Radial(double cx, double cy, double radius, Rgb inner, Rgb outer) {
    Pattern pattern(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius));
    cairo_pattern_add_color_stop_rgb(pattern.get(), 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(pattern.get(), 1, outer.r, outer.g, outer.b);
    return pattern;
}

// Fills the current path with the pattern, lights its inner edge and outlines it.
void Shade(cairo_t* cr, const Pattern& fill, Rgb outline, double highlight = 0.45,
           double width = 1.0) {
    // The path must already be complete. Each step but the last keeps it, because the fill, the
    // highlight and the outline all use the same path.
    cairo_set_source(cr, fill.get());
    cairo_fill_preserve(cr);
    if (highlight > 0) {
        cairo_save(cr);
        // A stroke is centred on the path, so clipping to the shape leaves only its inner half.
        // With width 1 the highlight is stroked 2 wide and reaches 1 unit inwards; the outline
        // then covers the outer half unit of that, leaving a light band half a unit wide.
        cairo_clip_preserve(cr);
        cairo_set_line_width(cr, 2.0 * width);
        SetColour(cr, kWhite, highlight);
        cairo_stroke_preserve(cr);
        // Lifts the clip, which would otherwise cut off the outer half of the outline. The path is
        // not part of cairo's saved state, so it survives the restore.
        cairo_restore(cr);
    }
    cairo_set_line_width(cr, width);
    SetColour(cr, outline);
    // This stroke consumes the path, so the next shape starts from an empty one. Shapes placed at
    // coordinates ending in .5 get a one-unit outline that covers whole pixels instead of blurring
    // over two.
    cairo_stroke(cr);
}

// The four arcs run clockwise on screen, since y points down, and cairo_arc draws the straight
// sides itself by joining each arc to the current point. r must be at most half of w and of h, or
// the arcs would overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without this the first arc would be joined by a line to the end of any path already begun.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Appends one closed subpath and does not clear what is already there. LetterA relies on this to
// combine its outline and its hole in one path.
void Polygon(cairo_t* cr, std::initializer_list<std::array<double, 2>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) {
            cairo_move_to(cr, x, y);
            first = false;
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

// A soft shadow under an object standing on the bottom edge.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Scaling a unit circle makes the ellipse and stretches the radial gradient with it, so the
    // shadow fades to nothing exactly at the edge. For rx = 10 and ry = 2 it is 20 wide and 4
    // high.
    cairo_scale(cr, rx, ry);
    Pattern pattern(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
    cairo_pattern_add_color_stop_rgba(pattern.get(), 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 1, 0, 0, 0, 0);
    cairo_set_source(cr, pattern.get());
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// The globe, rendered per pixel so that it can turn

struct LandMass {
    // East and north are positive. The half sizes are the scale of a soft falloff and not a hard
    // edge: IsLand decides where the coast ends up.
    double longitude;  // degrees
    double latitude;
    double halfWidth;  // degrees of longitude
    double halfHeight;
};

// A loose world map: enough to read as continents at twenty pixels.
constexpr std::array kLand{
    LandMass{-100, 50, 30, 18}, LandMass{-80, 35, 12, 10},  LandMass{-110, 30, 10, 10},
    LandMass{-100, 22, 8, 8},   LandMass{-85, 12, 5, 5},    LandMass{-42, 72, 12, 8},
    LandMass{-60, -5, 16, 14},  LandMass{-62, -25, 12, 14}, LandMass{-68, -45, 6, 10},
    LandMass{15, 52, 18, 9},    LandMass{25, 60, 10, 8},    LandMass{18, 12, 22, 14},
    LandMass{25, -8, 14, 14},   LandMass{25, -25, 9, 9},    LandMass{70, 55, 35, 14},
    LandMass{110, 55, 25, 14},  LandMass{95, 35, 25, 12},   LandMass{78, 20, 8, 10},
    LandMass{105, 15, 8, 8},    LandMass{45, 25, 9, 8},     LandMass{115, -2, 10, 4},
    LandMass{133, -25, 15, 9},  LandMass{138, 37, 3, 7},
};

// Brings an angle into -180 to 180, so that a difference of longitudes takes the short way round:
// 190 becomes -170. Turned longitudes that lie far below -180 are handled as well.
double Wrap(double degrees) {
    return std::remainder(degrees, 360.0);
}

// Each mass adds a bell-shaped bump, and a point is land where the sum passes a threshold. Near
// masses add up and so merge into one coast. A mass alone ends at about 0.97 of its half size,
// where exp(-1.6 * 0.946) is 0.22.
bool IsLand(double longitude, double latitude) {
    // Two waves that roughen the coastline. Together they stay within 0.28 either way, so the
    // threshold below moves between about 0.136 and 0.304.
    const double ripple = 0.18 * std::sin(longitude * 0.21) * std::cos(latitude * 0.27) +
                          0.1 * std::sin(longitude * 0.53 + latitude * 0.4);
    double field = 0;
    for (const LandMass& land : kLand) {
        const double dx = Wrap(longitude - land.longitude) / land.halfWidth;
        const double dy = (latitude - land.latitude) / land.halfHeight;
        field += std::exp(-1.6 * (dx * dx + dy * dy));
    }
    return field > 0.22 + ripple * 0.3;
}

namespace globe {
// Deep is the tone without light and the plain name the tone in full diffuse light; Lit is blended
// in only where the light is strongest.
constexpr Rgb kOceanLit = Hex(0x8cc8ff), kOcean = Hex(0x3d86dc), kOceanDeep = Hex(0x1b4f9a);
constexpr Rgb kLandLit = Hex(0xa6e35a), kLand = Hex(0x5aae2a), kLandDeep = Hex(0x2f6b12);
constexpr Rgb kRim = Hex(0x173f7a);
}  // namespace globe

// Returns a square surface of `size` pixels with a globe of `radius` at its centre, turned by
// `turn` degrees of longitude.
Surface RenderGlobe(int size, double radius, double turn) {
    Surface surface = NewSurface(size, size);
    // Cairo requires a flush before its pixels are touched directly, and the mark_dirty call at
    // the end tells it that they have changed.
    cairo_surface_flush(surface.get());
    unsigned char* const data = cairo_image_surface_get_data(surface.get());
    // The stride is in bytes and may be larger than four times the width, so rows are located by
    // bytes and only then treated as 32-bit words.
    const int stride = cairo_image_surface_get_stride(surface.get());
    const double centre = size / 2.0;
    // Twenty-five samples per pixel smooth both the disc's edge and the coastlines.
    constexpr int kSamples = 5;
    // Light from the upper left, in front.
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    // Tilts the globe by 18 degrees, which puts latitude 18 north at the centre of the disc.
    const double tilt = 18.0 * kPi / 180.0;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at 0.1, 0.3, 0.5, 0.7 and 0.9 of a pixel, and dividing by the
                    // radius puts them on a unit disc. With size 22 and radius 9.6, the first
                    // sample of column 20 is at (20.1 - 11) / 9.6, about 0.95.
                    const double x = (px + (sx + 0.5) / kSamples - centre) / radius;
                    const double y = (py + (sy + 0.5) / kSamples - centre) / radius;
                    const double d2 = x * x + y * y;
                    // A sample off the disc adds neither colour nor coverage, which makes edge
                    // pixels partly transparent.
                    if (d2 > 1.0) {
                        continue;
                    }
                    // Height of the unit sphere above the disc, towards the viewer. Because (x, y,
                    // z) has length 1, it also serves as the surface normal for the lighting.
                    const double z = std::sqrt(1.0 - d2);
                    // Tilt the axis towards the viewer so the north shows a little.
                    const double ty = y * std::cos(tilt) - z * std::sin(tilt);
                    const double tz = y * std::sin(tilt) + z * std::cos(tilt);
                    // The minus sign is there because y grows downwards while latitude grows
                    // northwards. The clamp keeps rounding from handing asin a value just beyond
                    // 1, which would give NaN.
                    const double latitude = -std::asin(std::clamp(ty, -1.0, 1.0)) * 180 / kPi;
                    // The centre of the disc shows longitude -turn, so a turn of -15 brings 15
                    // degrees east to the front. A growing turn moves the land to the right.
                    const double longitude = std::atan2(x, tz) * 180 / kPi - turn;
                    const bool land = IsLand(longitude, latitude);
                    // Uses the untilted, unturned normal, so the light stays fixed to the viewer
                    // while the map moves beneath it.
                    const double diffuse = std::max(0.0, x * lx + y * ly + z * lz);
                    // The gain of 1.4 reaches full tone at a diffuse value of about 0.71, close to
                    // where the highlight blend below takes over.
                    const double lit = std::min(1.0, diffuse * 1.4);
                    Rgb base = land ? Mix(globe::kLandDeep, globe::kLand, lit)
                                    : Mix(globe::kOceanDeep, globe::kOcean, lit);
                    // The light vector is about 0.9975 long, so diffuse never exceeds that and the
                    // blend factor stays just under 1.
                    if (diffuse > 0.7) {
                        base = Mix(base, land ? globe::kLandLit : globe::kOceanLit,
                                   (diffuse - 0.7) / 0.3);
                    }
                    // Darken towards the rim, then a small specular spot.
                    base = Mix(base, globe::kRim, std::pow(1.0 - z, 3.0) * 0.6);
                    // Halfway vector between the light and the viewer, who looks along z, as in
                    // Blinn-Phong shading. The spot is centred where the normal matches it, at
                    // about x = -0.24, y = -0.30. The power of 40 keeps it small and the factor
                    // limits it to 55 percent white.
                    const double hx = lx, hy = ly, hz = lz + 1.0;
                    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
                    const double specular =
                        std::pow(std::max(0.0, (x * hx + y * hy + z * hz) / hn), 40.0) * 0.55;
                    base = Mix(base, kWhite, specular);
                    r += base.r;
                    g += base.g;
                    b += base.b;
                    a += 1;
                }
            }
            // Divides by the full sample count and not by the hits: a pixel with 10 of its 25
            // samples on the disc gets alpha 0.4, stored as 102, and its colour sums shrink to
            // match.
            constexpr double kCount = kSamples * kSamples;
            auto* const pixel = reinterpret_cast<uint32_t*>(data + py * stride) + px;
            // Premultiplied: the sums already weigh each colour by its coverage.
            const auto channel = [](double v) {
                return static_cast<uint32_t>(std::lround(v * 255));
            };
            *pixel = channel(a / kCount) << 24 | channel(r / kCount) << 16 |
                     channel(g / kCount) << 8 | channel(b / kCount);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Paints a globe centred at (cx, cy) with a thin rim line.
void PaintGlobe(cairo_t* cr, double cx, double cy, double radius, double turn,
                double rimWidth = 1.0) {
    // Leaves at least one pixel of room on each side for the smoothed edge. A radius of 9.6 gives
    // ceil(21.2) = 22, so a globe centred at 11 lands exactly on the pixel grid; other centres may
    // fall between pixels and are resampled.
    const int size = static_cast<int>(std::ceil(radius * 2 + 2));
    const Surface sphere = RenderGlobe(size, radius, turn);
    cairo_save(cr);
    cairo_set_source_surface(cr, sphere.get(), cx - size / 2.0, cy - size / 2.0);
    cairo_paint(cr);
    // Pulling the circle in by half the line width keeps the rim's outer edge at the radius, so
    // the line also covers the ragged edge of the sphere. No path may be open here, or the arc
    // would be joined to it.
    cairo_arc(cr, cx, cy, radius - rimWidth / 2, 0, 2 * kPi);
    cairo_set_line_width(cr, rimWidth);
    SetColour(cr, globe::kRim, 0.85);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// Shapes shared by several pictures

// A sheet of paper with its top right corner folded.
void Page(cairo_t* cr, double x, double y, double w, double h, double fold) {
    // Drops any path left behind, because Polygon would otherwise add the sheet to it.
    cairo_new_path(cr);
    Polygon(cr, {{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}});
    Shade(cr, Linear(x, y, x + w, y + h, kWhite, kGrey2), kGrey4, 0.9);
    // The flap is the triangle below the cut corner. It is drawn after the sheet so that its two
    // inner edges show as outlines on the paper.
    Polygon(cr, {{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}});
    Shade(cr, Linear(x + w - fold, y, x + w, y + fold, kGrey1, kGrey3), kGrey4, 0);
}

// Ruled lines on a page.
void TextLines(cairo_t* cr, double x, double y, double w, int count, double gap, Rgb colour) {
    cairo_set_line_width(cr, 1.0);
    SetColour(cr, colour, 0.9);
    for (int line = 0; line < count; ++line) {
        // The third line of each group of three is cut to 60 percent, like the end of a paragraph.
        const double width = (line % 3 == 2) ? w * 0.6 : w;
        cairo_move_to(cr, x, y + line * gap + 0.5);
        cairo_line_to(cr, x + width, y + line * gap + 0.5);
    }
    // The lines are separate subpaths of one path, so a single stroke draws them; with a count of
    // 0 it draws nothing.
    cairo_stroke(cr);
}

// A left-pointing arrow filling the box; mirrored when pointing right.
void Arrow(cairo_t* cr, double x, double y, double w, double h, bool right) {
    cairo_save(cr);
    // The pair of calls maps a point px to 2x + w - px, which mirrors the arrow within its own
    // box. For x = 2.5 and w = 17 the tip moves from 2.5 to 19.5.
    if (right) {
        cairo_translate(cr, 2 * x + w, 0);
        cairo_scale(cr, -1, 1);
    }
    const double mid = y + h / 2;
    // The head's back edge lies half the height plus 0.5 behind the tip: 8 units for a height of
    // 15. The shaft value is half the thickness, so that arrow's shaft is 3 above and 3 below the
    // middle.
    const double head = x + h / 2 + 0.5;
    const double shaft = h * 0.2;
    Polygon(cr, {{x, mid},
                 {head, y},
                 {head, mid - shaft},
                 {x + w, mid - shaft},
                 {x + w, mid + shaft},
                 {head, mid + shaft},
                 {head, y + h}});
    // Points are transformed when they are added, so the mirrored path stays in place after the
    // restore, and Shade works in ordinary coordinates.
    cairo_restore(cr);
    Shade(cr, Linear(0, y, 0, y + h, kGreen1, kGreen3), Hex(0x3a7a06), 0.5);
}

// A rounded magnifying glass: the lens centred at (cx, cy), the handle pointing down right.
void Magnifier(cairo_t* cr, double cx, double cy, double radius, double handle,
               const std::function<void()>& lensContent) {
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    // Handle.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The handle goes first and starts just outside the lens, so that the glass and the rim cover
    // its rounded inner end.
    cairo_move_to(cr, cx + (radius + 1) * c, cy + (radius + 1) * s);
    cairo_line_to(cr, cx + (radius + handle) * c, cy + (radius + handle) * s);
    // The dark stroke is 1.6 wider than the one laid over the same path next, which leaves a dark
    // edge of 0.8 on each side.
    cairo_set_line_width(cr, radius * 0.62 + 1.4);
    SetColour(cr, kGrey6);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, radius * 0.62 - 0.2);
    // The temporary pattern dies at the end of this statement, but cairo has taken its own
    // reference to it and keeps it as the source.
    cairo_set_source(
        cr, Linear(cx, cy, cx + radius + handle, cy + radius + handle, kGrey4, kGrey6).get());
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Glass and what shows through it.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    // Confines the tint, the content and the shine to the lens until the restore, and also empties
    // the path.
    cairo_clip(cr);
    SetColour(cr, Hex(0xdbe9f8), 0.75);
    cairo_paint(cr);
    // Runs immediately, so a callback may capture the caller's context. It must leave no open path
    // and balance its own saves, since the rim is drawn with the same context afterwards.
    lensContent();
    // Painted after the content so that the reflection lies on top of it, strong at the upper left
    // and almost gone by the middle of the lens.
    Pattern shine(cairo_pattern_create_linear(cx - radius, cy - radius, cx + radius, cy + radius));
    cairo_pattern_add_color_stop_rgba(shine.get(), 0, 1, 1, 1, 0.65);
    cairo_pattern_add_color_stop_rgba(shine.get(), 0.5, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(shine.get(), 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, shine.get());
    cairo_paint(cr);
    cairo_restore(cr);
    // Rim.
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.6);
    cairo_set_source(
        cr, Linear(cx - radius, cy - radius, cx + radius, cy + radius, kGrey3, kGrey6).get());
    cairo_stroke(cr);
}

// A five-pointed star centred at (cx, cy).
void Star(cairo_t* cr, double cx, double cy, double outer, double inner) {
    cairo_new_path(cr);
    // Ten corners 36 degrees apart, alternating between the outer and the inner radius. The start
    // at -90 degrees is straight up because y points down, so the star stands on two points.
    for (int point = 0; point < 10; ++point) {
        const double angle = -kPi / 2 + point * kPi / 5;
        const double radius = (point % 2 == 0) ? outer : inner;
        const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (point == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    Shade(cr, Linear(cx, cy - outer, cx, cy + outer, kButter1, kButter3), kButter3, 0.6);
}

// A folder, closed or opened towards the viewer.
void Folder(cairo_t* cr, double x, double y, double w, double h, bool open) {
    // The back panel with its tab is drawn first and the front over it. A width of 17 gives a tab
    // about 6.5 wide.
    const double tab = w * 0.38;
    Polygon(cr, {{x, y + 1.5},
                 {x + 1, y},
                 {x + tab, y},
                 {x + tab + 1.5, y + 2},
                 {x + w, y + 2},
                 {x + w, y + h},
                 {x, y + h}});
    Shade(cr, Linear(0, y, 0, y + h, Hex(0xd8b560), Hex(0xb28920)), Hex(0x8f6a10), 0.35);
    // The open front starts 40 percent of the way down, with its top edge shifted to the right, so
    // it seems to lean forward and more of the back shows. The closed front starts 4 units down
    // and leaves only the tab and a strip visible.
    if (open) {
        Polygon(cr, {{x + 3, y + h * 0.4}, {x + w + 1.5, y + h * 0.4}, {x + w, y + h}, {x, y + h}});
    } else {
        cairo_rectangle(cr, x, y + 4, w, h - 4);
    }
    Shade(cr, Linear(0, y + 4, 0, y + h, Hex(0xfce37a), Hex(0xe3b52b)), Hex(0x9c7412), 0.55);
}

// A printer with a sheet coming out of the top.
void Printer(cairo_t* cr, double x, double y, double w, double h) {
    // Drawing order gives the depth. The upper sheet reaches to half the height while the body
    // starts at 42 percent, so the body hides the sheet's lower end; the sheet in front is drawn
    // after the body.
    const double body = y + h * 0.42;
    cairo_rectangle(cr, x + w * 0.22 + 0.5, y + 0.5, w * 0.56, h * 0.5);
    Shade(cr, Linear(0, y, 0, body, kWhite, kGrey1), kGrey4, 0);
    RoundedRect(cr, x + 0.5, body + 0.5, w - 1, h * 0.4, 1.5);
    Shade(cr, Linear(0, body, 0, body + h * 0.4, kGrey1, kGrey3), kGrey5, 0.7);
    cairo_rectangle(cr, x + w * 0.18 + 0.5, y + h * 0.74 + 0.5, w * 0.64, h * 0.26 - 1);
    Shade(cr, Linear(0, y + h * 0.74, 0, y + h, kWhite, kGrey2), kGrey4, 0);
    cairo_rectangle(cr, x + w - 4.0, body + 2.5, 1.6, 1.4);
    SetColour(cr, kGreen2);
    cairo_fill(cr);
}

// A floppy disk.
void Disk(cairo_t* cr, double x, double y, double s) {
    Polygon(cr, {{x, y}, {x + s - 2.5, y}, {x + s, y + 2.5}, {x + s, y + s}, {x, y + s}});
    Shade(cr, Linear(0, y, 0, y + s, Hex(0x5b88c6), kBlue3), Hex(0x17375f), 0.45);
    // The two pale plates are fractions of s, which lets one function serve the 15-unit and
    // 12-unit disks. The cut corner stays 2.5 units at both sizes.
    cairo_rectangle(cr, x + s * 0.25, y + 0.5, s * 0.5, s * 0.32);
    Shade(cr, Linear(0, y, 0, y + s * 0.3, kGrey1, kGrey3), kGrey5, 0);
    cairo_rectangle(cr, x + s * 0.18, y + s * 0.55, s * 0.64, s * 0.45 - 0.5);
    Shade(cr, Linear(0, y + s * 0.55, 0, y + s, kWhite, kGrey2), kGrey4, 0);
}

// A window with a title bar.
void Window(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRect(cr, x, y, w, h, 1.5);
    Shade(cr, Linear(0, y, 0, y + h, kWhite, kGrey2), kGrey5, 0.8);
    // Inset by one so that the window's outline stays visible around the title bar.
    cairo_rectangle(cr, x + 1, y + 1, w - 2, h * 0.26);
    cairo_set_source(cr, Linear(0, y, 0, y + h * 0.3, kBlue1, kBlue2).get());
    cairo_fill(cr);
}

// A bold plus sign.
void Plus(cairo_t* cr, double cx, double cy, double arm, double thickness) {
    // arm is measured from the centre to a tip, while thickness is the full width of a bar. An arm
    // of 4.5 and a thickness of 3 give a plus 9 units across. arm must be greater than half the
    // thickness for the twelve corners to keep their order.
    const double t = thickness / 2;
    Polygon(cr, {{cx - t, cy - arm},
                 {cx + t, cy - arm},
                 {cx + t, cy - t},
                 {cx + arm, cy - t},
                 {cx + arm, cy + t},
                 {cx + t, cy + t},
                 {cx + t, cy + arm},
                 {cx - t, cy + arm},
                 {cx - t, cy + t},
                 {cx - arm, cy + t},
                 {cx - arm, cy - t},
                 {cx - t, cy - t}});
    Shade(cr, Linear(0, cy - arm, 0, cy + arm, kGreen1, kGreen3), Hex(0x3a7a06), 0.4);
}

// The outline of the brand's T with rounded corners, its top bar spanning w.
void BrandTPath(cairo_t* cr, double cx, double top, double w, double h) {
    const double bar = h * 0.3;
    const double stem = w * 0.34;
    // Tying the radius to the thinner of bar and stem keeps two corners from meeting. For the
    // 32-pixel icon the bar is about 5.6 and the stem 6.7, so r is about 1.7.
    const double r = std::min(bar, stem) * 0.3;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w / 2 + r, top);
    cairo_line_to(cr, cx + w / 2 - r, top);
    cairo_arc(cr, cx + w / 2 - r, top + r, r, -kPi / 2, 0);
    cairo_line_to(cr, cx + w / 2, top + bar - r);
    cairo_arc(cr, cx + w / 2 - r, top + bar - r, r, 0, kPi / 2);
    // The inner corners, where the bar meets the stem, stay square; only the outer corners are
    // rounded.
    cairo_line_to(cr, cx + stem / 2, top + bar);
    cairo_line_to(cr, cx + stem / 2, top + h - r);
    cairo_arc(cr, cx + stem / 2 - r, top + h - r, r, 0, kPi / 2);
    cairo_line_to(cr, cx - stem / 2 + r, top + h);
    cairo_arc(cr, cx - stem / 2 + r, top + h - r, r, kPi / 2, kPi);
    cairo_line_to(cr, cx - stem / 2, top + bar);
    cairo_line_to(cr, cx - w / 2 + r, top + bar);
    cairo_arc(cr, cx - w / 2 + r, top + bar - r, r, kPi / 2, kPi);
    cairo_line_to(cr, cx - w / 2, top + r);
    cairo_arc(cr, cx - w / 2 + r, top + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The brand's orange T with a soft shadow below it.
void BrandT(cairo_t* cr, double cx, double top, double w, double h, double outline) {
    // The shadow's offset follows the outline and so grows with the icon: 1.2 down and about 0.5
    // across for an outline of 1. It is filled first so that the letter covers most of it.
    const double drop = outline * 1.2;
    BrandTPath(cr, cx + drop * 0.4, top + drop, w, h);
    SetColour(cr, Hex(0x0b2447), 0.35);
    cairo_fill(cr);
    BrandTPath(cr, cx, top, w, h);
    Shade(cr, Linear(0, top, 0, top + h, Hex(0xffc266), Hex(0xe8730c)), Hex(0x9a4a05), 0.5,
          outline);
}

// ---------------------------------------------------------------------------------------------
// The main toolbar's pictures, 22 x 20 each

constexpr int kToolWidth = 22;
// The Tool functions draw in fixed coordinates for this cell. Changing the size moves the cells in
// the strip but does not scale the pictures, which would be cut off or leave a gap.
constexpr int kToolHeight = 20;

void ToolBack(cairo_t* cr) {
    Arrow(cr, 2.5, 2.5, 17, 15, false);
}

void ToolForward(cairo_t* cr) {
    Arrow(cr, 2.5, 2.5, 17, 15, true);
}

void ToolStop(cairo_t* cr) {
    cairo_arc(cr, 11, 10, 8.5, 0, 2 * kPi);
    Shade(cr, Radial(9, 7, 10, Hex(0xf85c5c), kRed3), Hex(0x8a0000), 0.4);
    // The round cap is not reset here; Strip restores the context after each picture, so it does
    // not reach the next one.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.4);
    SetColour(cr, kWhite);
    cairo_move_to(cr, 7.8, 6.8);
    cairo_line_to(cr, 14.2, 13.2);
    cairo_move_to(cr, 14.2, 6.8);
    cairo_line_to(cr, 7.8, 13.2);
    cairo_stroke(cr);
}

// Two arrows chasing each other round a circle.
void TurningArrows(cairo_t* cr, double cx, double cy, double radius, double width) {
    for (int half = 0; half < 2; ++half) {
        // The arcs run from -162 to -72 degrees and from 18 to 108 degrees. Each is a quarter
        // circle, and the quarter left free after it makes room for the arrowhead.
        const double start = kPi * half - kPi * 0.9;
        const double end = start + kPi * 0.5;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, radius, start, end);
        // The wider dark stroke leaves an edge of 0.6 on each side of the lighter one drawn over
        // it.
        cairo_set_line_width(cr, width + 1.2);
        SetColour(cr, kBlue3);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, width);
        SetColour(cr, Hex(0x5a92dc));
        cairo_stroke(cr);
        // The head at the end of the arc, pointing along it.
        const double hx = cx + radius * std::cos(end), hy = cy + radius * std::sin(end);
        const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
        // The outward direction at the arc's end, used to spread the base of the head to both
        // sides of the line.
        const double nx = std::cos(end), ny = std::sin(end);
        // For a width of 1.9 the size is 2.66: the base is twice that across and the tip lies
        // about 4 beyond the arc. The small 0.3 offset moves the base back over the arc's end so
        // that no gap shows.
        const double size = width * 1.4;
        Polygon(cr, {{hx + tx * size * 1.5, hy + ty * size * 1.5},
                     {hx + nx * size - tx * 0.3, hy + ny * size - ty * 0.3},
                     {hx - nx * size - tx * 0.3, hy - ny * size - ty * 0.3}});
        Shade(cr, Linear(hx - size, hy - size, hx + size, hy + size, Hex(0x8fb8ea), kBlue2), kBlue3,
              0);
    }
}

void ToolRefresh(cairo_t* cr) {
    Page(cr, 2.5, 1.5, 12, 17, 4);
    TurningArrows(cr, 14, 12, 4.8, 1.9);
}

void ToolHome(cairo_t* cr) {
    // Painted first so that the house stands on it; the part of the ellipse below the 20-unit cell
    // is clipped away.
    GroundShadow(cr, 11, 18.5, 10, 2, 0.25);
    // Chimney, walls, door, window, roof.
    cairo_rectangle(cr, 14.5, 2.5, 2.5, 5);
    Shade(cr, Linear(0, 2, 0, 8, kChocolate1, kChocolate2), kChocolate3, 0);
    cairo_rectangle(cr, 4.5, 8.5, 13, 10);
    Shade(cr, Linear(0, 8, 0, 19, kGrey1, kGrey2), kGrey5, 0.8);
    cairo_rectangle(cr, 6.5, 12.5, 3.5, 6);
    Shade(cr, Linear(0, 12, 0, 19, kChocolate1, kChocolate2), kChocolate3, 0.3);
    cairo_rectangle(cr, 12.5, 11.5, 3, 3);
    Shade(cr, Linear(0, 11, 0, 15, kBlue1, kBlue2), kBlue3, 0.5);
    // The roof comes last because it has to cover the foot of the chimney and the top of the
    // walls.
    Polygon(cr, {{11, 1.5}, {21, 10}, {19, 11}, {11, 4.3}, {3, 11}, {1, 10}});
    Shade(cr, Linear(0, 1, 0, 11, Hex(0xef5b5b), kRed3), Hex(0x7a0000), 0.4);
}

void ToolSearch(cairo_t* cr) {
    // The globe is slightly smaller than the lens, 6.3 against 6.8, so a thin ring of tinted glass
    // remains around it.
    Magnifier(cr, 9, 8.5, 6.8, 6.5, [cr] { PaintGlobe(cr, 9, 8.5, 6.3, -15, 0.8); });
}

void ToolSource(cairo_t* cr) {
    Page(cr, 4.5, 1.5, 13, 17, 4.5);
}

void ToolPrint(cairo_t* cr) {
    Printer(cr, 1.5, 1.5, 19, 17);
}

// A bold capital A: two slanted strokes meeting in a flat top, joined by a bar.
void LetterA(cairo_t* cr, double x, double y, double w, double h) {
    const double apex = x + w / 2;
    const double flat = w * 0.24;   // width of the flat top
    const double stroke = w * 0.3;  // horizontal width of a leg
    // Horizontal run of a leg per unit of height. With w = 17 and h = 15 it is (8.5 - 2.04) / 15,
    // about 0.43.
    const double slope = (w / 2 - flat / 2) / h;
    // Gives the x of the right leg's inner edge at a height. Near the top it lies left of the
    // middle, meaning that the legs still overlap there; at the foot it equals x + w - stroke. The
    // left edge is its mirror image about the apex.
    const auto innerRight = [&](double atY) {
        return apex + flat / 2 - stroke + slope * (atY - y);
    };
    const auto innerLeft = [&](double atY) { return 2 * apex - innerRight(atY); };
    const double barTop = y + h * 0.55, barBottom = y + h * 0.72;
    // The height at which the inner edges meet, found by solving innerRight = apex. For the
    // toolbar's letter it is about 9.6, just above the bar's top at 10.75. It must stay above
    // barTop, or the hole would turn over.
    const double counterTop = y + (stroke - flat / 2) / slope;
    cairo_new_path(cr);
    Polygon(cr, {{x, y + h},
                 {apex - flat / 2, y},
                 {apex + flat / 2, y},
                 {x + w, y + h},
                 {x + w - stroke, y + h},
                 {innerRight(barBottom), barBottom},
                 {innerLeft(barBottom), barBottom},
                 {x + stroke, y + h}});
    Polygon(cr, {{apex, counterTop}, {innerRight(barTop), barTop}, {innerLeft(barTop), barTop}});
    // Both polygons run clockwise, so the default winding rule would fill the hole. Even-odd
    // leaves it open, and it also governs the clip in Shade, so the highlight follows the hole's
    // edge too.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    Shade(cr, Linear(0, y, 0, y + h, Hex(0x6f9be0), kBlue3), Hex(0x17375f), 0.35);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void ToolTextSize(cairo_t* cr) {
    LetterA(cr, 2.5, 2.5, 17, 15);
}

void ToolAddFavourite(cairo_t* cr) {
    Star(cr, 11, 10.5, 9, 3.8);
}

void ToolOrganise(cairo_t* cr) {
    Folder(cr, 2.5, 3.5, 17, 14, false);
}

void ToolNewWindow(cairo_t* cr) {
    Window(cr, 1.5, 2.5, 17, 14);
    // Drawn after the window so that the sign overlaps its lower right corner; it spans 11.5 to
    // 20.5 across and 10 to 19 down.
    Plus(cr, 16, 14.5, 4.5, 3);
}

// A yellow note pad with a ring binding and a pen lying across it.
void ToolNotePad(cairo_t* cr) {
    cairo_rectangle(cr, 2.5, 3.5, 13, 15);
    Shade(cr, Linear(0, 3, 0, 19, Hex(0xfff6a8), Hex(0xf2d64b)), Hex(0xb39000), 0.7);
    TextLines(cr, 4.5, 7, 9, 5, 2.3, Hex(0x9fb7d8));
    for (int ring = 0; ring < 4; ++ring) {
        // The rings stand at 4.5, 7.5, 10.5 and 13.5. Each reaches from 1.5 to 5.5 and so
        // straddles the pad's top edge at 3.5.
        const double rx = 4.5 + ring * 3;
        RoundedRect(cr, rx - 0.8, 1.5, 1.8, 4, 0.8);
        Shade(cr, Linear(rx, 1, rx + 2, 1, kGrey1, kGrey4), kGrey5, 0);
    }
    // The pen: body, grip and point along a diagonal.
    cairo_save(cr);
    // Moves the origin onto the pen and turns it about 48 degrees clockwise, so the parts below
    // can be drawn upright along the y axis. The point at (0, 7.8) lands near (9.7, 15.7), at the
    // lower left.
    cairo_translate(cr, 15.5, 10.5);
    cairo_rotate(cr, kPi / 4 + 0.05);
    cairo_rectangle(cr, -1.8, -9.5, 3.6, 13);
    Shade(cr, Linear(-2, 0, 2, 0, Hex(0x6f9fe0), kBlue3), Hex(0x17375f), 0.4);
    cairo_rectangle(cr, -1.8, 1.5, 3.6, 2);
    Shade(cr, Linear(-2, 0, 2, 0, kGrey2, kGrey4), kGrey5, 0);
    Polygon(cr, {{-1.8, 3.5}, {1.8, 3.5}, {0, 7.8}});
    Shade(cr, Linear(-2, 0, 2, 0, kChocolate1, kChocolate2), kChocolate3, 0);
    cairo_restore(cr);
}

void ToolSave(cairo_t* cr) {
    Disk(cr, 3.5, 2.5, 15);
}

void ToolFind(cairo_t* cr) {
    // The empty callback leaves plain tinted glass. The smaller lens and longer handle also set
    // this apart from the globe magnifier of ToolSearch.
    Magnifier(cr, 9, 8.5, 6.3, 7, [] {});
}

// Pictures 0 to 14 of the strips; 9 to 11, 13 and 14 are spares for future buttons.
const std::array<std::function<void(cairo_t*)>, 15> kToolPictures{
    ToolBack,     ToolForward,   ToolStop,    ToolRefresh,  ToolHome,
    ToolSearch,   ToolSource,    ToolPrint,   ToolTextSize, ToolAddFavourite,
    ToolOrganise, ToolNewWindow, ToolNotePad, ToolSave,     ToolFind,
};

// ---------------------------------------------------------------------------------------------
// The menu images, 16 x 15 each

constexpr int kMenuWidth = 16;
// As with the toolbar, the menu pictures use fixed coordinates inside this cell, reusing the
// shared shapes at smaller sizes.
constexpr int kMenuHeight = 15;

void MenuNewWindow(cairo_t* cr) {
    Window(cr, 0.5, 1.5, 12, 10);
    Plus(cr, 11.5, 10.5, 3.6, 2.4);
}

void MenuOpen(cairo_t* cr) {
    // The opened flap sticks out 1.5 past the folder, to x = 16, the cell's right edge, so there
    // is no room for a wider folder here.
    Folder(cr, 1.5, 2.5, 13, 10.5, true);
}

void MenuSave(cairo_t* cr) {
    Disk(cr, 2.5, 1.5, 12);
}

void MenuCut(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Blades.
    cairo_move_to(cr, 5.5, 1.5);
    cairo_line_to(cr, 10, 9.5);
    // A second subpath; the blades cross at x = 8, about 6 down, and part again towards the
    // handles. Both are stroked twice, dark and then 1 unit narrower, which leaves an edge of 0.5
    // on each side.
    cairo_move_to(cr, 10.5, 1.5);
    cairo_line_to(cr, 6, 9.5);
    cairo_set_line_width(cr, 2.2);
    SetColour(cr, kGrey5);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, kGrey2);
    cairo_stroke(cr);
    // Handles.
    for (const double cx : {4.8, 11.2}) {
        // Each ring is stroked before the next arc is added, because cairo_arc would otherwise
        // draw a line from the first ring to the second.
        cairo_arc(cr, cx, 11.3, 2.4, 0, 2 * kPi);
        cairo_set_line_width(cr, 1.7);
        SetColour(cr, kRed2);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void MenuCopy(cairo_t* cr) {
    Page(cr, 0.5, 0.5, 9, 11, 3);
    // The front sheet is drawn second and hides part of the one behind; only this one needs text
    // lines.
    Page(cr, 5.5, 3.5, 9, 11, 3);
    TextLines(cr, 7.5, 7.5, 5, 3, 2, kGrey3);
}

void MenuPaste(cairo_t* cr) {
    RoundedRect(cr, 1.5, 2.5, 11, 12, 1.5);
    Shade(cr, Linear(0, 2, 0, 15, kChocolate1, kChocolate2), kChocolate3, 0.4);
    RoundedRect(cr, 4.5, 0.5, 5, 3.5, 1);
    Shade(cr, Linear(0, 0, 0, 4, kGrey1, kGrey3), kGrey5, 0);
    // The sheet covers the board's lower right part and extends past its edges, so it reads as
    // lying in front.
    Page(cr, 6.5, 5.5, 8.5, 9, 2.5);
    TextLines(cr, 8, 9, 5, 2, 2, kGrey3);
}

void MenuPrint(cairo_t* cr) {
    Printer(cr, 0.5, 0.5, 15, 14);
}

void MenuAbout(cairo_t* cr) {
    cairo_arc(cr, 8, 7.5, 6.8, 0, 2 * kPi);
    Shade(cr, Radial(6.5, 5, 8, Hex(0x8fb8ea), kBlue3), Hex(0x17375f), 0.4);
    SetColour(cr, kWhite);
    cairo_arc(cr, 8, 4.3, 1.2, 0, 2 * kPi);
    cairo_fill(cr);
    RoundedRect(cr, 6.9, 6.3, 2.2, 5.4, 0.6);
    cairo_fill(cr);
}

// Images of toolbar 128, in the order of its commands.
const std::array<std::function<void(cairo_t*)>, 8> kMenuPictures{
    MenuNewWindow, MenuOpen, MenuSave, MenuCut, MenuCopy, MenuPaste, MenuPrint, MenuAbout,
};

// ---------------------------------------------------------------------------------------------
// Icons

// The program: the globe with the brand's T in front of it.
void AppIcon(cairo_t* cr, int size) {
    const double s = size;
    // Leaves a margin of 4 percent on each side. At 32 pixels the radius is about 14.7, with a
    // one-pixel rim.
    const double radius = s * 0.46;
    PaintGlobe(cr, s / 2, s / 2, radius, -15, std::max(1.0, s / 32));
    // Stays at one pixel up to size 28 so that small icons keep a visible edge, then grows in
    // proportion, to about 9 at size 256.
    const double outline = std::max(1.0, s / 28);
    BrandT(cr, s / 2, s * 0.22, s * 0.62, s * 0.58, outline);
}

// The tray: an orange disc carrying a white T, so that it reads at the panel's small size.
void TrayIcon(cairo_t* cr, int size) {
    const double s = size;
    const double outline = std::max(1.0, s / 24);
    // Insetting by half the outline keeps the whole line inside the image, with a quarter pixel to
    // spare for smoothing. At size 48 the outline is 2 and its outer edge is at 23.75 of 24.
    cairo_arc(cr, s / 2, s / 2, s / 2 - outline / 2 - 0.25, 0, 2 * kPi);
    Shade(cr, Radial(s * 0.38, s * 0.3, s * 0.75, Hex(0xffc266), Hex(0xd45f00)), Hex(0x8a4204),
          0.45, outline);
    // Two faint meridians recall the globe.
    cairo_save(cr);
    cairo_arc(cr, s / 2, s / 2, s / 2 - outline, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_set_line_width(cr, std::max(0.8, s / 32));
    SetColour(cr, kWhite, 0.3);
    // The inner save covers only the squeezed path. The scale is undone before stroking; otherwise
    // the line would be thinner at the sides than at the top.
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    cairo_scale(cr, 0.42, 1.0);
    cairo_arc(cr, 0, 0, s / 2 - outline, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
    // Runs across the full width and relies on the clip to end it inside the disc's outline.
    cairo_move_to(cr, 0, s / 2);
    cairo_line_to(cr, s, s / 2);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The T, white with a dark edge.
    const double w = s * 0.56, h = s * 0.54, top = s * 0.23;
    const double bar = h * 0.3, stem = w * 0.36;
    cairo_new_path(cr);
    cairo_rectangle(cr, s / 2 - w / 2, top, w, bar);
    // The stem overlaps the bar by 0.01 so that no faint seam appears where they meet.
    cairo_rectangle(cr, s / 2 - stem / 2, top + bar - 0.01, stem, h - bar);
    SetColour(cr, Hex(0x7a3500), 0.55);
    cairo_set_line_width(cr, outline * 1.6);
    // The dark edge goes first and the white fill then covers its inner half, along with the line
    // where bar and stem meet. What remains is 0.8 of the outline around the letter, or 1.6 pixels
    // at size 48.
    cairo_stroke_preserve(cr);
    SetColour(cr, kWhite);
    cairo_fill(cr);
}

// ---------------------------------------------------------------------------------------------
// Colour adjustment for the hot strip

void AdjustColours(cairo_surface_t* surface, double saturation, double gain, double lift) {
    cairo_surface_flush(surface);
    unsigned char* const data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        auto* const row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const double a = (pixel >> 24) / 255.0;
            // A fully transparent pixel has no colour to adjust, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                continue;
            }
            // Dividing by alpha recovers the straight colour; adjusting premultiplied values would
            // let lift brighten faint edge pixels too much.
            double rgb[3] = {((pixel >> 16) & 0xFF) / 255.0 / a, ((pixel >> 8) & 0xFF) / 255.0 / a,
                             (pixel & 0xFF) / 255.0 / a};
            // The weights add up to 1, so a neutral grey has itself as its grey value and
            // saturation leaves it unchanged.
            const double grey = 0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2];
            uint32_t out = pixel & 0xFF000000;
            for (int c = 0; c < 3; ++c) {
                // Saturation scales the distance from grey, then gain and lift set the brightness.
                // An opaque (0.8, 0, 0) has grey 0.24; with 0.82, 0.97 and 0 its red becomes (0.24
                // + 0.56 * 0.82) * 0.97, about 0.68, and its green and blue about 0.04.
                const double v =
                    std::clamp((grey + (rgb[c] - grey) * saturation) * gain + lift, 0.0, 1.0);
                // Multiplies by alpha again. Since v is clamped to 1, no channel can exceed the
                // alpha, as premultiplied pixels require. The shifts are 16, 8 and 0 for red,
                // green and blue.
                out |= static_cast<uint32_t>(std::lround(v * a * 255)) << (16 - 8 * c);
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// ---------------------------------------------------------------------------------------------
// Band background: a light, barely textured surface that tiles without seams

Surface BandBackground() {
    constexpr int kSize = 32;
    Surface surface = NewSurface(kSize, kSize);
    cairo_surface_flush(surface.get());
    unsigned char* const data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Brushed grain: smooth periodic noise along x, fixed by a seed so that runs agree.
    uint32_t seed = 0x2545F491;
    // A xorshift generator giving values from -0.5 to 0.5. The seed is captured by reference so
    // that it advances with each call, and it must not be 0, a state the generator can never
    // leave.
    const auto random = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (seed & 0xFFFF) / 65535.0 - 0.5;
    };
    std::array<std::array<double, kSize>, kSize> grain{};
    for (auto& row : grain) {
        for (double& value : row) {
            value = random();
        }
    }
    const Rgb light = Hex(0xf4f6f9), shade = Hex(0xe4e8ee);
    for (int y = 0; y < kSize; ++y) {
        // One soft swell per tile height, so the tile's top meets its bottom.
        const double swell = 0.5 - 0.5 * std::cos(2 * kPi * y / kSize);
        for (int x = 0; x < kSize; ++x) {
            double brushed = 0;
            for (int dx = -3; dx <= 3; ++dx) {
                // Averages seven neighbours, wrapping at the tile's sides: for x = 0 and dx = -3
                // it reads column 29. The left edge therefore continues the right one. Rows are
                // not mixed, which makes the grain run horizontally.
                brushed += grain[y][(x + dx + kSize) % kSize];
            }
            const Rgb base = Mix(light, shade, swell * 0.55);
            // The mean lies within 0.5 either way, so the grain shifts a channel by at most 0.011,
            // under 3 of 255 levels. The same amount goes to the three channels, so brightness
            // changes but the added grain has no tint.
            const double n = brushed / 7.0 * 0.022;
            const auto channel = [n](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v + n, 0.0, 1.0) * 255));
            };
            // The tile is opaque, so the straight colours can be stored without premultiplying.
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                0xFF000000 | channel(base.r) << 16 | channel(base.g) << 8 | channel(base.b);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// ---------------------------------------------------------------------------------------------
// The busy animation: the globe turning once in sixteen frames

constexpr int kAnimationSize = 22;
// Also the divisor for the turn: each frame advances 22.5 degrees, and one step after the last
// would complete the circle, so the loop closes.
constexpr int kAnimationFrames = 16;

// GIF keeps one level of transparency: pixels mostly covered are blended over the band's
// colour and made opaque, the rest become transparent.
void MatteForGif(cairo_surface_t* surface, Rgb matte) {
    cairo_surface_flush(surface);
    unsigned char* const data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The width is used for rows as well as columns, so the surface must be square, as the
    // animation frames are.
    const int size = cairo_image_surface_get_width(surface);
    for (int y = 0; y < size; ++y) {
        auto* const row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            const uint32_t pixel = row[x];
            const double a = (pixel >> 24) / 255.0;
            // An alpha of 127 is dropped and 128 is kept.
            if (a < 0.5) {
                row[x] = 0;
                continue;
            }
            const auto channel = [&](int shift, double m) {
                // The stored value already carries its alpha, so only the matte is weighted by
                // what is left. For alpha 153 and red 102, a matte red of 236 adds 236 * 0.4,
                // giving 196.
                const double premultiplied = ((pixel >> shift) & 0xFF) / 255.0;
                return static_cast<uint32_t>(std::lround((premultiplied + m * (1 - a)) * 255));
            };
            row[x] = 0xFF000000 | channel(16, matte.r) << 16 | channel(8, matte.g) << 8 |
                     channel(0, matte.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

Surface AnimationFrame(int frame) {
    Surface surface = NewSurface(kAnimationSize, kAnimationSize);
    const Context cr = NewContext(surface.get());
    const double turn = 360.0 * frame / kAnimationFrames;
    PaintGlobe(cr.get(), kAnimationSize / 2.0, kAnimationSize / 2.0, 9.6, turn);
    // Must come after the painting, since it turns the smoothed edge into opaque or empty pixels;
    // anything drawn later could bring partial alpha back.
    MatteForGif(surface.get(), Hex(0xeceff3));
    return surface;
}

// ---------------------------------------------------------------------------------------------
// Output

bool Save(cairo_surface_t* surface, const std::string& path) {
    // The one place where a cairo status is tested. The folder is not created here, so a missing
    // one shows up as a failed write.
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "DrawImages: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Draws the pictures side by side, so a picture's position in the array is its image index: index
// 3 of the toolbar starts at x = 66. N is deduced from the array, giving strips of 330 x 20 and
// 128 x 15 pixels.
template <size_t N>
Surface Strip(const std::array<std::function<void(cairo_t*)>, N>& pictures, int width, int height) {
    Surface surface = NewSurface(width * static_cast<int>(N), height);
    const Context cr = NewContext(surface.get());
    for (size_t index = 0; index < N; ++index) {
        // The save and restore around each picture undo its clip, offset, line caps and source.
        // The path is not restored, so a picture must finish with none open.
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), width * static_cast<double>(index), 0, width, height);
        // Stops a shape that runs over its cell from marking its neighbour. It is set before the
        // translate, while coordinates still refer to the whole strip.
        cairo_clip(cr.get());
        cairo_translate(cr.get(), width * static_cast<double>(index), 0);
        pictures[index](cr.get());
        cairo_restore(cr.get());
    }
    return surface;
}

// Draws at the final size instead of scaling one master, which lets AppIcon and TrayIcon hold
// their lines at a minimum width on small icons.
Surface Icon(void (*draw)(cairo_t*, int), int size) {
    Surface surface = NewSurface(size, size);
    const Context cr = NewContext(surface.get());
    draw(cr.get(), size);
    return surface;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawImages OUTPUT_FOLDER\n");
        // Exit codes: 2 for wrong usage, 1 if at least one file could not be written, 0 otherwise.
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    // Collects the results with &=, which always evaluates its right side; after a failed write
    // the remaining pictures are still drawn and saved.
    bool ok = true;

    const Surface normal = Strip(kToolPictures, kToolWidth, kToolHeight);
    // Drawn afresh and not copied from the other strip, because AdjustColours changes a surface in
    // place and each strip has to start from the original colours.
    const Surface hot = Strip(kToolPictures, kToolWidth, kToolHeight);
    // Resting buttons are a little quieter than the one under the pointer.
    AdjustColours(normal.get(), 0.82, 0.97, 0.0);
    AdjustColours(hot.get(), 1.18, 1.04, 0.03);
    ok &= Save(normal.get(), folder + "toolbar-normal.png");
    ok &= Save(hot.get(), folder + "toolbar-hot.png");
    ok &= Save(Strip(kMenuPictures, kMenuWidth, kMenuHeight).get(), folder + "menu-images.png");
    ok &= Save(BandBackground().get(), folder + "band-background.png");
    // The program's icon at every size a desktop's menus, docks and switchers ask for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The temporary surface lives until the end of the full statement, so the pointer given to
        // Save stays valid during the write.
        ok &= Save(Icon(AppIcon, size).get(), folder + "app-" + std::to_string(size) + ".png");
    }
    for (const int size : {16, 32, 48}) {
        ok &= Save(Icon(TrayIcon, size).get(), folder + "tray-" + std::to_string(size) + ".png");
    }
    for (int frame = 0; frame < kAnimationFrames; ++frame) {
        char name[32];
        // Names run from busy-00.png to busy-15.png. The padding makes alphabetical order equal
        // frame order, and the 11 characters fit the buffer easily.
        std::snprintf(name, sizeof name, "busy-%02d.png", frame);
        ok &= Save(AnimationFrame(frame).get(), folder + name);
    }
    return ok ? 0 : 1;
}
