import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { XSS, injected, openPage, startBrowser } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { await env.close(); });

const OPEN = { app: 'Notepad', words: 4, hadSelection: true, mode: 'professional', pack: 'vantorix' };
const SHORTER = 'Make it about 30% shorter while keeping the meaning.';

function final(gen, extra = {}) {
  return {
    gen, text: 'We meet at noon today.', done: true, error: null,
    diff: [
      { kind: 'same', text: 'We ' },
      { kind: 'removed', text: 'meets' },
      { kind: 'added', text: 'meet' },
      { kind: 'same', text: ' at noon' },
      { kind: 'added', text: ' today' },
      { kind: 'same', text: '.' },
    ],
    flags: [], first_ms: 800, total_ms: 2100, page_words: null, page_title: null,
    ...extra,
  };
}

function interim(gen, text) {
  return { gen, text, done: false, error: null, diff: [], flags: [], first_ms: 300, total_ms: null, page_words: null, page_title: null };
}

// Opens the panel and answers its first rewrite with `gen`.
async function opened(options = {}, open = OPEN, gen = 7) {
  const p = await openPage(env, 'panel', options);
  await p.emit('panel-open', open);
  await p.reply('rewrite', gen);
  await p.settle();
  return p;
}

async function disabled(p) {
  return Promise.all(['#replace', '#copy', '#shorter', '#whyBtn'].map((s) => p.$(s).isDisabled()));
}

async function tiles(p) {
  return p.page.$$eval('#tiles .tile', (ts) => ts.map((t) => [t.querySelector('span').textContent, t.querySelector('b').textContent]));
}

