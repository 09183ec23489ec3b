// The live ranking pages: fetch the ranking, draw it, and fetch again whenever the tournament
// computer says something changed. Every name is set as text, never as markup.
'use strict';
(function () {
  const view = document.body.dataset.view;
  const params = new URLSearchParams(location.search);
  const ROWS_PER_SCREEN = 11;
  let data = null;
  let channel = null;
  let loading = false;
  let loadAgain = false;
  let screenIndex = 0;
  let screenKey = '';

  const {byId, element} = window;

  function setLost(lost) {
    byId('verbindung').hidden = !lost;
    document.body.classList.toggle('getrennt', lost);
  }

  // "2026-06-14T14:32:05" as "14.06.2026" and "14:32:05", without time zone arithmetic.
  function splitStand(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}:\d{2}:\d{2})/.exec(iso || '');
    return m ? { datum: m[3] + '.' + m[2] + '.' + m[1], zeit: m[4] } : { datum: '', zeit: '' };
  }

  async function load() {
    if (loading) { loadAgain = true; return; }
    loading = true;
    try {
      const answer = await fetch('/api/ranking', { cache: 'no-store' });
      if (!answer.ok) throw new Error(String(answer.status));
      data = await answer.json();
      draw();
      if (channel.isOpen()) setLost(false);
    } catch (e) {
      setLost(true);
      channel.retry();
    } finally {
      loading = false;
      if (loadAgain) { loadAgain = false; load(); }
    }
  }

  function chosenLists() {
    const klasse = params.get('klasse') || '';
    const bogen = params.get('bogen') || '';
    return data.listen.filter((l) => (!klasse || l.klasse === klasse) && (!bogen || l.bogen === bogen));
  }

  function drawHead() {
    byId('turnier').textContent = data.turnier || 'Live-Ergebnisse';
    document.title = (data.turnier ? data.turnier + ' – ' : '') + 'Live-Ergebnisse';
    const stand = splitStand(data.stand);
    byId('datum').textContent = stand.datum;
    byId('stand').textContent = stand.zeit ? 'Stand ' + stand.zeit : '';
  }

  function fillSelect(select, values, chosen) {
    const keep = [''].concat(values);
    if (chosen && !keep.includes(chosen)) keep.push(chosen);
    select.replaceChildren();
    for (const value of keep) {
      const option = element('option', value === '' ? 'Alle' : value);
      option.value = value;
      option.selected = value === chosen;
      select.append(option);
    }
  }

  function unique(values) {
    return values.filter((v, i) => values.indexOf(v) === i);
  }

  function drawFilter() {
    fillSelect(byId('klasse'), unique(data.listen.map((l) => l.klasse)), params.get('klasse') || '');
    fillSelect(byId('bogen'), unique(data.listen.map((l) => l.bogen)), params.get('bogen') || '');
  }

  function onFilterChanged() {
    for (const id of ['klasse', 'bogen']) {
      const value = byId(id).value;
      if (value) params.set(id, value); else params.delete(id);
    }
    const query = params.toString();
    history.replaceState(null, '', location.pathname + (query ? '?' + query : ''));
    draw();
  }

  function headRow(twoDays, clubColumn) {
    const tr = element('tr');
    tr.append(element('th', 'Pl.', 'zahl platz'), element('th', 'Name', 'name'));
    if (clubColumn) tr.append(element('th', 'Verein', 'verein'));
    if (twoDays) tr.append(element('th', 'Tag 1', 'zahl tag'), element('th', 'Tag 2', 'zahl tag'));
    tr.append(element('th', 'Gesamt', 'zahl gesamt'), element('th', 'Kills', 'zahl kills'));
    const thead = element('thead');
    thead.append(tr);
    return thead;
  }

  function row(z, twoDays, clubColumn) {
    const tr = element('tr');
    tr.dataset.id = String(z.id);
    tr.append(element('td', z.platz === null ? '-' : z.platz, 'zahl platz'));
    const name = element('td', z.name, 'name');
    if (clubColumn) {
      tr.append(name, element('td', z.verein, 'verein'));
    } else {
      name.append(element('span', z.verein, 'verein'));
      tr.append(name);
    }
    if (twoDays) tr.append(element('td', z.tag1, 'zahl tag'), element('td', z.tag2, 'zahl tag'));
    tr.append(element('td', z.punkte, 'zahl gesamt'), element('td', z.kills, 'zahl kills'));
    return tr;
  }

  function table(zeilen, clubColumn) {
    const twoDays = data.tage === 2;
    const t = element('table');
    const body = element('tbody');
    for (const z of zeilen) body.append(row(z, twoDays, clubColumn));
    t.append(headRow(twoDays, clubColumn), body);
    return t;
  }

  function drawRanking() {
    drawFilter();
    const main = byId('listen');
    const lists = chosenLists();
    main.replaceChildren();
    if (lists.length === 0) {
      main.append(element('p', 'Keine Schützen in dieser Auswahl.', 'hinweis'));
      return;
    }
    for (const l of lists) {
      const section = element('section', null, 'liste');
      section.dataset.klasse = l.klasse;
      section.dataset.bogen = l.bogen;
      section.append(element('h2', l.klasse + ' – ' + l.bogen), table(l.zeilen, false));
      main.append(section);
    }
  }

  // The big screen shows one screenful at a time: a list, or a part of a long one.
  function screens() {
    const out = [];
    for (const l of chosenLists()) {
      const count = Math.max(1, Math.ceil(l.zeilen.length / ROWS_PER_SCREEN));
      for (let i = 0; i < count; ++i)
        out.push({ list: l, part: i, parts: count,
                   zeilen: l.zeilen.slice(i * ROWS_PER_SCREEN, (i + 1) * ROWS_PER_SCREEN) });
    }
    return out;
  }

  function drawScreen() {
    const all = screens();
    const main = byId('listen');
    main.replaceChildren();
    if (all.length === 0) {
      main.append(element('p', 'Noch keine Schützen angemeldet.', 'hinweis'));
      return;
    }
    // Stay on the same list and part across updates when it still exists.
    let at = all.findIndex((s) => s.list.klasse + '\u0000' + s.list.bogen + '\u0000' + s.part === screenKey);
    if (at < 0) at = screenIndex % all.length;
    screenIndex = at;
    const s = all[at];
    screenKey = s.list.klasse + '\u0000' + s.list.bogen + '\u0000' + s.part;
    const section = element('section', null, 'liste');
    section.dataset.klasse = s.list.klasse;
    section.dataset.bogen = s.list.bogen;
    const title = element('h2');
    title.append(element('span', s.list.klasse + ' – ' + s.list.bogen));
    if (s.parts > 1) title.append(element('span', 'Seite ' + (s.part + 1) + '/' + s.parts, 'seite'));
    section.append(title, table(s.zeilen, true));
    main.append(section);
  }

  function turnScreen() {
    if (!data) return;
    const count = screens().length;
    screenIndex = count ? (screenIndex + 1) % count : 0;
    screenKey = '';
    drawScreen();
  }

  function draw() {
    if (!data) return;
    drawHead();
    if (view === 'leinwand') drawScreen(); else drawRanking();
  }

  if (view === 'leinwand') {
    const seconds = Number(params.get('intervall'));
    const interval = Number.isFinite(seconds) && seconds >= 2 && seconds <= 600 ? seconds : 10;
    setInterval(turnScreen, interval * 1000);
  } else {
    byId('klasse').addEventListener('change', onFilterChanged);
    byId('bogen').addEventListener('change', onFilterChanged);
  }
  // The tournament computer greets and tells every change.
  channel = liveChannel({ opened: () => setLost(false), message: load, catchUp: load,
                          lost: () => setLost(true) });
  load();
})();
