// Score files for the page's unit tests, written as the game writes them: ten
// lines of 43 characters, each character a little-endian single; and the
// game's own merge, from the program's C++ built for Node (VOSTEK_TABLE_MODULE,
// set by the build's test).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const LINES = 10, COLUMNS = 43;

// A line: the name in 14, a date, two blanks, a rate in six and "%", a blank
// and the score right-aligned in nine.
export function line(name, score) {
  return name.padEnd(14) + '01-02-1995' + '    50.0% ' + String(score).padStart(9);
}

// The file of `entries` ([name, score], best first), the rest of its ten lines
// those of a new file (code 0).
export function scoreFile(entries, tail = []) {
  const bytes = new Uint8Array(LINES * COLUMNS * 4 + tail.length);
  const view = new DataView(bytes.buffer);
  entries.forEach(([name, score], row) => {
    const text = line(name, score);
    for (let c = 0; c < COLUMNS; c++) view.setFloat32(4 * (row * COLUMNS + c), text.charCodeAt(c), true);
  });
  bytes.set(tail, LINES * COLUMNS * 4);
  return bytes;
}

// The names of a file's ten lines ('' for an empty line).
export function names(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = [];
  for (let row = 0; row < LINES; row++) {
    let name = '';
    for (let c = 0; c < 14; c++) name += String.fromCharCode(Math.round(view.getFloat32(4 * (row * COLUMNS + c), true)));
    out.push(name.replace(/[ \0]+$/, ''));
  }
  return out;
}

// Lines far below any round's score: "Seed 1" at -9001 onwards.
export const seeds = (count, from = 1) =>
  Array.from({ length: count }, (_, i) => [`Seed ${from + i}`, -9000 - from - i]);

// The program's module with the game's merge, as the page has it.
export async function tableProgram() {
  const file = process.env.VOSTEK_TABLE_MODULE;
  if (!file) throw new Error('VOSTEK_TABLE_MODULE names no build of the score table functions');
  const create = createRequire(import.meta.url)(file);
  // The WebAssembly is handed over read: Node's fetch takes no file path.
  return create({ wasmBinary: readFileSync(file.replace(/\.js$/, '.wasm')) });
}
