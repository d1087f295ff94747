// Score records, as the round reaches them.
#pragma once

#include "platform/ui.h"

// 1 when the shot became the new first place.
int ScoreRecordLongestHit(LPCWSTR name, int yards);
