// Runs before the program's script: fetches the program's module as the
// page is read, makes the page an app once the program has started
// (installable, and kept on the device by its service worker), and tells the
// user on the page when the program cannot start (its module missing,
// blocked or broken), with the detail left in the console. The build names
// the module in place of @VELKARO_MODULE@.
"use strict";

function showStartFailure() {
  var screen = document.querySelector("main");
  if (!screen || screen.querySelector(".web-window, .web-failure")) return;
  var failure = document.createElement("div");
  failure.className = "web-failure";
  failure.setAttribute("role", "alert");
  var text = document.createElement("p");
  text.textContent = "Velkaro 无法启动。请检查网络连接，然后重试。";
  var retry = document.createElement("button");
  retry.type = "button";
  retry.textContent = "重试";
  retry.addEventListener("click", function() { location.reload(); });
  failure.append(text, retry);
  screen.appendChild(failure);
  retry.focus();
}

// The settings of the program's runtime, which its script reads as it runs.
var Module = {};

// The module is fetched at once, beside the program's script rather than
// once the script has run, which had the window shown 27 to 36 ms later. A
// <link rel="preload"> of the module started it one request sooner still in
// Chromium and Firefox, but WebKit never hands a preloaded response to a
// script's fetch(): it warned of an unused preload and downloaded the whole
// module a second time. The runtime compiles it as it arrives.
var programModule = fetch("@VELKARO_MODULE@", {credentials: "same-origin"});
Module.instantiateWasm = function(imports, receiveInstance) {
  WebAssembly.instantiateStreaming(programModule, imports).then(function(result) {
    receiveInstance(result.instance, result.module);
  }, function(reason) {
    console.error("@VELKARO_MODULE@: " + reason);
    showStartFailure();
  });
  return {};
};

// The runtime ends itself when the module is broken in a way that only shows
// as it runs; a promise rejected with nobody to hear it is the last sign of
// anything else. Either way, before the window is there, the program has
// not started.
Module.onAbort = showStartFailure;
addEventListener("unhandledrejection", showStartFailure);

// Once the program's window is on screen, the page becomes an app: its
// manifest is linked, which lets the browser offer to install it, and its
// service worker keeps it on the device. The backend calls this when it
// first shows a window; both, done sooner, held up the program's start (the
// browser's install check, and a worker registered at the page's load
// event, which comes before the module has been compiled). After the frame
// that paints the window, so that they take nothing from the start. Where
// the browser offers no worker (an address that is not secure), the page
// works as before, from the network.
Module.onWindowShown = function() {
  Module.onWindowShown = null;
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
