// A bank's pictures checked against a table: each id there, of its kind, at its size.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "library/bitmapmanager.h"

struct BankEntry {
  WORD id;
  int width, height;
  int kind;  // 1 plain, 2 masked
};

// turned: the bank was loaded for the turned screen, every picture's sides swapped.
inline void ExpectBank(CBitmapBank& bank, const BankEntry* entries, size_t n, bool turned) {
  for (size_t i = 0; i < n; ++i) {
    int kind = 0;
    CPlainBitmap* b = bank.FindBitmap(entries[i].id, &kind);
    ASSERT_NE(b, nullptr) << entries[i].id;
    EXPECT_EQ(kind, entries[i].kind) << entries[i].id;
    EXPECT_EQ(b->width, turned ? entries[i].height : entries[i].width) << entries[i].id;
    EXPECT_EQ(b->height, turned ? entries[i].width : entries[i].height) << entries[i].id;
  }
}

template <size_t N>
void ExpectBank(CBitmapBank& bank, const BankEntry (&entries)[N], bool turned = false) {
  ExpectBank(bank, entries, N, turned);
}
