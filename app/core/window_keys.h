// The window's keyboard commands, bound alike in every face: each face turns this table into its own
// shortcuts (Qt) or accelerators (Win32) and hands the command to WindowCore::KeyCommandPressed.
#pragma once

#include <array>

namespace zuv::app {

enum class KeyCommand {
    Open,             // as a click on "Open ZUV"
    Unpack,           // as a click on "Unpack!"
    OpenCurrentFile,  // the context menu's "Open" on the grid's current row
};

enum class Key { O, U, F5, Enter };
enum class KeyModifier { None, Ctrl, Alt };

struct KeyBinding {
    KeyCommand command;
    KeyModifier modifier;
    Key key;
    // Taken only while the grid has the keyboard focus (Enter in the filter field opens nothing).
    bool onGrid = false;
};

// Ctrl+O and Alt+O open, Ctrl+U, Alt+U and F5 unpack: the Alt keys reach the buttons by the first
// letters of their captions, which stay "Open ZUV" and "Unpack!" as the design draws them. Enter on
// the grid opens the current file.
inline constexpr std::array<KeyBinding, 6> KeyBindings{{
    {KeyCommand::Open, KeyModifier::Ctrl, Key::O},
    {KeyCommand::Open, KeyModifier::Alt, Key::O},
    {KeyCommand::Unpack, KeyModifier::Ctrl, Key::U},
    {KeyCommand::Unpack, KeyModifier::Alt, Key::U},
    {KeyCommand::Unpack, KeyModifier::None, Key::F5},
    {KeyCommand::OpenCurrentFile, KeyModifier::None, Key::Enter, true},
}};

}  // namespace zuv::app
