// An office character in one of the nine slots: rises from behind the slot's lower edge, stays up a
// moment, sinks again, may speak on arrival and reacts to a tap.
#pragma once

#include <cstdint>

#include "game/process.h"
#include "game/states.h"
#include "graphics/sprite.h"

namespace bonko {

enum class CharacterKind : int32_t { Boss = 0, Coworker = 1, Hr = 2, Ceo = 3 };
enum class CharacterState : int32_t { Hidden = 0, Rising = 1, Up = 2, Sinking = 3 };

// Every slot is SlotSize x SlotSize pixels; the tap area follows from it, not from the picture.
inline constexpr int16_t SlotSize = 70;
// Put into the HR tap counter by a CEO hit: how the input handling learns of it.
inline constexpr int16_t CeoHitMarker = 666;

// The motion's time constants, in scaled seconds: rows risen per second, the time fully up, and
// the progress at which a risen character starts to sink (where a rise of 70 rows ends).
inline constexpr float kRowsPerSecond = 60.0f;
inline constexpr float kUpSeconds = 0.5f;
inline constexpr float kSinkStart = 7.0f / 6.0f;

class Character {
  public:
    // Gives the sprite the kind's normal picture.
    void SetKind(CharacterKind newKind);
    void SetState(CharacterState newState);
    // One frame of motion by `scaledSeconds`; speaks on arrival when `voiceClock` allows.
    void Update(float scaledSeconds, int32_t& voiceClock);
    // True when a tap at (tapX, tapY) would hit: the character shows, has not been hit in this
    // appearance (HR takes every tap), and the point is strictly inside the slot's visible part.
    bool TakesTapAt(int16_t tapX, int16_t tapY) const;
    // True when the tap hits (TakesTapAt); the hit's effects are applied here.
    bool HitTest(int16_t tapX, int16_t tapY, int16_t& meter, int32_t& score, int16_t& hrTaps,
                 bool doubleActive, GameState current);
    // Draws the visible rows and reports them; false (nothing drawn, `rect` untouched) when hidden.
    bool Draw(Surface* target, ScreenRect* rect);

    CharacterKind kind = CharacterKind::Boss;
    CharacterState state = CharacterState::Hidden;
    bool wasHit = false;
    int16_t x = 0, y = 0;
    int16_t offset = SlotSize;  // empty rows above the character: SlotSize = nothing shows
    float progress = 0.0f;
    Sprite sprite;

  private:
    void RecomputeOffset();
    void ShowHitImage();
    void SpeakOnArrival(int32_t& voiceClock);
};

}  // namespace bonko
