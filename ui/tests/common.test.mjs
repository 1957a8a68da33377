import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { BASE_POLICY } from './server.mjs';
import { openPage, startBrowser } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { await env.close(); });

const PAGES = ['panel', 'ask', 'clips', 'main'];

function directives(policy) {
  return Object.fromEntries(policy.split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...sources]) => [name, sources]));
}

describe('shared page script', () => {
  const escapes = [
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [false, 'false'],
    ["it's", 'it&#39;s'],
    ['&lt;', '&amp;lt;'],
    ['<a href="x">Tom & Jerry</a>', '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&lt;/a&gt;'],
    ['plain text · ünïcode', 'plain text · ünïcode'],
  ];
  test('esc makes any value safe inside markup and quoted attributes', async () => {
    const p = await openPage(env, 'main');
    for (const [input, want] of escapes) {
      assert.equal(await p.page.evaluate((v) => esc(v), input), want, JSON.stringify(input));
    }
    assert.equal(await p.page.evaluate(() => esc(Object.create(null))), '', 'an object without a text form');
    assert.equal(await p.page.evaluate(() => esc({ toString: () => '<b>' })), '&lt;b&gt;');
    await p.close();
  });

  test('$ and $$ query under a root; no match gives null and an empty array', async () => {
    const p = await openPage(env, 'main');
    const got = await p.page.evaluate(() => ({
      none: $('#nothing'),
      noneAll: $$('.nothing'),
      isArray: Array.isArray($$('nav button')),
      tabs: $$('nav button').map((b) => b.dataset.tab),
      scoped: $('h1', $('#privacy')).textContent,
      scopedAll: $$('.line', $('#shortcuts')).length,
    }));
    assert.deepEqual(got, {
      none: null, noneAll: [], isArray: true, tabs: ['home', 'settings', 'privacy', 'shortcuts'],
      scoped: 'Apps & privacy', scopedAll: 5,
    });
    await p.close();
  });

  test('hideMe sends hide_me and ignores a refusal', async () => {
    const p = await openPage(env, 'panel', { auto: { hide_me: { error: 'no window' } } });
    await p.page.evaluate(() => hideMe());
    await p.settle();
    assert.deepEqual(await p.names(), ['hide_me']);
    assert.deepEqual(await p.problems(), []);
    await p.close();
  });

  test('a switch to dark recolours an open window at once', async () => {
    const p = await openPage(env, 'main');
    const colours = () => p.page.evaluate(() => ({
      bg: getComputedStyle(document.body).backgroundColor,
      text: getComputedStyle(document.body).color,
      accent: getComputedStyle(document.documentElement).getPropertyValue('--accent').trim(),
    }));
    assert.deepEqual(await colours(), { bg: 'rgb(243, 243, 243)', text: 'rgb(27, 27, 31)', accent: '#3b5bdb' });
    await p.page.emulateMedia({ colorScheme: 'dark' });
    assert.deepEqual(await colours(), { bg: 'rgb(32, 32, 36)', text: 'rgb(242, 242, 244)', accent: '#7c93ff' });
    await p.close();
  });
});

