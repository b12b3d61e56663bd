// bonko-asset sheets DIR OUTDIR: renders the game's screens from the art in DIR/Art.dat, every
// picture at the place the game draws it, read and drawn by the game's own code (archive reader,
// BMP decoder, keyed copies and blends in Rgb565, the display's format), and writes them as PNGs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/load_bmp.h"
#include "archive/resource_archive.h"
#include "game/assets.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "tools/asset/command.h"
#include "tools/asset/png.h"

namespace bonko::tool {
namespace {

// Composes screens off-screen and saves them as PNGs, with fixed positions and sample values in
// place of a running game. Art loads each picture once from the archive and keeps it; Screen draws
// pictures by name onto its own surface, later calls over earlier ones. RunSheets builds a list of
// screens, then writes one file for each and a sheet of tiles. A picture that cannot be loaded is
// left out of the drawing and turns the exit status to 1, without stopping the rest.
constexpr PixelFormat kFormat = PixelFormat::Rgb565;

// The pictures, loaded on first use with the key the game gives them.
class Art {
  public:
    explicit Art(const std::string& path) { open_ = archive_.Open(path); }
    ~Art() {
        if (open_) archive_.Close();
    }
    bool open() const { return open_; }

    // Null when the picture cannot be loaded. The null is kept in the map too, so the message
    // appears once for a name and missing() can count it. Pictures are never dropped, so a
    // returned pointer stays good as long as this Art lives.
    const Surface* Get(const std::string& name) {
        auto it = pictures_.find(name);
        if (it != pictures_.end()) return it->second.get();
        auto surface = std::make_unique<Surface>();
        if (!LoadBmpFromArchive(*surface, &archive_, name, kFormat)) {
            std::fprintf(stderr, "sheets: %s is missing or cannot be decoded\n", name.c_str());
            surface.reset();
        } else if (const assets::ArtMember* m = assets::FindArtMember(name); m && m->key) {
            SetKeyColour(*surface, m->key->r, m->key->g, m->key->b);
        }
        return (pictures_[name] = std::move(surface)).get();
    }
    int missing() const {
        int n = 0;
        for (const auto& [name, surface] : pictures_)
            n += !surface;
        return n;
    }

  private:
    ResourceArchive archive_;
    bool open_ = false;
    std::map<std::string, std::unique_ptr<Surface>> pictures_;
};

// One screen being composed, drawn the way the game's sprites draw.
class Screen {
  public:
    // Starts black, which is what shows wherever no picture is drawn, as on the screens without a
    // background picture.
    Screen(Art& art, int height = kScreenHeight) : art_(art) {
        Create(back_, kScreenWidth, height, kFormat);
        FillRectClipped(back_, 0, 0, kScreenWidth, height, 0, 0, 0);
    }
    // Opaque copy of the top-left w x h (the whole picture when w or h is -1).
    void Copy(const std::string& name, int x, int y, int w = -1, int h = -1) {
        Draw(name, x, y, w, h, -1, false);
    }
    // Keyed copy, as Sprite::Draw.
    void Keyed(const std::string& name, int x, int y, int w = -1, int h = -1) {
        Draw(name, x, y, w, h, -1, true);
    }
    // Keyed blend at a constant alpha, as Sprite::DrawAlpha.
    void Alpha(const std::string& name, int x, int y, int alpha, int w = -1, int h = -1) {
        Draw(name, x, y, w, h, alpha, true);
    }
    // Digits sit side by side in numbers.bmp, 12 pixels each, and are drawn 13 apart from x
    // rightwards. For 48750 at 96, the 4 is read from column 48 and drawn at 96, the 8 from column
    // 96 and drawn at 109. `value` must not be negative, since a minus sign has no column.
    void Number(int x, int y, int value) {
        const std::string digits = std::to_string(value);
        for (char d : digits) {
            Draw("numbers.bmp", x, y, 12, 14, -1, true, (d - '0') * 12);
            x += 13;
        }
    }
    // `hour` is 0 to 8 and `quarter` 0 to 3, used as indexes without a check: 2 and 1 give 11.bmp
    // with minute3.bmp over it at the same place.
    void Clock(int hour, int quarter) {
        static const char* kHours[] = {"9", "10", "11", "12", "1", "2", "3", "4", "5"};
        static const char* kQuarters[] = {"12", "3", "6", "9"};
        Keyed(std::string(kHours[hour]) + ".bmp", 90, 9, 60, 60);
        Keyed(std::string("minute") + kQuarters[quarter] + ".bmp", 90, 9, 60, 60);
    }
    // A character in its slot with `offset` rows of the slot still empty (0 = fully risen).
    void Character(const std::string& name, int slot, int offset) {
        static const int kSlots[9][2] = {{28, 56},   {96, 56},  {160, 56}, {24, 106}, {96, 106},
                                         {168, 106}, {20, 170}, {96, 170}, {172, 170}};
        const Surface* s = art_.Get(name);
        // Moving down by `offset` and dropping as many rows keeps the bottom edge fixed: slot 1
        // with 30 starts at 86, shows 40 rows and ends at 126, just as 56 + 70 does.
        if (s) Keyed(name, kSlots[slot][0], kSlots[slot][1] + offset, s->width, 70 - offset);
    }
    // A one-pixel frame around the inclusive area (x0, y0)-(x1, y1): the tap areas made visible.
    void Outline(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
        // Both corners belong to the frame, hence the + 1: 20 to 219 is 200 pixels.
        FillRectClipped(back_, x0, y0, x1 - x0 + 1, 1, r, g, b);
        FillRectClipped(back_, x0, y1, x1 - x0 + 1, 1, r, g, b);
        FillRectClipped(back_, x0, y0, 1, y1 - y0 + 1, r, g, b);
        FillRectClipped(back_, x1, y0, 1, y1 - y0 + 1, r, g, b);
    }
    // The bar gets shorter as `meter` grows: 0 gives 200 pixels, 42 gives 200 - 151 = 49. Keep it
    // at 55 or below, because 56 makes the width -1, which Draw takes as the whole picture.
    void Meter(int meter) { Keyed("BonkoMeter.bmp", 20, 250, 200 - int(3.6f * float(meter)), 20); }

