// The level editor: paint a board with the game's own art, set the goals and the moves,
// open and save level files, see the level lab's faults, let the bots play it in a worker,
// play it in the game and share it by link. window.editor is the contract for tools and
// tests (docs/editor.md).
(function () {
  "use strict";

  var L = window.LevelCode;
  var ROWS = L.ROWS;
  var COLUMNS = L.COLUMNS;
  var CELL = 91;                         // the game's cell size in art pixels
  var STORE_KEY = "sugar-swap-editor-level";
  var HISTORY_LIMIT = 200;

  var TOOLS = [
    { code: 1, name: "Cell" },
    { code: 0, name: "Hole" },
    { code: 2, name: "1 layer" },
    { code: 3, name: "2 layers" },
    { code: 4, name: "3 layers" },
    { code: 5, name: "Donut" },
  ];
  var CANDY_NAMES = { 1: "red", 2: "orange", 3: "yellow", 4: "green", 5: "blue", 6: "purple",
                      9: "slice cake", 10: "round cake", 11: "cupcake" };
  // What "Add a goal" offers, in the order the level lab writes goals.
  var GOAL_CHOICES = [
    { id: "candy-1", label: "Red candies" }, { id: "candy-2", label: "Orange candies" },
    { id: "candy-3", label: "Yellow candies" }, { id: "candy-4", label: "Green candies" },
    { id: "candy-5", label: "Blue candies" }, { id: "candy-6", label: "Purple candies" },
    { id: "candy-9", label: "Slice cakes" }, { id: "candy-10", label: "Round cakes" },
    { id: "candy-11", label: "Cupcakes" },
    { id: "map-2", label: "Layers" }, { id: "map-5", label: "Donuts" }, { id: "keys", label: "Keys" },
  ];

  var $ = function (id) { return document.getElementById(id); };

  // ---------------------------------------------------------------- the level being edited

  // `level` is what the editor shows; `original` the text it was opened from, kept while
  // nothing is changed, so a file saved unchanged is the file that was opened.
  var state = { level: null, original: null };
  var history = [];
  var future = [];

  function text() {
    return state.original !== null ? state.original : L.writeLevel(state.level);
  }

  function snapshot() {
    return JSON.stringify(state);
  }

  function restore(shot) {
    var s = JSON.parse(shot);
    state.level = s.level;
    state.original = s.original;
  }

  // Every change goes through here: one undo step, the text stored, the page redrawn.
  function change(mutate) {
    var before = snapshot();
    mutate(state.level);
    state.original = null;
    if (snapshot() === before) return;
    history.push(before);
    if (history.length > HISTORY_LIMIT) history.shift();
    future = [];
    changed();
  }

  function replaceLevel(level, original) {
    var before = state.level ? snapshot() : null;
    state.level = level;
    state.original = original;
    if (before !== null && before !== snapshot()) {
      history.push(before);
      if (history.length > HISTORY_LIMIT) history.shift();
      future = [];
    }
    changed();
  }

  function undo() {
    if (!history.length) return;
    future.push(snapshot());
    restore(history.pop());
    changed();
  }

  function redo() {
    if (!future.length) return;
    history.push(snapshot());
    restore(future.pop());
    changed();
  }

  function store() {
    try {
      localStorage.setItem(STORE_KEY, text());
    } catch (e) {
      console.warn("editor: the level could not be kept in this browser's storage: " + e);
    }
  }

  function changed() {
    store();
    drawBoard();
    showGoals();
    $("undo").disabled = history.length === 0;
    $("redo").disabled = future.length === 0;
    $("notes").textContent = state.level.notes.join("\n") || "(none)";
    $("share-box").hidden = true;
    scheduleCheck();
    markVerdictStale();
  }

  function newLevel() {
    var cells = L.emptyCells().map(function (row) { return row.map(function () { return 1; }); });
    return { notes: ["// A level made in the level editor."], cells: cells, moves: 20, target: [] };
  }

  // ---------------------------------------------------------------- art

  var art = { ready: false, images: {}, frames: {} };

  function loadImage(path) {
    return new Promise(function (resolve) {
      var image = new Image();
      image.onload = function () { resolve(image); };
      image.onerror = function () { console.warn("editor: no picture " + path); resolve(null); };
      image.src = "art/" + path;
    });
  }

  function loadArt() {
    var names = ["grid/grid_1.png", "grid/grid_2.png", "grid/grid2.png", "grid/grid3.png", "grid/grid4.png",
                 "grid/donuts.png", "grid/collect_key.png", "grid/collect_map2.png", "game/candy.png"];
    var pictures = Promise.all(names.map(function (name) {
      return loadImage(name).then(function (image) { art.images[name] = image; });
    }));
    var frames = fetch("art/game/candy.plist").then(function (r) { return r.ok ? r.text() : ""; }).then(function (plist) {
      var re = /<key>([\w]+)\.png<\/key>\s*<dict>\s*<key>frame<\/key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}<\/string>/g;
      var m;
      while ((m = re.exec(plist))) art.frames[m[1]] = [Number(m[2]), Number(m[3]), Number(m[4]), Number(m[5])];
    }).catch(function () {});
    return Promise.all([pictures, frames]).then(function () { art.ready = true; });
  }

  function drawPicture(ctx, name, x, y, size) {
    var image = art.images[name];
    if (image) ctx.drawImage(image, x, y, size, size);
  }

  function drawFrame(ctx, frameName, x, y, size) {
    var f = art.frames[frameName];
    var image = art.images["game/candy.png"];
    if (f && image) ctx.drawImage(image, f[0], f[1], f[2], f[3], x, y, size, size);
  }

  function drawCell(ctx, code, fileRow, column, x, y, size) {
    // The game's checker: (row + column) even is the light cell, rows counted from the bottom.
    var boardRow = ROWS - 1 - fileRow;
    var plain = (boardRow + column) % 2 === 0 ? "grid/grid_1.png" : "grid/grid_2.png";
    if (code === 0) {
      ctx.save();
      ctx.strokeStyle = "#ffffff22";
      ctx.setLineDash([size / 10, size / 10]);
      ctx.lineWidth = Math.max(1, size / 45);
      ctx.strokeRect(x + size * 0.08, y + size * 0.08, size * 0.84, size * 0.84);
      ctx.restore();
      return;
    }
    if (code >= 2 && code <= 4) {
      drawPicture(ctx, "grid/grid" + code + ".png", x, y, size);
    } else {
      drawPicture(ctx, plain, x, y, size);
      if (code === 5) drawPicture(ctx, "grid/donuts.png", x, y, size);
    }
  }

  // ---------------------------------------------------------------- the board

  var board = $("board");
  var boardCtx = board.getContext("2d");
  var tool = 1;

  function drawBoard() {
    var ctx = boardCtx;
    ctx.clearRect(0, 0, board.width, board.height);
    var cells = state.level.cells;
    for (var r = 0; r < ROWS; ++r)
      for (var c = 0; c < COLUMNS; ++c) drawCell(ctx, cells[r][c], r, c, c * CELL, r * CELL, CELL);
    if (highlighted) {
      ctx.save();
      ctx.strokeStyle = "#ff5c7a";
      ctx.lineWidth = 6;
      ctx.strokeRect(highlighted.column * CELL + 3, highlighted.fileRow * CELL + 3, CELL - 6, CELL - 6);
      ctx.restore();
    }
  }

  function cellAt(event) {
    var rect = board.getBoundingClientRect();
    var column = Math.floor((event.clientX - rect.left) / rect.width * COLUMNS);
    var row = Math.floor((event.clientY - rect.top) / rect.height * ROWS);
    if (column < 0 || column >= COLUMNS || row < 0 || row >= ROWS) return null;
    return { row: row, column: column };
  }

  // A stroke (press, drag, release) is one undo step however many cells it paints.
  var stroke = null;

  function paint(at) {
    if (!at) return;
    var key = at.row + "," + at.column;
    if (stroke.seen[key]) return;
    stroke.seen[key] = true;
    if (state.level.cells[at.row][at.column] === tool) return;
    state.level.cells[at.row][at.column] = tool;
    state.original = null;
    stroke.painted = true;
    drawBoard();
  }

  board.addEventListener("pointerdown", function (event) {
    if (event.button !== undefined && event.button > 0) return;
    event.preventDefault();
    board.setPointerCapture(event.pointerId);
    stroke = { before: snapshot(), seen: {}, painted: false, pointer: event.pointerId };
    paint(cellAt(event));
  });
  board.addEventListener("pointermove", function (event) {
    if (!stroke || stroke.pointer !== event.pointerId) return;
    var events = event.getCoalescedEvents ? event.getCoalescedEvents() : [event];
    (events.length ? events : [event]).forEach(function (e) { paint(cellAt(e)); });
  });
  function endStroke(event) {
    if (!stroke || stroke.pointer !== event.pointerId) return;
    var done = stroke;
    stroke = null;
    if (!done.painted) return;
    history.push(done.before);
    if (history.length > HISTORY_LIMIT) history.shift();
    future = [];
    changed();
  }
  board.addEventListener("pointerup", endStroke);
  board.addEventListener("pointercancel", endStroke);

  function buildPalette() {
    var palette = $("palette");
    TOOLS.forEach(function (t) {
      var button = document.createElement("button");
      button.type = "button";
      button.setAttribute("role", "radio");
      button.dataset.tool = String(t.code);
      var icon = document.createElement("canvas");
      icon.width = icon.height = CELL;
      button.appendChild(icon);
      var label = document.createElement("span");
      label.textContent = t.name;
      button.appendChild(label);
      button.addEventListener("click", function () { selectTool(t.code); });
      palette.appendChild(button);
    });
    selectTool(1);
  }

  function drawPalette() {
    Array.prototype.forEach.call($("palette").querySelectorAll("button"), function (button) {
      var icon = button.querySelector("canvas");
      var ctx = icon.getContext("2d");
      ctx.clearRect(0, 0, CELL, CELL);
      drawCell(ctx, Number(button.dataset.tool), ROWS - 1, 0, 0, 0, CELL);
    });
  }

  function selectTool(code) {
    tool = code;
    Array.prototype.forEach.call($("palette").querySelectorAll("button"), function (button) {
      button.setAttribute("aria-checked", String(Number(button.dataset.tool) === code));
    });
  }

  // ---------------------------------------------------------------- moves and goals

  function countLayers(cells) {
    var n = 0;
    cells.forEach(function (row) { row.forEach(function (v) { if (v >= 2 && v <= 4) n += v - 1; }); });
    return n;
  }

  function countDonuts(cells) {
    var n = 0;
    cells.forEach(function (row) { row.forEach(function (v) { if (v === 5) ++n; }); });
    return n;
  }

  function goalIcon(kind, value) {
    var icon = document.createElement("canvas");
    icon.width = icon.height = CELL;
    var ctx = icon.getContext("2d");
    if (kind === "candy") drawFrame(ctx, value >= 9 ? "cake" + (value - 8) : "candy" + value, 0, 0, CELL);
    else if (kind === "map") drawPicture(ctx, value === 5 ? "grid/donuts.png" : "grid/collect_map2.png", 0, 0, CELL);
    else drawPicture(ctx, "grid/collect_key.png", 0, 0, CELL);
    return icon;
  }

  function countInput(value, onChange, label) {
    var input = document.createElement("input");
    input.type = "number";
    input.min = "1";
    input.max = "9999";
    input.inputMode = "numeric";
    input.value = String(value);
    input.setAttribute("aria-label", label);
    input.addEventListener("change", function () {
      var n = Math.trunc(Number(input.value));
      if (!isFinite(n) || n < 0) n = 0;
      onChange(Math.min(n, 9999));
    });
    return input;
  }

  function removeButton(onClick, label) {
    var button = document.createElement("button");
    button.type = "button";
    button.className = "remove";
    button.textContent = "\u00d7";
    button.setAttribute("aria-label", label);
    button.addEventListener("click", onClick);
    return button;
  }

  function showGoals() {
    var level = state.level;
    $("moves").value = String(level.moves);
    var list = $("goals");
    list.textContent = "";
    var any = false;
    level.target.forEach(function (goal, g) {
      if (goal.type === 1 || goal.type === 2) {
        var kindKey = goal.type === 1 ? "candy_type" : "map_type";
        goal.data.forEach(function (item, e) {
          any = true;
          var li = document.createElement("li");
          var kind = item[kindKey];
          var name;
          var hint = "";
          if (goal.type === 1) name = (CANDY_NAMES[kind] || "candy type " + kind) + (kind >= 9 ? "" : " candies");
          else if (kind === 2) { name = "layers"; hint = "the board has " + countLayers(level.cells); }
          else if (kind === 5) { name = "donuts"; hint = "the board has " + countDonuts(level.cells); }
          else name = "cell type " + kind;
          li.appendChild(goalIcon(goal.type === 1 ? "candy" : "map", kind));
          var label = document.createElement("span");
          label.className = "name";
          label.textContent = name;
          if (hint) {
            var small = document.createElement("span");
            small.className = "hint";
            small.textContent = " (" + hint + ")";
            label.appendChild(small);
          }
          li.appendChild(label);
          li.appendChild(countInput(item.collects, function (n) {
            change(function (lv) { lv.target[g].data[e].collects = n; });
          }, "How many " + name));
          li.appendChild(removeButton(function () {
            change(function (lv) {
              lv.target[g].data.splice(e, 1);
              if (!lv.target[g].data.length) lv.target.splice(g, 1);
            });
          }, "Remove the goal of " + name));
          list.appendChild(li);
        });
      } else if (goal.type === 3) {
        any = true;
        var li = document.createElement("li");
        li.appendChild(goalIcon("key"));
        var label = document.createElement("span");
        label.className = "name";
        label.textContent = "keys";
        li.appendChild(label);
        li.appendChild(countInput(goal.collects, function (n) {
          change(function (lv) { lv.target[g].collects = n; });
        }, "How many keys"));
        li.appendChild(removeButton(function () {
          change(function (lv) { lv.target.splice(g, 1); });
        }, "Remove the key goal"));
        list.appendChild(li);
      }
    });
    if (!any) {
      var empty = document.createElement("li");
      empty.className = "empty";
      empty.textContent = "No goals yet: add one below.";
      list.appendChild(empty);
    }
  }

  // Adds a goal where the level lab would write it: candies, then cakes, in type 1 objects;
  // layers and donuts in one type 2 object; keys last.
  function addGoal(choice) {
    change(function (level) {
      var target = level.target;
      function findObject(type, test) {
        for (var i = 0; i < target.length; ++i) if (target[i].type === type && test(target[i])) return i;
        return -1;
      }
      function insertAt(goal, before) {
        var at = target.length;
        for (var i = 0; i < target.length; ++i) if (before(target[i])) { at = i; break; }
        target.splice(at, 0, goal);
        return goal;
      }
      var isCake = function (item) { return item.candy_type >= 9; };
      if (choice === "keys") {
        if (findObject(3, function () { return true; }) < 0) target.push({ type: 3, collects: 2 });
        return;
      }
      var parts = choice.split("-");
      var kind = Number(parts[1]);
      if (parts[0] === "candy") {
        var cake = kind >= 9;
        var g = findObject(1, function (goal) { return goal.data.length && goal.data.every(function (it) { return isCake(it) === cake; }); });
        var goal = g >= 0 ? target[g] : insertAt({ type: 1, data: [] }, function (other) {
          if (cake) return other.type !== 1;
          return other.type !== 1 || other.data.some(isCake);
        });
        if (goal.data.some(function (it) { return it.candy_type === kind; })) return;
        goal.data.push({ candy_type: kind, collects: cake ? 1 : 20 });
      } else {
        var m = findObject(2, function () { return true; });
        var cells = m >= 0 ? target[m] : insertAt({ type: 2, data: [] }, function (other) { return other.type === 3; });
        if (cells.data.some(function (it) { return it.map_type === kind; })) return;
        var count = kind === 2 ? countLayers(level.cells) : countDonuts(level.cells);
        var item = { map_type: kind, collects: Math.max(1, count) };
        if (kind === 2) cells.data.unshift(item);
        else cells.data.push(item);
      }
    });
  }

  // ---------------------------------------------------------------- the level lab (worker)

  var lab = (function () {
    var worker = null;
    var failure = null;
    var nextId = 1;
    var waiting = {};
    function start() {
      try {
        worker = new Worker("editor-worker.js");
      } catch (e) {
        failure = "the level lab could not start in this browser (" + e.message + ")";
        return;
      }
      worker.onmessage = function (event) {
        var m = event.data;
        var w = waiting[m.id];
        if (!w) return;
        if (m.progress !== undefined) {
          if (w.onProgress) w.onProgress(m.progress, m.total);
          return;
        }
        delete waiting[m.id];
        if (m.error) w.reject(new Error(m.error));
        else w.resolve(m);
      };
      worker.onerror = function (event) {
        failure = "the level lab stopped: " + (event.message || "an error in its worker");
        Object.keys(waiting).forEach(function (id) { waiting[id].reject(new Error(failure)); });
        waiting = {};
      };
    }
    function call(message, onProgress) {
      if (!worker && !failure) start();
      if (failure) return Promise.reject(new Error(failure));
      return new Promise(function (resolve, reject) {
        message.id = nextId++;
        waiting[message.id] = { resolve: resolve, reject: reject, onProgress: onProgress };
        worker.postMessage(message);
      });
    }
    return {
      check: function (levelText) {
        return call({ op: "check", text: levelText }).then(function (m) { return m.faults; });
      },
      verdict: function (levelText, options, onProgress) {
        return call({ op: "verdict", text: levelText, runs: options.runs, seed: options.seed, player: options.player },
                    onProgress).then(function (m) { return m.line; });
      },
    };
  })();

  // ---------------------------------------------------------------- faults

  var faultList = [];
  var checkedText = null;
  var checking = null;
  var checkTimer = 0;
  var highlighted = null;

  function scheduleCheck() {
    clearTimeout(checkTimer);
    checkTimer = setTimeout(checkNow, 120);
  }

  // The lab names cells by board row (0 at the bottom); the fault under the pointer shows
  // its cell on the board.
  function cellOfFault(line) {
    var m = /row (\d+), column (\d+)/.exec(line);
    if (!m) return null;
    return { fileRow: ROWS - 1 - Number(m[1]), column: Number(m[2]) };
  }

  function showFaults(lines, note) {
    var list = $("faults");
    list.textContent = "";
    if (note) {
      var li = document.createElement("li");
      li.className = "pending";
      li.textContent = note;
      list.appendChild(li);
      return;
    }
    if (!lines.length) {
      var sound = document.createElement("li");
      sound.className = "sound";
      sound.textContent = "No faults: the level lab finds the level sound.";
      list.appendChild(sound);
      return;
    }
    lines.forEach(function (line) {
      var item = document.createElement("li");
      item.className = "fault";
      item.textContent = line;
      var cell = cellOfFault(line);
      if (cell) {
        item.addEventListener("pointerenter", function () { highlighted = cell; drawBoard(); });
        item.addEventListener("pointerleave", function () { highlighted = null; drawBoard(); });
      }
      list.appendChild(item);
    });
  }

  function checkNow() {
    var t = text();
    if (t === checkedText && checking) return checking;
    checkedText = t;
    checking = lab.check(t).then(function (lines) {
      if (checkedText !== t) return checking;
      faultList = lines;
      showFaults(lines);
      return lines;
    }, function (error) {
      faultList = [];
      showFaults([], "The faults cannot be shown: " + error.message + ".");
      throw error;
    });
    return checking;
  }

  // ---------------------------------------------------------------- the verdict

  var curve = null;   // the shipped levels' win rates, made when the site was built
  var verdictText = null;

  function loadCurve() {
    return fetch("shipped-curve.json").then(function (r) { return r.ok ? r.json() : null; })
      .then(function (table) { curve = table; }).catch(function () { curve = null; });
  }

  function percent(x) { return (100 * x).toFixed(1) + "\u00a0%"; }

  function nearest(rate, player) {
    if (!curve || !curve.levels) return "";
    var key = player === "careful" ? "careful" : "greedy";
    return curve.levels.filter(function (l) { return typeof l[key] === "number"; })
      .map(function (l) { return { id: l.level, rate: l[key], d: Math.abs(l[key] - rate) }; })
      .sort(function (a, b) { return a.d - b.d || (a.id < b.id ? -1 : 1); })
      .slice(0, 3).map(function (l) { return l.id + " \u00b7 " + percent(l.rate); }).join("<br>");
  }

  function verdictRows(results) {
    function each(fn) {
      return ["greedy", "careful"].map(function (p) { return results[p] ? fn(results[p], p) : "\u2013"; });
    }
    return [
      ["Won", each(function (v) { return percent(v.win_rate) + "<br><small>" + (100 * v.win_rate_low).toFixed(1) + "\u2013" + percent(v.win_rate_high) + "</small>"; })],
      ["Stars of the wins", each(function (v) {
        if (!v.wins) return "no wins";
        // A win with no move left earns no star.
        var counts = [v.stars[0] - (v.runs - v.wins), v.stars[1], v.stars[2], v.stars[3]];
        return [0, 1, 2, 3].filter(function (s) { return s > 0 || counts[0] > 0; }).map(function (s) {
          return s + "\u2605 " + (100 * counts[s] / v.wins).toFixed(0) + "\u00a0%";
        }).join("<br>");
      })],
      ["Moves left (mean)", each(function (v) { return v.moves_left_mean.toFixed(1); })],
      ["Turns serving no goal", each(function (v) { return percent(v.goalless_share); })],
      ["Decided before the first move", each(function (v) { return percent(v.decided_before_first_move); })],
      ["Nearest game levels" + (curve && curve.games ? " (" + curve.games + " games each)" : ""),
       each(function (v, p) { return nearest(v.win_rate, p) || "\u2013"; })],
    ];
  }

  function showVerdict(results) {
    var body = $("verdict").querySelector("tbody");
    body.textContent = "";
    verdictRows(results).forEach(function (row) {
      var tr = document.createElement("tr");
      var th = document.createElement("td");
      th.textContent = row[0];
      tr.appendChild(th);
      row[1].forEach(function (html) {
        var td = document.createElement("td");
        td.innerHTML = html;   // only numbers and level names of our own making
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
    $("verdict").hidden = false;
  }

  function markVerdictStale() {
    if (verdictText !== null && verdictText !== text()) {
      $("verdict-note").textContent = "The level changed since this test: press Test again.";
    }
  }

  function progress(fraction, label) {
    $("progress").hidden = fraction === null;
    if (fraction === null) return;
    $("progress-fill").style.width = (100 * fraction).toFixed(1) + "%";
    $("progress-text").textContent = label;
  }

  function readOptions(options) {
    options = options || {};
    var runs = Math.trunc(Number(options.runs !== undefined ? options.runs : $("runs").value));
    var seed = Math.trunc(Number(options.seed !== undefined ? options.seed : $("seed").value));
    var player = options.player === "careful" ? "careful" : "greedy";
    if (!isFinite(runs) || runs < 1) runs = 1000;
    if (!isFinite(seed) || seed < 0) seed = 1;
    return { runs: Math.min(runs, 100000), seed: seed, player: player };
  }

  function verdict(options) {
    var o = readOptions(options);
    return lab.verdict(text(), o);
  }

  var testing = false;

  function runTest() {
    if (testing) return Promise.resolve();
    testing = true;
    $("test").disabled = true;
    var o = readOptions();
    var t = text();
    var results = {};
    var players = ["greedy", "careful"];
    var done = 0;
    var started = performance.now();
    $("verdict-note").textContent = "";
    function next(i) {
      if (i >= players.length) return Promise.resolve();
      var p = players[i];
      return lab.verdict(t, { runs: o.runs, seed: o.seed, player: p }, function (games) {
        var all = o.runs * players.length;
        progress((done + games) / all, "the " + p + " bot: " + games + " of " + o.runs + " games");
      }).then(function (line) {
        done += o.runs;
        results[p] = JSON.parse(line);
        showVerdict(results);
        return next(i + 1);
      });
    }
    return next(0).then(function () {
      verdictText = t;
      var seconds = (performance.now() - started) / 1000;
      $("verdict-note").textContent = o.runs + " games a bot from seed " + o.seed + " in " + seconds.toFixed(1) +
        " s. Under each win rate, its 95\u00a0% interval. The desktop's levellab verdict gives the same figures.";
    }, function (error) {
      $("verdict-note").textContent = "The test could not run: " + error.message + ".";
    }).then(function () {
      progress(null);
      testing = false;
      $("test").disabled = false;
    });
  }

  // ---------------------------------------------------------------- files, links, play

  function message(textOrNull) {
    $("message").hidden = !textOrNull;
    $("message-text").textContent = textOrNull || "";
  }

  function load(levelText) {
    var parsed = L.parseLevel(levelText);
    var level = parsed.level;
    // A level that does not parse opens as what the game would read of it (nothing), and
    // stays the text it was until it is edited.
    replaceLevel(level, L.writeLevel(level) === levelText ? null : String(levelText));
    return checkNow();
  }

  function fileName() {
    return "level.txt";
  }

  function save() {
    var blob = new Blob([text()], { type: "text/plain" });
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = currentName || fileName();
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }

  var currentName = null;

  function openFile(file) {
    if (!file) return;
    if (file.size > 1 << 20) {
      message("\u201c" + file.name + "\u201d is too large to be a level file.");
      return;
    }
    var reader = new FileReader();
    reader.onload = function () {
      currentName = file.name;
      message(null);
      load(String(reader.result));
    };
    reader.onerror = function () { message("\u201c" + file.name + "\u201d could not be read."); };
    reader.readAsText(file);
  }

  function openShipped(id) {
    var m = /^(\d)-(\d+)$/.exec(id);
    if (!m) return;
    var name = "stage" + m[1] + "_" + m[2] + ".txt";
    fetch("levels/" + name).then(function (r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.text();
    }).then(function (t) {
      currentName = name;
      message(null);
      load(t);
    }).catch(function (e) { message("Level " + id + " could not be opened (" + e.message + ")."); });
  }

  function shareCode() {
    return L.encodeLevel(state.level);
  }

  function shareLink() {
    return "index.html?play=" + shareCode();
  }

  function absolute(relative) {
    return new URL(relative, window.location.href).href;
  }

  function share() {
    $("share-link").value = absolute(shareLink());
    $("share-edit").href = "editor.html?play=" + shareCode();
    $("share-box").hidden = false;
    $("share-link").select();
  }

  function play() {
    store();
    window.location.href = shareLink() + "&from=editor";
  }

  function buildShippedList() {
    var select = $("shipped");
    var counts = [30, 40, 30, 40];
    counts.forEach(function (count, w) {
      var group = document.createElement("optgroup");
      group.label = "World " + (w + 1);
      for (var l = 1; l <= count; ++l) {
        var option = document.createElement("option");
        option.value = (w + 1) + "-" + l;
        option.textContent = "Level " + (w + 1) + "-" + l;
        group.appendChild(option);
      }
      select.appendChild(group);
    });
    select.addEventListener("change", function () {
      openShipped(select.value);
      select.value = "";
    });
    var add = $("add-goal");
    GOAL_CHOICES.forEach(function (choice) {
      var option = document.createElement("option");
      option.value = choice.id;
      option.textContent = choice.label;
      add.appendChild(option);
    });
    add.addEventListener("change", function () {
      if (add.value) addGoal(add.value);
      add.value = "";
    });
  }

  function wire() {
    $("new").addEventListener("click", function () { currentName = null; replaceLevel(newLevel(), null); });
    $("open").addEventListener("click", function () { $("open-file").click(); });
    $("open-file").addEventListener("change", function () {
      openFile($("open-file").files[0]);
      $("open-file").value = "";
    });
    $("save").addEventListener("click", save);
    $("undo").addEventListener("click", undo);
    $("redo").addEventListener("click", redo);
    $("test").addEventListener("click", runTest);
    $("play").addEventListener("click", play);
    $("share").addEventListener("click", share);
    $("copy-link").addEventListener("click", function () {
      var link = $("share-link").value;
      if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
      $("share-link").select();
    });
    $("message-close").addEventListener("click", function () { message(null); });
    function setMoves(n) {
      n = Math.trunc(n);
      if (!isFinite(n) || n < 0) n = 0;
      change(function (level) { level.moves = Math.min(n, 999); });
    }
    $("moves").addEventListener("change", function () { setMoves(Number($("moves").value)); });
    $("moves-down").addEventListener("click", function () { setMoves(Math.max(1, state.level.moves - 1)); });
    $("moves-up").addEventListener("click", function () { setMoves(state.level.moves + 1); });
    document.addEventListener("keydown", function (event) {
      if (!(event.ctrlKey || event.metaKey) || event.target.tagName === "INPUT") return;
      var key = event.key.toLowerCase();
      if (key === "z" && !event.shiftKey) { event.preventDefault(); undo(); }
      else if (key === "y" || (key === "z" && event.shiftKey)) { event.preventDefault(); redo(); }
    });
  }

  // The level to start with: a shared level in the address, else the one kept from last
  // time, else a new one. A damaged link says so and opens what was kept.
  function startLevel() {
    var params = new URLSearchParams(window.location.search);
    var kept = null;
    try { kept = localStorage.getItem(STORE_KEY); } catch (e) { kept = null; }
    if (params.has("play")) {
      var decoded = L.decodeLevel(params.get("play"));
      if (decoded.level) return { level: decoded.level, original: null };
      message(decoded.error + (kept ? " The level you were editing is open instead." : ""));
    }
    if (kept) {
      var parsed = L.parseLevel(kept);
      return { level: parsed.level, original: L.writeLevel(parsed.level) === kept ? null : kept };
    }
    return { level: newLevel(), original: null };
  }

  buildPalette();
  buildShippedList();
  wire();
  var first = startLevel();
  state.level = first.level;
  state.original = first.original;
  changed();
  var ready = Promise.all([loadArt().then(function () { drawBoard(); drawPalette(); showGoals(); }), loadCurve()]);

  window.editor = {
    load: function (levelText) { message(null); return load(String(levelText)); },
    level: function () { return text(); },
    faults: function () { return faultList.slice(); },
    verdict: verdict,
    shareLink: shareLink,
    ready: ready,
  };
})();
