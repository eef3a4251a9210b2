#pragma once
// Automation commands for keyboard play (docs/automation.md):
//   press KEY   a key press and release, then two frames (left, right, up, down, enter, space, tab, backtab,
//               pgup, pgdown, home, end, wheelup, wheeldown, back)
//   buttons     the buttons the keyboard focus moves between, with their frame-pixel boxes
//   cursor      the board cursor's cell
//   hint        the swap the bot would make on the board now
// Also installs the keyboard focus and the board's keyboard cursor.
void registerKeyboardCommands();
// Stops listening and lets go of the focus frame and the cursor (before the engine goes).
void stopKeyboardPlay();