    const Surface& surface() const { return back_; }

  private:
    // Copy, Keyed, Alpha and Number all end here. A negative `w` or `h` means the picture's full
    // size, and a negative `alpha` means no blending; an alpha of 0 or more wins over `keyed`.
    // `sx` is the source column, used for picking digits.
    void Draw(const std::string& name, int x, int y, int w, int h, int alpha, bool keyed, int sx = 0) {
        const Surface* src = art_.Get(name);
        if (!src) return;
        int32_t dx = x, dy = y, sxx = sx, sy = 0, ww = w < 0 ? src->width : w, hh = h < 0 ? src->height : h;
        if (!ClipBlit(*src, &back_, dx, dy, sxx, sy, ww, hh)) return;
        if (alpha >= 0)
            src->ops->BlendKeyedAlpha(*src, BlendMode::AlphaKeyed, &back_, dx, dy, sxx, sy, ww, hh,
                                      uint8_t(alpha));
        else if (keyed)
            src->ops->CopyKeyed(*src, &back_, dx, dy, sxx, sy, ww, hh);
        else
            src->ops->Copy(*src, &back_, dx, dy, sxx, sy, ww, hh);
    }
    // Not owned: the Art has to outlive the Screen.
    Art& art_;
    Surface back_;
};

// Assumes two bytes a pixel, low byte first, which holds because Screen creates its surfaces in
// kFormat: bytes 0x34, 0x12 give 0x1234. Rows are found through the stride, which need not equal
// width * 2.
std::vector<uint8_t> ToRgb(const Surface& s) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(s.width) * size_t(s.height) * 3);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = s.pixels + size_t(y) * size_t(s.stride) + size_t(x) * 2;
            const Rgb c = Unpack16(s.format, uint16_t(p[0] | p[1] << 8));
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    return rgb;
}

// The office with its clock: what every day screen starts with.
void DayScreen(Screen& s, int hour, int quarter) {
    // Opaque and first: it would cover whatever was drawn before it.
    s.Copy("bonko.bmp", 0, 0);
    s.Clock(hour, quarter);
}

// Meter (none when `meter` is negative), score and best, drawn after the characters.
void DayOverlay(Screen& s, int meter, int score, int best) {
    if (meter >= 0) s.Meter(meter);
    s.Number(96, 277, score);
    s.Number(96, 297, best);
}

}  // namespace

