// The watch player's clock, which a watched replay keeps its pace by: it runs
// with the page's game clock (`now`, in ms, which stands still while the page
// is held) times the speed chosen, and stands still while paused. A change of
// speed or a pause takes effect from the moment it is made: the clock never
// jumps.
export function createWatchClock({ now }) {
  let speed = 1;
  let paused = false;
  let base = 0;        // the clock's reading at `since`
  let since = now();   // the page's moment of the last change

  const read = () => (paused ? base : base + (now() - since) * speed);
  function change(apply) {
    base = read();
    since = now();
    apply();
  }
  return {
    now: read,
    get speed() { return speed; },
    get paused() { return paused; },
    setSpeed(value) { change(() => { speed = value; }); },
    setPaused(value) { change(() => { paused = value; }); },
    // The page's milliseconds until the clock has run `ms` more: Infinity while paused.
    realWait(ms) { return paused ? Infinity : Math.max(0, ms) / speed; },
  };
}
