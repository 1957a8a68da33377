import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { XSS, injected, openPage, startBrowser } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { await env.close(); });

const OPEN = { app: 'Chrome', title: 'Quarterly report', needsConsent: false, blocked: false };
const FACTS = { app: 'Chrome', title: 'Quarterly report', url: null, words: 1234, readable: true, truncated: false, has_selection: false };
const UNREADABLE = 'Lumiro could not read text from this window. Some apps hide it. Select some text first, or try another window.';

// An open ask window whose read has succeeded.
async function ready(options = {}, facts = FACTS) {
  const p = await openPage(env, 'ask', options);
  await p.emit('ask-open', OPEN);
  await p.reply('ask_read', facts);
  await p.settle();
  return p;
}

async function ask(p, question, gen) {
  await p.$('#q').fill(question);
  await p.$('#q').press('Enter');
  await p.reply('ask', gen);
  await p.settle();
}

const answer = (gen, text, extra = {}) => ({ gen, text, done: true, error: null, flags: [], ...extra });

async function turns(p) {
  return p.page.$$eval('#msgs .msg', (ms) => ms.map((m) => ({
    who: m.classList.contains('me') ? 'me' : 'bot',
    text: m.firstChild && m.firstChild.nodeType === 3 ? m.firstChild.textContent : '',
    shimmer: !!m.querySelector('.shimmer'),
    error: m.querySelector('.error')?.textContent ?? null,
    flags: m.querySelector('.flags')?.textContent ?? null,
    acts: m.querySelectorAll('.acts button').length,
  })));
}

