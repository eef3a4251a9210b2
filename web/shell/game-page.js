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
      hostPanel: function (method) { hostPanel(method); },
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

  // A closed tab or a page sent to the background keeps its latest settings, and is silent:
  // the sound stops with the page and goes on from where it was when the page is shown.
  var silencedByPage = false;
  document.addEventListener("visibilitychange", function () {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (document.visibilityState === "hidden") {
      syncStorage();
      if (context && context.state === "running") {
        silencedByPage = true;
        context.suspend();
      }
    } else if (silencedByPage) {
      silencedByPage = false;
      if (context) context.resume();
    }
  });

  // The browser's back (a phone's back gesture) is the game's back key: the page keeps one
  // history entry of its own above the one it was opened at, and each back that reaches it
  // goes to the game and puts the entry back. On the main menu it leaves the page. The entry
  // is added at the player's first touch or key: browsers skip entries a page adds before
  // the player has done anything.
  var historyHeld = false;
  function holdHistory() {
    if (historyHeld || !window.gameStartedAt) return;
    history.pushState({ game: "held" }, "");
    historyHeld = true;
  }
  ["pointerdown", "touchstart", "keydown"].forEach(function (type) {
    window.addEventListener(type, holdHistory, true);
  });
  window.addEventListener("popstate", function () {
    if (!historyHeld) return;
    historyHeld = false;
    if (closePanel()) {
      holdHistory();
      return;
    }
    var leave = Module._web_back ? Module._web_back() : 1;
    if (leave) history.back();
    else holdHistory();
  });

  // What the page shows for the game's host buttons: Rank (stars and best scores by world),
  // More (the level editor), Rate (a thank-you, with the link the host gives in the page's
  // <meta name="game-rate-url">). A page that embeds the game and handles these itself sets
  // window.gameHostPanels = false before the game starts.
  var panel = document.getElementById("panel");
  var panelTitle = document.getElementById("panel-title");
  var panelBody = document.getElementById("panel-body");
  function element(tag, text, attributes) {
    var e = document.createElement(tag);
    if (text) e.textContent = text;
    for (var name in attributes || {}) e.setAttribute(name, attributes[name]);
    return e;
  }
  function openPanel(kind, title, children) {
    panelTitle.textContent = title;
    panelBody.textContent = "";
    children.forEach(function (child) { panelBody.appendChild(child); });
    panel.dataset.kind = kind;
    panel.hidden = false;
    document.getElementById("panel-close").focus();
  }
  function closePanel() {
    if (!panel || panel.hidden) return false;
    panel.hidden = true;
    document.getElementById("canvas").focus();
    return true;
  }
  function rankPanel() {
    var progress = { worlds: [] };
    try {
      progress = JSON.parse(runtime("UTF8ToString")(Module._web_progress()));
    } catch (e) {
      console.warn("game: the progress could not be read for the rank panel: " + e);
    }
    var table = element("table", "", { "class": "rank" });
    var head = element("tr");
    ["World", "Stars", "Won", "Best scores"].forEach(function (h) { head.appendChild(element("th", h)); });
    table.appendChild(head);
    var stars = 0, maxStars = 0;
    progress.worlds.forEach(function (w) {
      var row = element("tr");
      row.appendChild(element("td", String(w.world)));
      row.appendChild(element("td", "\u2605 " + w.stars + " / " + w.maxStars));
      row.appendChild(element("td", w.passed + " / " + w.levels));
      var best = element("td", w.bestLevel ? w.best.toLocaleString("en") : "\u2013");
      if (w.bestLevel) best.appendChild(element("small", "top " + w.world + "-" + w.bestLevel));
      row.appendChild(best);
      table.appendChild(row);
      stars += w.stars;
      maxStars += w.maxStars;
    });
    openPanel("rank", "Your stars", [element("p", "\u2605 " + stars + " of " + maxStars + " stars"), table]);
  }
  function hostPanel(method) {
    if (window.gameHostPanels === false) return;
    if (method === "showRank") {
      rankPanel();
    } else if (method === "more") {
      openPanel("more", "More", [
        element("p", "Make levels of your own, try them and share them."),
        element("a", "Open the level editor", { href: "editor.html", "class": "action", target: "_blank", rel: "noopener" }),
      ]);
    } else if (method === "rate") {
      var meta = document.querySelector('meta[name="game-rate-url"]');
      var link = meta && meta.content;
      var children = [element("p", "Thank you for playing! A few words from you help other players find the game.")];
      if (link) children.push(element("a", "Rate the game", { href: link, "class": "action", target: "_blank", rel: "noopener" }));
      openPanel("rate", "Thank you!", children);
    }
  }
  if (panel) {
    document.getElementById("panel-close").addEventListener("click", closePanel);
    panel.addEventListener("click", function (e) { if (e.target === panel) closePanel(); });
    // Escape or Backspace closes the panel and does not reach the game underneath.
    window.addEventListener("keydown", function (e) {
      if (!panel.hidden && (e.key === "Escape" || e.key === "Backspace")) {
        e.stopImmediatePropagation();
        e.preventDefault();
        closePanel();
      }
    }, true);
  }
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
