#pragma once

#include <optional>
#include <span>

namespace res {

// Modifier bits and key codes with the values of wx's wxMOD_* and WXK_* constants, so the
// frame can pass a key event's GetModifiers() and GetKeyCode() straight in.
constexpr int kModNone = 0;
constexpr int kModAlt = 0x1;
constexpr int kModCtrl = 0x2;
constexpr int kModShift = 0x4;

namespace key {
constexpr int kBack = 8;
constexpr int kTab = 9;
constexpr int kEscape = 27;
constexpr int kDelete = 127;
constexpr int kHome = 313;
constexpr int kLeft = 314;
constexpr int kRight = 316;
constexpr int kInsert = 322;
constexpr int kF3 = 342;
constexpr int kF4 = 343;
constexpr int kF5 = 344;
constexpr int kF6 = 345;
constexpr int kF8 = 347;
constexpr int kF11 = 350;
constexpr int kPageUp = 366;
constexpr int kPageDown = 367;
constexpr int kNumpadInsert = 384;
constexpr int kNumpadDelete = 385;
constexpr int kNumpadAdd = 388;
constexpr int kNumpadSubtract = 390;
}  // namespace key

struct Accelerator {
    int modifiers;  // kMod* bits
    int keyCode;    // upper-case letter or a key:: code
    int command;
};

// Accelerator table 128, the frame's keys.
std::span<const Accelerator> MainAccelerators();

// The command of accelerator table 128 for a key press, if any. The modifiers must match
// exactly (Ctrl+Shift+A is not Ctrl+A); other modifier bits are ignored. Letters match in
// either case, and the keypad's Insert and Delete count as the main ones.
std::optional<int> CommandForKey(int modifiers, int keyCode);

// The keys users of tabbed browsers expect, beside table 128 and never in its place: none of
// them is in table 128, and none is a key a focused text field needs.
std::span<const Accelerator> BrowserAccelerators();

// The command of the browser table for a key press, with the same matching as CommandForKey.
std::optional<int> BrowserCommandForKey(int modifiers, int keyCode);

}  // namespace res
