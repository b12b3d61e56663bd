// Turning keys, focus moves and pads into taps, and the ring that shows where they land.
#include "game/input_translator.h"

#include <algorithm>
#include <cstdlib>

#include "game/game.h"
#include "game/layout.h"
#include "platform/window.h"
#include "shell/process.h"

namespace bonko {
namespace {

using platform::PadButton;

// The point that takes the screen-wide taps (the calendar, the game over's restart, leaving the
// instructions and credits): on the office, clear of the back button.
constexpr TapPoint kOffice{120, 200};
// Rows closer than this (centre to centre) are one row of the screen.
constexpr int kSameRow = 10;
// The stick counts as held in a direction beyond half its travel.
constexpr int64_t kStickDeadZone = 16384;

InputTranslator::Item ButtonItem(const Game& game, int index) {
    const Button& b = game.buttons[size_t(index)];
    const auto left = int16_t(b.x + b.left), top = int16_t(b.y + b.top);
    const auto right = int16_t(b.x + b.right), bottom = int16_t(b.y + b.bottom);
    return {InputTranslator::kButtonId + index,
            left,
            top,
            right,
            bottom,
            TapPoint{int16_t((left + right) / 2), int16_t((top + bottom) / 2)}};
}

// The screen-wide tap, ringed around `picture` at `at` (the whole screen when it is not loaded).
InputTranslator::Item ScreenItem(const Surface& picture, layout::Point at) {
    if (picture.width <= 0 || picture.height <= 0)
        return {InputTranslator::kScreenId, 2, 2, kScreenWidth - 3, kScreenHeight - 3, kOffice};
    return {InputTranslator::kScreenId,
            at.x,
            at.y,
            int16_t(std::min<int32_t>(at.x + picture.width - 1, kScreenWidth - 1)),
            int16_t(std::min<int32_t>(at.y + picture.height - 1, kScreenHeight - 1)),
            kOffice};
}

int CentreX(const InputTranslator::Item& i) {
    return (i.left + i.right) / 2;
}
int CentreY(const InputTranslator::Item& i) {
    return (i.top + i.bottom) / 2;
}

int DefaultFocus(GameState state) {
    switch (state) {
        case GameState::MainMenu:
            return InputTranslator::kButtonId + startButton;
        case GameState::Round:
        case GameState::BonusRound:
            return 4;  // the middle slot
        default:
            return InputTranslator::kScreenId;
    }
}

// The slot of a keypad digit (7 8 9 the top row) or a letter-block key; -1 for other keys.
int SlotOfKey(uint16_t code) {
    if (code >= platform::kKeyPad1 && code <= platform::kKeyPad9) {
        const int digit = code - platform::kKeyPad1 + 1;
        return (9 - digit) / 3 * 3 + (digit - 1) % 3;
    }
    if (code >= platform::kKeyBlock0 && code <= platform::kKeyBlock8) return code - platform::kKeyBlock0;
    return -1;
}

// The ring: yellow between two black lines, so that it shows on every picture.
void Outline(Surface& target, int left, int top, int right, int bottom, uint8_t r, uint8_t g, uint8_t b) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kScreenWidth - 1);
    bottom = std::min(bottom, kScreenHeight - 1);
    if (left > right || top > bottom) return;
    const int w = right - left + 1, h = bottom - top + 1;
    FillRectClipped(target, left, top, w, 1, r, g, b);
    FillRectClipped(target, left, bottom, w, 1, r, g, b);
    FillRectClipped(target, left, top, 1, h, r, g, b);
    FillRectClipped(target, right, top, 1, h, r, g, b);
}

}  // namespace

std::vector<InputTranslator::Item> InputTranslator::Items(const Game& game) {
    std::vector<Item> items;
    auto button = [&](int index) {
        if (game.buttons[size_t(index)].enabled) items.push_back(ButtonItem(game, index));
    };
    switch (game.state) {
        case GameState::MainMenu:
            for (int b : {startButton, quitButton, instructionsButton, menuMusicButton, menuSoundButton,
                          creditsButton})
                button(b);
            break;
        case GameState::DayIntro:
        case GameState::BonusIntro:
            button(backButton);
            items.push_back(ScreenItem(uiImages[20], layout::kCalendar));
            break;
        case GameState::Round:
        case GameState::BonusRound:
            button(backButton);
            for (int slot = 0; slot < 9; ++slot) {
                const layout::Point at = layout::kSlots[size_t(slot)];
                items.push_back({slot, at.x, at.y, int16_t(at.x + SlotSize - 1), int16_t(at.y + SlotSize - 1),
                                 SlotTapPoint(game, slot)});
            }
            button(roundSoundButton);
            button(roundMusicButton);
            break;
        case GameState::TimeExpired:
            button(backButton);
            items.push_back(ScreenItem(uiImages[1], layout::kTimeExpiredBanner));
            break;
        case GameState::Fired:
            button(backButton);
            items.push_back(ScreenItem(uiImages[0], layout::kFiredBanner));
            break;
        case GameState::Instructions:
        case GameState::Credits:
            items.push_back({kScreenId, 2, 2, kScreenWidth - 3, kScreenHeight - 3, kOffice});
            break;
        default:
            break;  // loading, exits, the day's end: nothing takes a tap
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (std::abs(CentreY(a) - CentreY(b)) >= kSameRow) return CentreY(a) < CentreY(b);
        return CentreX(a) < CentreX(b);
    });
    return items;
}

