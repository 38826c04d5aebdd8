// Runs before the program: keeps the page on the device through its service
// worker, and tells the user on the page when the program cannot start (its
// module missing, blocked or broken), with the detail left in the console.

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

// Once the page has loaded, so that storing the build takes nothing from the
// start. Where the browser offers no worker (an address that is not secure),
// the page works as before, from the network.
if ("serviceWorker" in navigator) {
  addEventListener("load", function() {
    navigator.serviceWorker.register("sw.js").catch(function(error) {
      console.warn("The page is not kept for offline use:", error);
    });
  });
}
