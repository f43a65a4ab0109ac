// xprismoire-bench --renderer-check N [--seed S]: the cell's renderer
// against a private Xvfb over N random elements (the suite's kinds, widths,
// diameters and slopes), the wrong ones counted per class, then the
// renderer's speed on the default cell and on a cell of 10,000 elements.
#pragma once

int run_renderer_check(int argc, char** argv);
