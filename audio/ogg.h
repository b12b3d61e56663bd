// Decoding Ogg Vorbis files into clips, and loading the music and the effects of the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/sound_clip.h"
#include "audio/wave_player.h"

namespace bonko {

// A stream announcing more PCM than this (about 25 minutes of 44.1 kHz stereo) is refused.
inline constexpr uint64_t kMaxClipBytes = 256u << 20;
// Decoding gives up after this many failed reads in a row (a stream damaged beyond repair).
inline constexpr int kMaxFailedReads = 64;

// Why a file was not decoded. The game tells the player only about NotOgg; tools print them all.
enum class OggError {
    None,
    CannotOpen,     // missing, not a regular file (a directory, a FIFO, ...), or a path too long
    NotOgg,         // the decoder refuses the start of the file
    BadFormat,      // a channel count or rate no clip can have
    UnknownLength,  // the decoder cannot tell the length (a file it cannot seek in)
    TooLong,        // more PCM than kMaxClipBytes
    OutOfMemory,
};

// One line naming the reason, for messages; NotOgg's is the game's own message text.
const char* OggErrorText(OggError error);

// Decodes the Ogg Vorbis file at `path` (UTF-8) into `clip`: 16-bit PCM in the stream's channel
// count and rate. A chained stream is decoded up to the first link whose channel count or rate
// differs from the first link's. False leaves the clip not loaded; `why`, when given, receives
// the reason (OggError::None on success). Shows nothing.
bool DecodeOgg(SoundClip& clip, const std::string& path, OggError* why = nullptr);

// The same over a file already open for reading; the file is closed in every case.
bool DecodeOggFile(SoundClip& clip, FILE* file, OggError* why = nullptr);

// DecodeOgg as the game calls it: a file that is not Ogg Vorbis shows the message box "Input
// does not appear to be an Ogg bitstream." (no caption); every other failure shows nothing.
bool DecodeOggForGame(SoundClip& clip, const std::string& path);

// DecodeOggForGame and, when it succeeded, PrepareBlocks.
bool LoadMusic(WavePlayer& player, const std::string& path);

}  // namespace bonko
