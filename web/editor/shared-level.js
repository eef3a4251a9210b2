// A level shared by link, on the game's page: index.html?play=CODE plays the level the code
// carries (level-code.js reads it), never one of the game's own, so no stored progress of
// the game's levels changes. A code that does not read as a level gives a message instead
// of the game. With &from=editor (the editor's Play button) the page goes back to the
// editor when the level ends.
(function () {
  "use strict";

  var params = new URLSearchParams(window.location.search);
  if (!params.has("play")) return;
  var decoded = window.LevelCode ? window.LevelCode.decodeLevel(params.get("play"))
                                 : { error: "This page could not read the level link." };
  var shared = { error: decoded.error || null, text: decoded.level ? window.LevelCode.writeLevel(decoded.level) : null };
  window.gameSharedLevel = shared;
  if (shared.error || params.get("from") !== "editor") return;

  // The level's end (the game tells its host) brings a way back, and goes back by itself
  // once the result has been seen.
  var kBackAfterMs = 4000;
  var previous = window.gameHostMessage;
  var shown = false;
  function backToEditor() { window.location.href = "editor.html"; }
  function offerWayBack() {
    if (shown) return;
    shown = true;
    var bar = document.createElement("div");
    bar.id = "editor-return";
    bar.setAttribute("role", "status");
    var link = document.createElement("a");
    bar.style.cssText = "position:fixed;left:50%;bottom:calc(16px + env(safe-area-inset-bottom));transform:translateX(-50%);" +
      "z-index:20;padding:10px 18px;border-radius:22px;background:#3a1450e6;border:1px solid #ff9bcb;font-size:16px";
    link.style.cssText = "color:#fff;font-weight:600;text-decoration:none";
    link.href = "editor.html";
    link.textContent = "Back to the editor";
    bar.appendChild(link);
    document.body.appendChild(bar);
    shared.returning = true;
    if (!params.has("automation")) setTimeout(backToEditor, kBackAfterMs);
  }
  window.gameHostMessage = function (line) {
    try {
      var m = JSON.parse(line);
      if (m.method === "finishLevel" || m.method === "failLevel") offerWayBack();
    } catch (e) {
      // not a message of ours to read
    }
    if (previous) previous(line);
    else console.log(line);
  };
})();
