// Decoding Ogg Vorbis files into clips, and loading the music and the effects of the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "audio/sound_clip.h"
#include "audio/wave_player.h"

namespace bonko {

// A stream announcing more PCM than this (about 25 minutes of 44.1 kHz stereo) is refused by
// the decoder's tools; the game holds its own files to the tighter bounds below.
inline constexpr uint64_t kMaxClipBytes = 256u << 20;
// The game's bounds on decoded PCM. The real effects are 22.05 kHz mono, the longest 2.6 s
// (115 KB) and all 25 together 0.9 MB; the music is 44.1 kHz stereo, 32 s (5.6 MB). Each bound
// leaves a margin of four to nine times over what the real files need, so that a game directory
// at every bound costs 28 MB of PCM against the real one's 6.5 MB: an effect up to 1 MB (23 s of
// 22.05 kHz mono, 6 s of 44.1 kHz stereo), the effects together up to 4 MB, the music up to 24 MB
// (2 min 22 s of 44.1 kHz stereo).
inline constexpr uint64_t kMaxEffectBytes = 1u << 20;
inline constexpr uint64_t kMaxEffectsTotalBytes = 4u << 20;
inline constexpr uint64_t kMaxMusicBytes = 24u << 20;
// Decoding gives up after this many failed reads in a row (a stream damaged beyond repair).
inline constexpr int kMaxFailedReads = 64;

// Why a file was not decoded. The game tells the player only about NotOgg; tools print them all.
enum class OggError {
    None,
    CannotOpen,     // missing, not a regular file (a directory, a FIFO, ...), or a path too long
    NotOgg,         // the decoder refuses the start of the file
    BadFormat,      // a channel count or rate no clip can have
    UnknownLength,  // the decoder cannot tell the length (a file it cannot seek in)
    TooLong,        // more PCM than the bound the caller gave (kMaxClipBytes by default)
    OutOfMemory,
};

// One line naming the reason, for messages; NotOgg's is the game's own message text.
const char* OggErrorText(OggError error);

// Decodes the Ogg Vorbis file at `path` (UTF-8) into `clip`: 16-bit PCM in the stream's channel
// count and rate. A chained stream is decoded up to the first link whose channel count or rate
// differs from the first link's; a stream announcing more than `maxBytes` of PCM is refused
// before anything is allocated. False leaves the clip not loaded; `why`, when given, receives
// the reason (OggError::None on success). Shows nothing.
bool DecodeOgg(SoundClip& clip, const std::string& path, OggError* why = nullptr,
               uint64_t maxBytes = kMaxClipBytes);

// The same over a file already open for reading; the file is closed in every case.
bool DecodeOggFile(SoundClip& clip, FILE* file, OggError* why = nullptr, uint64_t maxBytes = kMaxClipBytes);

// DecodeOgg as the game calls it: a file that is not Ogg Vorbis shows the message box "Input
// does not appear to be an Ogg bitstream." (no caption); every failure writes one line on stderr,
// "bonko: LABEL: reason", where `label` names the file for the player (the path when empty).
bool DecodeOggForGame(SoundClip& clip, const std::string& path, uint64_t maxBytes,
                      std::string_view label = {});

// DecodeOggForGame within kMaxMusicBytes and, when it succeeded, PrepareBlocks.
bool LoadMusic(WavePlayer& player, const std::string& path);

}  // namespace bonko
