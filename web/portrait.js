// A phone held upright shows the game's text screens (the results, the name
// entry) large enough to read: no smaller than the phone held sideways shows
// them. The whole 80-column screen cannot be so large in the narrow width, but
// the game's texts fill only the middle of it: the page shows those columns,
// drawn larger, and where a screen's texts are too wide for that, a sign asks
// for the phone to be turned. The game's picture itself is never changed: the
// page only crops and scales the canvas it is drawn on.

const COLUMNS = 80;
// Held sideways, the picture's height is the phone's narrow width, and its
// width 4/3 of that; upright the width is the narrow width, so as many
// columns as 3/4 of 80 show no smaller.
export const MOST_COLUMNS = 60;
// Fewer are shown no larger than this many would be: a short text is not blown up.
export const FEWEST_COLUMNS = 40;

// The columns to show of a text screen whose texts span `first` to `last`
// (0-based, -1 for none), with a column's margin each side: { from, count },
// or null when they are too wide.
export function columnsShown(first, last) {
  if (first < 0 || last < first) return { from: 0, count: COLUMNS };
  const from = Math.max(0, first - 1), to = Math.min(COLUMNS - 1, last + 1);
  let count = to - from + 1;
  if (count > MOST_COLUMNS) return null;
  if (count >= FEWEST_COLUMNS) return { from, count };
  // Widened about the texts' middle, kept on the screen.
  count = FEWEST_COLUMNS;
  const start = Math.round((from + to + 1 - count) / 2);
  return { from: Math.min(Math.max(0, start), COLUMNS - count), count };
}

export function installPortrait({ window, document, canvas, frame, texts, hooks }) {
  const root = document.documentElement;
  const sign = document.createElement('div');
  sign.id = 'sideways';
  sign.hidden = true;
  frame.appendChild(sign);
  let columns = { first: -1, last: -1 };  // of the text screen on view; -1 for a graphics one

  function upright() {
    return root.classList.contains('touch') && window.matchMedia('(orientation: portrait)').matches;
  }
  function apply() {
    const text = columns.first >= 0;
    const shown = text && upright() ? columnsShown(columns.first, columns.last) : { from: 0, count: COLUMNS };
    if (shown && shown.count < COLUMNS) {
      // The canvas widened so that the columns shown fill the frame, the frame
      // as high as they are at the picture's 4:3.
      canvas.style.width = (COLUMNS / shown.count) * 100 + '%';
      canvas.style.marginLeft = -(shown.from / shown.count) * 100 + '%';
      frame.style.aspectRatio = `${shown.count} / ${COLUMNS * 3 / 4}`;
    } else {
      canvas.style.width = canvas.style.marginLeft = frame.style.aspectRatio = '';
    }
    sign.textContent = texts().sideways || '';
    sign.hidden = !!shown;
    hooks.portrait = shown ? { ...shown } : { sign: true };
  }
  window.addEventListener('resize', apply);
  return {
    textColumns(first, last) {
      columns = { first, last };
      apply();
    },
    apply,
  };
}
