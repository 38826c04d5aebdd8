// Keeps the page's build on the device, so that it starts with no network
// wait, and with no network at all, once it has been visited.
//
// The build writes this file with the list of the build's files and a name
// made from their contents: any change to any of them is a new worker, which
// the browser fetches and installs in the background into a store of its
// own. It takes over when no page of the old build is open any more, at the
// next start, so that one page never mixes the files of two builds, and then
// removes the stores of older builds.
"use strict";

// Every build's store is named with this prefix, and this one's with the
// digest of its files.
const PREFIX = "@VELKARO_STORE_PREFIX@";
const STORE = PREFIX + "@VELKARO_BUILD@";
// Each file by its address, with the first half of its SHA-256 digest:
// enough to tell any change, at half the download.
const FILES = {@VELKARO_FILES@};
// The folder's own address is its index.html.
FILES["./"] = FILES["index.html"];

const hex = (digest) =>
  Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");

// A file is kept only as this build made it: one cut short or swapped on the
// way would otherwise stay broken on the device until the next build. Then
// nothing is kept, and the page goes on from the network.
const keep = (store, file) =>
  // Revalidated with the server rather than taken from the browser's cache,
  // which may still hold the files of the build before.
  fetch(file, {cache: "no-cache"}).then((response) =>
    response.clone().arrayBuffer().then((body) => crypto.subtle.digest("SHA-256", body))
        .then((digest) => {
          if (!response.ok || !hex(digest).startsWith(FILES[file]))
            throw new Error(file + " is not as built");
          return store.put(file, response);
        }));

addEventListener("install", (event) => {
  event.waitUntil(caches.open(STORE).then((store) =>
    Promise.all(Object.keys(FILES).map((file) => keep(store, file)))));
});

addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((stores) => Promise.all(
      stores.filter((name) => name.startsWith(PREFIX) && name != STORE)
          .map((name) => caches.delete(name)))));
});

addEventListener("fetch", (event) => {
  if (event.request.method != "GET") return;
  event.respondWith(caches.open(STORE)
      .then((store) => store.match(event.request, {ignoreSearch: true}))
      .then((stored) => stored || fetch(event.request)));
});
