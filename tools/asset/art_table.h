// What the game expects of its files: every member of Art.dat with its size bounds and key colour,
// every member of Sounds.dat, and the music. The check verifies against it; the contact sheets
// take each picture's key from it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "graphics/pixel_format.h"

namespace bonko::tool {

struct ArtMember {
    std::string_view name;
    int minWidth, maxWidth, minHeight, maxHeight;
    std::optional<Rgb> key;  // the colour the game makes transparent; none when drawn opaque
    int solidRadius = 0;     // a disc of this radius about the centre must hold no key pixel (clock faces)
};

std::span<const ArtMember> ArtMembers();
const ArtMember* FindArtMember(std::string_view name);

// The 25 clips of Sounds.dat, in slot order.
std::span<const std::string_view> SoundMembers();

constexpr std::string_view kMusicPath = "Music/Jazz.ogg";
constexpr int kMinimumMusicSeconds = 30;

}  // namespace bonko::tool
