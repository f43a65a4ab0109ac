// What the client composer has chosen for the run, for the tests.
#pragma once

// How many threads share its frames: 1 for small ones; 0 while it is not open.
int client_compose_threads();
// The memory its buffers take: the shared segments and the levels in the
// program's memory; 0 while it is not open.
double client_compose_bytes();