describe('pages under the composed policy', () => {
  for (const name of PAGES) {
    test(`${name}: script hashes and style nonce as served`, async () => {
      const first = await fetch(`${env.server.origin}/${name}.html`);
      const second = await fetch(`${env.server.origin}/${name}.html`);
      const html = await first.text();
      const d = directives(first.headers.get('content-security-policy'));
      const scripts = d['script-src'];
      assert.equal(scripts[0], "'self'");
      assert.equal(scripts.length, 3, 'the shared script and the page script');
      assert.ok(scripts.slice(1).every((s) => /^'sha256-[A-Za-z0-9+/]{43}='$/.test(s)));
      assert.ok(!scripts.includes("'unsafe-inline'"));
      assert.equal(html.match(/<script>/g).length, 1, 'one inline script');
      const nonces = d['style-src'].filter((s) => s.startsWith("'nonce-"));
      const marked = [...html.matchAll(/<style nonce="(\d+)"/g)].map((m) => `'nonce-${m[1]}'`);
      if (name === 'panel') {
        assert.deepEqual(d['style-src'], ["'self'", "'unsafe-inline'"]);
        assert.deepEqual(marked, []);
      } else {
        assert.deepEqual(nonces, marked);
        assert.equal(nonces.length, 1);
        assert.notEqual(second.headers.get('content-security-policy'), first.headers.get('content-security-policy'), 'a new nonce per load');
      }
      assert.ok(first.headers.get('content-security-policy').startsWith(BASE_POLICY.split(';')[0]));
    });
  }

  test('inline handler and style attributes are refused, the pages\' own sizes take effect', async () => {
    const p = await openPage(env, 'clips', { auto: { clips_list: { value: [{ id: 1, created: 0, kind: 'color', preview: '#ff0000', app: 'x', pinned: false, uses: 1 }] } } });
    await p.waitCall('clips_list');
    await p.settle();
    const probe = await p.page.evaluate(() => {
      const box = document.createElement('div');
      box.innerHTML = '<span id="probe" style="width: 77px; display: inline-block" onclick="window.__ran = 1">x</span>';
      document.body.append(box);
      document.getElementById('probe').click();
      return { width: getComputedStyle(document.getElementById('probe')).width, ran: Boolean(window.__ran) };
    });
    assert.equal(probe.ran, false);
    assert.notEqual(probe.width, '77px');
    const sw = await p.page.$eval('.sw', (s) => [getComputedStyle(s).width, getComputedStyle(s).backgroundColor]);
    assert.deepEqual(sw, ['11px', 'rgb(255, 0, 0)']);
    await p.close();
  });

  const sizes = [
    ['main', '#provider', 'width', '230px'],
    ['main', '#key', 'width', '200px'],
    ['main', '#model', 'width', '240px'],
    ['main', '#clip_retention_days', 'width', '80px'],
    ['main', 'nav', 'width', '200px'],
    ['ask', '#q', 'flex-grow', '1'],
    ['panel', '#ask', 'flex-grow', '1'],
    ['panel', '#why', 'flex-grow', '0'],
    ['panel', '#result', 'flex-grow', '1'],
  ];
  test('sizes set by the pages hold under the policy', async () => {
    for (const [name, sel, prop, want] of sizes) {
      const p = await openPage(env, name);
      await p.page.evaluate(() => { for (const e of document.querySelectorAll('[hidden]')) e.hidden = false; });
      assert.equal(await p.page.$eval(sel, (e, k) => getComputedStyle(e).getPropertyValue(k), prop), want, `${name} ${sel}`);
      assert.deepEqual(await p.problems(), []);
      await p.close();
    }
  });

  test('waiting bars keep their widths: the panel\'s three and the ask turn\'s 180 px', async () => {
    const panel = await openPage(env, 'panel');
    await panel.emit('panel-open', { app: 'x', words: 1, hadSelection: true, mode: 'fix', pack: 'vantorix' });
    const widths = await panel.page.$$eval('#result .shimmer', (bs) => bs.map((b) => b.style.width));
    assert.deepEqual(widths, ['92%', '80%', '64%']);
    await panel.close();

    const ask = await openPage(env, 'ask', { auto: { ask_read: { value: { app: 'x', title: '', url: null, words: 50, readable: true, truncated: false, has_selection: false } } } });
    await ask.emit('ask-open', { app: 'x', title: '', needsConsent: false, blocked: false });
    await ask.settle();
    await ask.$('#q').fill('hi');
    await ask.$('#q').press('Enter');
    assert.equal(await ask.page.$eval('.bot .shimmer', (b) => getComputedStyle(b).width), '180px');
    assert.deepEqual(await ask.problems(), []);
    await ask.close();
  });
});