bool InputTranslator::InRound(const Game& game) const {
    return game.state == GameState::Round || game.state == GameState::BonusRound;
}

// A new screen starts at its own first choice.
void InputTranslator::Follow(const Game& game) {
    if (focusKnown_ && game.state == focusState_) return;
    focusKnown_ = true;
    focusState_ = game.state;
    focus_ = -1;
}

namespace {

// The focused item's index in `items`: the remembered one, else the screen's first choice, else
// the first; -1 for a screen without any.
int Focused(const std::vector<InputTranslator::Item>& items, int focus, GameState state) {
    for (int want : {focus, DefaultFocus(state)})
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == want) return int(i);
    return items.empty() ? -1 : 0;
}

}  // namespace

void InputTranslator::MoveFocus(const Game& game, Move move) {
    Follow(game);
    const std::vector<Item> items = Items(game);
    const int at = Focused(items, focus_, game.state);
    if (at < 0) return;
    if (!shown_) {  // the first press shows where the focus is
        shown_ = true;
        focus_ = items[size_t(at)].id;
        return;
    }
    // By place: to the nearest row above or below, or along the row; where nothing lies that way,
    // on to the neighbour in screen order, round the end.
    const Item& from = items[size_t(at)];
    const int x = CentreX(from), y = CentreY(from);
    int next = -1;
    int64_t bestCost = INT64_MAX;
    for (size_t i = 0; i < items.size(); ++i) {
        const int dx = CentreX(items[i]) - x, dy = CentreY(items[i]) - y;
        const bool sameRow = std::abs(dy) < kSameRow;
        bool ahead = false;
        int64_t cost = 0;
        switch (move) {
            case Move::Up:
                ahead = !sameRow && dy < 0, cost = int64_t(-dy) * 1000 + std::abs(dx);
                break;
            case Move::Down:
                ahead = !sameRow && dy > 0, cost = int64_t(dy) * 1000 + std::abs(dx);
                break;
            case Move::Left:
                ahead = sameRow && dx < 0, cost = -dx;
                break;
            case Move::Right:
                ahead = sameRow && dx > 0, cost = dx;
                break;
        }
        if (ahead && cost < bestCost) next = int(i), bestCost = cost;
    }
    if (next < 0) {
        const int n = int(items.size());
        next = (move == Move::Up || move == Move::Left) ? (at + n - 1) % n : (at + 1) % n;
    }
    focus_ = items[size_t(next)].id;
}

void InputTranslator::Activate(const Game& game, int id) {
    Follow(game);
    shown_ = true;
    const std::vector<Item> items = Items(game);
    for (const Item& item : items) {
        if (item.id != id) continue;
        focus_ = id;
        if (!mainWindow) return;
        const intptr_t at = platform::PackPoint(item.tap.x, item.tap.y);
        for (uint32_t message : {platform::kMsgStylusDown, platform::kMsgStylusUp}) {
            if (sendTaps)
                platform::SendMessage(mainWindow, message, kTranslatedTap, at);
            else
                platform::PostMessage(mainWindow, message, kTranslatedTap, at);
        }
        return;
    }
}

void InputTranslator::Stick(const Game& game, int16_t x, int16_t y) {
    Follow(game);
    const int64_t mag2 = int64_t(x) * x + int64_t(y) * y;
    if (mag2 < kStickDeadZone * kStickDeadZone) {
        if (stickDirection_ >= 0 && InRound(game)) focus_ = 4;  // let go: the middle slot
        stickDirection_ = -1;
        return;
    }
    // Eight directions of 45 degrees each: an axis counts when it is beyond sin 22.5 degrees.
    auto third = [mag2](int64_t v) { return 100000 * v * v > 14645 * mag2 ? (v > 0 ? 2 : 0) : 1; };
    const int slot = third(y) * 3 + third(x);
    if (InRound(game)) {
        shown_ = true;
        focus_ = slot;
    } else if (stickDirection_ < 0) {  // elsewhere a push moves the focus once, like the d-pad
        MoveFocus(game, std::abs(x) >= std::abs(y) ? (x > 0 ? Move::Right : Move::Left)
                                                   : (y > 0 ? Move::Down : Move::Up));
    }
    stickDirection_ = slot;
}

