#pragma once

// Classes and routines of zvControls that its users may call; everything else stays hidden.
#define ZV_CONTROLS_EXPORT __attribute__((visibility("default")))
