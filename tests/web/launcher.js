// The browser tests' one launcher: a test script names its cases, and each run
// plays one case (the command line's CASE) in a Chromium of its own (a fresh
// profile in the case's work folder), against the site served as ./play.sh
// --web serves it (web/serve_site.py, on a free port of 127.0.0.1), so that
// every case runs beside the others. A machine without Chromium skips (77).
// Usage: node SCRIPT SITE_DIR WORK_DIR CASE [ARG...]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const SERVE_SITE = path.join(__dirname, '..', '..', 'web', 'serve_site.py');
const log = (...a) => console.log(...a);

// A started process's line on `stream` that `pattern` matches: resolves to the
// match once the line comes, rejects when the process ends first.
function lineOf(child, stream, pattern, what) {
  return new Promise((resolve, reject) => {
    let text = '';
    const onData = (chunk) => {
      text += chunk;
      const m = text.match(pattern);
      if (m) {
        stream.off('data', onData);
        resolve(m);
      }
    };
    stream.on('data', onData);
    child.once('exit', (code) => reject(new Error(`${what} ended (${code}) before it said it was ready: ${text}`)));
  });
}

// Serves `folder` with the site's own server; resolves to { url, close } once it listens.
async function serve(folder) {
  const child = spawn('python3', [SERVE_SITE, '--port', '0', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  child.stdout.setEncoding('utf8');
  const [, url] = await lineOf(child, child.stdout, /serving on (http:\/\/127\.0\.0\.1:\d+\/)/, 'the site server');
  return { url, close: () => child.kill('SIGTERM') };
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('bash', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* not this one */ }
  }
  return null;
}

// Chromium, headless, with the profile `profileDir`. On a machine without
// outside network the background services would only flood it with refused
// connections, so they are off.
async function launch(profileDir) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('chromium is not on PATH');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profileDir}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, defaultViewport: { width: 960, height: 720 } });
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Runs the case named on the command line. A case is an async function of
// `t`: { site, work, args, browser, url (the site served), serve(folder),
// copySite(damage) (a copy of the site in the work folder, changed by
// `damage`, served on a port and so a storage of its own), shot(page, name),
// log, skip }. Whatever it starts through `t` is stopped when it ends, also
// when the case skips itself (t.skip(why): exit code 77).
class Skipped extends Error {}

async function runCase(cases) {
  const [siteArg, workArg, name, ...args] = process.argv.slice(2);
  if (!name || !Object.prototype.hasOwnProperty.call(cases, name)) {
    console.error(`usage: node ${path.basename(process.argv[1])} SITE_DIR WORK_DIR CASE; cases: ` +
                  Object.keys(cases).join(', '));
    process.exit(2);
  }
  if (!findChromium()) {
    log('skipped: no chromium on PATH (scripts/setup.sh web installs it)');
    process.exit(77);
  }
  const work = path.resolve(workArg);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const stops = [];
  let copies = 0;
  const t = {
    site: path.resolve(siteArg), work, args, log,
    async serve(folder) {
      const server = await serve(folder);
      stops.push(server.close);
      return server;
    },
    async copySite(damage = () => {}) {
      const copy = path.join(work, `site-${++copies}`);
      fs.cpSync(t.site, copy, { recursive: true });
      damage(copy);
      return { folder: copy, ...(await t.serve(copy)) };
    },
    skip(why) { throw new Skipped(why); },
    async shot(page, file) {
      const where = path.join(work, file);
      await page.screenshot({ path: where });
      log(`screenshot ${where}`);
    },
  };
  let failed = false, skipped = false;
  try {
    t.browser = await launch(path.join(work, 'profile'));
    stops.push(() => t.browser.close());
    t.url = (await t.serve(t.site)).url;
    await cases[name](t);
    log(`ok: ${name}`);
  } catch (e) {
    if (e instanceof Skipped) {
      skipped = true;
      log(`skipped: ${e.message}`);
    } else {
      failed = true;
      console.error('FAIL:', e.stack || e.message);
      // What every page showed then, for the one who reads the failure.
      for (const [i, page] of (t.browser ? await t.browser.pages().catch(() => []) : []).entries()) {
        await t.shot(page, `failed_${i + 1}.png`).catch(() => {});
      }
    }
  } finally {
    for (const stop of stops.reverse()) await Promise.resolve().then(stop).catch(() => {});
  }
  process.exit(skipped ? 77 : failed ? 1 : 0);
}

// A vostek-hall (`binary`, its data files `data`) on a free port of 127.0.0.1
// with a new SQLite file in the case's folder, serving `site`, its log in
// hall.log there; resolves to { url, stop } once it says where it listens.
async function startHall(t, binary, data, site) {
  const hallLog = fs.createWriteStream(path.join(t.work, 'hall.log'));
  const proc = spawn(binary, ['--listen', '127.0.0.1:0', '--db', 'sqlite:' + path.join(t.work, 'hall.db'),
                              '--data', data, '--site', site, '--rate', '0'],
                     { cwd: t.work, stdio: ['ignore', 'ignore', 'pipe'] });
  proc.stderr.setEncoding('utf8');
  proc.stderr.pipe(hallLog);
  const [, url] = await lineOf(proc, proc.stderr, /serving on (http:\/\/127\.0\.0\.1:\d+)\//, 'the hall');
  const stop = () => new Promise((resolve) => {
    if (proc.exitCode !== null) { resolve(); return; }
    proc.once('exit', resolve);
    proc.kill('SIGTERM');
  });
  return { url, stop };
}

module.exports = { runCase, serve, launch, tempDir, lineOf, startHall, log };
