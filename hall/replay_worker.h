#pragma once
// A replay worker's life (the program vostek-replay-worker): its jail entered
// once, then one confined replay per recording the hall sends on its socket.

namespace vostek::hall {

// Options: --data DIR --scratch DIR --cpu S --memory BYTES --wall S --largest
// BYTES [--no-namespaces]. Serves until the hall closes the socket; gives the
// exit code (0 then, 1 when it cannot confine its replays, 2 for wrong options).
int RunReplayWorker(int argc, char** argv);

}  // namespace vostek::hall
