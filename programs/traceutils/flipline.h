// FLIPLINE: writes a radar file with its traces in reverse order.
#pragma once

int FliplineMain(int argc, char** argv);
