// What the client composer has chosen for the run, for the tests.
#pragma once

// How many threads share its frames: 1 for small ones; 0 while it is not open.
int client_compose_threads();
