// The keys the game reads. Every source of keys (the keyboard, the touch
// controls, the phone's text field, gamepads, the help button) presses them
// here under a source name of its own, so that each control is a physical key
// of its own; the program takes them from the queue, and a key queued wakes a
// program that sleeps.
export function createInput() {
  const queue = [];
  const physicalIds = new Map();  // source + KeyboardEvent.code -> a small number
  const held = new Map();         // source + code -> { source, code, key } of keys down now
  const releaseHooks = [];        // the sources' own state, told when all is let go
  let wake = null;                // ends the program's sleep
  let closed = false;             // the program has ended: nothing more is queued

  function physicalOf(id) {
    if (!physicalIds.has(id)) physicalIds.set(id, physicalIds.size + 1);
    return physicalIds.get(id);
  }
  function queueKey(down, source, code, key, repeat) {
    if (closed) return;
    const id = source + ':' + code;
    if (down) held.set(id, { source, code, key });
    else held.delete(id);
    queue.push({ down, code, key, physical: physicalOf(id), repeat });
    if (wake) wake();
  }
  return {
    // A key of `source` going down or up: `code` names the key's place
    // (KeyboardEvent.code, or '' for typed text), `key` what it types.
    press(down, source, code, key) { queueKey(down, source, code, key, false); },
    // The keyboard's own repeats are queued as such; the game ignores them.
    keyboard(down, code, key, repeat) { queueKey(down, 'keyboard', code, key, repeat); },
    isHeld(source, code) { return held.has(source + ':' + code); },
    // Lets go of every key held, of every source.
    releaseAll() {
      for (const k of [...held.values()]) queueKey(false, k.source, k.code, k.key, false);
      for (const hook of releaseHooks) hook();
    },
    onReleaseAll(hook) { releaseHooks.push(hook); },
    // The oldest key queued, or null.
    take() { return queue.length > 0 ? queue.shift() : null; },
    pending() { return queue.length > 0; },
    setWake(hook) { wake = hook; },
    close() {
      closed = true;
      wake = null;
    },
  };
}
