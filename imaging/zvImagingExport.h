#pragma once

// Classes and routines of zvImaging70 that its users may call; everything else stays hidden.
#define ZV_IMAGING_EXPORT __attribute__((visibility("default")))