describe('panel page', () => {
  test('loads under the policy with its tabs drawn and actions disabled', async () => {
    const p = await openPage(env, 'panel');
    assert.deepEqual(await p.page.$$eval('#tabs button', (bs) => bs.map((b) => [b.dataset.m, b.textContent, b.className])), [
      ['fix', 'Fix', ''], ['professional', 'Professional', 'on'], ['simple', 'Simple', ''],
      ['direct', 'Direct', ''], ['warm', 'Warm', ''], ['product', 'Product', ''],
    ]);
    assert.deepEqual(await disabled(p), [true, true, true, true]);
    assert.equal(await p.text('#result'), '');
    assert.deepEqual(await p.page.evaluate(() => window.__test.listening().sort()), ['panel-open', 'rewrite']);
    assert.deepEqual(await p.calls(), []);
    assert.deepEqual(await p.problems(), []);
    await p.close();
  });

  const openings = [
    { name: 'fix becomes professional', open: { mode: 'fix' }, mode: 'professional', tab: 'professional' },
    { name: 'empty mode', open: { mode: '' }, mode: 'professional', tab: 'professional' },
    { name: 'missing mode', open: { mode: undefined }, mode: 'professional', tab: 'professional' },
    { name: 'a known mode', open: { mode: 'warm' }, mode: 'warm', tab: 'warm' },
    { name: 'an unknown mode is sent unchanged', open: { mode: 'pirate' }, mode: 'pirate', tab: null },
    { name: 'a pack from the settings', open: { pack: 'brisken_ai' }, mode: 'professional', tab: 'professional', pack: 'brisken_ai' },
    { name: 'pack none keeps the choice', open: { pack: 'none' }, mode: 'professional', tab: 'professional', pack: 'vantorix' },
    { name: 'empty pack keeps the choice', open: { pack: '' }, mode: 'professional', tab: 'professional', pack: 'vantorix' },
  ];
  for (const c of openings) {
    test(`panel-open: ${c.name}`, async () => {
      const p = await openPage(env, 'panel');
      await p.emit('panel-open', { ...OPEN, ...c.open });
      const call = await p.waitCall('rewrite');
      assert.deepEqual(call.args, { mode: c.mode, pack: c.pack ?? 'vantorix', extra: null });
      assert.deepEqual(await p.page.$$eval('#tabs button.on', (bs) => bs.map((b) => b.dataset.m)), c.tab ? [c.tab] : []);
      assert.equal(await p.$('#packRow').isHidden(), true);
      assert.equal(await p.page.locator('#result .shimmer').count(), 3);
      await p.close();
    });
  }

  test('info line counts words and marks a whole field', async () => {
    const p = await openPage(env, 'panel');
    await p.emit('panel-open', { ...OPEN, words: 1, hadSelection: false });
    assert.equal(await p.text('#info'), 'Notepad · 1 words in the field');
    await p.emit('panel-open', { ...OPEN, app: XSS, words: 12 });
    assert.equal(await p.text('#info'), `${XSS} · 12 words`);
    assert.equal(await injected(p), false);
    await p.close();
  });

  test('streamed text replaces the result as plain text, the final event draws diff, tiles and flags', async () => {
    const p = await opened();
    await p.emit('rewrite', interim(7, 'We meet'));
    assert.equal(await p.text('#result'), 'We meet');
    await p.emit('rewrite', interim(7, `We meet ${XSS}`));
    assert.equal(await p.text('#result'), `We meet ${XSS}`);
    assert.deepEqual(await disabled(p), [true, true, true, true]);
    assert.equal(await p.$('#tiles').isHidden(), true);

    await p.emit('rewrite', final(7, { flags: ['Say “Vantorix” in full', XSS] }));
    assert.deepEqual(await p.page.$$eval('#result span', (ss) => ss.map((s) => [s.className, s.textContent])),
      [['rem', 'meets'], ['add', 'meet'], ['add', ' today']]);
    assert.equal(await p.text('#result'), 'We meetsmeet at noon today.');
    assert.deepEqual(await tiles(p), [['Edits', '3'], ['Length', '+25%'], ['First word', '0.8 s']]);
    assert.equal(await p.text('#flags'), `⚠ Say “Vantorix” in full · ${XSS}`);
    assert.deepEqual(await disabled(p), [false, false, false, false]);
    assert.equal(await injected(p), false);

    await p.$('#showDiff').uncheck();
    assert.equal(await p.text('#result'), 'We meet at noon today.');
    await p.$('#showDiff').check();
    assert.equal(await p.page.locator('#result span.add').count(), 2);
    assert.equal((await p.calls('rewrite')).length, 1, 'the checkbox redraws without a request');
    await p.close();
  });

  test('diff segment texts are escaped', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7, { text: XSS, diff: [{ kind: 'removed', text: XSS }, { kind: 'added', text: `<b>${XSS}</b>` }] }));
    assert.equal(await p.text('#result'), `${XSS}<b>${XSS}</b>`);
    assert.equal(await injected(p), false);
    assert.equal(await p.page.locator('#result b').count(), 0);
    await p.close();
  });

  test('a final event without diff runs shows its text', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7, { text: 'Unchanged.', diff: [] }));
    assert.equal(await p.text('#result'), 'Unchanged.');
    await p.close();
  });

  test('a final event without flags hides the flags line', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7, { flags: ['Old flag'] }));
    assert.equal(await p.$('#flags').isVisible(), true);
    await p.$('#shorter').click();
    await p.reply('rewrite', 8);
    await p.emit('rewrite', final(8));
    assert.equal(await p.$('#flags').isHidden(), true);
    assert.equal(await p.page.textContent('#flags'), '');
    await p.close();
  });

  const tileCases = [
    { name: 'cached result', ev: { first_ms: 0, total_ms: 0 }, first: 'cached' },
    { name: 'no first piece time', ev: { first_ms: null, total_ms: 500 }, first: '0.0 s' },
    { name: 'captured text of no words', ev: { text: 'Hello there', diff: [{ kind: 'added', text: 'Hello there' }] }, length: '0%', edits: '1' },
    { name: 'twice the words', ev: { text: 'one two three four', diff: [{ kind: 'same', text: 'one two' }, { kind: 'added', text: ' three four' }] }, length: '+100%', edits: '1' },
    { name: 'fewer words', ev: { text: 'a b c d e f g', diff: [{ kind: 'same', text: 'a b c d e f g' }, { kind: 'removed', text: ' h i j' }] }, length: '-30%', edits: '1' },
    { name: 'apostrophes join, typographic ones split', ev: { text: "don't", diff: [{ kind: 'removed', text: 'don’t' }, { kind: 'added', text: "don't" }] }, length: '-50%', edits: '2' },
    { name: 'a half rounds up', ev: { text: 'a b c d e f g h i', diff: [{ kind: 'same', text: 'a b c d e f g h' }, { kind: 'added', text: ' i' }] }, length: '+13%', edits: '1' },
  ];
  for (const c of tileCases) {
    test(`tiles: ${c.name}`, async () => {
      const p = await opened();
      await p.emit('rewrite', final(7, c.ev));
      const got = Object.fromEntries(await tiles(p));
      if (c.first) assert.equal(got['First word'], c.first);
      if (c.length) assert.equal(got.Length, c.length);
      if (c.edits) assert.equal(got.Edits, c.edits);
      await p.close();
    });
  }

  test('events of another generation are ignored, final ones too', async () => {
    const p = await opened();
    await p.emit('rewrite', interim(7, 'current'));
    await p.emit('rewrite', interim(6, 'older'));
    await p.emit('rewrite', final(8, { text: 'newer' }));
    assert.equal(await p.text('#result'), 'current');
    assert.deepEqual(await disabled(p), [true, true, true, true]);
    await p.close();
  });

  test('a final event that overtakes its reply is drawn once the reply arrives', async () => {
    const p = await openPage(env, 'panel');
    await p.emit('panel-open', OPEN);
    await p.waitCall('rewrite');
    await p.emit('rewrite', final(3, { first_ms: 0, total_ms: 0 }));
    assert.equal(await p.page.locator('#result .shimmer').count(), 3);
    await p.reply('rewrite', 3);
    await p.settle();
    assert.equal(Object.fromEntries(await tiles(p))['First word'], 'cached');
    assert.deepEqual(await disabled(p), [false, false, false, false]);
    await p.close();
  });

  test('a second opening while streaming shows the bars again and then only the new request', async () => {
    const p = await opened();
    await p.emit('rewrite', interim(7, 'first capture'));
    await p.emit('panel-open', { ...OPEN, app: 'Mail', words: 9 });
    assert.equal(await p.text('#info'), 'Mail · 9 words');
    assert.equal(await p.page.locator('#result .shimmer').count(), 3);
    await p.emit('rewrite', interim(7, 'first capture, more'));
    assert.equal(await p.page.locator('#result .shimmer').count(), 3, 'the replaced request draws nothing');
    await p.reply('rewrite', 8);
    await p.settle();
    await p.emit('rewrite', interim(7, 'stale'));
    await p.emit('rewrite', interim(8, 'second capture'));
    assert.equal(await p.text('#result'), 'second capture');
    await p.close();
  });

  test('an error event after streamed text shows the message and keeps actions off', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7));
    await p.$('#shorter').click();
    await p.reply('rewrite', 8);
    await p.emit('rewrite', interim(8, 'partial'));
    await p.emit('rewrite', { ...final(8), text: '', error: `Network error: ${XSS}` });
    assert.equal(await p.text('#result .error'), `Network error: ${XSS}`);
    assert.deepEqual(await disabled(p), [true, true, true, true]);
    assert.equal(await injected(p), false);
    await p.close();
  });

  test('a failed request shows its message and keeps the old generation', async () => {
    const p = await opened();
    await p.$('#tabs button[data-m="simple"]').click();
    await p.fail('rewrite', 'Select some text first, then press Alt+Space.');
    await p.settle();
    assert.equal(await p.text('#result'), 'Select some text first, then press Alt+Space.');
    await p.emit('rewrite', interim(7, 'still the old request'));
    assert.equal(await p.text('#result'), 'still the old request');
    await p.close();
  });

  test('the error form of panel-open resets the panel so the old result stays gone', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7, { flags: ['A flag'], page_words: 50, page_title: 'Inbox' }));
    await p.$('#whyBtn').click();
    await p.emit('panel-open', { error: 'Lumiro is paused. Use the tray icon › Resume.' });
    assert.equal(await p.text('#result'), 'Lumiro is paused. Use the tray icon › Resume.');
    assert.equal(await p.text('#info'), '');
    for (const sel of ['#pageBadge', '#flags', '#tiles', '#why']) assert.equal(await p.$(sel).isHidden(), true, sel);
    assert.deepEqual(await disabled(p), [true, true, true, true]);
    await p.$('#showDiff').uncheck();
    await p.$('#showDiff').check();
    await p.emit('rewrite', final(7, { text: 'late final of the old capture' }));
    await p.reply('explain', '• old');
    await p.settle();
    assert.equal(await p.text('#result'), 'Lumiro is paused. Use the tray icon › Resume.');
    await p.page.keyboard.press('Control+Enter');
    assert.deepEqual(await p.names(), ['rewrite', 'explain']);
    await p.close();
  });

  test('the page badge names the window read for context', async () => {
    const p = await opened();
    await p.emit('rewrite', interim(7, 'x'));
    assert.equal(await p.$('#pageBadge').isHidden(), true);
    await p.emit('rewrite', final(7, { page_words: 120, page_title: XSS }));
    assert.equal(await p.$('#pageBadge').getAttribute('title'), `Lumiro read 120 words from “${XSS}” to understand the context.`);
    await p.$('#shorter').click();
    await p.reply('rewrite', 8);
    await p.emit('rewrite', final(8, { page_words: 3, page_title: null }));
    assert.equal(await p.$('#pageBadge').getAttribute('title'), 'Lumiro read 3 words from “this window” to understand the context.');
    await p.emit('panel-open', OPEN);
    assert.equal(await p.$('#pageBadge').isHidden(), true);
    assert.equal(await injected(p), false);
    await p.close();
  });

  test('tabs, pack, Shorter and the instruction field start requests with their arguments', async () => {
    const p = await opened();
    let gen = 7;
    const finish = async () => {
      gen++;
      await p.reply('rewrite', gen);
      await p.settle();
      await p.emit('rewrite', final(gen));
    };
    await p.emit('rewrite', final(7));
    await p.$('#tabs button[data-m="professional"]').click();
    await p.$('#tabs button[data-m="product"]').click();
    assert.equal(await p.$('#packRow').isVisible(), true);
    await finish();
    await p.$('#pack').selectOption('brisken_ai');
    await finish();
    await p.$('#shorter').click();
    await finish();
    await p.$('#ask').fill('   ');
    await p.$('#ask').press('Enter');
    await p.$('#ask').fill('  make it friendlier ');
    await p.$('#ask').press('Enter');
    assert.equal(await p.$('#ask').inputValue(), '');
    await finish();
    await p.$('#tabs button[data-m="fix"]').click();
    assert.equal(await p.$('#packRow').isHidden(), true);
    assert.deepEqual((await p.calls('rewrite')).map((c) => c.args), [
      { mode: 'professional', pack: 'vantorix', extra: null },
      { mode: 'product', pack: 'vantorix', extra: null },
      { mode: 'product', pack: 'brisken_ai', extra: null },
      { mode: 'product', pack: 'brisken_ai', extra: SHORTER },
      { mode: 'product', pack: 'brisken_ai', extra: 'make it friendlier' },
      { mode: 'fix', pack: 'brisken_ai', extra: null },
    ]);
    await p.close();
  });

  test('Enter during an input-method composition sends nothing', async () => {
    const p = await opened();
    await p.$('#ask').fill('にほん');
    await p.page.evaluate(() => {
      const field = document.getElementById('ask');
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true }));
    });
    assert.equal((await p.calls('rewrite')).length, 1);
    assert.equal(await p.$('#ask').inputValue(), 'にほん');
    await p.close();
  });

  test('Replace and Ctrl+Enter paste only a final result', async () => {
    const p = await opened();
    await p.emit('rewrite', interim(7, 'so far'));
    await p.page.keyboard.press('Control+Enter');
    await p.settle();
    assert.deepEqual(await p.calls('replace'), []);
    await p.emit('rewrite', final(7));
    await p.page.keyboard.press('Control+Enter');
    await p.$('#replace').click();
    assert.deepEqual((await p.calls('replace')).map((c) => c.args), [{ text: 'We meet at noon today.' }, { text: 'We meet at noon today.' }]);
    await p.$('#ask').fill('warmer');
    await p.$('#ask').press('Control+Enter');
    assert.equal((await p.calls('replace')).length, 2, 'the instruction request goes first');
    assert.equal((await p.calls('rewrite')).at(-1).args.extra, 'warmer');
    await p.close();
  });

  test('Copy reads "Copied" for 1200 ms, and not when the copy fails', async () => {
    const p = await opened({ clock: true });
    await p.emit('rewrite', final(7));
    await p.$('#copy').click();
    await p.reply('copy_text', true);
    await p.settle();
    assert.equal((await p.calls('copy_text'))[0].args.text, 'We meet at noon today.');
    assert.equal(await p.text('#copy'), 'Copied');
    await p.page.clock.runFor(1150);
    assert.equal(await p.text('#copy'), 'Copied');
    await p.page.clock.runFor(100);
    assert.equal(await p.text('#copy'), 'Copy');
    await p.$('#copy').click();
    await p.fail('copy_text', 'no clipboard');
    await p.settle();
    assert.equal(await p.text('#copy'), 'Copy');
    await p.close();
  });

  test('Why? explains, hides on a second click, asks anew on a third', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7));
    await p.$('#whyBtn').click();
    assert.equal(await p.text('#why'), 'Thinking…');
    const call = await p.waitCall('explain');
    assert.deepEqual(call.args, { original: 'We meets at noon.', improved: 'We meet at noon today.' });
    await p.reply('explain', `• Fixed the verb\n• Added ${XSS}`);
    await p.settle();
    assert.equal(await p.text('#why'), `• Fixed the verb\n• Added ${XSS}`);
    await p.$('#whyBtn').click();
    assert.equal(await p.$('#why').isHidden(), true);
    assert.equal((await p.calls('explain')).length, 1);
    await p.$('#whyBtn').click();
    await p.fail('explain', 'The service returned 429. Slow down');
    await p.settle();
    assert.equal(await p.text('#why'), 'The service returned 429. Slow down');
    assert.equal(await injected(p), false);
    await p.close();
  });

  test('an explanation of an older result is ignored', async () => {
    const p = await opened();
    await p.emit('rewrite', final(7));
    await p.$('#whyBtn').click();
    await p.waitCall('explain');
    await p.$('#shorter').click();
    await p.reply('rewrite', 8);
    await p.emit('rewrite', final(8, { text: 'Short.' }));
    await p.reply('explain', '• about the old result');
    await p.settle();
    assert.equal(await p.$('#why').isHidden(), true);
    await p.$('#whyBtn').click();
    assert.equal(await p.text('#why'), 'Thinking…');
    await p.close();
  });

  test('Escape and the close button cancel, then hide', async () => {
    const p = await opened();
    await p.page.keyboard.press('Escape');
    await p.$('.head button.icon').click();
    assert.deepEqual((await p.names()).slice(1), ['cancel', 'hide_me', 'cancel', 'hide_me']);
    await p.close();
  });

  test('screenshots in light and dark', async () => {
    for (const colorScheme of ['light', 'dark']) {
      const p = await opened({ colorScheme }, { ...OPEN, mode: 'product' });
      await p.emit('rewrite', final(7, { flags: ['Write “Vantorix Cloud” on first mention'], page_words: 80, page_title: 'Inbox' }));
      await p.page.waitForTimeout(250);
      await p.screenshot(colorScheme);
      assert.deepEqual(await p.problems(), []);
      await p.close();
    }
  });
});
