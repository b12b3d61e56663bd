// bonko-asset check DIR: verifies a game directory with the game's own readers. Every member the
// game asks for is present in the right archive and decodes, pictures lie within their size
// bounds, no opaque pixel packs to its picture's key in any of the four formats, every clip is
// mono 16-bit 22 050 Hz, the music decodes and lasts long enough, and the loudness of the voices,
// effects and music is as a player should hear it. One line per problem on stdout; exit status 1
// when there is any.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/load_bmp.h"
#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "game/assets.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "tools/asset/command.h"
#include "tools/synth/clip_pcm.h"
#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"

namespace bonko::tool {
namespace {

namespace fs = std::filesystem;
using assets::ArtMember;

// The music loops, so a shorter track would repeat too often to bear.
constexpr int kMinimumMusicSeconds = 30;

class Problems {
  public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::printf("%s\n", line);
        ++count_;
    }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

// Names of the members in central-directory order.
std::vector<std::string> MemberNames(ResourceArchive& archive) {
    std::vector<std::string> names;
    if (!archive.GetEntry(-1)) return names;
    const int32_t count = archive.entry().index;
    for (int32_t i = 0; i < count; ++i)
        if (archive.GetEntry(i)) names.push_back(archive.entry().name);
    return names;
}

const char* FormatName(PixelFormat f) {
    switch (f) {
        case PixelFormat::Rgb888:
            return "Rgb888";
        case PixelFormat::Rgb565:
            return "Rgb565";
        case PixelFormat::Rgb555:
            return "Rgb555";
        case PixelFormat::Rgb444:
            return "Rgb444";
    }
    return "?";
}

uint16_t Pixel16(const Surface& s, int x, int y) {
    const uint8_t* p = s.pixels + size_t(y) * size_t(s.stride) + size_t(x) * 2;
    return uint16_t(p[0] | p[1] << 8);
}

void CheckPicture(ResourceArchive& archive, const ArtMember& m, Problems& problems) {
    const std::string name(m.name);
    if (archive.Find(name) < 0) {
        problems.Add("Art.dat: %s is missing", name.c_str());
        return;
    }
    constexpr PixelFormat kFormats[] = {PixelFormat::Rgb888, PixelFormat::Rgb565, PixelFormat::Rgb555,
                                        PixelFormat::Rgb444};
    Surface surfaces[4];
    for (int f = 0; f < 4; ++f)
        if (!LoadBmpFromArchive(surfaces[f], &archive, name, kFormats[f])) {
            problems.Add("Art.dat: %s does not decode (%s)", name.c_str(), FormatName(kFormats[f]));
            return;
        }
    const Surface& exact = surfaces[0];
    if (exact.width < m.minWidth || exact.width > m.maxWidth || exact.height < m.minHeight ||
        exact.height > m.maxHeight)
        problems.Add("Art.dat: %s is %d x %d, outside %d..%d x %d..%d", name.c_str(), exact.width,
                     exact.height, m.minWidth, m.maxWidth, m.minHeight, m.maxHeight);
    if (!m.key) return;
    auto isKey = [&](int x, int y) {
        const uint8_t* p = exact.pixels + size_t(y) * size_t(exact.stride) + size_t(x) * 3;
        return p[0] == m.key->b && p[1] == m.key->g && p[2] == m.key->r;
    };
    if (m.solidRadius > 0) {
        int holes = 0;
        const double cx = exact.width / 2.0, cy = exact.height / 2.0;
        for (int y = 0; y < exact.height; ++y)
            for (int x = 0; x < exact.width; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                holes += dx * dx + dy * dy <= double(m.solidRadius) * m.solidRadius && isKey(x, y);
            }
        if (holes)
            problems.Add("Art.dat: %s has %d key-coloured pixels inside its face", name.c_str(), holes);
    }
    // A pixel is transparent when the file holds the key exactly; every other one must stay
    // visible after packing.
    for (int f = 1; f < 4; ++f) {
        Surface& packed = surfaces[f];
        SetKeyColour(packed, m.key->r, m.key->g, m.key->b);
        int lost = 0;
        for (int y = 0; y < exact.height; ++y)
            for (int x = 0; x < exact.width; ++x)
                lost += !isKey(x, y) && Pixel16(packed, x, y) == packed.keyPacked;
        if (lost)
            problems.Add("Art.dat: %s has %d opaque pixels that pack to its key in %s", name.c_str(), lost,
                         FormatName(kFormats[f]));
    }
}

void CheckArt(const fs::path& dir, Problems& problems) {
    ResourceArchive archive;
    if (!archive.Open((dir / assets::kArtArchive).string())) {
        problems.Add("Art.dat: cannot be opened as an archive");
        return;
    }
    for (const std::string& name : MemberNames(archive))
        if (!assets::FindArtMember(name))
            problems.Add("Art.dat: %s is not a member the game reads", name.c_str());
    for (const ArtMember& m : assets::kArtMembers)
        CheckPicture(archive, m, problems);
    archive.Close();
}

// Decodes the file and reports what the clip holds; false (with a problem) when it does not decode.
bool Decode(const std::string& path, const std::string& label, SoundClip& clip, Problems& problems) {
    if (DecodeOgg(clip, path) && clip.loaded) return true;
    problems.Add("%s does not decode as Ogg Vorbis", label.c_str());
    return false;
}

// A clip that decoded, as samples for the loudness check.
struct Heard {
    std::string name;
    synth::Pcm pcm;
};

void CheckSounds(const fs::path& dir, Problems& problems, std::vector<Heard>& heard) {
    ResourceArchive archive;
    if (!archive.Open((dir / assets::kSoundArchive).string())) {
        problems.Add("Sounds.dat: cannot be opened as an archive");
        return;
    }
    for (const std::string& name : MemberNames(archive)) {
        bool known = false;
        for (const assets::SoundMember& m : assets::kSoundMembers)
            known |= m.name == name;
        if (!known) problems.Add("Sounds.dat: %s is not a member the game reads", name.c_str());
    }
    // The process's private temporary directory, as the game extracts into; it goes at exit.
    const std::string& scratch = platform::PrivateTempDirectory();
    if (scratch.empty()) {
        problems.Add("Sounds.dat: no temporary directory to decode the clips in");
        archive.Close();
        return;
    }
    for (int slot = 0; slot < assets::kSoundSlots; ++slot) {
        const std::string name(assets::SoundSlotMember(slot)), label = "Sounds.dat: " + name;
        const int32_t index = archive.Find(name);
        if (index < 0) {
            problems.Add("Sounds.dat: %s is missing", name.c_str());
            continue;
        }
        const std::string path = (fs::path(scratch) / name).string();
        SoundClip clip;
        if (!archive.ExtractToFile(path, index)) {
            problems.Add("Sounds.dat: %s cannot be extracted", name.c_str());
        } else if (Decode(path, label, clip, problems)) {
            const AudioFormat& f = clip.format;
            if (f.channels != 1 || f.samplesPerSec != 22050 || f.bitsPerSample != 16)
                problems.Add(
                    "Sounds.dat: %s is %u channels, %u Hz, %u bits; the voices play mono 16-bit 22050 Hz",
                    name.c_str(), unsigned(f.channels), unsigned(f.samplesPerSec), unsigned(f.bitsPerSample));
            if (clip.length == 0)
                problems.Add("Sounds.dat: %s holds no sound", name.c_str());
            else
                heard.push_back({name, synth::PcmOf(clip)});
        }
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    archive.Close();
}

// `heard` receives the music's samples when it decodes and is played.
void CheckMusic(const fs::path& dir, Problems& problems, std::optional<synth::Pcm>& heard) {
    const fs::path path = dir / assets::kMusicPath;
    const std::string label(assets::kMusicPath);
    if (!fs::exists(path)) {
        problems.Add("%s is missing", label.c_str());
        return;
    }
    SoundClip clip;
    if (!Decode(path.string(), label, clip, problems)) return;
    const AudioFormat& f = clip.format;
    if ((f.channels != 1 && f.channels != 2) || (f.samplesPerSec != 44100 && f.samplesPerSec != 22050) ||
        f.bitsPerSample != 16) {
        problems.Add("%s is %u channels at %u Hz; mono or stereo at 44100 or 22050 Hz is played",
                     label.c_str(), unsigned(f.channels), unsigned(f.samplesPerSec));
        return;
    }
    const double seconds = double(clip.length) / (double(f.samplesPerSec) * f.channels * 2);
    if (seconds < kMinimumMusicSeconds)
        problems.Add("%s lasts %.2f s, less than %d s", label.c_str(), seconds, kMinimumMusicSeconds);
    if (clip.length > 0) heard = synth::PcmOf(clip);
}

// Loudness as a listener meets it (BS.1770): every spoken line within 1 LU of the lines' median and
// long enough to be heard as a word, the effects near the lines, the music clearly under them, and
// no clip over the peak ceiling. It takes the clips the checks above decoded; the others they
// report already.
void CheckLoudness(const std::vector<Heard>& clips, const std::optional<synth::Pcm>& music,
                   Problems& problems) {
    constexpr std::string_view kEffects[] = {"tick.ogg", "stapler.ogg", "promotion.ogg", "demotion.ogg"};
    constexpr double kLineSpread = 1.0, kShortestLine = 0.3;
    constexpr double kEffectsBelow = 10, kEffectsAbove = 1;  // LU around the lines' median
    // A mono clip plays on both speakers, 3 LU louder than its own figure; the music must stay
    // between 3 and 12 LU under the lines as heard.
    constexpr double kBothSpeakers = 3.01, kMusicUnder = 3, kMusicFarUnder = 12;
    constexpr double kCeiling = -9.1 + 1.0;  // dBFS: the voices' ceiling, plus what encoding adds
    auto peakDb = [](const synth::Pcm& pcm) { return 20 * std::log10(std::max(synth::PeakOf(pcm), 1e-9f)); };
    struct Measured {
        std::string name;
        double lufs, seconds;
    };
    std::vector<Measured> lines, effects;
    for (const Heard& clip : clips) {
        const Measured m{clip.name, synth::IntegratedLoudness(clip.pcm),
                         double(clip.pcm.frames()) / clip.pcm.rate};
        const bool effect =
            std::find(std::begin(kEffects), std::end(kEffects), clip.name) != std::end(kEffects);
        (effect ? effects : lines).push_back(m);
        if (const double peak = peakDb(clip.pcm); peak > kCeiling)
            problems.Add("Sounds.dat: %s peaks at %.1f dBFS, over the ceiling of %.1f", clip.name.c_str(),
                         peak, kCeiling);
        if (!effect && m.seconds < kShortestLine)
            problems.Add("Sounds.dat: %s lasts %.2f s, too short to be heard as a word (%.2f s at least)",
                         clip.name.c_str(), m.seconds, kShortestLine);
    }
    if (lines.empty()) return;
    std::vector<double> levels;
    for (const Measured& m : lines)
        levels.push_back(m.lufs);
    std::sort(levels.begin(), levels.end());
    const double median = levels[levels.size() / 2];
    for (const Measured& m : lines)
        if (std::fabs(m.lufs - median) > kLineSpread)
            problems.Add("Sounds.dat: %s is %.1f LUFS, %.1f LU from the voice lines' %.1f (at most %.0f)",
                         m.name.c_str(), m.lufs, m.lufs - median, median, kLineSpread);
    for (const Measured& m : effects)
        if (m.lufs < median - kEffectsBelow || m.lufs > median + kEffectsAbove)
            problems.Add(
                "Sounds.dat: %s is %.1f LUFS; effects sit between %.0f and %+.0f LU of the voice lines' %.1f",
                m.name.c_str(), m.lufs, -kEffectsBelow, kEffectsAbove, median);
    if (!music) return;
    const std::string label(assets::kMusicPath);
    const double lufs = synth::IntegratedLoudness(*music), under = median + kBothSpeakers - lufs;
    if (under < kMusicUnder || under > kMusicFarUnder)
        problems.Add(
            "%s is %.1f LUFS, %.1f LU under the voice lines as heard; it belongs %.0f to %.0f LU under",
            label.c_str(), lufs, under, kMusicUnder, kMusicFarUnder);
    if (peakDb(*music) > -0.1) problems.Add("%s reaches full scale", label.c_str());
}

}  // namespace

int RunCheck(std::span<char* const> args) {
    if (args.size() != 1) return UsageError("check");
    const fs::path dir = args[0];
    Problems problems;
    CheckArt(dir, problems);
    std::vector<Heard> clips;
    std::optional<synth::Pcm> music;
    CheckSounds(dir, problems, clips);
    CheckMusic(dir, problems, music);
    CheckLoudness(clips, music, problems);
    if (problems.count()) {
        std::fprintf(stderr, "check: %d problems in %s\n", problems.count(), dir.c_str());
        return 1;
    }
    std::fprintf(stderr, "check: %s is complete: %zu pictures, %zu clips and the music\n", dir.c_str(),
                 std::size(assets::kArtMembers), std::size(assets::kSoundMembers));
    return 0;
}

}  // namespace bonko::tool
