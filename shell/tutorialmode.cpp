// The tutorial's mode, read by modules that the rest of the tutorial player does not concern.
#include "shell/tutorial.h"

int32_t g_tutorialMode = 0;
