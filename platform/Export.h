#pragma once

// Symbols of the platform library that its users may call; everything else stays hidden.
#define ZV_PLATFORM_EXPORT __attribute__((visibility("default")))
