// The page around the game: checks the browser can run it, shows the loading bar, starts
// sound at the first touch, and (with ?automation) offers window.game.command.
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
  // ?play=CODE: a level shared by link (shared-level.js read it), played as the given text.
  var shared = window.gameSharedLevel || null;
  if (shared && shared.text) args.push("--play-level", shared.text);

  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var message = document.getElementById("message");
  var messageText = document.getElementById("message-text");
  var retryButton = document.getElementById("message-retry");
  var failed = false;

  // A failure said in plain words; with `retry`, a button that tries again.
  function fail(text, retry) {
    failed = true;
    messageText.textContent = text;
    message.hidden = false;
    retryButton.hidden = !retry;
    retryButton.onclick = retry ? function () {
      failed = false;
      message.hidden = true;
      retryButton.hidden = true;
      retry();
    } : null;
    if (retry) retryButton.focus();
    loading.classList.add("done");
    console.error("game: " + text);
  }

  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text) loadingText.textContent = text;
  }

  if (shared && shared.error) {
    fail(shared.error);
    return;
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

  // Stored settings: kept in IndexedDB by the game's own script (WebStorage.js), which
  // fills the settings folder before the game starts and publishes every change.
  function syncStorage() {
    if (Module.gameStore) Module.gameStore.publish();
  }

  // Calls `done` once the settings are in IndexedDB (at once where there is none).
  function syncStorageThen(done) {
    if (Module.gameStore) Module.gameStore.publishThen(done);
    else done();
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
    measureSafeArea();
    showNotices();
    if (!laterIn) fetchLater(false);
    else registerWorker();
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
    preRun: [],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () {},
    onAbort: function (what) {
      fail("The game stopped because of an error (" + what + ").", function () { location.reload(); });
    },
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

  // The game hears touches and the mouse on the whole document: what the page shows over the
  // canvas (panels, the veil, notices, messages) keeps its own from reaching the game beneath.
  ["panel", "gate", "notices", "message", "loading"].forEach(function (id) {
    var over = document.getElementById(id);
    if (!over) return;
    ["touchstart", "touchmove", "touchend", "touchcancel", "mousedown", "mouseup", "mousemove", "wheel"].forEach(function (type) {
      over.addEventListener(type, function (e) { e.stopPropagation(); });
    });
  });

  // Which of the game's pages is on show (from its host messages): notices wait for a page
  // between levels, never cover a level being played.
  var shownPage = "";
  var inLevel = function () { return shownPage === "PlayGamePage" || shownPage === "PausePage"; };
  function pageShown(name) {
    shownPage = name;
    showNotices();
    showLater();
  }

  // The safe area: the page's env(safe-area-inset-*) measured on a probe element, in the
  // canvas's frame pixels (what of the inset falls on the canvas), read by the game each frame.
  var safeProbe = document.getElementById("safe-area-probe");
  Module.gameSafeArea = [0, 0, 0, 0];
  function measureSafeArea() {
    if (!safeProbe) return;
    var style = getComputedStyle(safeProbe);
    var canvas = Module.canvas;
    var box = canvas.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) return;
    var sx = canvas.width / box.width, sy = canvas.height / box.height;
    var inset = function (side) { return parseFloat(style.getPropertyValue("padding-" + side)) || 0; };
    Module.gameSafeArea = [
      Math.max(0, inset("top") - box.top) * sy,
      Math.max(0, inset("right") - (window.innerWidth - box.right)) * sx,
      Math.max(0, inset("bottom") - (window.innerHeight - box.bottom)) * sy,
      Math.max(0, inset("left") - box.left) * sx
    ];
  }
  window.addEventListener("resize", measureSafeArea);
  window.addEventListener("orientationchange", measureSafeArea);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", measureSafeArea);
  Module.preRun.push(measureSafeArea);
  Module.gamePage.pageShown = pageShown;
  Module.gamePage.measureSafeArea = measureSafeArea;

  // Full screen at the first touch, where the browser allows it and the game is not already
  // an installed app (which opens full screen by its manifest). Not with ?automation, whose
  // frame a script fixes.
  var installed = function () {
    return window.matchMedia("(display-mode: fullscreen)").matches ||
           window.matchMedia("(display-mode: standalone)").matches || navigator.standalone === true;
  };
  function fullScreenOnTouch() {
    window.removeEventListener("touchend", fullScreenOnTouch, true);
    var root = document.documentElement;
    if (automation || installed() || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: "hide" }).catch(function () {});
  }
  window.addEventListener("touchend", fullScreenOnTouch, true);

  // Offline and updates: the site's own service worker (sw.js). A newer release, fetched whole
  // in the background, starts with the next start of the game, or at once from the "Update
  // ready" notice, which shows only between levels.
  var updateButton = document.getElementById("update-ready");
  var installButton = document.getElementById("install");
  var updateReady = false;
  var installPrompt = null;
  function showNotices() {
    if (updateButton) updateButton.hidden = !(updateReady && !inLevel() && window.gameStartedAt);
    if (installButton) installButton.hidden = !(installPrompt && shownPage === "MainPage");
  }
  function watchForUpdates(registration) {
    var heard = function (worker) {
      if (!worker) return;
      var check = function () {
        // The first release's own install is not an update.
        if (worker.state === "installed" && navigator.serviceWorker.controller) {
          updateReady = true;
          showNotices();
        }
      };
      worker.addEventListener("statechange", check);
      check();
    };
    heard(registration.waiting);
    registration.addEventListener("updatefound", function () { heard(registration.installing); });
  }
  if (updateButton) {
    updateButton.addEventListener("click", function () {
      updateButton.disabled = true;
      // The settings reach IndexedDB first; then the page starts again on the new release.
      syncStorageThen(function () { location.reload(); });
    });
  }
  var lastUpdateCheck = 0;
  function checkForUpdate() {
    if (!navigator.serviceWorker || !navigator.serviceWorker.controller || inLevel()) return;
    if (Date.now() - lastUpdateCheck < 10 * 60 * 1000) return;
    lastUpdateCheck = Date.now();
    navigator.serviceWorker.getRegistration().then(function (r) { if (r) r.update().catch(function () {}); });
  }
  // Once the game runs with both its packages: the worker then keeps the files from the
  // browser's cache and takes nothing of the network from what the menu needs first.
  var workerAsked = false;
  function registerWorker() {
    if (workerAsked || !("serviceWorker" in navigator) || !window.isSecureContext || params.has("no-service-worker")) return;
    workerAsked = true;
    navigator.serviceWorker.register("sw.js").then(watchForUpdates, function (e) {
      console.warn("game: no offline play here (the service worker was refused: " + e + ")");
    });
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "visible") checkForUpdate();
    });
  }

  // "Install" appears only where the browser offers to install the game, on the main menu,
  // until it is installed or the player has said no once; nothing else asks.
  window.addEventListener("beforeinstallprompt", function (event) {
    event.preventDefault();
    try {
      if (localStorage.getItem("game-install-declined")) return;
    } catch (e) {}
    installPrompt = event;
    showNotices();
  });
  window.addEventListener("appinstalled", function () {
    installPrompt = null;
    showNotices();
  });
  if (installButton) {
    installButton.addEventListener("click", function () {
      var prompt = installPrompt;
      installPrompt = null;
      showNotices();
      if (!prompt) return;
      prompt.prompt();
      prompt.userChoice.then(function (choice) {
        if (choice.outcome !== "accepted") {
          try { localStorage.setItem("game-install-declined", String(Date.now())); } catch (e) {}
        }
      });
    });
  }

  // Loading: this release's files as index.html names them, each fetched with its own
  // failure path. The data package is checked against the size and hash the page expects
  // (a cut connection, a proxy's error page or a file of another release is not started); the
  // wasm compiles while it downloads. The bar shows the bytes of both as they arrive.
  // What only levels show (and the menu's music) comes in a second package once the menu is
  // up; with ?automation, ?level or a shared ?play level it comes before the start, so a
  // script's first frame (or a level opened directly) has every file (?deferred keeps the
  // after-the-menu order with automation, for its tests).
  var release = JSON.parse(document.getElementById("release").textContent);
  var laterDeferred = (!automation || params.has("deferred")) && !params.has("level") && !(shared && shared.text);
  var total = release.files["game.wasm"].bytes + release.files["game.data"].bytes +
              (laterDeferred ? 0 : release.files["game-later.data"].bytes);
  var arrived = { wasm: 0, data: 0, later: 0 };
  function showArrived(key) {
    if (key === "later" && laterDeferred) return showLater();
    var got = arrived.wasm + arrived.data + (laterDeferred ? 0 : arrived.later);
    progress(0.02 + 0.93 * got / total, "Loading\u2026 " + Math.floor(got / 1048576 * 10) / 10 + " of " +
             Math.floor(total / 1048576 * 10) / 10 + " MB");
  }

  // A fetch whose body is counted into arrived[key] as it comes; resolves to a Response of the
  // same bytes. `fresh` skips the browser's cache (after a copy that was not right).
  function countedFetch(file, key, fresh) {
    return fetch(file.name, fresh ? { cache: "reload" } : {}).then(function (response) {
      if (!response.ok) throw new Error("the server answered " + response.status + " " + response.statusText);
      if (!response.body || typeof TransformStream !== "function") return response;
      arrived[key] = 0;
      var counter = new TransformStream({
        transform: function (chunk, controller) {
          arrived[key] += chunk.byteLength;
          showArrived(key);
          controller.enqueue(chunk);
        }
      });
      return new Response(response.body.pipeThrough(counter), { headers: response.headers });
    });
  }

  function hexOf(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return (b < 16 ? "0" : "") + b.toString(16);
    }).join("");
  }

  function loadData(plain, key, fresh) {
    var file = release.files[plain];
    return countedFetch(file, key, fresh).then(function (response) {
      return response.arrayBuffer();
    }).then(function (buffer) {
      if (buffer.byteLength !== file.bytes)
        throw new Error("it came with " + buffer.byteLength + " bytes of " + file.bytes);
      // Pages on plain HTTP away from this machine have no crypto.subtle: the size is checked.
      if (!window.crypto || !crypto.subtle) return buffer;
      return crypto.subtle.digest("SHA-256", buffer).then(function (digest) {
        if (hexOf(digest) !== file.sha256) throw new Error("its content is not this release's");
        return buffer;
      });
    });
  }

  function loadWasm(fresh) {
    var file = release.files["game.wasm"];
    return countedFetch(file, "wasm", fresh).then(function (response) {
      var typed = (response.headers.get("Content-Type") || "").indexOf("application/wasm") === 0;
      if (typed && WebAssembly.compileStreaming) return WebAssembly.compileStreaming(response);
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }

  var pieces = { data: null, wasm: null, later: null };
  var gameScriptAdded = false;
  function load(fresh) {
    progress(0.02, "Loading\u2026");
    var wanted = [];
    if (!pieces.wasm) wanted.push(loadWasm(fresh).then(function (m) { pieces.wasm = m; }, function (e) {
      throw { what: "The game's program (" + release.files["game.wasm"].name + ") could not be loaded: ", error: e };
    }));
    if (!pieces.data) wanted.push(loadData("game.data", "data", fresh).then(function (b) { pieces.data = b; }, function (e) {
      throw { what: "The game's pictures and sounds (" + release.files["game.data"].name + ") could not be loaded: ", error: e };
    }));
    if (!laterDeferred && !pieces.later) wanted.push(loadData("game-later.data", "later", fresh).then(function (b) { pieces.later = b; }, function (e) {
      throw { what: "The game's pictures and sounds (" + release.files["game-later.data"].name + ") could not be loaded: ", error: e };
    }));
    Promise.all(wanted).then(startGame, function (problem) {
      var why = problem && problem.error ? (problem.error.message || String(problem.error)) : String(problem);
      if (!navigator.onLine) why = "this device is offline";
      fail((problem.what || "The game could not be loaded: ") + why + ". Check the connection and try again.",
           function () { load(true); });
    });
  }

  // The compiler's runtime, given the compiled wasm and the checked data package.
  Module.instantiateWasm = function (imports, receive) {
    WebAssembly.instantiate(pieces.wasm, imports).then(function (instance) {
      receive(instance, pieces.wasm);
    }, function (e) {
      fail("The game could not start here: " + e + ". Reload the page to try again.",
           function () { location.reload(); });
    });
    return {};
  };
  // A package into the runtime's file system: each file a view of the package's bytes.
  function unpack(buffer) {
    var fs = runtime("FS");
    var length = new DataView(buffer).getUint32(0, true);
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    var base = 4 + length;
    index.files.forEach(function (f) {
      var slash = f[0].lastIndexOf("/");
      var folder = f[0].slice(0, slash);
      fs.mkdirTree(folder);
      fs.createDataFile(folder, f[0].slice(slash + 1), new Uint8Array(buffer, base + f[1], f[2]), true, true, true);
    });
  }
  Module.preRun.push(function () {
    unpack(pieces.data);
    pieces.data = null;
    if (pieces.later) {
      unpack(pieces.later);
      pieces.later = null;
      laterIn = true;
    }
  });

  // The second package, fetched once the menu is up. Until it is in, the level list is veiled
  // with its progress (nothing on it can open a level yet); a failed fetch is tried again,
  // and said with a retry button once the player waits for it.
  var laterIn = false;
  var laterFailure = null;
  var laterFetching = false;
  var gate = document.getElementById("gate");
  var gateText = document.getElementById("gate-text");
  var gateRetry = document.getElementById("gate-retry");
  var waitsForLater = function () {
    return !laterIn && shownPage !== "" && shownPage !== "LoadingPage" && shownPage !== "MainPage" &&
           shownPage !== "SelectWorldPage";
  };
  function showLater() {
    if (!gate) return;
    gate.hidden = !waitsForLater();
    if (gate.hidden) return;
    var file = release.files["game-later.data"];
    gateRetry.hidden = !laterFailure;
    gateText.textContent = laterFailure
      ? "The levels' pictures could not be loaded (" + laterFailure + "). Check the connection and try again."
      : "Getting the levels ready\u2026 " + Math.floor(100 * arrived.later / file.bytes) + "%";
  }
  function fetchLater(fresh) {
    if (laterIn || laterFetching) return;
    laterFetching = true;
    laterFailure = null;
    showLater();
    loadData("game-later.data", "later", fresh).then(function (buffer) {
      laterFetching = false;
      unpack(buffer);
      laterIn = true;
      Module._web_later_arrived();
      showLater();
      registerWorker();
    }, function (e) {
      laterFetching = false;
      laterFailure = navigator.onLine ? (e && e.message) || String(e) : "this device is offline";
      console.warn("game: " + release.files["game-later.data"].name + " could not be loaded: " + laterFailure);
      showLater();
      // Quietly again a little later, unless the player is waiting with the retry button.
      setTimeout(function () { if (!waitsForLater()) fetchLater(true); }, 5000);
    });
  }
  if (gateRetry) gateRetry.addEventListener("click", function () { fetchLater(true); });
  Module.gamePage.laterStatus = function () { return { in: laterIn, arrived: arrived.later, failure: laterFailure }; };
  Module.locateFile = function (path) {
    var plain = path.replace(/^.*\//, "");
    return release.files[plain] ? release.files[plain].name : path;
  };

  function startGame() {
    progress(0.97, "Starting\u2026");
    if (gameScriptAdded) return;
    gameScriptAdded = true;
    var script = document.createElement("script");
    script.src = release.files["game.js"].name;
    script.async = true;
    script.onerror = function () {
      script.remove();
      gameScriptAdded = false;
      fail("The game's start-up (" + release.files["game.js"].name + ") could not be loaded. " +
           "Check the connection and try again.", startGame);
    };
    document.body.appendChild(script);
  }

  load(false);
})();
