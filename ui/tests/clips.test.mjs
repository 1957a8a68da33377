import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { XSS, injected, openPage, startBrowser } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { await env.close(); });

const NOW = 1_800_000_000;

function clip(id, extra = {}) {
  return { id, created: NOW - 300, kind: 'text', preview: `clip ${id}`, app: 'Firefox', pinned: false, uses: 1, ...extra };
}

const rows = (n) => Array.from({ length: n }, (_, i) => clip(i + 1));

async function opened(list, options = {}) {
  const p = await openPage(env, 'clips', { auto: { clips_list: { value: list } }, fixedTime: NOW * 1000, ...options });
  await p.waitCall('clips_list');
  await p.settle();
  return p;
}

const selected = (p) => p.page.$$eval('#list .clip', (rs) => rs.findIndex((r) => r.classList.contains('sel')));
const lists = async (p) => (await p.calls('clips_list')).map((c) => c.args);

describe('clips page', () => {
  test('an empty history shows the empty text and the keys do nothing', async () => {
    const p = await opened([]);
    assert.deepEqual(await lists(p), [{ q: '', group: 'all' }]);
    assert.equal(await p.text('#list'), 'Nothing here yet. Copy something in any app.');
    for (const key of ['Enter', 'Control+1', 'Control+c', 'Control+Backspace', 'ArrowDown']) await p.page.keyboard.press(key);
    await p.settle();
    assert.deepEqual(await p.names(), ['clips_list']);
    await p.setAuto('clips_list', { value: [clip(5)] });
    await p.emit('clips-changed');
    await p.settle();
    assert.equal(await selected(p), 0, 'the first clip is selected as soon as it arrives');
    assert.deepEqual(await p.problems(), []);
    await p.close();
  });

  test('rows show kind, preview, pin and the first nine numbers', async () => {
    const list = rows(12);
    list[1] = clip(2, { kind: 'key', preview: '•••••••• 9f3k', pinned: true });
    const p = await opened(list);
    const got = await p.page.$$eval('#list .clip', (rs) => rs.map((r) => [
      r.dataset.i, r.querySelector('.k').innerText, r.querySelector('.t').textContent,
      r.querySelector('.pin').textContent, r.querySelector('.pin').classList.contains('on'), r.querySelector('.n').textContent,
    ]));
    assert.equal(got.length, 12);
    assert.deepEqual(got[0], ['0', 'TEXT', 'clip 1', '☆', false, '1']);
    assert.deepEqual(got[1], ['1', 'KEY', '•••••••• 9f3k', '★', true, '2']);
    assert.deepEqual(got.map((r) => r[5]), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '', '', '']);
    assert.equal(await p.$('#list .clip >> nth=0').getAttribute('title'), 'Firefox · 5m');
    assert.equal(await p.$('#groups button.on').getAttribute('data-g'), 'all');
    assert.deepEqual(await p.page.$$eval('#groups button', (bs) => bs.map((b) => b.textContent)), ['All', 'Text', 'Code', 'Secrets', 'Pinned']);
    await p.close();
  });

  test('a colour clip gets a swatch painted from script; a bad colour stays unpainted', async () => {
    const p = await opened([
      clip(1, { kind: 'color', preview: ' #3b5bdb ' }),
      clip(2, { kind: 'color', preview: 'red;background-image:url(x)' }),
    ]);
    const swatches = await p.page.$$eval('#list .sw', (ss) => ss.map((s) => getComputedStyle(s).backgroundColor));
    assert.deepEqual(swatches, ['rgb(59, 91, 219)', 'rgba(0, 0, 0, 0)']);
    assert.equal(await p.text('#list .clip >> nth=0 >> .t'), ' #3b5bdb ');
    assert.deepEqual(await p.problems(), []);
    await p.close();
  });

  test('outside text stays text: previews, app names, kinds and colours', async () => {
    const p = await opened([
      clip(1, { preview: XSS, app: XSS }),
      clip(2, { kind: 'color', preview: XSS }),
      clip(3, { kind: XSS }),
    ]);
    assert.equal(await p.text('#list .clip >> nth=0 >> .t'), XSS);
    assert.equal(await p.$('#list .clip >> nth=0').getAttribute('title'), `${XSS} · 5m`);
    assert.equal(await injected(p), false);
    await p.close();
  });

  const ages = [
    [59, 'now'], [59.9, 'now'], [60, '1m'], [3599, '59m'], [3600, '1h'],
    [86399, '23h'], [86400, '1d'], [400 * 86400, '400d'], [-500, 'now'],
  ];
  test('ages read now, minutes, hours and days', async () => {
    const p = await opened(ages.map(([s], i) => clip(i + 1, { created: NOW - s, app: 'Mail' })));
    const titles = await p.page.$$eval('#list .clip', (rs) => rs.map((r) => r.title));
    assert.deepEqual(titles, ages.map(([, a]) => `Mail · ${a}`));
    await p.close();
  });

  test('search loads on every keystroke with the text as typed and resets the selection', async () => {
    const p = await opened(rows(3));
    await p.page.keyboard.press('ArrowDown');
    await p.page.keyboard.press('ArrowDown');
    assert.equal(await selected(p), 2);
    await p.$('#q').pressSequentially('ab ');
    await p.settle();
    assert.deepEqual((await lists(p)).slice(1), [{ q: 'a', group: 'all' }, { q: 'ab', group: 'all' }, { q: 'ab ', group: 'all' }]);
    assert.equal(await selected(p), 0);
    await p.close();
  });

  test('a group keeps the selection index, clamped to the new list', async () => {
    const p = await opened(rows(5));
    for (let i = 0; i < 4; i++) await p.page.keyboard.press('ArrowDown');
    await p.setAuto('clips_list', { value: rows(2) });
    await p.$('#groups button[data-g="code"]').click();
    await p.settle();
    assert.deepEqual((await lists(p)).at(-1), { q: '', group: 'code' });
    assert.equal(await p.$('#groups button.on').getAttribute('data-g'), 'code');
    assert.equal(await selected(p), 1);
    await p.close();
  });

  test('arrow keys move the selection within the list without moving the caret', async () => {
    const p = await opened(rows(3));
    await p.$('#q').fill('xy');
    await p.settle();
    await p.page.evaluate(() => document.getElementById('q').setSelectionRange(1, 1));
    const moves = [['ArrowUp', 0], ['ArrowDown', 1], ['ArrowDown', 2], ['ArrowDown', 2], ['ArrowUp', 1]];
    for (const [key, want] of moves) {
      await p.page.keyboard.press(key);
      assert.equal(await selected(p), want, key);
    }
    assert.equal(await p.page.evaluate(() => document.getElementById('q').selectionStart), 1);
    await p.close();
  });

  test('Enter, Ctrl+digit and a click paste; the pin star pins without pasting', async () => {
    const list = rows(3);
    list[2] = clip(3, { pinned: true });
    const p = await opened(list);
    await p.page.keyboard.press('ArrowDown');
    await p.page.keyboard.press('Enter');
    await p.page.keyboard.press('Control+3');
    await p.page.keyboard.press('Control+5');
    await p.$('#list .clip >> nth=0 >> .t').click();
    await p.$('#list .clip >> nth=0 >> .pin').click();
    await p.$('#list .clip >> nth=2 >> .pin').click();
    await p.settle();
    assert.deepEqual((await p.calls()).filter((c) => c.cmd !== 'clips_list').map((c) => [c.cmd, c.args]), [
      ['clip_paste', { id: 2 }],
      ['clip_paste', { id: 3 }],
      ['clip_paste', { id: 1 }],
      ['clip_pin', { id: 1, on: true }],
      ['clip_pin', { id: 3, on: false }],
    ]);
    await p.reply('clip_pin', null);
    await p.settle();
    assert.equal((await lists(p)).length, 2, 'a pin reloads');
    await p.close();
  });

  test('Ctrl+C copies the selected clip and hides after the reply, unless it fails or text is selected', async () => {
    const p = await opened(rows(2));
    await p.page.keyboard.press('ArrowDown');
    await p.page.keyboard.press('Control+c');
    const copy = await p.waitCall('clip_copy');
    assert.deepEqual(copy.args, { id: 2 });
    assert.equal((await p.calls('hide_me')).length, 0, 'waits for the reply');
    await p.reply('clip_copy', false);
    await p.waitCall('hide_me');

    await p.page.keyboard.press('Control+c');
    await p.fail('clip_copy', 'bad arguments');
    await p.settle();
    assert.equal((await p.calls('hide_me')).length, 1);

    await p.$('#q').fill('abc');
    await p.page.evaluate(() => document.getElementById('q').setSelectionRange(0, 2));
    await p.page.keyboard.press('Control+c');
    await p.settle();
    assert.equal((await p.calls('clip_copy')).length, 2);
    await p.close();
  });

  test('Ctrl+Backspace deletes the selected clip and reloads; the new last row is selected', async () => {
    const p = await opened(rows(3));
    await p.page.keyboard.press('ArrowDown');
    await p.page.keyboard.press('ArrowDown');
    await p.page.keyboard.press('Control+Backspace');
    assert.deepEqual((await p.waitCall('clip_delete')).args, { id: 3 });
    await p.setAuto('clips_list', { value: rows(2) });
    await p.reply('clip_delete', null);
    await p.settle();
    assert.equal(await p.page.locator('#list .clip').count(), 2);
    assert.equal(await selected(p), 1);
    await p.close();
  });

  test('clips-open empties the search, keeps the group and focuses the box', async () => {
    const p = await opened(rows(3));
    await p.$('#groups button[data-g="pinned"]').click();
    await p.$('#q').fill('old');
    await p.page.keyboard.press('ArrowDown');
    await p.page.evaluate(() => document.activeElement.blur());
    await p.emit('clips-open');
    await p.page.waitForFunction(() => document.activeElement.id === 'q');
    assert.equal(await p.$('#q').inputValue(), '');
    assert.deepEqual((await lists(p)).at(-1), { q: '', group: 'pinned' });
    assert.equal(await selected(p), 0);
    await p.close();
  });

  test('a slower reply of an older search does not replace a newer one', async () => {
    const p = await opened([]);
    await p.page.evaluate(() => { delete window.__test.auto.clips_list; });
    await p.$('#q').pressSequentially('ab');
    await p.waitCall('clips_list', 3);
    await p.page.evaluate(() => {
      const open = window.__test.calls.filter((c) => c.cmd === 'clips_list' && !c.settled);
      open[1].resolve([{ id: 9, created: 0, kind: 'text', preview: 'ab hit', app: 'x', pinned: false, uses: 1 }]);
      open[1].settled = true;
      open[0].resolve([{ id: 8, created: 0, kind: 'text', preview: 'a hit', app: 'x', pinned: false, uses: 1 }]);
      open[0].settled = true;
    });
    await p.settle();
    assert.equal(await p.text('#list .t'), 'ab hit');
    await p.close();
  });

  test('Escape cancels and hides; the close button only hides', async () => {
    const p = await opened(rows(1));
    await p.page.keyboard.press('Escape');
    await p.$('.head button.icon').click();
    assert.deepEqual((await p.names()).slice(1), ['cancel', 'hide_me', 'hide_me']);
    await p.close();
  });

  test('screenshots in light and dark', async () => {
    const list = [
      clip(1, { preview: 'Meeting moved to 3 pm, see the invite', app: 'Thunderbird', pinned: true }),
      clip(2, { kind: 'link', preview: 'https://example.org/quarterly-report' }),
      clip(3, { kind: 'code', preview: 'for (const row of rows) {\n  draw(row);\n}' }),
      clip(4, { kind: 'color', preview: '#3b5bdb' }),
      clip(5, { kind: 'key', preview: '•••••••• 9f3k' }),
    ];
    for (const colorScheme of ['light', 'dark']) {
      const p = await opened(list, { colorScheme });
      await p.page.waitForTimeout(250);
      await p.screenshot(colorScheme);
      assert.deepEqual(await p.problems(), []);
      await p.close();
    }
  });
});
