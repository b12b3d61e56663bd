// The translator of input beyond the stylus: keypad and letter-block keys, focus moves with the
// arrows, Return and Space, and a pad's buttons and stick all become the stylus taps the game
// already handles, posted through the window seam. It also draws the focus ring those keys show.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "game/states.h"
#include "game/tap_points.h"

namespace bonko {

class Game;
struct Surface;

// The first parameter of the stylus messages the translator posts: a recording tells them from
// the backend's own taps by it (a replay makes them again from the keys).
inline constexpr uintptr_t kTranslatedTap = 1;

class InputTranslator {
  public:
    // A message the window procedure received. Posts the taps it stands for; true when the message
    // is taken here and nothing else must see it (the arrows and Return still go on to the game as
    // the handheld's buttons, and stylus messages only hide the ring).
    bool Translate(const Game& game, uint32_t message, uintptr_t first, intptr_t second);
    // True when the ring shows: a key or pad was used since the last pointer tap, on a screen with
    // something to focus.
    bool RingShown(const Game& game);
    // Draws the ring around the focused button or the cursor's slot.
    void DrawRing(const Game& game, Surface& target);
    // The Item id the focus rests on now; -1 on a screen with nothing to focus.
    int FocusedId(const Game& game);

    // One thing the focus can rest on.
    struct Item {
        int id;                            // a slot 0..8, kButtonId + button index, or kScreenId
        int16_t left, top, right, bottom;  // the ring's rectangle, both ends inclusive
        TapPoint tap;
    };
    static constexpr int kButtonId = 100, kScreenId = 200;
    // The screen's focusable things in screen order (top to bottom, then left to right).
    static std::vector<Item> Items(const Game& game);

    // Set while a replay sends the recorded keys and pad input to the window: the taps they stand
    // for are then sent too, so that they reach the game in the frame of their key as they did in
    // the play (posted, they would wait for the next pump, and the replay drops posted taps as the
    // window's own).
    bool sendTaps = false;

  private:
    enum class Move { Up, Down, Left, Right };
    void Follow(const Game& game);
    void MoveFocus(const Game& game, Move move);
    void Activate(const Game& game, int id);
    void Stick(const Game& game, int16_t x, int16_t y);
    bool InRound(const Game& game) const;

    bool shown_ = false;
    int focus_ = -1;  // an Item id; -1: the screen's first choice
    GameState focusState_ = GameState::LoadingStart;
    bool focusKnown_ = false;
    int stickDirection_ = -1;  // the slot the held stick points at; -1: centred
    std::bitset<0x10000> held_;
};

}  // namespace bonko
