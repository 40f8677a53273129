#include "PatEdFixture.h"
