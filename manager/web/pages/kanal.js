// The push channel of every page: a WebSocket on /api/live that is opened again two seconds after
// it closed. A page in a pocket keeps no connection; it opens one and catches up when it is shown.
//   liveChannel({opened, message(text), lost, catchUp}) -> {retry()}
'use strict';
window.liveChannel = function (on) {
  const RETRY_MS = 2000;
  let socket = null;
  let retryTimer = null;

  function open() {
    if (socket || document.hidden) return;
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    let ws;
    try {
      ws = new WebSocket(scheme + location.host + '/api/live');
    } catch (e) {
      retry();
      return;
    }
    socket = ws;
    ws.onopen = () => on.opened();
    ws.onmessage = (m) => on.message(m.data);
    ws.onclose = () => {
      if (socket !== ws) return;
      socket = null;
      on.lost();
      retry();
    };
  }

  // Tries again in a moment: the connection and whatever the page fetches.
  function retry() {
    if (retryTimer || document.hidden) return;
    retryTimer = setTimeout(() => {
      retryTimer = null;
      open();
      on.catchUp();
    }, RETRY_MS);
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      const ws = socket;
      socket = null;
      if (ws) { ws.onclose = null; ws.close(); }
    } else {
      open();
      on.catchUp();
    }
  });
  open();
  return { retry, isOpen: () => socket !== null && socket.readyState === WebSocket.OPEN };
};
