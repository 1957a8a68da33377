// Shared helpers of the four pages. A classic script: its top-level names
// land in the page's global scope, where the page's own inline script finds
// them. The shell puts its bridge object on every page before the first
// script runs:
//   window.__LUMIRO__.invoke(command, args) -> Promise of the reply, rejected
//                                              with a plain-string message
//   window.__LUMIRO__.listen(event, handler) -> Promise of an unlisten
//                                              function; handler(payload)
'use strict';

const bridge = window.__LUMIRO__;

function invoke(cmd, args) {
  return bridge.invoke(cmd, args);
}

// The bridge hands over the payload alone, whatever window it was sent to.
function listen(name, handler) {
  return bridge.listen(name, handler);
}

function $(sel, root = document) {
  return root.querySelector(sel);
}

function $$(sel, root = document) {
  return Array.from(root.querySelectorAll(sel));
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

function esc(value) {
  let s = '';
  if (value !== null && value !== undefined) {
    try {
      s = String(value);
    } catch {
      s = '';  // objects without a text form
    }
  }
  return s.replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

function hideMe() {
  invoke('hide_me').catch(() => {});
}

// Escape closes a floating window; an input method's own Escape (ending a
// composition) is left to the input method.
if (document.body && document.body.classList.contains('floating')) {
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.isComposing) return;
    invoke('cancel').catch(() => {});
    hideMe();
  });
}
