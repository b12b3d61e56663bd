// Median cut: split the box of colours with the widest channel range at its weighted median until
// the palette is full; each box's entry is its weighted mean. Ties are broken by fixed orders only.
#include "tools/artconv/quantise.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "tools/artconv/key_colour.h"

namespace bonko::art {
namespace {

// Turns an RGB image into a palette and one index byte per pixel. Quantise counts the distinct
// colours, keeps them as they are if they fit, and otherwise has MedianCut reduce them; the key
// then goes in front, the other entries are moved off it, and each pixel gets its nearest entry.
// The boxes of the cut are ranges in one shared colour list, so sorting and splitting a box
// touches its own range and leaves the others valid.
uint32_t Word(Rgb c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}
int Channel(Rgb c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : c.b;
}

struct ColourCount {
    Rgb colour;
    uint64_t count;
};

struct Box {
    // Half-open: `end` is one past the last colour. Together the boxes cover the list without gaps
    // or overlap.
    size_t begin, end;  // range in the colour list
    int axis = 0;
    int range = 0;
};

// Finds the channel with the widest spread. The comparison is strict, so red wins ties over green,
// and green over blue; a box with a single colour gets range 0.
void Measure(const std::vector<ColourCount>& colours, Box& box) {
    std::array<int, 3> lo = {255, 255, 255}, hi = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[size_t(a)] = std::min(lo[size_t(a)], Channel(colours[i].colour, a));
            hi[size_t(a)] = std::max(hi[size_t(a)], Channel(colours[i].colour, a));
        }
    box.range = -1;
    for (int a = 0; a < 3; ++a)
        if (hi[size_t(a)] - lo[size_t(a)] > box.range)
            box.range = hi[size_t(a)] - lo[size_t(a)], box.axis = a;
}

std::vector<Rgb> MedianCut(std::vector<ColourCount> colours, size_t slots) {
    std::vector<Box> boxes = {{0, colours.size()}};
    Measure(colours, boxes[0]);
    while (boxes.size() < slots) {
        // The box to split: widest range, then the earliest.
        size_t pick = 0;
        for (size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].range > boxes[pick].range) pick = i;
        Box& box = boxes[pick];
        // The colours in the list are distinct, so range 0 means one colour. If even the widest
        // box has that, no box can be split and the palette stays shorter than `slots`.
        if (box.range <= 0 || box.end - box.begin < 2) break;
        const int axis = box.axis;
        // Word settles equal channel values, which gives distinct colours one total order;
        // std::sort does not keep equal elements in place, so the result must not depend on it.
        std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                  [axis](const ColourCount& a, const ColourCount& b) {
                      const int ca = Channel(a.colour, axis), cb = Channel(b.colour, axis);
                      return ca != cb ? ca < cb : Word(a.colour) < Word(b.colour);
                  });
        uint64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        uint64_t running = 0;
        size_t cut = box.begin + 1;
        // Stops before the last colour so that the upper box is never empty. Counts 5, 1, 1 cut
        // after the first colour (5 * 2 >= 7); counts 1, 1, 8 never reach half within the loop and
        // cut before the last.
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            running += colours[i].count;
            cut = i + 1;
            if (running * 2 >= total) break;
        }
        Box upper{cut, box.end};
        box.end = cut;
        Measure(colours, box);
        Measure(colours, upper);
        // This may reallocate the vector and leave `box` dangling, so it has to be the last step
        // of the round.
        boxes.push_back(upper);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            const ColourCount& c = colours[i];
            n += c.count, r += c.colour.r * c.count, g += c.colour.g * c.count, b += c.colour.b * c.count;
        }
        // Adding n / 2 rounds to nearest: a sum of 5 over 2 pixels gives 3. n is never 0, because
        // each box holds at least one colour that was counted.
        palette.push_back({uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n)});
    }
    return palette;
}

}  // namespace

IndexedImage Quantise(const RgbImage& image) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    std::map<uint32_t, uint64_t> histogram;  // ordered, so that the colour list is the same every run
    for (const Rgb& p : image.pixels)
        if (!image.key || !(p == *image.key)) ++histogram[Word(p)];
    std::vector<ColourCount> colours;
    for (const auto& [word, count] : histogram)
        colours.push_back({{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)}, count});

    // With a key, entry 0 is taken, which leaves 255 of the 256 indices a byte can hold.
    const size_t slots = image.key ? 255 : 256;
    std::vector<Rgb> opaque;
    if (colours.size() <= slots) {
        for (const ColourCount& c : colours)
            opaque.push_back(c.colour);
    } else {
        opaque = MedianCut(colours, slots);
    }
    if (image.key) {
        out.palette.push_back(*image.key);
        // A mean of colours outside the key's range can fall inside it.
        for (Rgb& c : opaque)
            c = NudgeOffKey(c, *image.key);
    }
    // 1 with a key and 0 without. The search starts here, so an opaque pixel cannot be given the
    // key's entry.
    const size_t first = out.palette.size();
    out.palette.insert(out.palette.end(), opaque.begin(), opaque.end());

    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::unordered_map<uint32_t, uint8_t> nearest;
    out.indices.reserve(image.pixels.size());
    for (const Rgb& p : image.pixels) {
        if (image.key && p == *image.key) {
            out.indices.push_back(0);
            continue;
        }
        auto [it, fresh] = nearest.try_emplace(Word(p), 0);
        if (fresh) {
            int best = int(first), bestDistance = 1 << 30;
            for (size_t i = first; i < out.palette.size(); ++i) {
                const int dr = p.r - out.palette[i].r, dg = p.g - out.palette[i].g,
                          db = p.b - out.palette[i].b;
                // Squared distance with green weighted most and blue least: 10 steps off in green
                // cost 400, in blue 100. The largest possible value, 7 * 255 * 255 = 455175, stays
                // below the starting bound.
                const int d = 2 * dr * dr + 4 * dg * dg + db * db;
                if (d < bestDistance) bestDistance = d, best = int(i);
            }
            it->second = uint8_t(best);
        }
        out.indices.push_back(it->second);
    }
    return out;
}

}  // namespace bonko::art
