#pragma once

// Routines of zvCommon20 that its users may call; everything else stays hidden.
#define ZV_COMMON_EXPORT __attribute__((visibility("default")))
