// ESLint's settings for the web page's modules (web/), the program's imports
// (web/library.js, a script that emscripten reads), the service worker's
// template and the browser tests (tests/web): the recommended rules and a few
// that keep the code plain. Run by scripts/check_style.sh from the repository's
// root: `tools/eslint/node_modules/.bin/eslint -c tools/eslint/eslint.config.mjs`.
import js from '@eslint/js';
import globals from 'globals';

const plain = {
  'no-var': 'error',
  'prefer-const': ['error', { destructuring: 'all' }],
  eqeqeq: ['error', 'always'],
  'no-unused-vars': ['error', { caughtErrors: 'none' }],
};
// The page's modules import what they use and hand the tests one hooks object
// (hooks.js): none of them puts a name on the window for another to find.
const noGlobals = {
  'no-restricted-syntax': ['error', {
    selector: "AssignmentExpression > MemberExpression.left[object.name=/^(window|globalThis|self)$/]",
    message: 'a module imports what it uses; the tests read hooks.js',
  }],
};

export default [
  { ignores: ['**/node_modules/**', 'build/**'] },
  { ...js.configs.recommended, files: ['web/**/*.js', 'web/sw.js.in', 'tests/web/**/*.js', 'tests/web/**/*.mjs'] },
  {
    files: ['web/**/*.js'],
    ignores: ['web/library.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
    rules: { ...plain, ...noGlobals },
  },
  {
    // Emscripten's library format: its runtime's names are in scope.
    files: ['web/library.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser, mergeInto: 'readonly', LibraryManager: 'readonly', Module: 'readonly',
        Asyncify: 'readonly', HEAP32: 'readonly', HEAPU8: 'readonly', stringToUTF8: 'readonly',
        UTF8ToString: 'readonly',
      },
    },
    rules: plain,
  },
  {
    files: ['web/sw.js.in'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    rules: plain,
  },
  {
    // Node scripts; what they hand to page.evaluate runs in the page.
    files: ['tests/web/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
    rules: plain,
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
    rules: plain,
  },
];
