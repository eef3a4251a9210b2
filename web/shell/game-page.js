// The page around the game: checks the browser can run it, shows the loading bar, mounts the
// stored settings from IndexedDB before the game starts and writes them back after every
// change, starts sound at the first touch, and (with ?automation) offers window.game.command.
(function () {
  "use strict";

  var params = new URLSearchParams(window.location.search);
  var automation = params.has("automation");
  var args = [];
  if (automation) args.push("--automation");
  if (params.has("time")) args.push("--time", params.get("time"));
  if (params.has("window")) args.push("--window", params.get("window"));
  if (params.has("level")) args.push("--level", params.get("level"));
  if (params.has("autoplay")) args.push("--autoplay");

  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var message = document.getElementById("message");
  var failed = false;

  function fail(text) {
    failed = true;
    message.textContent = text;
    message.hidden = false;
    loading.classList.add("done");
    console.error("game: " + text);
  }

  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text) loadingText.textContent = text;
  }

  // What the game needs of the browser, checked before anything is downloaded.
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run WebAssembly, which the game needs. Please open it in an up-to-date browser.");
    return;
  }
  var probe = document.createElement("canvas");
  var gl = null;
  try {
    gl = probe.getContext("webgl") || probe.getContext("experimental-webgl");
  } catch (e) {
    gl = null;
  }
  if (!gl) {
    fail("This browser has WebGL switched off or lacks it, and the game draws with it. " +
         "Please turn on hardware acceleration or open the game in another browser.");
    return;
  }

  // The compiler's runtime objects: global in a plain (not modularised) build.
  function runtime(name) {
    return Module[name] || window[name];
  }

  // Stored settings: one folder in IndexedDB. Writes are queued so at most one copy to
  // IndexedDB runs at a time, and the last change is always copied.
  var syncing = false;
  var syncAgain = false;
  function syncStorage() {
    var fs = runtime("FS");
    if (!fs || !Module.storageMounted) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    fs.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("game: the stored settings could not be written to IndexedDB: " + err);
      if (syncAgain) {
        syncAgain = false;
        syncStorage();
      }
    });
  }

  function mountStorage() {
    var fs = runtime("FS");
    fs.mkdir("/data");
    try {
      fs.mount(runtime("IDBFS"), {}, "/data");
    } catch (e) {
      console.warn("game: no IndexedDB here; stored settings last until the page closes (" + e + ")");
      return;
    }
    runtime("addRunDependency")("stored-settings");
    fs.syncfs(true, function (err) {
      if (err) console.warn("game: the stored settings could not be read from IndexedDB: " + err);
      else Module.storageMounted = true;
      runtime("removeRunDependency")("stored-settings");
    });
  }

  // Browsers keep sound off until the player touches the page: the game's audio starts there.
  var audioEvents = ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "keydown"];
  function startAudio() {
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (!context) return;
    if (context.state === "running") {
      audioEvents.forEach(function (type) { window.removeEventListener(type, startAudio, true); });
      return;
    }
    context.resume();
  }
  audioEvents.forEach(function (type) { window.addEventListener(type, startAudio, true); });

  // Frame timings for measurements: the last few thousand of each.
  var kKeep = 5000;
  var frames = { tick: [], draw: [], callback: [], interval: [] };
  var lastFrameAt = 0;
  function keep(list, value) {
    if (list.length >= kKeep) list.shift();
    list.push(value);
  }
  window.gameFrameTimes = frames;

  function ready(driven) {
    if (failed) return;
    progress(1, "");
    loading.classList.add("done");
    window.gameStartedAt = performance.now();
    if (driven) {
      var run = runtime("cwrap")("web_command", "string", ["string"]);
      window.game = {
        command: function (line) { return run(String(line)); }
      };
      window.gameReady = true;
    }
  }

  var Module = {
    arguments: args,
    canvas: document.getElementById("canvas"),
    preRun: [mountStorage],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // The data package reports "Downloading data... (done/total)".
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) progress(0.05 + 0.9 * Number(m[1]) / Number(m[2]), "Loading\u2026");
    },
    onAbort: function (what) { fail("The game stopped because of an error (" + what + "). Reload the page to play again."); },
    gamePage: {
      syncStorage: syncStorage,
      fail: fail,
      ready: ready,
      recordTick: function (ms) { keep(frames.tick, ms); },
      recordFrame: function (drawMs, callbackMs, at) {
        keep(frames.draw, drawMs);
        keep(frames.callback, callbackMs);
        if (lastFrameAt > 0) keep(frames.interval, at - lastFrameAt);
        lastFrameAt = at;
      }
    }
  };
  window.Module = Module;

  // A closed tab or a page sent to the background keeps its latest settings.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") syncStorage();
  });
  window.addEventListener("pagehide", syncStorage);
  // No zoom by double tap or pinch where touch-action alone does not stop it.
  document.addEventListener("gesturestart", function (e) { e.preventDefault(); });
  document.addEventListener("dblclick", function (e) { e.preventDefault(); });

  if (window.gameHostMessage === undefined) {
    window.gameHostMessage = function (line) { console.log(line); };
  }

  progress(0.02, "Loading\u2026");
  var script = document.createElement("script");
  script.src = "game.js";
  script.async = true;
  script.onerror = function () { fail("The game could not be downloaded. Check the connection and reload the page."); };
  document.body.appendChild(script);
})();
