// Serves the pages from 127.0.0.1 the way the shell does: each page in its
// embedded form (inline style elements carry a fresh nonce per load) under
// the composed security policy (script hashes, style nonce).
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const UI_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// The configured policy; the shell's IPC origin follows connect-src.
export const BASE_POLICY =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src ipc: http://ipc.localhost";

const TYPES = {
  '/panel.html': 'text/html',
  '/ask.html': 'text/html',
  '/clips.html': 'text/html',
  '/main.html': 'text/html',
  '/common.js': 'text/javascript',
  '/style.css': 'text/css',
  '/orb.png': 'image/png',
};

const NONCE_PLACEHOLDER = '__LUMIRO_STYLE_NONCE__';

export function hashSource(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// The embedding step over one page: LF endings, a nonce placeholder on every
// inline style element, the hash of the inline script.
export function embedPage(source) {
  const html = source.replace(/\r\n/g, '\n').replace(/<style(?![^>]*\bnonce=)/g, `<style nonce="${NONCE_PLACEHOLDER}"`);
  const hashes = [];
  for (const m of html.matchAll(/<script>([\s\S]*?)<\/script>/g)) hashes.push(hashSource(m[1]));
  return { html, hashes };
}

function randomNonce() {
  return randomBytes(8).readBigUInt64BE().toString(10);
}

export function composePolicy(base, scriptHashes, nonces) {
  const directives = base.split(';').map((d) => d.trim()).filter(Boolean).map((d) => d.split(/\s+/));
  const find = (name) => directives.find((d) => d[0] === name);
  let script = find('script-src');
  if (!script) {
    script = ['script-src'];
    directives.push(script);
  }
  if (!script.includes("'self'")) script.splice(1, 0, "'self'");
  script.push(...scriptHashes);
  if (nonces.length) {
    let style = find('style-src');
    if (!style) {
      style = ['style-src'];
      directives.push(style);
    }
    if (!style.includes("'self'")) style.splice(1, 0, "'self'");
    style.push(...nonces.map((n) => `'nonce-${n}'`));
  }
  return directives.map((d) => d.join(' ')).join('; ');
}

export function servePage(file) {
  const shared = hashSource(readFileSync(path.join(UI_DIR, 'common.js'), 'utf8').replace(/\r\n/g, '\n'));
  const { html, hashes } = embedPage(readFileSync(path.join(UI_DIR, file), 'utf8'));
  const nonces = [];
  const body = html.replaceAll(NONCE_PLACEHOLDER, () => {
    const n = randomNonce();
    nonces.push(n);
    return n;
  });
  return { body, policy: composePolicy(BASE_POLICY, [shared, ...hashes], nonces) };
}

export async function startServer() {
  const server = http.createServer((req, res) => {
    try {
      respond(req, res);
    } catch (err) {
      res.writeHead(500, { 'Content-Type': 'text/plain' });
      res.end(String(err));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

function respond(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const type = TYPES[url.pathname];
  if (!type) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found');
    return;
  }
  if (type === 'text/html') {
    const { body, policy } = servePage(url.pathname.slice(1));
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Security-Policy': policy });
    res.end(body);
    return;
  }
  res.writeHead(200, { 'Content-Type': type });
  res.end(readFileSync(path.join(UI_DIR, url.pathname.slice(1))));
}
