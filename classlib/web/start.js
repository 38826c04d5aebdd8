// Runs before the program: makes the page an app once the program has
// started (installable, and kept on the device by its service worker), and
// tells the user on the page when the program cannot start (its module
// missing, blocked or broken), with the detail left in the console.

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

// The runtime ends itself when the module is missing or broken; a module the
// network never delivers leaves only a promise rejected, with nobody to hear
// it. Either way, before the window is there, the program has not started.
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
