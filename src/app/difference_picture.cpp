/*
 * Draws two diagnostic pictures for a frame comparison, both returned as packed 8-bit RGB Frames:
 * a full-size map colouring each pixel by its largest channel difference, with a scale strip below
 * and boxes round marked clumps, and a zoomed side-by-side crop of one clump in the tested and
 * reference frames. Each writes pixels straight into a cairo RGB24 surface between flush and
 * mark_dirty, adds text and lines with cairo, then hands the surface to surfaceFrame, which
 * unpacks and destroys it.
 */
#include "app/difference_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_comparison.h"  // kOffChannelDelta

// 0 is grey, 1..kOffChannelDelta runs grey to blue, above it yellow to red. E.g. a quarter of
// kOffChannelDelta gives f = 0.5 and (64, 96, 192); kOffChannelDelta + 1 gives (255, 230, 0) and
// 255 gives (255, 0, 0).
void differenceColour(int delta, uint8_t rgb[3]) {
    constexpr double kGrey = 128;
    if (delta <= 0) {
        rgb[0] = rgb[1] = rgb[2] = uint8_t(kGrey);
    } else if (delta <= kOffChannelDelta) {
        // Grey to blue; the square root makes a difference of 1 or 2 visible.
        const double f = std::sqrt(double(delta) / kOffChannelDelta);
        rgb[0] = uint8_t(std::lround(kGrey * (1 - f)));
        rgb[1] = uint8_t(std::lround(kGrey * (1 - f) + 64 * f));
        rgb[2] = uint8_t(std::lround(kGrey * (1 - f) + 255 * f));
    } else {
        // Yellow just past the threshold to red at 255.
        const double f = double(delta - kOffChannelDelta - 1) / (255 - kOffChannelDelta - 1);
        rgb[0] = 255;
        rgb[1] = uint8_t(std::lround(230 * (1 - f)));
        rgb[2] = 0;
    }
}

namespace {

// An RGB24 cairo surface's pixels as an 8-bit RGB frame; destroys the surface.
Frame surfaceFrame(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart, possibly more than width * 4; each RGB24 pixel is a native
    // 32-bit word with red in bits 16 to 23 and the top byte unused.
    const int stride = cairo_image_surface_get_stride(surface);
    Frame picture(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &picture[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = uint8_t(row[x] >> 16);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace

Frame differencePicture(const Frame& tested, const Frame& reference, int width, int height,
                        const std::vector<Clump>& marked) {
    const int fullHeight = height + kDifferenceScaleHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, fullHeight);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Only pixels both frames hold are coloured; the rest of the map stays as cairo created it,
    // and the i + 2 test drops a trailing partial pixel.
    const size_t bytes = std::min({tested.size(), reference.size(), size_t(width) * size_t(height) * 3});
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(tested[i + c]) - int(reference[i + c])));
        uint8_t rgb[3];
        differenceColour(largest, rgb);
        const size_t pixel = i / 3;
        // Row pixel / width, column pixel % width, because cairo rows are stride bytes apart while
        // the frame is packed.
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(pixel / size_t(width)) * size_t(stride)) + pixel % size_t(width);
        *out = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    cairo_surface_mark_dirty(surface);