describe('ask page', () => {
  test('loads with the four chips and nothing read', async () => {
    const p = await openPage(env, 'ask');
    assert.deepEqual(await p.page.$$eval('#chips button', (bs) => bs.map((b) => b.textContent)),
      ['Summarise this page', 'List the key points', 'Improve the selected text', 'What should I do next?']);
    assert.equal(await p.$('#consent').isHidden(), true);
    assert.equal(await p.$('#note').isHidden(), true);
    assert.equal(await p.text('#meta'), '');
    assert.deepEqual(await p.page.$$eval('#brand option', (os) => os.map((o) => [o.value, o.textContent, o.selected])),
      [['auto', 'Auto', true], ['brisken_ai', 'Brisken AI', false], ['vantorix', 'Vantorix', false], ['none', 'No brand', false]]);
    assert.deepEqual(await p.page.evaluate(() => window.__test.listening().sort()), ['ask', 'ask-open']);
    assert.deepEqual(await p.calls(), []);
    assert.deepEqual(await p.problems(), []);
    await p.close();
  });

  test('an opening with consent reads at once and shows the facts', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', OPEN);
    assert.equal(await p.text('#meta'), 'Reading the window…');
    assert.deepEqual((await p.waitCall('ask_read')).args, {});
    await p.reply('ask_read', { ...FACTS, truncated: true, title: 'A very long window title that goes on and on past fifty characters' });
    await p.settle();
    assert.equal(await p.text('#meta'), 'Chrome · 1,234 words (first part) · A very long window title that goes on and on past');
    assert.equal(await p.$('#note').isHidden(), true);
    await p.page.waitForFunction(() => document.activeElement.id === 'q');
    await p.close();
  });

  const reads = [
    { name: 'short title, whole text', facts: { words: 3, title: 'Notes', app: 'Notepad' }, meta: 'Notepad · 3 words · Notes' },
    { name: 'no title', facts: { title: '' }, meta: 'Chrome · 1,234 words' },
    { name: 'too little text and no selection', facts: { app: 'Notepad', words: 3, title: '', readable: false }, meta: 'Notepad · 3 words', note: UNREADABLE },
    { name: 'too little text but a selection', facts: { readable: false, has_selection: true, title: '' }, meta: 'Chrome · 1,234 words' },
  ];
  for (const c of reads) {
    test(`read: ${c.name}`, async () => {
      const p = await ready({}, { ...FACTS, ...c.facts });
      assert.equal(await p.text('#meta'), c.meta);
      if (c.note) assert.equal(await p.text('#note'), c.note);
      else assert.equal(await p.$('#note').isHidden(), true);
      await p.close();
    });
  }

  test('consent: the card shows, nothing is read until Allow', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', { ...OPEN, needsConsent: true });
    assert.equal(await p.$('#consent').isVisible(), true);
    assert.equal(await p.text('#meta'), 'Chrome');
    await p.$('#consent button').click();
    await p.waitCall('ask_consent');
    await p.settle();
    assert.deepEqual(await p.names(), ['ask_consent'], 'the read waits for the consent reply');
    await p.reply('ask_consent', null);
    await p.waitCall('ask_read');
    assert.equal(await p.$('#consent').isHidden(), true);
    await p.close();
  });

  test('a blocked opening reads nothing, keeps the card and leaves the field unfocused', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', { ...OPEN, needsConsent: true });
    await p.page.waitForFunction(() => document.activeElement.id === 'q');
    await p.page.evaluate(() => document.activeElement.blur());
    await p.emit('ask-open', { ...OPEN, app: 'KeePassXC', blocked: true });
    await p.page.waitForTimeout(200);
    assert.equal(await p.text('#note'), 'Lumiro is turned off in KeePassXC. Change this in Settings.');
    assert.equal(await p.$('#consent').isVisible(), true);
    assert.notEqual(await p.page.evaluate(() => document.activeElement.id), 'q');
    assert.deepEqual(await p.calls(), []);
    await p.close();
  });

  test('a failed read clears the status; the question waits for a later read', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', OPEN);
    await p.fail('ask_read', 'Allow Lumiro to read this window first.');
    await p.settle();
    assert.equal(await p.text('#meta'), '');
    assert.equal(await p.text('#note'), 'Allow Lumiro to read this window first.');
    await p.$('#q').fill('  What is due?  ');
    await p.$('#q').press('Enter');
    assert.equal(await p.$('#q').inputValue(), '');
    assert.deepEqual(await turns(p), [], 'held, not shown');
    await p.$('.head button.icon >> nth=0').click();
    await p.reply('ask_read', FACTS);
    const call = await p.waitCall('ask');
    assert.equal(await p.$('#note').isHidden(), true, 'the failed read\'s note is gone');
    assert.deepEqual(call.args, { question: 'What is due?', history: [], brand: 'auto' });
    await p.close();
  });

  test('a chip clicked during the read is sent when it succeeds; the chips stay until then', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', OPEN);
    await p.$('#brand').selectOption('vantorix');
    await p.$('#chips button >> nth=1').click();
    assert.equal(await p.page.locator('#chips button').count(), 4);
    await p.reply('ask_read', FACTS);
    const call = await p.waitCall('ask');
    assert.deepEqual(call.args, { question: 'List the key points', history: [], brand: 'vantorix' });
    assert.equal(await p.page.locator('#chips button').count(), 0);
    await p.close();
  });

  test('Enter sends nothing when blank, while busy or during a composition', async () => {
    const p = await ready();
    await p.$('#q').fill('   ');
    await p.$('#q').press('Enter');
    await p.$('#q').fill('変換中');
    await p.page.evaluate(() => {
      document.getElementById('q').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true }));
    });
    assert.equal(await p.$('#q').inputValue(), '変換中');
    await p.$('#q').fill('first');
    await p.$('#q').press('Shift+Enter');
    await p.waitCall('ask');
    await p.$('#q').fill('second');
    await p.$('#q').press('Enter');
    await p.$('#send').click();
    assert.equal(await p.$('#q').inputValue(), 'second');
    assert.deepEqual((await p.calls('ask')).map((c) => c.args.question), ['first']);
    await p.close();
  });

  test('an answer streams, ignores other generations and ends with flags and actions', async () => {
    const p = await ready();
    await ask(p, 'Summarise', 4);
    assert.deepEqual(await turns(p), [
      { who: 'me', text: 'Summarise', shimmer: false, error: null, flags: null, acts: 0 },
      { who: 'bot', text: '', shimmer: true, error: null, flags: null, acts: 0 },
    ]);
    await p.emit('ask', { gen: 4, text: 'The report', done: false, error: null, flags: [] });
    await p.emit('ask', { gen: 3, text: 'older answer', done: true, error: null, flags: [] });
    assert.deepEqual((await turns(p))[1], { who: 'bot', text: 'The report', shimmer: false, error: null, flags: null, acts: 0 });
    await p.emit('ask', answer(4, 'The report covers Q3.', { flags: ['Say Vantorix Cloud', 'No exclamation marks'] }));
    assert.deepEqual((await turns(p))[1], { who: 'bot', text: 'The report covers Q3.', shimmer: false, error: null, flags: '⚠ Say Vantorix Cloud · No exclamation marks', acts: 2 });
    await ask(p, 'Thanks', 5);
    assert.deepEqual((await p.calls('ask'))[1].args.history, [[true, 'Summarise'], [false, 'The report covers Q3.']]);
    await p.close();
  });

  test('a refused question shows its error, not a loading bar, and leaves the history', async () => {
    const p = await ready({}, { ...FACTS, readable: false });
    await p.$('#q').fill('What is this?');
    await p.$('#q').press('Enter');
    await p.fail('ask', UNREADABLE);
    await p.settle();
    assert.deepEqual((await turns(p))[1], { who: 'bot', text: '', shimmer: false, error: UNREADABLE, flags: null, acts: 0 });
    await ask(p, 'Try again', 9);
    assert.deepEqual((await p.calls('ask'))[1].args.history, [[true, 'What is this?']]);
    await p.close();
  });

  test('a failed answer shows its error under the text that arrived, without actions', async () => {
    const p = await ready();
    await ask(p, 'Draft a reply', 2);
    await p.emit('ask', { gen: 2, text: 'Dear', done: false, error: null, flags: [] });
    await p.emit('ask', { gen: 2, text: '', done: true, error: 'Network error: reset', flags: [] });
    assert.deepEqual((await turns(p))[1], { who: 'bot', text: 'Dear', shimmer: false, error: 'Network error: reset', flags: null, acts: 0 });
    await ask(p, 'Again', 3);
    assert.deepEqual((await p.calls('ask'))[1].args.history, [[true, 'Draft a reply']]);
    await p.close();
  });

  test('an answer event that overtakes its reply is applied once the reply arrives', async () => {
    const p = await ready();
    await p.$('#q').fill('Quick');
    await p.$('#q').press('Enter');
    await p.waitCall('ask');
    await p.emit('ask', answer(6, 'Early answer'));
    await p.reply('ask', 6);
    await p.settle();
    assert.equal((await turns(p))[1].text, 'Early answer');
    assert.equal((await turns(p))[1].acts, 2);
    await p.close();
  });

  test('Copy and Insert send the answer without its note line', async () => {
    const p = await ready();
    await ask(p, 'Improve the email', 1);
    await p.emit('ask', answer(1, 'Note: the email from Sam\n\n\nHi Sam,\nsee you at 3.'));
    assert.equal((await turns(p))[1].text, 'Note: the email from Sam\n\n\nHi Sam,\nsee you at 3.');
    await p.$('.acts button >> nth=0').click();
    await p.$('.acts button >> nth=1').click();
    await p.settle();
    assert.deepEqual((await p.calls()).slice(-2).map((c) => [c.cmd, c.args]), [
      ['copy_text', { text: 'Hi Sam,\nsee you at 3.' }],
      ['ask_insert', { text: 'Hi Sam,\nsee you at 3.' }],
    ]);
    await p.close();
  });

  const cleans = [
    ['Note: item\n\nText', 'Text'],
    ['NOTE: item\n  \n\t\nText\n\nmore', 'Text\n\nmore'],
    [' Note: indented\n\nText', 'Note: indented\n\nText'],
    ['Text\nNote: later\n\nEnd', 'Text\nNote: later\n\nEnd'],
    ['note:', ''],
    ['  plain answer  \n', 'plain answer'],
  ];
  test('clean() drops only a leading note line and the blank lines after it', async () => {
    const p = await openPage(env, 'ask');
    for (const [input, want] of cleans) assert.equal(await p.page.evaluate((s) => clean(s), input), want, JSON.stringify(input));
    await p.close();
  });

  test('a new opening empties the conversation and ignores the late refusal of its question', async () => {
    const p = await ready();
    await p.$('#q').fill('keep?');
    await p.$('#q').press('Enter');
    await p.waitCall('ask');
    await p.emit('ask-open', OPEN);
    await p.fail('ask', 'Lumiro has not read this window yet.');
    await p.settle();
    assert.deepEqual(await turns(p), []);
    assert.equal(await p.page.locator('#chips button').count(), 4);
    await p.emit('ask', answer(0, 'nothing to attach to'));
    assert.deepEqual(await turns(p), []);
    await p.close();
  });

  test('outside text stays text: app, title, question, answer, flags and errors', async () => {
    const p = await openPage(env, 'ask');
    await p.emit('ask-open', { ...OPEN, app: XSS, blocked: true });
    assert.equal(await p.text('#note'), `Lumiro is turned off in ${XSS}. Change this in Settings.`);
    await p.emit('ask-open', OPEN);
    await p.reply('ask_read', { ...FACTS, app: XSS, title: XSS });
    await ask(p, XSS, 1);
    await p.emit('ask', answer(1, XSS, { flags: [XSS] }));
    await ask(p, 'again', 2);
    await p.emit('ask', { gen: 2, text: '', done: true, error: XSS, flags: [] });
    assert.equal((await turns(p))[0].text, XSS);
    assert.equal((await turns(p))[1].text, XSS);
    assert.equal(await injected(p), false);
    await p.close();
  });

  test('Escape and the close button cancel, then hide', async () => {
    const p = await openPage(env, 'ask');
    await p.page.keyboard.press('Escape');
    await p.$('.head button.icon >> nth=1').click();
    assert.deepEqual(await p.names(), ['cancel', 'hide_me', 'cancel', 'hide_me']);
    await p.close();
  });

  test('screenshots in light and dark', async () => {
    for (const colorScheme of ['light', 'dark']) {
      const p = await ready({ colorScheme });
      await ask(p, 'List the key points', 1);
      await p.emit('ask', answer(1, '• Revenue grew 12%\n• Two new regions\n• Hiring paused', { flags: ['Say “Vantorix Cloud” in full'] }));
      await ask(p, 'Draft a reply', 2);
      await p.emit('ask', { gen: 2, text: 'Hi Sam,', done: false, error: null, flags: [] });
      await p.page.waitForTimeout(250);
      await p.screenshot(colorScheme);
      assert.deepEqual(await p.problems(), []);
      await p.close();
    }
  });
});