int RunSheets(std::span<char* const> args) {
    if (args.size() != 2) return UsageError("sheets");
    const std::filesystem::path dir = args[0], out = args[1];
    Art art((dir / assets::kArtArchive).string());
    if (!art.open()) {
        std::fprintf(stderr, "sheets: cannot open %s\n", (dir / assets::kArtArchive).c_str());
        return 1;
    }
    std::error_code error;
    // With `error` passed it does not throw; if the folder cannot be made, the writes below fail
    // and are counted.
    std::filesystem::create_directories(out, error);
    // Held by pointer so that the references `screen` returns stay valid while the vector grows.
    // The order here is also the order of the tiles.
    std::vector<std::pair<std::string, std::unique_ptr<Screen>>> screens;
    auto screen = [&](const std::string& name, int height = kScreenHeight) -> Screen& {
        screens.emplace_back(name, std::make_unique<Screen>(art, height));
        return *screens.back().second;
    };

    {  // loading, after step 3: the caption, the dim meter and 78 pixels of it lit
        Screen& s = screen("loading");
        s.Copy("Loading.bmp", 90, 100, 72, 12);
        s.Alpha("BonkoMeter.bmp", 20, 250, 96, 200, 20);
        s.Keyed("BonkoMeter.bmp", 20, 250, 78, 20);
    }
    {
        Screen& s = screen("menu");
        s.Copy("menu.bmp", 0, 0);
        s.Keyed("char_main_bosstext_quitslacking_8.bmp", 175, 35);
        s.Keyed("check2.bmp", 80, 254);
        s.Keyed("check.bmp", 90, 267);
    }
    {
        Screen& s = screen("menu-sound-off");
        s.Copy("menu.bmp", 0, 0);
        s.Keyed("char_main_bosstext_clickstart_8.bmp", 175, 35);
        s.Keyed("check2.bmp", 80, 254);
    }
    {  // the menu's tap areas (magenta) over its words, the boss and the ticks
        Screen& s = screen("menu-taps");
        s.Copy("menu.bmp", 0, 0);
        s.Keyed("char_main_bosstext_clickstart_8.bmp", 175, 35);
        s.Keyed("check2.bmp", 80, 254);
        s.Keyed("check.bmp", 90, 267);
        // x, y, then the distance to the right and bottom edges: the first entry is framed from
        // (22, 226) to (70, 240).
        static const int kButtons[][4] = {{22, 226, 48, 14}, {74, 226, 34, 14}, {22, 240, 82, 15},
                                          {22, 256, 77, 14}, {22, 270, 77, 14}, {22, 286, 77, 14},
                                          {130, 80, 116, 86}};
        for (const auto& b : kButtons)
            s.Outline(b[0], b[1], b[0] + b[2], b[1] + b[3], 255, 0, 255);
    }
    {  // the office's slots (cyan, 70 x 70, characters rise from their bottom edge) and tap areas
        Screen& s = screen("office-taps");
        DayScreen(s, 0, 0);
        // The same nine corners as in Screen::Character; the two tables have to change together.
        static const int kSlots[9][2] = {{28, 56},   {96, 56},  {160, 56}, {24, 106}, {96, 106},
                                         {168, 106}, {20, 170}, {96, 170}, {172, 170}};
        for (const auto& slot : kSlots)
            s.Outline(slot[0], slot[1], slot[0] + 69, slot[1] + 69, 0, 255, 255);
        static const int kButtons[][4] = {{215, 0, 35, 22}, {200, 272, 20, 20}, {220, 272, 20, 20}};
        for (const auto& b : kButtons)
            s.Outline(b[0], b[1], b[0] + b[2], b[1] + b[3], 255, 0, 255);
        s.Outline(20, 250, 219, 269, 255, 255, 0);  // the meter
        // 186 is 96 + 7 * 13 - 1, the last column of seven digit steps.
        s.Outline(96, 277, 186, 290, 255, 255, 0);  // seven digits of score and best
        s.Outline(96, 297, 186, 310, 255, 255, 0);
    }
    static const char* kDays[] = {"monday", "tuesday", "wednesday", "thursday", "friday"};
    for (int day = 0; day < 5; ++day) {
        // Subtracted from 50 for the meter, so a higher quota starts with a longer bar: Friday's
        // 50 gives meter 0 and all 200 pixels.
        static const int kQuota[] = {15, 20, 30, 40, 50};
        Screen& s = screen(std::string("dayintro-") + kDays[day]);
        DayScreen(s, 0, 0);
        s.Keyed("calendar.bmp", 48, 90);
        s.Keyed(std::string(kDays[day]) + ".bmp", 55, 150);
        DayOverlay(s, 50 - kQuota[day], day * 2150, 48750);
    }
    {  // a busy moment of a day: every kind, rising, up, bonked and sinking
        Screen& s = screen("round");
        DayScreen(s, 2, 1);
        s.Character("boss_gs.bmp", 0, 0);
        s.Character("hr.bmp", 1, 30);
        s.Character("coworker.bmp", 2, 0);
        s.Character("ceo.bmp", 3, 0);
        s.Character("bossbonko_gs.bmp", 4, 12);
        s.Character("hrbonko.bmp", 5, 0);
        s.Character("coworkerbonko.bmp", 6, 0);
        s.Character("boss_gs.bmp", 7, 44);
        s.Character("ceobonko.bmp", 8, 20);
        DayOverlay(s, 42, 23450, 48750);
        s.Keyed("super.bmp", 0, 30);
        // Placed from slot 4 at (96, 106): 15 to the right, and 12 down with the character there
        // less 14 up, so (111, 104).
        s.Alpha("over_main_stars_8.bmp", 96 + 15, 106 + 12 - 14, 165);
        s.Alpha("over_main_2xtext_8.bmp", 20 + 15, 170 - 20, 210);
        s.Keyed("offsymbol.bmp", 200, 272);
        s.Keyed("ceosmall.bmp", 0, 0);
        s.Keyed("ceosmall.bmp", 20, 0);
    }
    {
        Screen& s = screen("bonusintro");
        DayScreen(s, 0, 0);
        s.Keyed("BonusRound.bmp", 0, 106);
        DayOverlay(s, 0, 61200, 61200);
        s.Keyed("ceosmall.bmp", 0, 0);
    }
    {  // the bonus round's X pattern, all HR; no meter in this state
        Screen& s = screen("bonusround");
        DayScreen(s, 0, 0);
        for (int slot : {0, 2, 4, 6, 8})
            s.Character(slot == 4 ? "hrbonko.bmp" : "hr.bmp", slot, slot == 8 ? 25 : 0);
        DayOverlay(s, -1, 63400, 63400);
        s.Keyed("offsymbol.bmp", 220, 272);
    }
    {
        Screen& s = screen("fired");
        DayScreen(s, 4, 2);
        s.Character("boss_gs.bmp", 0, 20);
        s.Character("ceobonko.bmp", 4, 0);
        s.Character("coworker.bmp", 8, 0);
        DayOverlay(s, 38, 18700, 48750);
        s.Keyed("yourfired.bmp", 6, 135);
        s.Alpha("over_main_stars_8.bmp", 96 + 15, 106 - 10, 230);
    }
    {
        Screen& s = screen("timeexpired");
        DayScreen(s, 8, 0);
        s.Character("coworker.bmp", 1, 0);
        s.Character("boss_gs.bmp", 5, 35);
        DayOverlay(s, 44, 9100, 48750);
        s.Keyed("timeexpired.bmp", 14, 135);
    }
    // Draws the page as it stands at time `t`. Pair k starts at 2048 * k, fades in over the next
    // 2048 and is solid from then on. 9000 is past the end of the last fade, 6144 + 2048 = 8192,
    // so all four are solid; 3100 shows the first solid, the second part-way and the last two not
    // at all.
    auto instructions = [&](const std::string& name, int t) {
        Screen& s = screen(name);
        s.Keyed("inst1.bmp", 0, 0);
        static const char* kPairs[4][2] = {{"inst2.bmp", "char_main_instr_boss_8.bmp"},
                                           {"inst3.bmp", "char_main_instr_cowrkr_8.bmp"},
                                           {"inst4.bmp", "char_main_instr_hr_8.bmp"},
                                           {"inst5.bmp", "char_main_instr_ceo_8.bmp"}};
        static const int kText[4] = {48, 132, 184, 282}, kPortrait[4] = {30, 105, 180, 255};
        for (int k = 0; k < 4; ++k) {
            const int start = 2048 * k;
            if (t <= start) continue;
            // Dividing by 8 spreads 2048 steps over alpha 0 to 255; -1 marks a finished fade. At
            // 3100 the second pair has (3100 - 2048) / 8 = 131.
            const int alpha = t < start + 2048 ? ((t - start) / 8) % 256 : -1;
            if (alpha < 0) {
                s.Keyed(kPairs[k][0], 76, kText[k]);
                s.Keyed(kPairs[k][1], 20, kPortrait[k]);
            } else {
                s.Alpha(kPairs[k][0], 76, kText[k], alpha);
                s.Alpha(kPairs[k][1], 20, kPortrait[k], alpha);
            }
        }
        s.Keyed("continue.bmp", 80, 24);
    };
    instructions("instructions", 9000);
    instructions("instructions-fading", 3100);
    {  // the clock through a day: the nine hours, each with another quarter; the spare splash
        Screen& s = screen("clocks");
        s.Copy("bonko.bmp", 0, 0, kScreenWidth, 126);
        // surface() is read-only for callers, but the Screen itself is not const, so writing
        // through the cast is allowed. Fills the rows below the 126 copied from the background.
        FillRectClipped(const_cast<Surface&>(s.surface()), 0, 126, kScreenWidth, kScreenHeight - 126, 0xE9,
                        0xDC, 0xC0);
        for (int hour = 0; hour < 9; ++hour) {
            static const char* kHours[] = {"9", "10", "11", "12", "1", "2", "3", "4", "5"};
            static const char* kQuarters[] = {"12", "3", "6", "9"};
            const int x = 10 + (hour % 3) * 78, y = 70 + (hour / 3) * 80;
            s.Keyed(std::string(kHours[hour]) + ".bmp", x, y, 60, 60);
            s.Keyed(std::string("minute") + kQuarters[hour % 4] + ".bmp", x, y, 60, 60);
        }
    }
    {
        Screen& s = screen("spare");
        s.Copy("main.bmp", 0, 0);
    }
    const Surface* credits = art.Get("credits.bmp");
    // The height is needed before the Screen can be made, so without the picture there is no
    // credits screen; Get has already noted it as missing.
    if (credits) {
        Screen& s = screen("credits", credits->height);
        s.Copy("credits.bmp", 0, 0);
    }

    // Each screen alone, and every full-height screen side by side on one overview sheet.
    int failed = 0;
    std::vector<const Screen*> tiles;
    for (const auto& [name, s] : screens) {
        const Surface& surface = s->surface();
        if (!WritePng((out / (name + ".png")).string(), surface.width, surface.height, ToRgb(surface)))
            ++failed;
        // The grid below copies kScreenHeight rows from each tile, so a surface of another height
        // cannot go in.
        if (surface.height == kScreenHeight) tiles.push_back(s.get());
    }
    constexpr int kColumns = 6, kGap = 8;
    // Rounds up: 19 tiles give 24 / 6 = 4 rows.
    const int rows = int(tiles.size() + kColumns - 1) / kColumns;
    // One more gap than tiles each way, so the sheet has a border too.
    const int width = kColumns * kScreenWidth + (kColumns + 1) * kGap,
              height = rows * kScreenHeight + (rows + 1) * kGap;
    std::vector<uint8_t> sheet(size_t(width) * size_t(height) * 3, 0x30);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::vector<uint8_t> rgb = ToRgb(tiles[i]->surface());
        const int x0 = kGap + int(i % kColumns) * (kScreenWidth + kGap),
                  y0 = kGap + int(i / kColumns) * (kScreenHeight + kGap);
        // Row by row, since a sheet row is wider than a tile row.
        for (int y = 0; y < kScreenHeight; ++y)
            std::copy_n(rgb.begin() + long(y) * kScreenWidth * 3, kScreenWidth * 3,
                        sheet.begin() + long((size_t(y0 + y) * size_t(width) + size_t(x0)) * 3));
    }
    if (!WritePng((out / "overview.png").string(), width, height, sheet)) ++failed;
    if (failed) std::fprintf(stderr, "sheets: %d files could not be written to %s\n", failed, out.c_str());
    std::printf("sheets: %zu screens and overview.png in %s\n", screens.size(), out.c_str());
    return failed || art.missing() ? 1 : 0;
}

}  // namespace bonko::tool
