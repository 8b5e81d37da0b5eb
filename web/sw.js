// The page's service worker: keeps the page, the program and the demo game of one build, so that
// the next visit (and the installed app) starts without the network. The build stamps @BUILD@ and
// the list of files; a new build is a new worker with a cache of its own, and the old cache goes
// once the new one is whole. The page is asked of the network first (a new build's page names
// its own files, which only the network has); the program's files, named with their build, come
// from the cache. The player's files and saves are not here: they live in IndexedDB.
"use strict";
var BUILD = "@BUILD@";
var CACHE = "lumbrel-" + BUILD;
var FILES = @FILES@;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, {cache: "reload"}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf("lumbrel-") === 0 && key !== CACHE;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  if (request.mode === "navigate") {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match("./"); }).then(function (page) {
        return page || Response.error();
      });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request).then(function (kept) { return kept || fetch(request); });
  }));
});
