#include "shell/tutorial.h"

int32_t g_tutorialMode = 0;
