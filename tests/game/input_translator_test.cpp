// The translator of keys and pads: each focusable thing's tap lands on that thing alone, the keypad
// and the letter block name the slots by place, the stick's eight directions, the arrows' moves,
// and the handheld's own buttons left to the game.
#include <gtest/gtest.h>

#include "game/input_translator.h"
#include "game/layout.h"
#include "tests/game/game_fixture.h"

namespace bonko {
namespace {

using platform::PadButton;
using test::GameTest;

class TranslatorTest : public GameTest {
  protected:
    bool Key(uint16_t code, bool down = true) {
        return t.Translate(*game, down ? platform::kMsgKeyDown : platform::kMsgKeyUp, code, 0);
    }
    void Press(uint16_t code) {
        Key(code, true);
        Key(code, false);
    }
    void Pad(PadButton button) {
        t.Translate(*game, platform::kMsgPadButtonDown, uintptr_t(button), 0);
        t.Translate(*game, platform::kMsgPadButtonUp, uintptr_t(button), 0);
    }
    void Stick(int16_t x, int16_t y) {
        t.Translate(*game, platform::kMsgPadStick, platform::PackStick(x, y), 0);
    }

    InputTranslator t;
};

// The buttons a screen reacts to, by the state's own tap handling.
std::vector<int> ScreenButtons(GameState state) {
    switch (state) {
        case GameState::MainMenu:
            return {startButton,     quitButton,    instructionsButton, menuMusicButton,
                    menuSoundButton, creditsButton, bossButton};
        case GameState::Round:
            return {backButton, roundMusicButton, roundSoundButton};
        default:
            return {backButton};
    }
}

TEST_F(TranslatorTest, EachThingsTapLandsOnItAlone) {
    for (GameState state : {GameState::MainMenu, GameState::DayIntro, GameState::Round,
                            GameState::TimeExpired, GameState::Fired}) {
        game->setState(state);
        SCOPED_TRACE(std::string(GameStateName(state)));
        const auto items = InputTranslator::Items(*game);
        ASSERT_FALSE(items.empty());
        for (const InputTranslator::Item& item : items) {
            SCOPED_TRACE(item.id);
            EXPECT_TRUE(item.left <= item.tap.x && item.tap.x <= item.right && item.top <= item.tap.y &&
                        item.tap.y <= item.bottom);
            for (int b : ScreenButtons(state)) {
                Button copy = game->buttons[size_t(b)];
                copy.enabled = true;
                EXPECT_EQ(copy.Hit(item.tap.x, item.tap.y), item.id == InputTranslator::kButtonId + b) << b;
            }
        }
    }
}

TEST_F(TranslatorTest, TheKeypadAndTheLetterBlockNameTheSlotsByPlace) {
    game->setState(GameState::Round);
    // 7 8 9 / 4 5 6 / 1 2 3, and R T Y / F G H / V B N, row by row from the top left.
    const int keypadSlot[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};  // of kp1 .. kp9
    for (int digit = 1; digit <= 9; ++digit) {
        EXPECT_TRUE(Key(uint16_t(platform::kKeyPad1 + digit - 1)));
        Key(uint16_t(platform::kKeyPad1 + digit - 1), false);
        EXPECT_EQ(t.FocusedId(*game), keypadSlot[digit - 1]) << "kp" << digit;
    }
    for (int i = 0; i < 9; ++i) {
        Press(uint16_t(platform::kKeyBlock0 + i));
        EXPECT_EQ(t.FocusedId(*game), i);
    }
    EXPECT_TRUE(t.RingShown(*game));
    // A tap with the pointer hides the ring; a tap the translator made does not.
    t.Translate(*game, platform::kMsgStylusDown, kTranslatedTap, platform::PackPoint(1, 1));
    EXPECT_TRUE(t.RingShown(*game));
    t.Translate(*game, platform::kMsgStylusDown, 0, platform::PackPoint(1, 1));
    EXPECT_FALSE(t.RingShown(*game));
}

TEST_F(TranslatorTest, TheStickPicksASlotByItsDirectionAndTheMiddleWhenLetGo) {
    game->setState(GameState::Round);
    const struct {
        int16_t x, y;
        int slot;
    } cases[] = {
        {0, -32767, 1},
        {32767, -32767, 2},
        {32767, 0, 5},
        {23170, 23170, 8},
        {0, 32767, 7},
        {-32767, 32767, 6},
        {-32767, 0, 3},
        {-23170, -23170, 0},
        {30000, -10000, 5},  // within 22.5
                             // degrees
        {30000, -14000, 2},
        {-9000, 30000, 7},
        {-14000, 30000, 6},
    };
    for (const auto& c : cases) {
        Stick(c.x, c.y);
        EXPECT_EQ(t.FocusedId(*game), c.slot) << c.x << ", " << c.y;
    }
    Stick(3000, -3000);  // inside the dead zone: let go
    EXPECT_EQ(t.FocusedId(*game), 4);
}

TEST_F(TranslatorTest, TheArrowsMoveByPlaceAndTheFirstPressOnlyShowsTheRing) {
    game->setState(GameState::MainMenu);
    const int start = InputTranslator::kButtonId + startButton;
    EXPECT_FALSE(t.RingShown(*game));
    EXPECT_FALSE(Key(platform::kKeyDown)) << "the arrows still reach the game";
    EXPECT_EQ(t.FocusedId(*game), start);
    EXPECT_TRUE(t.RingShown(*game));
    const struct {
        uint16_t key;
        int button;
    } moves[] = {{platform::kKeyRight, quitButton},     {platform::kKeyDown, instructionsButton},
                 {platform::kKeyDown, menuMusicButton}, {platform::kKeyDown, menuSoundButton},
                 {platform::kKeyDown, creditsButton},   {platform::kKeyDown, startButton},  // round the end
                 {platform::kKeyLeft, creditsButton},   {platform::kKeyUp, menuSoundButton}};
    for (const auto& m : moves) {
        Press(m.key);
        EXPECT_EQ(t.FocusedId(*game), InputTranslator::kButtonId + m.button);
    }
    // A new screen starts at its own first choice; in a round the middle slot, Back above the slots
    // and the switches below them.
    game->setState(GameState::DayIntro);  // which enables Back and the switches
    game->setState(GameState::Round);
    EXPECT_EQ(t.FocusedId(*game), 4);
    Press(platform::kKeyUp);
    Press(platform::kKeyUp);
    EXPECT_EQ(t.FocusedId(*game), InputTranslator::kButtonId + backButton);
    // Down the right-hand column (Back stands above it) to the nearer switch.
    const int column[] = {2, 5, 8, InputTranslator::kButtonId + roundSoundButton};
    for (int id : column) {
        Pad(PadButton::down);
        EXPECT_EQ(t.FocusedId(*game), id);
    }
    Pad(PadButton::right);
    EXPECT_EQ(t.FocusedId(*game), InputTranslator::kButtonId + roundMusicButton);
}

TEST_F(TranslatorTest, TheHandheldsButtonsAndOtherKeysAreLeftToTheGame) {
    game->setState(GameState::Round);
    // The desktop's Z, X, Escape, Q, and a handheld's application buttons, whose codes are the
    // letter block's first four: a button keeps its meaning.
    headless::UseKeyboardKeys(true);
    const platform::KeyList keyboard = platform::GetDefaultKeys(platform::kPortraitKeys);
    headless::UseKeyboardKeys(false);
    for (const platform::KeyList& list : {keyboard, platform::GetDefaultKeys(platform::kPortraitKeys)}) {
        keyList = list;
        for (const platform::KeyEntry* button : {&keyList.a, &keyList.b, &keyList.c, &keyList.start}) {
            EXPECT_FALSE(Key(uint16_t(button->keyCode))) << button->keyCode;
            EXPECT_FALSE(Key(uint16_t(button->keyCode), false));
        }
    }
    EXPECT_EQ(keyList.a.keyCode, platform::kKeyBlock0);
    EXPECT_EQ(t.FocusedId(*game), 4) << "no block key was taken";
    EXPECT_FALSE(Key(platform::kKeyReturn)) << "Return still reaches the game as Enter";
    EXPECT_TRUE(Key(platform::kKeySpace));
    EXPECT_FALSE(Key('W'));
    // Keypad keys away from a round do nothing, but are taken.
    game->setState(GameState::MainMenu);
    EXPECT_TRUE(Key(platform::kKeyPad1 + 4));
    EXPECT_EQ(t.FocusedId(*game), InputTranslator::kButtonId + startButton);
}

}  // namespace
}  // namespace bonko
