// Drives one page in Debian's Chromium through the bridge stand-in.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const BRIDGE = path.join(HERE, 'bridge.js');

export const ARTIFACTS = process.env.LUMIRO_ARTIFACTS
  || path.resolve(HERE, '..', '..', 'build', 'test-artifacts', 'pages');

// Content sizes of the four windows.
const SIZES = {
  main: { width: 860, height: 620 },
  panel: { width: 460, height: 470 },
  ask: { width: 460, height: 560 },
  clips: { width: 420, height: 520 },
};

const FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage',
];

export async function startBrowser() {
  const server = await startServer();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
  return {
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

// Opens window `name` with the stand-in bridge. `auto` maps a command to
// {value} or {error} answered at once; `clock` installs fake timers first,
// `fixedTime` (ms) stops the page's clock there.
export async function openPage(env, name, { auto = {}, colorScheme = 'light', clock = false, time, fixedTime } = {}) {
  const context = await env.browser.newContext({
    viewport: SIZES[name], colorScheme, locale: 'en-US', timezoneId: 'UTC',
  });
  context.setDefaultTimeout(10000);
  const page = await context.newPage();
  if (clock) await page.clock.install(time === undefined ? {} : { time });
  if (fixedTime !== undefined) await page.clock.setFixedTime(fixedTime);
  await page.addInitScript({ path: BRIDGE });
  await page.addInitScript((a) => { window.__test.auto = a; }, auto);
  await page.goto(`${env.server.origin}/${name}.html`);
  // An installed clock still runs with real time until paused.
  if (clock) await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  return new PageDriver(name, context, page, clock);
}

export class PageDriver {
  constructor(name, context, page, clock) {
    this.clock = clock;
    this.name = name;
    this.context = context;
    this.page = page;
    this.$ = (sel) => page.locator(sel);
  }

  close() {
    return this.context.close();
  }

  // Every command call so far, optionally of one command: [{id, cmd, args, settled}].
  calls(cmd) {
    return this.page.evaluate((c) => window.__test.log().filter((x) => !c || x.cmd === c), cmd ?? null);
  }

  async names() {
    return (await this.calls()).map((c) => c.cmd);
  }

  // Waits until cmd has been called `count` times; gives the latest call.
  async waitCall(cmd, count = 1) {
    await this.page.waitForFunction(([c, n]) => window.__test.calls.filter((x) => x.cmd === c).length >= n, [cmd, count]);
    const all = await this.calls(cmd);
    return all[all.length - 1];
  }

  async reply(cmd, value) {
    await this.page.waitForFunction((c) => window.__test.calls.some((x) => x.cmd === c && !x.settled), cmd);
    await this.page.evaluate(([c, v]) => window.__test.answer(c, true, v), [cmd, value]);
  }

  async fail(cmd, message) {
    await this.page.waitForFunction((c) => window.__test.calls.some((x) => x.cmd === c && !x.settled), cmd);
    await this.page.evaluate(([c, m]) => window.__test.answer(c, false, m), [cmd, message]);
  }

  setAuto(cmd, answer) {
    return this.page.evaluate(([c, a]) => { window.__test.auto[c] = a; }, [cmd, answer]);
  }

  emit(event, payload) {
    return this.page.evaluate(([e, p]) => window.__test.emit(e, p), [event, payload ?? null]);
  }

  // Lets queued promise callbacks and zero-delay timers run.
  settle() {
    if (this.clock) return this.page.clock.runFor(20);
    return this.page.evaluate(() => new Promise((r) => setTimeout(r, 20)));
  }

  // Policy violations and script errors seen by the page.
  problems() {
    return this.page.evaluate(() => window.__test.problems);
  }

  text(sel) {
    return this.page.locator(sel).innerText();
  }

  async screenshot(label) {
    mkdirSync(ARTIFACTS, { recursive: true });
    await this.page.screenshot({ path: path.join(ARTIFACTS, `${this.name}-${label}.png`) });
  }
}

export const XSS = '<img src=x onerror="window.__pwned=1">';

// True when markup fed through outside text took effect anywhere.
export function injected(driver) {
  return driver.page.evaluate(() => Boolean(window.__pwned) || document.querySelector('img') !== null);
}
