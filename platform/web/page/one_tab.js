// One game per browser: the claim a tab makes at its start, before it fetches anything, by Web
// Locks where the browser has them and otherwise on a BroadcastChannel where every claiming or
// playing tab answers from its own start. The claim is given back when the game ends or the
// start fails.
const kName = 'bonko-game';
const kAskMs = 300;  // how long a claim on the channel waits for an earlier one to answer

let release = () => {};

// Gives the claim back (another tab may start the game now); harmless when there is none.
export function releaseClaim() {
  const r = release;
  release = () => {};
  r();
}

// True when this tab may run the game.
export function claimGame() {
  if (navigator.locks && navigator.locks.request) {
    return new Promise((resolve) => {
      try {
        navigator.locks.request(kName, { ifAvailable: true }, (lock) => {
          if (!lock) { resolve(false); return undefined; }
          resolve(true);
          return new Promise((done) => { release = done; });  // held until released
        }).catch(() => resolve(claimOnChannel()));
      } catch (e) {
        resolve(claimOnChannel());  // locks refused here (an opaque origin): the channel then
      }
    });
  }
  return claimOnChannel();
}

// Every tab that claims or plays answers a claim at once with its own: the earlier claim (by its
// time, then its random id) wins, and a tab that plays always wins.
function claimOnChannel() {
  if (typeof BroadcastChannel !== 'function') return Promise.resolve(true);
  return new Promise((resolve) => {
    const channel = new BroadcastChannel(kName);
    const mine = { at: performance.timeOrigin + performance.now(), id: Math.random() };
    let state = 'claiming';
    const earlier = (a, b) => a.at < b.at || (a.at === b.at && a.id < b.id);
    channel.onmessage = (e) => {
      const m = e.data;
      if (!m || typeof m !== 'object' || state === 'released') return;
      if (m.kind === 'claim') {
        if (state === 'playing') channel.postMessage({ kind: 'playing' });
        else if (state === 'claiming' && earlier(mine, m)) channel.postMessage({ kind: 'claim', at: mine.at, id: mine.id });
        else if (state === 'claiming') lose();
      } else if (m.kind === 'playing' && state === 'claiming') {
        lose();
      }
    };
    function lose() {
      state = 'released';
      channel.close();
      resolve(false);
    }
    channel.postMessage({ kind: 'claim', at: mine.at, id: mine.id });
    setTimeout(() => {
      if (state !== 'claiming') return;
      state = 'playing';
      release = () => { state = 'released'; channel.close(); };
      resolve(true);
    }, kAskMs);
  });
}
