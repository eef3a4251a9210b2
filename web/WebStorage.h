#pragma once
// What the browser page gives the game and hears from it: persistent stored settings,
// host messages, start-up state and frame timings. The JavaScript halves live in
// web/shell/game-page.js.
#include <string>

// Stored settings live in `folder`, filled from IndexedDB before the game started
// (WebStorage.js). Every completed write of the store is published to IndexedDB, merged
// under the browser's lock with what other tabs of the site published meanwhile.
void webInstallStorage(const std::string& folder);
// Hands one host message (its JSON line) to the page's window.gameHostMessage.
void webHostMessage(const std::string& json);
// Shows a start-up failure on the page.
void webStartFailed(const std::string& message);
// The menu is up: hides the loading screen; with automation, sets window.game and gameReady.
void webReady(bool automation);
// Frame timings (milliseconds) for the page's measurements: one fixed step of the game, and
// one drawn frame: its drawing, the whole frame call-back, and when the browser called it.
void webRecordTick(double ms);
void webRecordFrame(double drawMs, double callbackMs, double frameStartMs);
