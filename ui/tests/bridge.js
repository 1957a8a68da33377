// Stand-in for the shell's bridge object, injected before any page script,
// with the shell's contract: invoke(name, args) sends {} for absent
// arguments; listen(event, fn) calls fn with the payload alone. Every command
// call is recorded; the test answers it (or an automatic answer set in
// __test.auto does) and pushes events through __test.emit.
(() => {
  const calls = [];
  const listeners = new Map();
  const clone = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));
  let next = 1;

  function settle(call, ok, value) {
    if (call.settled) return false;
    call.settled = true;
    if (ok) call.resolve(clone(value));
    else call.reject(value);
    return true;
  }

  const test = {
    calls,
    auto: {},
    problems: [],
    listening: () => Array.from(listeners.keys()).filter((k) => listeners.get(k).length),
    // Answers the oldest open call of cmd; false when there is none.
    answer(cmd, ok, value) {
      const call = calls.find((c) => c.cmd === cmd && !c.settled);
      return call ? settle(call, ok, value) : false;
    },
    emit(name, payload) {
      for (const handler of listeners.get(name) || []) handler(clone(payload));
    },
    log: () => calls.map(({ id, cmd, args, settled }) => ({ id, cmd, args, settled })),
  };
  window.__test = test;

  window.__LUMIRO__ = {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const call = { id: next++, cmd, args: args === undefined ? {} : clone(args), settled: false, resolve, reject };
        calls.push(call);
        if (Object.prototype.hasOwnProperty.call(test.auto, cmd)) {
          const a = test.auto[cmd];
          Promise.resolve().then(() => settle(call, !('error' in a), 'error' in a ? a.error : a.value));
        }
      });
    },
    listen(name, handler) {
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(handler);
      return Promise.resolve(() => {
        const list = listeners.get(name);
        const i = list.indexOf(handler);
        if (i >= 0) list.splice(i, 1);
      });
    },
  };

  document.addEventListener('securitypolicyviolation', (e) => {
    test.problems.push(`${e.violatedDirective} ${e.blockedURI}`);
  });
  window.addEventListener('error', (e) => {
    test.problems.push(`error ${e.message}`);
  });
})();