bool InputTranslator::Translate(const Game& game, uint32_t message, uintptr_t first, intptr_t) {
    using namespace platform;
    switch (message) {
        case kMsgStylusDown:
        case kMsgAltStylusDown:
            if (first != kTranslatedTap) shown_ = false;  // the pointer is back
            return false;
        case kMsgKeyDown:
        case kMsgKeyUp: {
            const uint16_t code = uint16_t(first & 0xFFFF);
            // The handheld's buttons keep their meaning, whatever code the key list gives them.
            for (const KeyEntry* button : {&keyList.a, &keyList.b, &keyList.c, &keyList.start})
                if (uint16_t(button->keyCode) == code) return false;
            const bool down = message == kMsgKeyDown;
            const bool repeat = down && held_[code];
            held_[code] = down;
            switch (code) {
                case kKeyUp:
                case kKeyDown:
                case kKeyLeft:
                case kKeyRight:
                    if (down)
                        MoveFocus(game, code == kKeyUp     ? Move::Up
                                        : code == kKeyDown ? Move::Down
                                        : code == kKeyLeft ? Move::Left
                                                           : Move::Right);
                    return false;  // still the handheld's cursor buttons
                case kKeyReturn:
                case kKeySpace:
                    if (down && !repeat) {
                        Follow(game);
                        const std::vector<Item> items = Items(game);
                        const int at = Focused(items, focus_, game.state);
                        if (at >= 0) Activate(game, items[size_t(at)].id);
                    }
                    return code == kKeySpace;  // Return still reaches the game as Return
                default:
                    break;
            }
            const int slot = SlotOfKey(code);
            if (slot < 0) return false;
            if (down && !repeat && InRound(game)) Activate(game, slot);
            return true;
        }
        case kMsgPadButtonDown:
        case kMsgPadButtonUp: {
            if (message == kMsgPadButtonUp) return true;
            switch (PadButton(first & 0xFFFF)) {
                case PadButton::up:
                    MoveFocus(game, Move::Up);
                    break;
                case PadButton::down:
                    MoveFocus(game, Move::Down);
                    break;
                case PadButton::left:
                    MoveFocus(game, Move::Left);
                    break;
                case PadButton::right:
                    MoveFocus(game, Move::Right);
                    break;
                case PadButton::a: {
                    Follow(game);
                    const std::vector<Item> items = Items(game);
                    const int at = Focused(items, focus_, game.state);
                    if (at >= 0) Activate(game, items[size_t(at)].id);
                    break;
                }
                case PadButton::b:
                    // Back where the screen has one; the instructions and credits close on any tap.
                    if (game.state == GameState::Instructions || game.state == GameState::Credits)
                        Activate(game, kScreenId);
                    else
                        Activate(game, kButtonId + backButton);
                    break;
                default:
                    break;  // x, y and back do nothing; nothing on a pad ends the game
            }
            return true;
        }
        case kMsgPadStick:
            Stick(game, StickX(first), StickY(first));
            return true;
        case kMsgKillFocus:
        case kMsgHibernate:
            held_.reset();  // their releases may never come: the next press is a press
            return false;
        default:
            return false;
    }
}

bool InputTranslator::RingShown(const Game& game) {
    Follow(game);
    return shown_ && !Items(game).empty();
}

int InputTranslator::FocusedId(const Game& game) {
    Follow(game);
    const std::vector<Item> items = Items(game);
    const int at = Focused(items, focus_, game.state);
    return at < 0 ? -1 : items[size_t(at)].id;
}

void InputTranslator::DrawRing(const Game& game, Surface& target) {
    Follow(game);
    const std::vector<Item> items = Items(game);
    const int at = Focused(items, focus_, game.state);
    if (at < 0) return;
    const Item& i = items[size_t(at)];
    Outline(target, i.left - 2, i.top - 2, i.right + 2, i.bottom + 2, 0, 0, 0);
    Outline(target, i.left - 1, i.top - 1, i.right + 1, i.bottom + 1, 255, 224, 0);
    Outline(target, i.left, i.top, i.right, i.bottom, 255, 224, 0);
    Outline(target, i.left + 1, i.top + 1, i.right - 1, i.bottom - 1, 0, 0, 0);
}

}  // namespace bonko
