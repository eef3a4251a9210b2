// The editor's level lab off the page's thread: the check and the bots' games run in the
// compiled module (editor-lab.js / .wasm), so the page stays responsive while they run.
"use strict";

var lab = null;
var failure = null;
var queue = [];

function post(message) { self.postMessage(message); }

self.Module = {
  locateFile: function (name) { return name; },
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onRuntimeInitialized: function () {
    lab = {
      check: self.Module.cwrap("lab_check", "string", ["string"]),
      verdictStart: self.Module._lab_verdict_start ? self.Module.cwrap("lab_verdict_start", "string", ["string", "number", "number", "number"]) : null,
      verdictStep: self.Module._lab_verdict_step ? self.Module.cwrap("lab_verdict_step", "number", ["number"]) : null,
      verdictLine: self.Module._lab_verdict_line ? self.Module.cwrap("lab_verdict_line", "string", []) : null,
    };
    queue.splice(0).forEach(handle);
  },
  onAbort: function (what) {
    failure = "the level lab stopped (" + what + ")";
    queue.splice(0).forEach(handle);
  },
};

try {
  importScripts("editor-lab.js");
} catch (e) {
  failure = "the level lab could not be loaded (" + e.message + ")";
}

// A verdict plays in slices, with a progress message after each, until its games are done.
var kSliceGames = 25;

function runVerdict(m) {
  if (!lab.verdictStart) {
    post({ id: m.id, error: "this site's level lab has no bots built in" });
    return;
  }
  var problem = lab.verdictStart(m.text, m.runs, m.seed, m.player === "careful" ? 1 : 0);
  if (problem) {
    post({ id: m.id, error: problem });
    return;
  }
  var done = 0;
  while (done < m.runs) {
    done = lab.verdictStep(kSliceGames);
    post({ id: m.id, progress: done, total: m.runs });
  }
  post({ id: m.id, line: lab.verdictLine() });
}

function handle(m) {
  if (failure) {
    post({ id: m.id, error: failure });
    return;
  }
  if (!lab) {
    queue.push(m);
    return;
  }
  try {
    if (m.op === "check") post({ id: m.id, faults: JSON.parse(lab.check(m.text)) });
    else if (m.op === "verdict") runVerdict(m);
    else post({ id: m.id, error: "unknown request " + m.op });
  } catch (e) {
    post({ id: m.id, error: String(e && e.message || e) });
  }
}

self.onmessage = function (event) { handle(event.data); };
