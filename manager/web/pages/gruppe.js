// The scoring page of one group and day: the archers' points target by target, with one thumb.
// Every entry goes into a queue in the browser's storage first and is sent from there, so that
// nothing typed in the forest is lost while the network is out of reach. Every name is set as
// text, never as markup.
'use strict';
(function () {
  const VALUES = [20, 18, 16, 14, 12, 10, 8, 6, 4, 0];
  const RESEND_MS = 4000;
  const ADVANCE_MS = 350;
  const WRONG_VALUE = 'Bitte eine ganze Zahl von 0 bis 20 eingeben.';
  const UNSAVED = 'nicht gespeichert';

  const token = location.pathname.split('/')[2] || '';
  const api = '/api/g/' + encodeURIComponent(token);
  const queueKey = 'korvane.warteschlange.' + token;
  const dataKey = 'korvane.gruppe.' + token;
  const deviceKey = 'korvane.geraet';

  let data = null;
  let current = -1; // index into data.scheiben
  let gone = false; // the server no longer knows this link
  let channel = null;
  let loading = false;
  let loadAgain = false;
  let sending = false;
  let sendTimer = null;
  let waitUntil = 0; // the server asked to wait until then before the next write
  let confirmed = 0; // counts stored entries: a fetch begun before one of them is out of date
  let advanceTimer = null;
  let rows = new Map(); // archer ID -> the parts of his row
  let rowsKey = '';
  let overviewKey = '';
  let memoryQueue = []; // the queue while the browser's storage refuses to keep it
  let lostEntries = []; // entries dropped because their link no longer holds, as the box lists them

  const {byId, element} = window;

  // The queue of entries not yet stored by the server, oldest first, shared by every tab of this
  // link: always read it fresh and write it back at once.
  function readQueue() {
    try {
      const stored = localStorage.getItem(queueKey);
      if (stored === null) return memoryQueue.slice();
      const q = JSON.parse(stored);
      return Array.isArray(q) ? q : [];
    } catch (e) {
      return memoryQueue.slice();
    }
  }

  function writeQueue(q) {
    memoryQueue = q.slice();
    try {
      if (q.length) localStorage.setItem(queueKey, JSON.stringify(q));
      else localStorage.removeItem(queueKey);
      memoryQueue = [];
    } catch (e) {
      // Full or switched off: the page keeps the queue for as long as it is open.
    }
  }

  function dropFromQueue(entry) {
    writeQueue(readQueue().filter((e) => e.entry !== entry));
  }

  // Random ids from getRandomValues, which (unlike randomUUID) also works on plain http.
  function randomHex(bytes) {
    const a = new Uint8Array(bytes);
    crypto.getRandomValues(a);
    return Array.from(a, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function device() {
    let id = null;
    try {
      id = localStorage.getItem(deviceKey);
      if (!/^[0-9a-f]{8}$/.test(id || '')) {
        id = randomHex(4);
        localStorage.setItem(deviceKey, id);
      }
    } catch (e) {
      id = id || randomHex(4);
    }
    return id;
  }

  function plausible(d) {
    return d && Array.isArray(d.scheiben) && Array.isArray(d.schuetzen) &&
      d.schuetzen.every((s) => Array.isArray(s.werte));
  }

  // What each archer has on each target: the server's value, or the last one still queued.
  function shownValues() {
    const m = new Map();
    data.schuetzen.forEach((s) => data.scheiben.forEach((t, i) => {
      const v = s.werte[i];
      if (v !== null && v !== undefined) m.set(s.ID + ':' + t.nr, { value: v, waiting: false });
    }));
    for (const e of readQueue())
      if (e.day === data.tag) m.set(e.archer + ':' + e.target, { value: e.value, waiting: true });
    return m;
  }

  function entered(values, i) {
    const nr = data.scheiben[i].nr;
    return data.schuetzen.filter((s) => values.has(s.ID + ':' + nr)).length;
  }

  function complete(values, i) {
    return data.schuetzen.length > 0 && entered(values, i) === data.schuetzen.length;
  }

  // The next target after `from` that still misses a value, going round to the group's first.
  function nextOpen(values, from) {
    const n = data.scheiben.length;
    for (let k = 1; k <= n; ++k) {
      const i = (from + k) % n;
      if (!complete(values, i)) return i;
    }
    return -1;
  }

  function goTo(i) {
    if (!data || i < 0 || i >= data.scheiben.length) return;
    clearTimeout(advanceTimer);
    advanceTimer = null;
    const moved = i !== current;
    current = i;
    draw();
    window.scrollTo(0, 0);
    if (moved) {
      // A short glow on the new target's number, so that the move is not missed.
      const head = document.querySelector('.scheibenkopf');
      head.classList.remove('neu');
      void head.offsetWidth;
      head.classList.add('neu');
    }
  }

  function enter(id, value) {
    if (!data || current < 0) return;
    const row = rows.get(id);
    if (row) setHint(row, '');
    const at = current;
    const wasComplete = complete(shownValues(), at);
    const q = readQueue();
    q.push({ entry: randomHex(16), archer: id, day: data.tag, target: data.scheiben[at].nr,
             value: value, device: device() });
    writeQueue(q);
    const values = shownValues();
    draw();
    // Move on once the target is full; a correction on a full target stays where it is.
    if (!wasComplete && complete(values, at)) {
      clearTimeout(advanceTimer);
      advanceTimer = setTimeout(() => {
        advanceTimer = null;
        if (current !== at || !data) return;
        const next = nextOpen(shownValues(), at);
        if (next >= 0) goTo(next); else draw();
      }, ADVANCE_MS);
    }
    send();
  }

  // The red hint under an archer's field, tied to the field for screen readers while it shows.
  function setHint(row, text) {
    row.hint.textContent = text;
    row.hint.hidden = !text;
    if (text) {
      row.input.setAttribute('aria-invalid', 'true');
      row.input.setAttribute('aria-describedby', row.hint.id);
    } else {
      row.input.removeAttribute('aria-invalid');
      row.input.removeAttribute('aria-describedby');
    }
  }

  function enterTyped(id, row) {
    const text = row.input.value.trim();
    if (!/^\d{1,2}$/.test(text) || Number(text) > 20) {
      setHint(row, WRONG_VALUE);
      row.input.focus();
      return;
    }
    row.input.value = '';
    row.input.blur();
    enter(id, Number(text));
  }

  // Sending -----------------------------------------------------------------------------------

  function retryAfter(answer) {
    const seconds = Number(answer.headers.get('Retry-After'));
    return Number.isFinite(seconds) && seconds > 0 ? Math.min(seconds, 60) * 1000 : RESEND_MS;
  }

  async function post(e) {
    let answer;
    try {
      answer = await fetch(api, {
        method: 'POST', cache: 'no-store', credentials: 'omit',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ entry: e.entry, archer: e.archer, day: e.day, target: e.target,
                               value: e.value, device: e.device }),
      });
    } catch (err) {
      setLost(true);
      return { keep: true };
    }
    setLost(false); // the server answered, whatever it says
    let body = null;
    try { body = await answer.json(); } catch (err) { body = null; }
    const message = body && typeof body.message === 'string' ? body.message : '';
    if (answer.ok) return { stored: true };
    if (answer.status === 429) return { keep: true, wait: retryAfter(answer) };
    if (answer.status >= 500 || answer.status === 408)
      return { keep: true, unsaved: message || UNSAVED };
    return { refused: message || 'Der Eintrag wurde abgelehnt.' };
  }

  function later(ms) {
    clearTimeout(sendTimer);
    sendTimer = setTimeout(() => { sendTimer = null; send(); }, ms);
  }

  // Sends the queue oldest first, one entry at a time, so that the later entry for a target is
  // also the later one on the server.
  async function send() {
    if (sending) return;
    const wait = waitUntil - Date.now();
    if (wait > 0) { later(wait); return; }
    sending = true;
    try {
      for (;;) {
        const q = readQueue();
        if (q.length === 0) break;
        const e = q[0];
        const r = await post(e);
        if (r.keep) {
          if (r.wait) waitUntil = Date.now() + r.wait;
          if (r.unsaved) showUnsaved(r.unsaved);
          later(r.wait || RESEND_MS);
          break;
        }
        if (r.stored) {
          ++confirmed;
          showUnsaved('');
          remember(e);
        } else if (!gone && !(await linkGone())) {
          showRefusal(e, r.refused);
        }
        if (gone) {
          // Nothing goes in through a link that no longer holds: the page says why once, and
          // which values the group has to enter again through its new link.
          for (const lost of readQueue()) showLost(lost);
          writeQueue([]);
          draw();
          break;
        }
        dropFromQueue(e.entry);
        draw();
      }
    } finally {
      sending = false;
      draw();
    }
  }

  // A stored entry stays visible until the next fetch brings it back from the server.
  function remember(e) {
    if (!data || e.day !== data.tag) return;
    const s = data.schuetzen.find((x) => x.ID === e.archer);
    const i = data.scheiben.findIndex((t) => t.nr === e.target);
    if (!s || i < 0) return;
    s.werte[i] = e.value;
    try { localStorage.setItem(dataKey, JSON.stringify(data)); } catch (err) { /* shown anyway */ }
  }

  function described(e) {
    const s = data ? data.schuetzen.find((x) => x.ID === e.archer) : null;
    return 'Scheibe ' + e.target + (s ? ', ' + s.name : '') + ', Wert ' + e.value;
  }

  function showRefusal(e, message) {
    byId('meldungstext').textContent = described(e) + ': ' + message;
    byId('meldung').hidden = false;
  }

  // Entries of a link that no longer holds, listed once each.
  function showLost(e) {
    lostEntries.push(described(e));
    byId('meldungstext').textContent = 'Nicht eingetragen: ' + lostEntries.join('; ') + '.';
    byId('meldung').hidden = false;
  }

  function showUnsaved(message) {
    const line = byId('ungespeichert');
    line.textContent = message;
    line.hidden = !message;
  }

  // Fetching and the push channel -------------------------------------------------------------

  function setLost(lost) {
    byId('verbindung').hidden = !lost;
    document.body.classList.toggle('getrennt', lost);
  }

  function accept(body) {
    const first = !data || gone;
    const nr = data && current >= 0 && current < data.scheiben.length ? data.scheiben[current].nr : null;
    data = body;
    gone = false;
    try { localStorage.setItem(dataKey, JSON.stringify(body)); } catch (e) { /* shown anyway */ }
    const again = data.scheiben.findIndex((t) => t.nr === nr);
    if (!first && again >= 0) current = again;
    else {
      const values = shownValues();
      current = data.scheiben.length ? Math.max(0, nextOpen(values, data.scheiben.length - 1)) : -1;
    }
    draw();
  }

  // The page keeps what it knew, so that a refusal still names the archer, but offers no keys.
  function showGone(message) {
    gone = true;
    try { localStorage.removeItem(dataKey); } catch (e) { /* nothing kept */ }
    byId('eingabe').hidden = true;
    const hint = byId('hinweis');
    hint.textContent = message || 'Dieser Link gilt nicht mehr.';
    hint.hidden = false;
    hint.classList.add('gesperrt');
    drawQueueState();
  }

  // Asks whether the link still opens its group, after the server refused an entry: a renewed
  // link is said as the page of a renewed link says it, not once more in other words.
  async function linkGone() {
    try {
      const answer = await fetch(api, { cache: 'no-store', credentials: 'omit' });
      if (answer.status >= 400 && answer.status < 500 && answer.status !== 429 &&
          answer.status !== 408) {
        let body = null;
        try { body = await answer.json(); } catch (e) { body = null; }
        showGone(body && typeof body.message === 'string' ? body.message : '');
      }
    } catch (e) {
      // No answer: the refusal stands as the server gave it.
    }
    return gone;
  }

  async function load() {
    if (loading) { loadAgain = true; return; }
    loading = true;
    const seen = confirmed;
    try {
      const answer = await fetch(api, { cache: 'no-store', credentials: 'omit' });
      setLost(false);
      let body = null;
      try { body = await answer.json(); } catch (e) { body = null; }
      if (answer.status >= 400 && answer.status < 500 && answer.status !== 429 &&
          answer.status !== 408) {
        showGone(body && typeof body.message === 'string' ? body.message : '');
      } else if (!answer.ok || !plausible(body)) {
        throw new Error(String(answer.status));
      } else if (seen !== confirmed) {
        loadAgain = true; // an entry was stored meanwhile: this answer may not hold it yet
      } else {
        accept(body);
      }
    } catch (e) {
      setLost(true);
    } finally {
      loading = false;
      if (loadAgain) { loadAgain = false; load(); }
    }
  }

  function concernsThisGroup(message) {
    return !message || !Array.isArray(message.gruppen) || !data ||
      message.gruppen.includes(data.gruppe);
  }

  // Drawing -----------------------------------------------------------------------------------

  function drawQueueState() {
    const waiting = readQueue().length;
    const open = byId('offen');
    open.textContent = 'nicht gesendet: ' + waiting;
    open.hidden = waiting === 0;
    // Only once this page has sent something: before, there was nothing to send.
    byId('gesendet').hidden = waiting !== 0 || gone || !data || confirmed === 0;
  }

  function drawHead() {
    byId('titel').textContent = 'Gruppe ' + data.gruppe + ' · Tag ' + data.tag;
    byId('turnier').textContent = data.turnier || '';
    document.title = 'Gruppe ' + data.gruppe + ' – Punkte eintragen';
  }

  // One archer's row is a group named after him, and every key says whose it is: a screen
  // reader that lists the buttons reads "20 Punkte für Anna Auer", not twenty times "20".
  function buildRow(s) {
    const row = element('div', null, 'schuetze');
    row.dataset.id = String(s.ID);
    row.setAttribute('role', 'group');
    const name = element('span', s.name, 'name');
    name.id = 'name-' + s.ID;
    row.setAttribute('aria-labelledby', name.id);
    const head = element('div', null, 'zeilenkopf');
    const wert = element('span', null, 'wert');
    head.append(name, wert);
    const keys = element('div', null, 'werte');
    keys.setAttribute('role', 'group');
    keys.setAttribute('aria-label', 'Punkte für ' + s.name);
    const buttons = VALUES.map((v) => {
      const b = element('button', v, 'wertknopf');
      b.type = 'button';
      b.dataset.wert = String(v);
      b.setAttribute('aria-label', v + ' Punkte für ' + s.name);
      b.addEventListener('click', () => enter(s.ID, v));
      keys.append(b);
      return b;
    });
    const form = element('form', null, 'anderer');
    const input = element('input');
    input.type = 'text';
    input.inputMode = 'numeric';
    input.autocomplete = 'off';
    input.maxLength = 3;
    input.enterKeyHint = 'done';
    input.placeholder = 'anderer Wert';
    input.setAttribute('aria-label', 'Anderer Wert für ' + s.name);
    const ok = element('button', 'OK', 'ok');
    ok.type = 'submit';
    ok.setAttribute('aria-label', 'OK, anderer Wert für ' + s.name);
    const hint = element('p', null, 'falsch');
    hint.id = 'falsch-' + s.ID;
    hint.hidden = true;
    const summe = element('span', null, 'summe');
    form.append(input, ok, summe);
    const parts = { row, wert, summe, buttons, input, hint };
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      enterTyped(s.ID, parts);
    });
    row.append(head, keys, form, hint);
    return parts;
  }

  function total(values, s) {
    let sum = 0;
    for (const t of data.scheiben) {
      const v = values.get(s.ID + ':' + t.nr);
      if (v) sum += v.value;
    }
    return sum;
  }

  // The rows are kept while the target and the archers stay, so that a half-typed value and the
  // keyboard survive an update from the server.
  function drawRows(values) {
    const nr = data.scheiben[current].nr;
    const key = nr + '\u0000' + data.schuetzen.map((s) => s.ID + '\u0001' + s.name).join('\u0000');
    const list = byId('zeilen');
    if (key !== rowsKey) {
      rowsKey = key;
      rows = new Map();
      list.replaceChildren();
      for (const s of data.schuetzen) {
        const r = buildRow(s);
        rows.set(s.ID, r);
        list.append(r.row);
      }
    }
    for (const s of data.schuetzen) {
      const r = rows.get(s.ID);
      const v = values.get(s.ID + ':' + nr);
      r.wert.textContent = v ? String(v.value) : '–';
      r.wert.classList.toggle('leer', !v);
      r.wert.classList.toggle('wartet', !!(v && v.waiting));
      r.wert.title = v && v.waiting ? 'nicht gesendet' : '';
      for (const b of r.buttons) {
        const chosen = !!v && Number(b.dataset.wert) === v.value;
        b.classList.toggle('gewaehlt', chosen);
        b.setAttribute('aria-pressed', chosen ? 'true' : 'false');
      }
      r.summe.textContent = 'Summe ' + total(values, s);
    }
  }

  function drawTarget() {
    const t = data.scheiben[current];
    const n = data.scheiben.length;
    byId('scheibe').textContent = 'Scheibe ' + t.nr;
    byId('scheibenname').textContent = (t.name ? t.name + ' · ' : '') + (current + 1) + ' von ' + n;
    byId('zurueck').disabled = current === 0;
    byId('weiter').disabled = current === n - 1;
  }

  // The list of targets is built once per course and then only marked, like the rows.
  function drawOverview(values) {
    const nav = byId('scheiben');
    const key = data.scheiben.map((t) => t.nr).join(',');
    if (key !== overviewKey) {
      overviewKey = key;
      nav.replaceChildren();
      data.scheiben.forEach((t, i) => {
        const b = element('button', t.nr, 'scheibenknopf');
        b.type = 'button';
        b.dataset.nr = String(t.nr);
        b.addEventListener('click', () => goTo(i));
        nav.append(b);
      });
    }
    const waiting = new Set(readQueue().filter((e) => e.day === data.tag).map((e) => e.target));
    let done = 0;
    data.scheiben.forEach((t, i) => {
      const b = nav.children[i];
      const count = entered(values, i);
      const full = complete(values, i);
      if (full) ++done;
      b.classList.toggle('fertig', full);
      b.classList.toggle('teil', count > 0 && !full);
      b.classList.toggle('aktuell', i === current);
      b.classList.toggle('wartet', waiting.has(t.nr));
      b.setAttribute('aria-label', 'Scheibe ' + t.nr + (full ? ', fertig' : ''));
      if (i === current) b.setAttribute('aria-current', 'step');
      else b.removeAttribute('aria-current');
    });
    byId('fortschritt').textContent = done + ' von ' + data.scheiben.length + ' Scheiben fertig';
    byId('fertig').hidden = done !== data.scheiben.length;
  }

  function draw() {
    drawQueueState();
    if (!data || gone) return;
    drawHead();
    const hint = byId('hinweis');
    const usable = data.schuetzen.length > 0 && data.scheiben.length > 0;
    hint.hidden = usable;
    hint.textContent = 'In dieser Gruppe schießt an diesem Tag niemand.';
    byId('eingabe').hidden = !usable;
    if (!usable) return;
    if (current < 0 || current >= data.scheiben.length) current = 0;
    const values = shownValues();
    drawTarget();
    drawRows(values);
    drawOverview(values);
  }

  // Start -------------------------------------------------------------------------------------

  byId('zurueck').addEventListener('click', () => goTo(current - 1));
  byId('weiter').addEventListener('click', () => goTo(current + 1));
  byId('meldungzu').addEventListener('click', () => {
    byId('meldung').hidden = true;
    lostEntries = [];
  });
  window.addEventListener('online', () => { channel.retry(); load(); send(); });
  window.addEventListener('storage', (e) => { if (e.key === queueKey) draw(); });
  setInterval(() => { if (readQueue().length) send(); }, RESEND_MS);

  // What the page showed last time, so that queued entries stay visible before the server answers.
  try {
    const kept = JSON.parse(localStorage.getItem(dataKey));
    if (plausible(kept)) accept(kept);
  } catch (e) { /* nothing kept */ }
  if (!data) drawQueueState();
  channel = liveChannel({
    opened: () => { setLost(false); send(); },
    message: (text) => {
      let message = null;
      try { message = JSON.parse(text); } catch (e) { message = null; }
      if (concernsThisGroup(message)) load();
    },
    lost: () => setLost(true),
    catchUp: () => { load(); send(); },
  });
  load();
  send();
})();
