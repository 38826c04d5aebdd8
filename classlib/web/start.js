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
// No retry helps here: the person can only switch WebAssembly on or take
// another browser.
var NO_WEBASSEMBLY = "Velkaro 无法启动：这个浏览器没有开启 WebAssembly，而程序需要它。" +
    "请在浏览器的设置中开启 WebAssembly（在 iPhone 或 iPad 上，请为本网站关闭锁定模式），" +
    "或者换用其他浏览器。";
// How long the start waits while nothing of the program arrives: once the
// module has stopped coming, or has all come and the window has not. A slow
// phone network brings the page's 55 KB well within it, and a download that
// is still coming is never given up.
var STALL_MS = 20000;
// The module's size as built, which its download is measured against,
// whatever encoding the host sends it in.
var MODULE_BYTES = Number("@VELKARO_MODULE_BYTES@");

var started = false;
// The first reason the program could not start is the one the page gives.
var failed = false;
var webAssembly = typeof WebAssembly == "object" && typeof WebAssembly.instantiate == "function";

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

// A loading sign, shown only when the start takes longer than a moment: at
// first of no length, then of how much of the module has come.
var loading = document.createElement("progress");
loading.setAttribute("aria-label", "正在加载");
showNotice("web-loading", "status", [paragraph("正在加载 Velkaro…"), loading]);

// Once the program has started, nothing says that it could not: what fails
// later is the program's own to report.
function showStartFailure(text, retryHelps) {
  if (started || failed) return;
  failed = true;
  clearTimeout(deadline);
  var parts = [paragraph(text)];
  var retry = null;
  if (retryHelps !== false) {
    retry = document.createElement("button");
    retry.type = "button";
    retry.textContent = "重试";
    retry.addEventListener("click", function() { location.reload(); });
    var buttons = document.createElement("p");
    buttons.append(retry);
    parts.push(buttons);
  }
  showNotice("web-failure", "alert", parts);
  if (retry) retry.focus();
}

// The program's script missing, blocked, cut short or not sent as a script;
// an error that nothing caught while it ran its start; a promise rejected
// with nobody to hear it. Without WebAssembly the program's script stops at
// once, as it must, with an error that says nothing the page has not
// already said: that one is not reported again.
function onStartError(event) {
  if (!webAssembly && event instanceof ErrorEvent) {
    event.preventDefault();
    return;
  }
  var script = event.target instanceof HTMLScriptElement;
  if (script || event instanceof ErrorEvent || event.type == "unhandledrejection")
    showStartFailure(NOT_DOWNLOADED);
}
addEventListener("error", onStartError, true);
addEventListener("unhandledrejection", onStartError);

// Gives up on the start once nothing has come for STALL_MS.
var lastArrival = Date.now();
var deadline;
function watchForStall() {
  var quiet = Date.now() - lastArrival;
  if (quiet < STALL_MS)
    deadline = setTimeout(watchForStall, STALL_MS - quiet);
  else
    showStartFailure(TOO_SLOW);
}
watchForStall();

// The settings of the program's runtime, which its script reads as it runs.
var Module = {};
Module.moduleAddress = "@VELKARO_MODULE@";

// The module's download, its bytes counted as they come, where the browser
// can hand a stream on: the loading sign shows how far it is, and the stall
// watch hears of each piece.
function counted(response) {
  if (!response.body || typeof ReadableStream != "function") return response;
  var reader = response.body.getReader();
  var received = 0;
  var stream = new ReadableStream({
    pull: function(controller) {
      return reader.read().then(function(piece) {
        if (piece.done) {
          controller.close();
          return;
        }
        received += piece.value.byteLength;
        lastArrival = Date.now();
        loading.max = MODULE_BYTES;
        loading.value = Math.min(received, MODULE_BYTES);
        controller.enqueue(piece.value);
      });
    },
    cancel: function(reason) { return reader.cancel(reason); },
  });
  return new Response(stream, {
    status: response.status, statusText: response.statusText, headers: response.headers});
}

// A module that cannot be had is said once, on the page and in the console.
function moduleFailed(reason) {
  if (failed || started) return;
  console.error(Module.moduleAddress + ": " + reason);
  showStartFailure(NOT_DOWNLOADED);
}

// The module is fetched at once, beside the program's script rather than
// once the script has run, which had the window shown 27 to 36 ms later. A
// <link rel="preload"> of the module started it one request sooner still in
// Chromium and Firefox, but WebKit never hands a preloaded response to a
// script's fetch(): it warned of an unused preload and downloaded the whole
// module a second time. Without WebAssembly it is never fetched: the page
// says so at once.
var programModule;
if (webAssembly) {
  programModule = fetch(Module.moduleAddress, {credentials: "same-origin"}).then(
      function(response) {
        if (!response.ok) throw new Error("the host answered " + response.status);
        return counted(response);
      });
  programModule.catch(moduleFailed);
} else {
  console.error("Velkaro cannot start: this browser has no WebAssembly, or it is switched off.");
  showStartFailure(NO_WEBASSEMBLY, false);
  // The program's script still runs, and stops at once: it says nothing more.
  Module.printErr = function() {};
}

// The runtime compiles the module as it arrives, where the browser can and
// the host sends it as WebAssembly; else from the whole download, which any
// browser with WebAssembly can (Safari before 15 has no streaming, and every
// browser refuses to stream a module sent as another type).
Module.instantiateWasm = function(imports, receiveInstance) {
  programModule.then(function(response) {
    var type = (response.headers.get("Content-Type") || "").split(";")[0].trim();
    if (type == "application/wasm" && typeof WebAssembly.instantiateStreaming == "function")
      return WebAssembly.instantiateStreaming(response, imports);
    if (type != "application/wasm")
      console.warn(Module.moduleAddress + " came as " + (type || "a file of no type") +
                   ", not application/wasm: it starts from the whole download, after it" +
                   " has all come. The host should send .wasm files as application/wasm.");
    return response.arrayBuffer().then(function(bytes) {
      return WebAssembly.instantiate(bytes, imports);
    });
  }).then(function(result) {
    receiveInstance(result.instance, result.module);
  }, moduleFailed);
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
