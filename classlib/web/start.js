// Runs before the program's script, as soon as it has arrived: fetches the
// program's module, says on the page what is happening until the program's window
// is there (loading, or why the program could not start and what to do, with
// the detail left in the console), and makes the page an app once the
// program has started (installable, and kept on the device by its service
// worker). The build names the module in place of @VELKARO_MODULE@.
"use strict";

// What the page says when the program cannot start.
var NOT_DOWNLOADED = "Velkaro 无法启动：程序没有完整下载。请检查网络连接，然后重试。";
var TOO_SLOW = "Velkaro 无法启动：程序下载太慢或已中断。请检查网络连接，然后重试。";
var BROKEN = "Velkaro 无法启动：程序出错，窗口无法建立。请稍后重试；如果仍然如此，请告知本网站。";
// How long the window may take to appear: a slow phone network brings the
// page's 55 KB within it.
var START_DEADLINE_MS = 20000;

var started = false;

// The notice in the middle of the page, in place of the one before: the
// page's own, which speaks where no script runs, at first.
function showNotice(className, role, parts) {
  var notice = document.createElement("div");
  notice.className = "web-notice " + className;
  notice.setAttribute("role", role);
  notice.append.apply(notice, parts);
  var old = document.querySelector(".web-notice");
  if (old) old.replaceWith(notice);
  else document.body.prepend(notice);
}

function paragraph(text) {
  var element = document.createElement("p");
  element.textContent = text;
  return element;
}

// A loading sign, shown only when the start takes longer than a moment.
var loading = document.createElement("progress");
loading.setAttribute("aria-label", "正在加载");
showNotice("web-loading", "status", [paragraph("正在加载 Velkaro…"), loading]);

// Once the program has started, nothing says that it could not: what fails
// later is the program's own to report.
function showStartFailure(text) {
  if (started) return;
  var retry = document.createElement("button");
  retry.type = "button";
  retry.textContent = "重试";
  retry.addEventListener("click", function() { location.reload(); });
  var buttons = document.createElement("p");
  buttons.append(retry);
  showNotice("web-failure", "alert", [paragraph(text), buttons]);
  retry.focus();
}

// The program's script missing, blocked, cut short or not sent as a script;
// an error that nothing caught while it ran its start; a promise rejected
// with nobody to hear it, such as the module's fetch where the script that
// would have taken it never ran.
function onStartError(event) {
  var script = event.target instanceof HTMLScriptElement;
  if (script || event instanceof ErrorEvent || event.type == "unhandledrejection")
    showStartFailure(NOT_DOWNLOADED);
}
addEventListener("error", onStartError, true);
addEventListener("unhandledrejection", onStartError);
var deadline = setTimeout(function() { showStartFailure(TOO_SLOW); }, START_DEADLINE_MS);

// The settings of the program's runtime, which its script reads as it runs.
var Module = {};

// The module is fetched at once, beside the program's script rather than
// once the script has run, which had the window shown 27 to 36 ms later. A
// <link rel="preload"> of the module started it one request sooner still in
// Chromium and Firefox, but WebKit never hands a preloaded response to a
// script's fetch(): it warned of an unused preload and downloaded the whole
// module a second time. The runtime compiles it as it arrives.
Module.moduleAddress = "@VELKARO_MODULE@";
var programModule = fetch(Module.moduleAddress, {credentials: "same-origin"});
Module.instantiateWasm = function(imports, receiveInstance) {
  WebAssembly.instantiateStreaming(programModule, imports).then(function(result) {
    receiveInstance(result.instance, result.module);
  }, function(reason) {
    console.error("@VELKARO_MODULE@: " + reason);
    showStartFailure(NOT_DOWNLOADED);
  });
  return {};
};

// The runtime ends itself when the module fails as it runs, and the program
// reports a window that it cannot build (the line of its layout that is
// wrong goes to the console): the program's own fault, not the network's.
Module.onAbort = function() { showStartFailure(BROKEN); };
Module.onStartFailure = function() { showStartFailure(BROKEN); };

// Once the program's window is on screen, the program has started, and the
// page becomes an app: its manifest is linked, which lets the browser offer
// to install it, and its service worker keeps it on the device. The backend
// calls this when it first shows a window; both, done sooner, held up the
// program's start (the browser's install check, and a worker registered at
// the page's load event, which comes before the module has been compiled).
// After the frame that paints the window, so that they take nothing from the
// start. Where the browser offers no worker (an address that is not secure),
// the page works as before, from the network.
Module.onWindowShown = function() {
  Module.onWindowShown = null;
  started = true;
  clearTimeout(deadline);
  removeEventListener("error", onStartError, true);
  removeEventListener("unhandledrejection", onStartError);
  var notice = document.querySelector(".web-notice");
  if (notice) notice.remove();
  requestAnimationFrame(function() {
    setTimeout(function() {
      var manifest = document.createElement("link");
      manifest.rel = "manifest";
      manifest.href = "manifest.webmanifest";
      document.head.appendChild(manifest);
      if (!("serviceWorker" in navigator)) return;
      navigator.serviceWorker.register("sw.js").catch(function(error) {
        console.warn("The page is not kept for offline use:", error);
      });
    });
  });
};
