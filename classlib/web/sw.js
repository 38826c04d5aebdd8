// Keeps the page's build on the device, so that it starts with no network
// wait, and with no network at all, once it has been visited.
//
// The build writes this file with the list of the build's files and a name
// made from their contents: any change to any of them is a new worker, which
// the browser fetches and installs in the background into a store of its
// own. It takes over when no page of the old build is open any more, at the
// next start, so that one page never mixes the files of two builds, and then
// removes the stores of older builds of the same folder.
"use strict";

// Every store of a build of the page in this worker's folder (its scope) is
// named with this prefix, and this build's with the digest of its files: a
// site may hold several builds of the page, each in a folder of its own,
// each with its own stores.
const PREFIX = "velkaro " + registration.scope + " ";
const STORE = PREFIX + "@VELKARO_BUILD@";
// Each file by its address, with the first half of its SHA-256 digest:
// enough to tell any change, at half the download.
const FILES = {@VELKARO_FILES@};
// The folder's own address is its index.html.
FILES["./"] = FILES["index.html"];

const hex = (digest) =>
  Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");

// A file is kept only as this build made it: one cut short or swapped on the
// way would otherwise stay broken on the device until the next build. It is
// kept as a plain answer of its own address, whatever the host did to bring
// it: a host may redirect index.html to the folder, and a redirected answer
// is refused where it stands for a page the browser opens.
const fetchAsBuilt = (file) =>
  // Revalidated with the server rather than taken from the browser's cache,
  // which may still hold the files of the build before.
  fetch(file, {cache: "no-cache"}).then((response) => response.arrayBuffer().then((body) =>
    crypto.subtle.digest("SHA-256", body).then((digest) => {
      if (!response.ok || !hex(digest).startsWith(FILES[file]))
        throw new Error(file + " is not as built");
      // The body as it is now, whatever it was on the way.
      const headers = new Headers(response.headers);
      headers.delete("Content-Encoding");
      headers.delete("Content-Length");
      return [file, new Response(body, {status: response.status, headers})];
    })));

// The store is filled with every file or with none: a store with some of the
// build's files would start a page that takes the rest from the network,
// from whatever build is there now. Where a file cannot be had as built,
// nothing is kept, and the page goes on from the network.
const fill = () => Promise.all(Object.keys(FILES).map(fetchAsBuilt)).then((answers) =>
  caches.open(STORE).then((store) =>
    Promise.all(answers.map(([file, response]) => store.put(file, response)))));

// Whether the store still has every file: the browser may clear a site's
// stores, or some of them, without the worker's knowing.
const complete = () => caches.open(STORE).then((store) => store.keys())
    .then((kept) => kept.length == Object.keys(FILES).length);

addEventListener("install", (event) => {
  event.waitUntil(fill());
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
  // A start whose store has gone fills it again, in the background, for the
  // next start with no network.
  if (event.request.mode == "navigate")
    event.waitUntil(complete().then((kept) => kept || fill()).catch((error) => {
      console.warn("The page is not kept for offline use:", error);
    }));
});
