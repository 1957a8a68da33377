// The page bridge in a bare script context: a fake message channel stands in
// for WebKit, so the tests decide when each reply and event arrives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync(new URL('../bridge.js', import.meta.url), 'utf8');

function page() {
  const sent = [];  // { body, resolve, reject } for each call, in order
  const channel = (name) => ({
    postMessage(body) {
      return new Promise((resolve, reject) => sent.push({ name, body: body ? JSON.parse(body) : body, resolve, reject }));
    },
  });
  const window = {
    webkit: { messageHandlers: { ipc: channel('ipc'), drag: channel('drag'), policy: channel('policy') } },
  };
  const context = vm.createContext({
    window,
    document: { addEventListener() {} },
    Element: class {},
    setTimeout,
    JSON,
    Promise,
    Map,
    Array,
    Object,
    String,
  });
  vm.runInContext(source, context);
  return { bridge: window.__LUMIRO__, sent };
}

const tick = () => new Promise((r) => setTimeout(r, 5));

test('an event sent after a reply reaches the page after the code awaiting that reply', async () => {
  const { bridge, sent } = page();
  const log = [];
  let gen = 0;
  bridge.listen('rewrite', (e) => log.push(`event gen ${e.gen}, page knows ${gen}`));
  sent[0].resolve(JSON.stringify({ seq: 1, ok: 7 }));
  await tick();
  (async () => {
    gen = await bridge.invoke('rewrite', { mode: 'fix' });
    log.push(`reply ${gen}`);
  })();
  assert.deepEqual(sent[1].body, { cmd: 'rewrite', args: { mode: 'fix' } });
  // The shell sent the reply (2) before the event (3), but the event arrives first.
  bridge._push(3, 'rewrite', { gen: 1 });
  await tick();
  assert.deepEqual(log, []);
  sent[1].resolve(JSON.stringify({ seq: 2, ok: 1 }));
  await tick();
  assert.deepEqual(log, ['reply 1', 'event gen 1, page knows 1']);
});

test('a handler registered on a reply gets the event that follows it in the same batch', async () => {
  const { bridge, sent } = page();
  const got = [];
  bridge.listen('shortcut-conflict', (labels) => got.push(labels));
  sent[0].resolve(JSON.stringify({ seq: 1, ok: 1 }));
  bridge._push(2, 'shortcut-conflict', 'Alt+Space');
  await tick();
  assert.deepEqual(got, ['Alt+Space']);
});

test('payloads arrive bare, errors as plain strings, and other events are not delivered', async () => {
  const { bridge, sent } = page();
  const got = [];
  bridge.listen('clips-open', (p) => got.push(['clips-open', p]));
  bridge.listen('main-tab', (p) => got.push(['main-tab', p]));
  sent[0].resolve(JSON.stringify({ seq: 1, ok: 1 }));
  sent[1].resolve(JSON.stringify({ seq: 2, ok: 2 }));
  const failing = bridge.invoke('clip_copy', { id: 9 });
  sent[2].resolve(JSON.stringify({ seq: 3, err: 'That copy is gone.' }));
  await assert.rejects(failing, (e) => e === 'That copy is gone.');
  bridge._push(4, 'clips-open', null);
  bridge._push(5, 'ask-open', { app: 'x' });
  bridge._push(6, 'main-tab', 'settings');
  await tick();
  assert.deepEqual(got, [['clips-open', null], ['main-tab', 'settings']]);
});

test('a stale or repeated sequence number is dropped, and unlisten ends delivery', async () => {
  const { bridge, sent } = page();
  const got = [];
  const registered = bridge.listen('ask', (p) => got.push(p.gen));
  sent[0].resolve(JSON.stringify({ seq: 1, ok: 5 }));
  const unlisten = await registered;
  bridge._push(2, 'ask', { gen: 1 });
  bridge._push(2, 'ask', { gen: 99 });
  await tick();
  unlisten();
  assert.deepEqual(sent[1].body, { cmd: 'plugin:event|unlisten', args: { event: 'ask', eventId: 5 } });
  bridge._push(3, 'ask', { gen: 2 });
  await tick();
  assert.deepEqual(got, [1]);
});

test('a call the channel itself refuses rejects with its message', async () => {
  const { bridge, sent } = page();
  const call = bridge.invoke('hide_me');
  sent[0].reject(new Error('no handler'));
  await assert.rejects(call, (e) => e === 'no handler');
});
