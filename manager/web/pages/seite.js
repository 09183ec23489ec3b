// What the scripts of every page use to build it: elements found by id, and elements made with
// their text set as text, never as markup.
'use strict';
window.byId = (id) => document.getElementById(id);
window.element = function (tag, value, className) {
  const e = document.createElement(tag);
  if (value !== undefined && value !== null) e.textContent = String(value);
  if (className) e.className = className;
  return e;
};