    // The scale strip: the two colour ramps with their ends named.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_rectangle(cr, 0, height, width, kDifferenceScaleHeight);
    cairo_fill(cr);
    const double half = width / 2.0;
    const double rampTop = height + 3, rampHeight = 10;
    struct Ramp {
        double left, right;
        int from, to;
        const char* label;
    };
    // Each ramp spans half the width less 3 px at either side; the first covers
    // 1..kOffChannelDelta, the second the deltas above it to 255.
    const Ramp ramps[] = {{3, half - 3, 1, kOffChannelDelta, "within"}, {half + 3, width - 3.0, kOffChannelDelta + 1, 255, "off"}};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (const Ramp& ramp : ramps) {
        const int steps = std::max(1, int(ramp.right - ramp.left));
        for (int x = 0; x < steps; ++x) {
            uint8_t rgb[3];
            // One 1-px column per step, the delta rising linearly with integer division; at width
            // 800 the first ramp has 394 columns, column 0 showing 1 and column 393 showing
            // kOffChannelDelta.
            differenceColour(ramp.from + (ramp.to - ramp.from) * x / std::max(1, steps - 1), rgb);
            cairo_set_source_rgb(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
            cairo_rectangle(cr, ramp.left + x, rampTop, 1, rampHeight);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        const double baseline = height + kDifferenceScaleHeight - 4;
        const std::string from = std::to_string(ramp.from) + " " + ramp.label;
        cairo_move_to(cr, ramp.left, baseline);
        cairo_show_text(cr, from.c_str());
        const std::string to = std::to_string(ramp.to);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, to.c_str(), &extents);
        cairo_move_to(cr, ramp.right - extents.x_advance, baseline);
        cairo_show_text(cr, to.c_str());
    }

    // A magenta box (a colour neither scale uses) a few pixels outside each marked clump.
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 0, 0, width, height);
    // The clip keeps boxes of clumps near the bottom out of the scale strip.
    cairo_clip(cr);
    for (const Clump& clump : marked) {
        constexpr double kMargin = 5;
        // Clump bounds are inclusive, hence the + 1, with the margin added on both sides.
        cairo_rectangle(cr, clump.left - kMargin, clump.top - kMargin, clump.right - clump.left + 1 + 2 * kMargin,
                        clump.bottom - clump.top + 1 + 2 * kMargin);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return surfaceFrame(surface);
}

Frame clumpPicture(const Frame& tested, const Frame& reference, int width, int height, const Clump& clump,
                   int& pictureWidth, int& pictureHeight) {
    // The clump with a margin, at least kClumpCropLeast px a side where the frame has room.
    constexpr int kMargin = 4;
    // Pads the range, grows it evenly toward kClumpCropLeast, slides it inside 0..size-1 and
    // clamps; e.g. -3..20 in a 100-px frame slides to 0..23. A frame smaller than the crop ends
    // clamped to the whole frame.
    const auto span = [](int from, int to, int size) {
        from -= kMargin;
        to += kMargin;
        const int grow = std::max(0, kClumpCropLeast - (to - from + 1));
        from -= grow / 2;
        to += grow - grow / 2;
        if (from < 0) to -= from, from = 0;
        if (to >= size) from -= to - size + 1, to = size - 1;
        return std::make_pair(std::max(0, from), std::min(size - 1, to));
    };
    const auto [left, right] = span(clump.left, clump.right, width);
    const auto [top, bottom] = span(clump.top, clump.bottom, height);
    const int cropWidth = right - left + 1, cropHeight = bottom - top + 1;
    // The largest whole factor fitting the longer side into kClumpCropSize, capped at
    // kClumpZoomMost and never below 1.
    const int zoom = std::max(1, std::min(kClumpZoomMost, kClumpCropSize / std::max(cropWidth, cropHeight)));
    constexpr int kGap = 8, kCaption = 18;
    const int panelWidth = cropWidth * zoom, panelHeight = cropHeight * zoom;
    pictureWidth = 2 * panelWidth + kGap;
    pictureHeight = kCaption + panelHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pictureWidth, pictureHeight);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Every byte is the same, so the background, the gap and any pixel not copied share one grey.
    std::memset(data, 0x26, size_t(stride) * size_t(pictureHeight));
    const Frame* sides[2] = {&tested, &reference};
    for (int side = 0; side < 2; ++side) {
        const Frame& frame = *sides[side];
        for (int y = 0; y < panelHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(kCaption + y) * size_t(stride)) +
                        side * (panelWidth + kGap);
            const size_t source = (size_t(top + y / zoom) * size_t(width) + size_t(left)) * 3;
            for (int x = 0; x < panelWidth; ++x) {
                const size_t at = source + size_t(x / zoom) * 3;
                // Nearest-neighbour zoom; pixels the frame does not hold keep the background.
                if (at + 2 < frame.size())
                    row[x] = uint32_t(frame[at]) << 16 | uint32_t(frame[at + 1]) << 8 | frame[at + 2];
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 1, 1, 1);
    char caption[96];
    // Names the zoom and the crop's top-left corner in frame pixels; the picture's size leaves
    // through pictureWidth and pictureHeight.
    std::snprintf(caption, sizeof caption, "tested  x%d  (%d,%d)", zoom, left, top);
    cairo_move_to(cr, 3, kCaption - 5);
    cairo_show_text(cr, caption);
    cairo_move_to(cr, panelWidth + kGap + 3, kCaption - 5);
    cairo_show_text(cr, "reference");
    cairo_destroy(cr);
    return surfaceFrame(surface);
}
