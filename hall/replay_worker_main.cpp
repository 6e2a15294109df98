// vostek-replay-worker: replays the hall's runs in confined children (started by vostek-hall).
#include "hall/replay_worker.h"

int main(int argc, char** argv) { return vostek::hall::RunReplayWorker(argc, argv); }
