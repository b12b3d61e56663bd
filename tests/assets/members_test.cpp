// The asset build held to the game's table: the pictures and clips the build packs (as it lists
// them in build/assets/members.txt) are exactly the members the table names, in its order, each
// picture with the table's key colour and a size within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets.h"

namespace bonko::assets {
namespace {

struct BuiltPicture {
    std::string name;
    int width = 0, height = 0;
    std::string key;
};

struct Built {
    bool read = false;
    std::vector<BuiltPicture> pictures;
    std::vector<std::string> clips;
};

const Built& ReadManifest() {
    static const Built built = [] {
        Built b;
        std::ifstream in(BONKO_BINARY_DIR "/assets/members.txt");
        b.read = bool(in);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "art") {
                BuiltPicture p;
                fields >> p.name >> p.width >> p.height >> p.key;
                b.pictures.push_back(p);
            } else if (kind == "sound") {
                b.clips.emplace_back();
                fields >> b.clips.back();
            }
        }
        return b;
    }();
    return built;
}

std::string KeyName(const std::optional<Rgb>& key) {
    if (!key) return "none";
    if (*key == kGreen) return "green";
    if (*key == kWhite) return "white";
    if (*key == kBlack) return "black";
    return "another colour";
}

// Names in `a` that `b` lacks.
std::vector<std::string> Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    for (const std::string& name : a)
        if (std::find(b.begin(), b.end(), name) == b.end()) out.push_back(name);
    return out;
}

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Both directions and then the order, so that a rename reads as one missing and one stray name.
void ExpectSameMembers(const std::vector<std::string>& table, const std::vector<std::string>& built,
                       const char* archive) {
    const std::string unbuilt = Join(Missing(table, built)), stray = Join(Missing(built, table));
    EXPECT_EQ(unbuilt, "") << "named by the table but not built into " << archive;
    EXPECT_EQ(stray, "") << "built into " << archive << " but not in the table";
    if (unbuilt.empty() && stray.empty()) {
        EXPECT_EQ(built, table) << archive << " is built in the order the game loads";
    }
}

TEST(AssetBuildMembers, ThePicturesBuiltAreTheTablesWithItsKeysAndWithinItsBounds) {
    const Built& built = ReadManifest();
    ASSERT_TRUE(built.read) << "the asset build writes build/assets/members.txt when configured";
    std::vector<std::string> table, names;
    for (const ArtMember& m : kArtMembers)
        table.emplace_back(m.name);
    for (const BuiltPicture& p : built.pictures)
        names.push_back(p.name);
    ExpectSameMembers(table, names, "Art.dat");

    for (const BuiltPicture& p : built.pictures) {
        const ArtMember* m = FindArtMember(p.name);
        if (!m) continue;
        EXPECT_EQ(p.key, KeyName(m->key)) << p.name;
        EXPECT_TRUE(p.width >= m->minWidth && p.width <= m->maxWidth && p.height >= m->minHeight &&
                    p.height <= m->maxHeight)
            << p.name << " is built " << p.width << " x " << p.height;
    }
}

TEST(AssetBuildMembers, TheClipsBuiltAreTheTablesInItsOrder) {
    const Built& built = ReadManifest();
    ASSERT_TRUE(built.read);
    std::vector<std::string> table;
    for (const SoundMember& m : kSoundMembers)
        table.emplace_back(m.name);
    ExpectSameMembers(table, built.clips, "Sounds.dat");
}

}  // namespace
}  // namespace bonko::assets
