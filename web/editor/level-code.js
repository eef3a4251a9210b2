// Level files and share codes, for the editor and the game page.
//
// A level file is the game's own "config/stageW_L.txt": comment lines, then one JSON object
// with "tileMap" (9 rows of 8 cell codes, the top row first), "moves" and "target". The
// writer lays a level out exactly as the level lab writes the shipped files, so a shipped
// file read and written again is the same bytes.
//
// A share code carries a level in a link's address: a version byte, the move limit, the 72
// cells at three bits each, the goals, and a CRC-32 of all of it, in base64url. A link that
// was cut short, mistyped or made up by hand fails one of the checks on arrival and is
// answered with plain words, never with a half-read level.
(function (global) {
  "use strict";

  var ROWS = 9;
  var COLUMNS = 8;
  var CODE_VERSION = 1;
  var MAX_CODE_LENGTH = 600;     // a level with every goal the panel can show is about 70 characters
  var MAX_MOVES = 999;
  var MAX_COLLECTS = 9999;
  var MAX_GOAL_OBJECTS = 8;
  var MAX_GOAL_ELEMENTS = 8;

  var CANDY_KINDS = [1, 2, 3, 4, 5, 6, 9, 10, 11];
  var MAP_KINDS = [2, 5];

  function emptyCells() {
    var cells = [];
    for (var r = 0; r < ROWS; ++r) {
      var row = [];
      for (var c = 0; c < COLUMNS; ++c) row.push(0);
      cells.push(row);
    }
    return cells;
  }

  // Removes // and /* */ comments that stand outside strings, as the game's reader allows them.
  function stripComments(text) {
    var out = "";
    var i = 0;
    var n = text.length;
    while (i < n) {
      var ch = text[i];
      if (ch === '"') {
        var j = i + 1;
        while (j < n && text[j] !== '"') j += text[j] === "\\" ? 2 : 1;
        out += text.slice(i, j + 1);
        i = j + 1;
      } else if (ch === "/" && text[i + 1] === "/") {
        while (i < n && text[i] !== "\n") ++i;
      } else if (ch === "/" && text[i + 1] === "*") {
        var end = text.indexOf("*/", i + 2);
        i = end < 0 ? n : end + 2;
        out += " ";
      } else {
        out += ch;
        ++i;
      }
    }
    return out;
  }

  function intOf(value) {
    return typeof value === "number" && isFinite(value) ? Math.trunc(value) : 0;
  }

  // Reads a level file's text the way the game does: what is missing or unreadable reads
  // as 0 or nothing, and a cell code outside 0-5 is a hole. `error` says why the JSON did
  // not parse, when it did not.
  function parseLevel(text) {
    text = String(text);
    var notes = [];
    var lines = text.split("\n");
    var k = 0;
    while (k < lines.length && /^\s*\/\//.test(lines[k])) notes.push(lines[k++]);
    var level = { notes: notes, cells: emptyCells(), moves: 0, target: [] };
    var root;
    try {
      root = JSON.parse(stripComments(text));
    } catch (e) {
      return { level: level, error: "the file is not a level: " + e.message };
    }
    if (root === null || typeof root !== "object" || Array.isArray(root))
      return { level: level, error: "the file must hold one JSON object" };
    var rows = Array.isArray(root.tileMap) ? root.tileMap : [];
    for (var r = 0; r < ROWS && r < rows.length; ++r) {
      var values = Array.isArray(rows[r]) ? rows[r] : [];
      for (var c = 0; c < COLUMNS && c < values.length; ++c) {
        var v = intOf(values[c]);
        level.cells[r][c] = v >= 0 && v <= 5 ? v : 0;
      }
    }
    level.moves = intOf(root.moves);
    var target = Array.isArray(root.target) ? root.target : [];
    target.forEach(function (goal) {
      if (goal === null || typeof goal !== "object") return;
      var type = intOf(goal.type);
      if (type === 1 || type === 2) {
        var kindKey = type === 1 ? "candy_type" : "map_type";
        var data = (Array.isArray(goal.data) ? goal.data : []).map(function (element) {
          var item = {};
          item[kindKey] = intOf(element && element[kindKey]);
          item.collects = intOf(element && element.collects);
          return item;
        });
        level.target.push({ type: type, data: data });
      } else if (type === 3) {
        level.target.push({ type: 3, collects: intOf(goal.collects) });
      } else {
        level.target.push({ type: type });
      }
    });
    return { level: level, error: null };
  }

  // The level as the level lab writes a file: its comment lines, the rows top-down, one goal
  // object a line.
  function writeLevel(level) {
    var out = "";
    level.notes.forEach(function (line) { out += line + "\n"; });
    out += "{\n  \"tileMap\": [\n";
    for (var r = 0; r < ROWS; ++r) out += "    [" + level.cells[r].join(",") + "]" + (r < ROWS - 1 ? "," : "") + "\n";
    out += "  ],\n  \"moves\": " + level.moves + ",\n  \"target\": [\n";
    out += level.target.map(function (goal) {
      if (goal.type === 1 || goal.type === 2) {
        var kindKey = goal.type === 1 ? "candy_type" : "map_type";
        return "    {\"type\": " + goal.type + ", \"data\": [" + goal.data.map(function (item) {
          return "{\"" + kindKey + "\": " + item[kindKey] + ", \"collects\": " + item.collects + "}";
        }).join(", ") + "]}";
      }
      if (goal.type === 3) return "    {\"type\": 3, \"collects\": " + goal.collects + "}";
      return "    {\"type\": " + goal.type + "}";
    }).join(",\n");
    out += "\n  ]\n}\n";
    return out;
  }

  // ------------------------------------------------------------------ share codes

  var CRC_TABLE = (function () {
    var table = [];
    for (var n = 0; n < 256; ++n) {
      var c = n;
      for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table.push(c >>> 0);
    }
    return table;
  })();

  function crc32(bytes, length) {
    var crc = 0xffffffff;
    for (var i = 0; i < length; ++i) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  var ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

  function toBase64Url(bytes) {
    var out = "";
    for (var i = 0; i < bytes.length; i += 3) {
      var v = bytes[i] << 16 | (i + 1 < bytes.length ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.length ? bytes[i + 2] : 0);
      out += ALPHABET[v >> 18 & 63] + ALPHABET[v >> 12 & 63];
      if (i + 1 < bytes.length) out += ALPHABET[v >> 6 & 63];
      if (i + 2 < bytes.length) out += ALPHABET[v & 63];
    }
    return out;
  }

  function fromBase64Url(text) {
    if (text.length % 4 === 1) return null;
    var bytes = [];
    var bits = 0;
    var value = 0;
    for (var i = 0; i < text.length; ++i) {
      var d = ALPHABET.indexOf(text[i]);
      if (d < 0) return null;
      value = value << 6 | d;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes.push(value >> bits & 0xff);
      }
    }
    // The bits left over must be zero, or two codes would read as one level.
    if ((value & ((1 << bits) - 1)) !== 0) return null;
    return bytes;
  }

  function pushNumber(bytes, n) {
    while (n >= 0x80) {
      bytes.push(n & 0x7f | 0x80);
      n = Math.floor(n / 128);
    }
    bytes.push(n);
  }

  function clamp(n, low, high) { return Math.max(low, Math.min(high, n)); }

  // The level's code. Goals the game does not know (other types) are left out: the game
  // skips them anyway. Counts are kept within what a link may carry.
  function encodeLevel(level) {
    var bytes = [CODE_VERSION];
    pushNumber(bytes, clamp(level.moves, 0, MAX_MOVES));
    var bitBuffer = 0;
    var bitCount = 0;
    for (var r = 0; r < ROWS; ++r) {
      for (var c = 0; c < COLUMNS; ++c) {
        bitBuffer = bitBuffer << 3 | (level.cells[r][c] & 7);
        bitCount += 3;
        while (bitCount >= 8) {
          bitCount -= 8;
          bytes.push(bitBuffer >> bitCount & 0xff);
        }
      }
    }
    var goals = level.target.filter(function (g) { return g.type >= 1 && g.type <= 3; }).slice(0, MAX_GOAL_OBJECTS);
    bytes.push(goals.length);
    goals.forEach(function (goal) {
      bytes.push(goal.type);
      if (goal.type === 3) {
        pushNumber(bytes, clamp(goal.collects, 0, MAX_COLLECTS));
        return;
      }
      var kindKey = goal.type === 1 ? "candy_type" : "map_type";
      var data = goal.data.slice(0, MAX_GOAL_ELEMENTS);
      bytes.push(data.length);
      data.forEach(function (item) {
        bytes.push(clamp(item[kindKey], 0, 255));
        pushNumber(bytes, clamp(item.collects, 0, MAX_COLLECTS));
      });
    });
    var crc = crc32(bytes, bytes.length);
    bytes.push(crc >>> 24 & 0xff, crc >>> 16 & 0xff, crc >>> 8 & 0xff, crc & 0xff);
    return toBase64Url(bytes);
  }

  var DAMAGED = "This level link is damaged: part of it is missing or was changed. Ask for the link again.";

  // {level} for a sound code, {error} in plain words for anything else.
  function decodeLevel(code) {
    if (typeof code !== "string" || code.length === 0) return { error: "This level link carries no level." };
    if (code.length > MAX_CODE_LENGTH) return { error: "This level link is far too long to be one of ours." };
    var bytes = fromBase64Url(code);
    if (!bytes || bytes.length < 6) return { error: DAMAGED };
    var bodyLength = bytes.length - 4;
    var stored = (bytes[bodyLength] << 24 | bytes[bodyLength + 1] << 16 | bytes[bodyLength + 2] << 8 | bytes[bodyLength + 3]) >>> 0;
    if (stored !== crc32(bytes, bodyLength)) return { error: DAMAGED };
    if (bytes[0] !== CODE_VERSION)
      return { error: "This level link was made by a newer version of the editor (link version " + bytes[0] + "). Open it with the newest game." };
    var at = 1;
    function number(limit) {
      var n = 0;
      var scale = 1;
      for (var i = 0; i < 3; ++i) {
        if (at >= bodyLength) throw new Error("short");
        var b = bytes[at++];
        n += (b & 0x7f) * scale;
        if (!(b & 0x80)) {
          if (n > limit) throw new Error("range");
          return n;
        }
        scale *= 128;
      }
      throw new Error("long");
    }
    function byte() {
      if (at >= bodyLength) throw new Error("short");
      return bytes[at++];
    }
    var level = { notes: ["// A shared level."], cells: emptyCells(), moves: 0, target: [] };
    try {
      level.moves = number(MAX_MOVES);
      var bitBuffer = 0;
      var bitCount = 0;
      for (var r = 0; r < ROWS; ++r) {
        for (var c = 0; c < COLUMNS; ++c) {
          if (bitCount < 3) {
            bitBuffer = (bitBuffer << 8 | byte()) & 0xffff;
            bitCount += 8;
          }
          bitCount -= 3;
          var cell = bitBuffer >> bitCount & 7;
          if (cell > 5) throw new Error("cell");
          level.cells[r][c] = cell;
        }
      }
      var goalCount = byte();
      if (goalCount > MAX_GOAL_OBJECTS) throw new Error("goals");
      for (var g = 0; g < goalCount; ++g) {
        var type = byte();
        if (type === 3) {
          level.target.push({ type: 3, collects: number(MAX_COLLECTS) });
        } else if (type === 1 || type === 2) {
          var kindKey = type === 1 ? "candy_type" : "map_type";
          var kinds = type === 1 ? CANDY_KINDS : MAP_KINDS;
          var count = byte();
          if (count > MAX_GOAL_ELEMENTS) throw new Error("elements");
          var data = [];
          for (var e = 0; e < count; ++e) {
            var item = {};
            item[kindKey] = byte();
            if (kinds.indexOf(item[kindKey]) < 0) throw new Error("kind");
            item.collects = number(MAX_COLLECTS);
            data.push(item);
          }
          level.target.push({ type: type, data: data });
        } else {
          throw new Error("type");
        }
      }
      if (at !== bodyLength) throw new Error("trailing");
    } catch (e) {
      // The checksum held, so this is no accident of copying: the code was made by hand.
      return { error: "This level link does not hold a level the game can read." };
    }
    return { level: level };
  }

  var api = {
    ROWS: ROWS,
    COLUMNS: COLUMNS,
    emptyCells: emptyCells,
    parseLevel: parseLevel,
    writeLevel: writeLevel,
    encodeLevel: encodeLevel,
    decodeLevel: decodeLevel,
  };
  global.LevelCode = api;
  if (typeof module === "object" && module.exports) module.exports = api;
})(typeof self !== "undefined" ? self : this);
