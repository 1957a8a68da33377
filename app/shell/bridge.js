// The page bridge, injected at document start into Lumiro's own pages.
//   __LUMIRO__.invoke(name, args)  -> Promise of the reply; rejects with a plain string
//   __LUMIRO__.listen(event, fn)   -> Promise of a function that ends the registration
// fn receives the event's payload alone. Every reply and event carries the
// shell's sequence number for this page; they are handled strictly in that
// order, and event handlers run in a task of their own, so the code awaiting
// a reply always runs before the handler of an event sent after that reply.
(() => {
  "use strict";
  const channel = window.webkit.messageHandlers.ipc;
  const handlers = new Map();  // registration id -> { event, fn }
  const held = new Map();      // sequence number -> message not yet handled
  let expected = 1;

  function handle(m) {
    if (m.kind === "reply") {
      if ("err" in m) m.reject(m.err);
      else m.resolve(m.ok);
      return;
    }
    // A task of its own: registrations made by code awaiting earlier replies
    // are in place by then.
    setTimeout(() => {
      for (const h of Array.from(handlers.values())) {
        if (h.event === m.event) h.fn(m.payload);
      }
    }, 0);
  }

  function accept(m) {
    if (typeof m.seq !== "number" || m.seq < expected) return;
    held.set(m.seq, m);
    while (held.has(expected)) {
      const next = held.get(expected);
      held.delete(expected);
      expected += 1;
      handle(next);
    }
  }

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const body = JSON.stringify({ cmd: String(name), args: args === undefined ? {} : args });
      channel.postMessage(body).then(
        (raw) => {
          let reply;
          try { reply = JSON.parse(raw); } catch (e) { reject(String(e)); return; }
          accept(Object.assign(reply, { kind: "reply", resolve, reject }));
        },
        (e) => reject(String(e && e.message !== undefined ? e.message : e)));
    });
  }

  function listen(event, fn) {
    return invoke("plugin:event|listen", { event: String(event) }).then((id) => {
      handlers.set(id, { event: String(event), fn });
      return () => {
        handlers.delete(id);
        return invoke("plugin:event|unlisten", { event: String(event), eventId: id });
      };
    });
  }

  // Dragging by the head bar of a floating page; its controls stay clickable.
  document.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    if (!e.target.closest(".head")) return;
    if (e.target.closest("button, select, input, textarea, a, label, [contenteditable]")) return;
    window.webkit.messageHandlers.drag.postMessage("");
  }, true);

  // Called by the shell for every event it sends to this page.
  function push(seq, event, payload) {
    accept({ kind: "event", seq, event, payload });
  }

  Object.defineProperty(window, "__LUMIRO__", {
    value: Object.freeze({ invoke, listen, _push: push }),
    writable: false, configurable: false, enumerable: false,
  });
})();
