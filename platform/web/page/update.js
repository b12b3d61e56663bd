// The page's offline copy and its updates: registers the service worker once the game's files are
// in (so that the worker keeps its first set from what the page has just fetched, nothing twice),
// and says when a new version has been kept whole: "A new version is ready", with a button that
// reloads now. ?no-offline leaves the worker out.
'use strict';
(function () {
  if (!('serviceWorker' in navigator) || new URLSearchParams(location.search).has('no-offline')) return;
  const workers = navigator.serviceWorker;
  // The longest the registration waits for the loading to end (a page that fails still registers).
  const kLoadingBoundMs = 30000;

  let told = false;
  function tell() {
    if (told) return;
    told = true;
    const p = document.createElement('p');
    p.id = 'new-version';
    p.textContent = 'A new version is ready. ';
    const reload = document.createElement('button');
    reload.textContent = 'Reload now';
    reload.addEventListener('click', () => location.reload());
    p.appendChild(reload);
    document.getElementById('notices').appendChild(p);
  }
  // The worker says which build this page was started from and which answers the next start.
  workers.addEventListener('message', (e) => {
    const m = e.data;
    if (m && m.bonko === 'sets' && m.mine && m.ready && m.mine !== m.ready) tell();
  });
  workers.startMessages();

  let registered = false;
  function register() {
    if (registered) return;
    registered = true;
    workers.register('sw.js', { updateViaCache: 'none' }).then(() => {
      if (workers.controller) workers.controller.postMessage({ bonko: 'sets?' });
    }).catch((e) => console.warn('BONKO: no offline copy: ' + e));
  }
  const loading = document.getElementById('loading');
  if (!loading || loading.hidden) {
    register();
  } else {
    new MutationObserver((changes, observer) => {
      if (loading.hidden) { observer.disconnect(); register(); }
    }).observe(loading, { attributes: true, attributeFilter: ['hidden'] });
    setTimeout(register, kLoadingBoundMs);
  }
})();
