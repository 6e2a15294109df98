// Lighthouse's audits of the web build: the site folder served on 127.0.0.1,
// the system's Chromium (headless, through chrome-launcher), the categories
// performance, accessibility and best practices on the desktop and on a
// phone. Prints each score and every weighed audit short of full marks; exits
// 1 when a score is below MIN (95 unless given).
// Usage: node tools/lighthouse/run.js SITE_DIR [MIN]
'use strict';

const path = require('path');
const { serve, tempDir } = require('../../tests/web/browser');

const site = path.resolve(process.argv[2] || 'build/web/site');
const min = Number(process.argv[3] || 95);
const CATEGORIES = ['performance', 'accessibility', 'best-practices'];

(async () => {
  const { default: lighthouse } = await import('lighthouse');
  const chromeLauncher = await import('chrome-launcher');
  const server = await serve(site);
  const profile = tempDir('vostek-lighthouse-');
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: process.env.CHROME_PATH || '/usr/bin/chromium',
                                               chromeFlags: flags, userDataDir: profile });
  let low = false;
  try {
    for (const formFactor of ['desktop', 'mobile']) {
      const settings = formFactor === 'desktop'
        ? { formFactor, screenEmulation: { mobile: false, width: 1366, height: 768, deviceScaleFactor: 1, disabled: false },
            throttlingMethod: 'provided' }
        : { formFactor, throttlingMethod: 'simulate' };
      const result = await lighthouse(server.url, { port: chrome.port, output: 'json', logLevel: 'error',
                                                    onlyCategories: CATEGORIES },
                                      { extends: 'lighthouse:default', settings });
      const lhr = result.lhr;
      const scores = CATEGORIES.map((c) => `${lhr.categories[c].title} ${Math.round(lhr.categories[c].score * 100)}`);
      console.log(`${formFactor}: ${scores.join(', ')}`);
      for (const c of CATEGORIES) {
        if (Math.round(lhr.categories[c].score * 100) < min) low = true;
        for (const ref of lhr.categories[c].auditRefs) {
          const audit = lhr.audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
            console.log(`  ${c}: ${audit.id}: ${audit.title} (${audit.displayValue || audit.score})`);
            const items = (audit.details && audit.details.items) || [];
            for (const item of items.slice(0, 5)) if (item.node) console.log(`    ${item.node.snippet}`);
          }
        }
      }
    }
  } finally {
    await chrome.kill();
    server.close();
  }
  process.exit(low ? 1 : 0);
})().catch((e) => {
  console.error('lighthouse:', e.stack || e.message);
  process.exit(1);
});
