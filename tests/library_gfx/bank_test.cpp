/*
 * Builds bitmap banks in memory, loads them through CBitmapBank and the global bank registry, and
 * checks the resulting objects by size, kind, drawn pixels and message boxes. Images become BMP
 * bytes, WriteBank joins them into a block, and the block reaches a bank directly, from a file or
 * from a resource. The tests share two pieces of global state, the screen orientation and the
 * queue of message boxes, which the fixture restores and empties. The registry is global too and
 * is released before and after the tests that use it. Reloading must keep object addresses, since
 * users hold pointers to them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "platform/base.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"
#include "tools/packlib/packlib.h"

using namespace gfxlib;

namespace {

// The canvas background. No test image contains blue, so a blue pixel is one that was not drawn.
const COLORREF kBlue = RGB(0, 0, 255);

// Puts back the global orientation, which some tests set directly and others change through the
// registry calls.
struct OrientationGuard {
  OrientationGuard() : saved(g_screenOrientation) {}
  ~OrientationGuard() { g_screenOrientation = saved; }
  int saved;
};

// An 8-bit w x h image: index 1 (red) on the top row, 2 (green) elsewhere.
Bytes Picture(int w, int h, bool fileHeader = true) {
  // The image starts filled with index 2, so only the top row needs to be set. The marked row
  // shows where the top of the picture goes when it is turned.
  Image img = MakeImage(w, h, 8, 2);
  img.palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
  for (int x = 0; x < w; ++x) img.At(x, 0) = 1;
  // Without the file header the bytes start at the info header, a form the bank has to accept as
  // well.
  return WriteBmp(img, {.fileHeader = fileHeader});
}

// An image to use with Mask: black (transparent) but for its left column,
// red at the top and green below.
Bytes Sprite(int w, int h) {
  // Outside the left column the image is black, so that combining it with the mask leaves the
  // background there unchanged.
  Image img = MakeImage(w, h, 8, 0);
  img.palette = {0x000000, 0xFF0000, 0x00FF00};
  for (int y = 0; y < h; ++y) img.At(0, y) = y == 0 ? 1 : 2;
  return WriteBmp(img);
}

// A mask of w x h: opaque (black) on the left column, transparent elsewhere.
Bytes Mask(int w, int h) {
  // Starts with index 1, white, and only the left column is set to black. It must have the size of
  // the sprite it is used with.
  Image img = MakeImage(w, h, 8, 1);
  img.palette = {0x000000, 0xFFFFFF};
  for (int y = 0; y < h; ++y) img.At(0, y) = 0;
  return WriteBmp(img);
}

class BankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = GetDC(NULL);
    // Drops message boxes left by an earlier test, because the tests count the boxes they get.
    TakeBoxes();
  }
  void TearDown() override {
    ReleaseDC(NULL, screen);
    TakeBoxes();
  }
  HDC screen = nullptr;
  // As a member it is destroyed after TearDown, so the orientation comes back even when a fatal
  // check ends the test early.
  OrientationGuard guard;
};

TEST_F(BankTest, StoredBlockKindsIdsAndMasks) {
  // An entry has its id, the id of its mask or 0, and the image. Id 10 comes twice in different
  // sizes, so the width tells which of the two a search returns.
  Bytes block = WriteBank({{10, 11, Sprite(30, 20)},
                           {11, 0, Mask(30, 20)},
                           {12, 99, Picture(5, 4)},  // its mask names no entry: plain
                           {10, 0, Picture(7, 7)}});
  CBitmapBank bank;
  ASSERT_EQ(bank.LoadBlock(block.data(), DWORD(block.size()), screen, ORIENT_NORMAL), 1);
  EXPECT_EQ(bank.count, 4);
  int kind = 0;
  CPlainBitmap* masked = bank.FindBitmap(10, &kind);
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(kind, BITMAP_KIND_MASKED);
  EXPECT_EQ(BitmapGetKind(masked), BITMAP_KIND_MASKED);
  EXPECT_TRUE(masked->kindFlags & BITMAP_BANK_OWNED);
  EXPECT_EQ(masked->width, 30);  // the first entry of id 10
  EXPECT_EQ(masked->height, 20);
  CPlainBitmap* mask = bank.FindBitmap(11, &kind);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(kind, BITMAP_KIND_PLAIN);
  CPlainBitmap* orphan = bank.FindBitmap(12, &kind);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(kind, BITMAP_KIND_PLAIN);
  EXPECT_EQ(BitmapGetKind(orphan), BITMAP_KIND_PLAIN);
  EXPECT_EQ(bank.FindBitmap(98, nullptr), nullptr);

  // The masked object draws its left column only.
  DibCanvas canvas(40, 30, kBlue);
  ASSERT_NE(static_cast<CMaskedBitmap*>(masked)->Draw(canvas.dc, 2, 3), 0);
  EXPECT_EQ(canvas.At(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 10), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(3, 10), kBlue);
  // Bank objects survive their users' frees.
  CPlainBitmap* holder = masked;
  BitmapHolderFree(&holder);
  EXPECT_EQ(bank.FindBitmap(10, nullptr)->width, 30);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(BankTest, PackedBlockAndPackedImagesLoad) {
  // Covers the three image forms: packed with a file header, packed without one, and stored. The
  // loop then puts them into a stored and into a packed block, so packing can occur at both levels
  // at once.
  std::vector<BankImage> images = {{1, 0, Picture(9, 6), true},
                                   {2, 0, Picture(4, 3, false), true},  // packed, without file header
                                   {3, 0, Picture(5, 5)}};
  for (bool packBlock : {false, true}) {
    Bytes block = WriteBank(images, {.packBlock = packBlock});
    // Only a stored block begins with the magic number; this confirms that the writer really made
    // the form under test.
    EXPECT_EQ(GetU32(block, 0) == kBankBlockMagic, !packBlock);
    CBitmapBank bank;
    ASSERT_EQ(bank.LoadBlock(block.data(), DWORD(block.size()), screen, ORIENT_ROT270), 1) << packBlock;
    // The 9 x 6 picture becomes 6 x 9 and the 4 x 3 one gets width 3, while the square one keeps
    // width 5.
    EXPECT_EQ(bank.FindBitmap(1, nullptr)->width, 6);  // turned: stored width = logical height
    EXPECT_EQ(bank.FindBitmap(1, nullptr)->height, 9);
    EXPECT_EQ(bank.FindBitmap(2, nullptr)->width, 3);
    EXPECT_EQ(bank.FindBitmap(3, nullptr)->width, 5);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(BankTest, ReloadKeepsObjectsWhileTheirSizeTurns) {
  Bytes block = WriteBank({{7, 8, Sprite(30, 20)}, {8, 0, Mask(30, 20)}});
  CBitmapBank bank;
  ASSERT_EQ(bank.LoadBlock(block.data(), DWORD(block.size()), screen, ORIENT_NORMAL), 1);
  CPlainBitmap* obj = bank.FindBitmap(7, nullptr);
  ASSERT_EQ(obj->width, 30);
  ASSERT_EQ(bank.ReloadBlock(block.data(), DWORD(block.size()), screen, ORIENT_ROT270), 1);
  // The same address with a new size: the contents are replaced inside the object, so pointers
  // held elsewhere stay valid.
  EXPECT_EQ(bank.FindBitmap(7, nullptr), obj);
  EXPECT_EQ(obj->width, 20);
  EXPECT_EQ(obj->height, 30);
  EXPECT_EQ(BitmapGetKind(obj), BITMAP_KIND_MASKED);
  EXPECT_TRUE(obj->kindFlags & BITMAP_BANK_OWNED);
  // Drawn turned: the red top row of the image is the right column on screen.
  g_screenOrientation = ORIENT_ROT270;
  DibCanvas canvas(240, 320, kBlue);
  // The area is the physical screen. Here logical (x, y) goes to screen (239 - y, x), so logical
  // (0, 1) is drawn at (238, 0).
  const SIZE area{240, 320};
  ASSERT_NE(static_cast<CMaskedBitmap*>(obj)->DrawRotated(canvas.dc, 0, 0, &area), 0);
  EXPECT_EQ(canvas.At(239, 0), RGB(255, 0, 0));  // logical (0, 0)
  EXPECT_EQ(canvas.At(238, 0), RGB(0, 255, 0));  // logical (0, 1)
  EXPECT_EQ(canvas.At(239, 1), kBlue);           // logical (1, 0): transparent

  // A block with another entry count is refused and the bank stays as it was.
  Bytes other = WriteBank({{7, 0, Picture(30, 20)}});
  EXPECT_EQ(bank.ReloadBlock(other.data(), DWORD(other.size()), screen, ORIENT_NORMAL), 0);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "BitmapManager");
  EXPECT_TRUE(boxes[0].Says("invalid block file"));
  EXPECT_EQ(obj->width, 20);
  // A reload that fails half way also leaves it as it was.
  Bytes broken = WriteBank({{7, 8, Picture(30, 20)}, {8, 0, Mask(30, 20)}});
  // The first image is valid and the second offset points 4 bytes past the end, so the fault is
  // met only after the first entry. The width must still be 20, not the 30 of an upright image.
  SetU32(broken, BankEntryOffset(1), uint32_t(broken.size() + 4));
  EXPECT_EQ(bank.ReloadBlock(broken.data(), DWORD(broken.size()), screen, ORIENT_NORMAL), 0);
  TakeBoxes();
  EXPECT_EQ(obj->width, 20);
  // The draw proves that the old image and mask are still usable after the refused reload, not
  // only that the recorded size is unchanged.
  EXPECT_NE(static_cast<CMaskedBitmap*>(obj)->DrawRotated(canvas.dc, 0, 0, &area), 0);

  // Not loaded: nothing to reload.
  CBitmapBank empty;
  EXPECT_EQ(empty.ReloadBlock(block.data(), DWORD(block.size()), screen, ORIENT_NORMAL), 0);
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("null pointer error"));
}

TEST_F(BankTest, MalformedBlocksFailCleanly) {
  const Bytes good = WriteBank({{1, 0, Picture(6, 4)}, {2, 0, Picture(3, 3), true}});
  // The offsets come from the unchanged block, and the lambdas use them to damage one field of a
  // chosen image.
  const size_t img0 = GetU32(good, BankEntryOffset(0));
  const size_t img1 = GetU32(good, BankEntryOffset(1));
  // A case damages a copy of the good block and names a text that one of the message boxes must
  // contain. The orientation matters only to the last case, where the data is valid but cannot be
  // turned.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> mutate;
    const char* box;
    int orientation = ORIENT_NORMAL;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "invalid block file"},
      {"header cut", [](Bytes& b) { b.resize(6); }, "invalid block file"},
      {"count beyond the data", [](Bytes& b) { SetU32(b, 4, 1000); }, "invalid block file"},
      {"count huge", [](Bytes& b) { SetU32(b, 4, 0xFFFFFFFF); }, "invalid block file"},
      {"offset beyond the data", [](Bytes& b) { SetU32(b, BankEntryOffset(0), uint32_t(b.size())); },
       "invalid block file"},
      {"stored image cut short", [&](Bytes& b) { b.resize(img0 + 60); }, "invalid block file"},
      {"stored image bfSize beyond", [&](Bytes& b) { SetU32(b, img0 + 2, 1u << 30); }, "invalid block file"},
      {"stored image bad header", [&](Bytes& b) { SetU32(b, img0 + 14, 12); }, "invalid block file"},
      {"packed image cut short", [&](Bytes& b) { b.resize(img1 + 8); }, "invalid block file"},
      {"packed image declares 1 GB", [&](Bytes& b) { SetU32(b, img1, 1u << 30); }, "invalid block file"},
      {"packed image declares 0", [&](Bytes& b) { SetU32(b, img1, 0); }, "invalid block file"},
      {"packed image of noise",
       [&](Bytes& b) {
         // Starting after the four size bytes leaves a plausible declared size, so the fault can
         // come only from the stream.
         for (size_t i = img1 + 4; i < b.size(); ++i) b[i] = uint8_t(i * 37);
       },
       "invalid block file"},
      {"four bits cannot turn",
       [&](Bytes& b) {
         Image img = MakeImage(6, 4, 4);
         b = WriteBank({{1, 0, WriteBmp(img)}});
       },
       "this kind of bitmap is not supported!", ORIENT_ROT270},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.mutate(b);
    CBitmapBank bank;
    EXPECT_EQ(bank.LoadBlock(b.data(), DWORD(b.size()), screen, c.orientation), 0) << c.name;
    auto boxes = TakeBoxes();
    ASSERT_FALSE(boxes.empty()) << c.name;
    bool found = false;
    // One fault may raise several boxes, so it is enough that one of them has the expected text.
    for (const Box& box : boxes) found |= box.Says(c.box);
    EXPECT_TRUE(found) << c.name << ": " << boxes[0].text;
    // What a failed load hands out is still the bank's.
    if (CPlainBitmap* obj = bank.FindBitmap(1, nullptr)) {
      EXPECT_TRUE(obj->kindFlags & BITMAP_BANK_OWNED) << c.name;
      BitmapHolderFree(&obj);
    }
  }
  // A packed whole block that is noise.
  Bytes noise = packlib::LzhPack(good);
  // The unpacked size in the first four bytes stays correct and only the compressed data is
  // scrambled.
  for (size_t i = 4; i < noise.size(); ++i) noise[i] ^= 0x5A;
  CBitmapBank bank;
  EXPECT_EQ(bank.LoadBlock(noise.data(), DWORD(noise.size()), screen, ORIENT_NORMAL), 0);
  TakeBoxes();
}

// Writes a block as a file of the device root; returns its device path.
std::u16string PutFile(const std::string& name, const Bytes& data) {
  // The file goes through the platform's own file calls, so the temporary device root must be in
  // use before this is called. The checks are nonfatal because a fatal one cannot be used in a
  // function that returns a value.
  std::u16string path = u"\\" + plat::Utf8ToUtf16(name);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, data.data(), DWORD(data.size()), &written, NULL);
  CloseHandle(h);
  return path;
}

class BankRegistryTest : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    // The device root is switched first. Releasing the registry then removes banks registered by
    // earlier tests, which would take up slots and be included in the load and reload of
    // everything.
    UseTempDeviceRoot();
    BankReleaseAll();
  }
  void TearDown() override {
    // Releases the banks while the screen DC is still held, since the base class gives it back.
    BankReleaseAll();
    BankTest::TearDown();
  }
};

TEST_F(BankRegistryTest, SixtyFifthRegistrationIsRefusedQuietly) {
  // Registering does not open the file: the path does not exist, and still the slots fill without
  // a message box. Ids 0 to 63 take the 64 slots.
  for (int i = 0; i < BANK_REGISTRY_SLOTS; ++i) ASSERT_NE(BankRegisterFile(u"\\none.bmc", DWORD(i)), nullptr) << i;
  EXPECT_EQ(BankRegisterFile(u"\\none.bmc", 64), nullptr);
  // Resource banks use the same slots as file banks, so this one is refused too.
  EXPECT_EQ(BankRegisterResource(5, 65), nullptr);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_NE(BankFind(63), nullptr);
  EXPECT_EQ(BankFind(64), nullptr);
  // Released slots are free again.
  BankReleaseAll();
  EXPECT_EQ(BankFind(3), nullptr);
  EXPECT_NE(BankRegisterFile(u"\\none.bmc", 64), nullptr);
}

TEST_F(BankRegistryTest, LoadAllOnDemandUnloadAndReload) {
  const std::u16string a = PutFile("a.bmc", WriteBank({{1, 0, Picture(30, 20)}}));
  const std::u16string b = PutFile("b.bmc", WriteBank({{2, 0, Picture(8, 4)}}));
  CBitmapBank* bankA = BankRegister(a.c_str(), 99, BANKF_FILE);
  // On demand keeps the bank out of BankLoadAll, and the no-reload flag keeps it as it is when the
  // screen turns. The two are separate: once loaded by id, this bank is still skipped by
  // BankReloadAll.
  CBitmapBank* bankB = BankRegister(b.c_str(), 100, BANKF_FILE | BANKF_ONDEMAND | BANKF_NORELOAD);
  ASSERT_NE(bankA, nullptr);
  ASSERT_NE(bankB, nullptr);
  EXPECT_EQ(BankFind(99), bankA);

  EXPECT_EQ(BankLoadAll(NULL, screen, ORIENT_NORMAL), 1);
  EXPECT_EQ(g_screenOrientation, ORIENT_NORMAL);
  CPlainBitmap* objA = bankA->FindBitmap(1, nullptr);
  ASSERT_NE(objA, nullptr);
  EXPECT_EQ(bankB->count, 0);  // on demand: not loaded by BankLoadAll
  EXPECT_EQ(BankLoadAll(NULL, screen, ORIENT_NORMAL), 1);  // loaded slots count as loaded
  // The same object shows that a second call does not load a bank again that is already in memory.
  EXPECT_EQ(bankA->FindBitmap(1, nullptr), objA);

  ASSERT_EQ(BankLoad(NULL, screen, ORIENT_NORMAL, 100), 1);
  EXPECT_EQ(bankB->FindBitmap(2, nullptr)->width, 8);
  // No bank has the id 101, which is reported as a failed load.
  EXPECT_EQ(BankLoad(NULL, screen, ORIENT_NORMAL, 101), 0);

  // Turning the screen reloads A in place and leaves B (no reload) upright.
  BankReloadAll(NULL, screen, ORIENT_ROT270);
  EXPECT_EQ(g_screenOrientation, ORIENT_ROT270);
  EXPECT_EQ(bankA->FindBitmap(1, nullptr), objA);
  EXPECT_EQ(objA->width, 20);
  EXPECT_EQ(objA->height, 30);
  EXPECT_EQ(bankB->FindBitmap(2, nullptr)->width, 8);

  // Unloading empties the bank but keeps its slot, so bankB stays valid and can be loaded again
  // below. The result tells whether the id is registered, not whether anything was loaded.
  EXPECT_EQ(BankUnload(100), 1);
  EXPECT_EQ(bankB->count, 0);
  EXPECT_EQ(BankUnload(100), 1);  // still registered
  EXPECT_EQ(BankUnload(555), 0);
  EXPECT_EQ(BankLoad(NULL, screen, ORIENT_NORMAL, 100), 1);
  EXPECT_TRUE(TakeBoxes().empty());

  // A missing file fails its slot but not the others.
  CBitmapBank* gone = BankRegisterFile(u"\\missing.bmc", 102);
  ASSERT_NE(gone, nullptr);
  // The result is 0 as soon as one bank fails, even though the others are loaded and usable.
  EXPECT_EQ(BankLoadAll(NULL, screen, ORIENT_ROT270), 0);
  EXPECT_EQ(bankA->FindBitmap(1, nullptr), objA);
}

TEST_F(BankRegistryTest, ResourceBanksLoadAndReload) {
  // The resource module outlives the test, so the block and the table it points to are static.
  static Bytes block = WriteBank({{5, 0, Picture(12, 6)}});
  static const plat::ResourceEntry entries[] = {
      {nullptr, 10, nullptr, 300, block.data(), DWORD(block.size())},  // RT_RCDATA 300
  };
  static HMODULE module = plat::RegisterResourceModule("library_gfx_banks", entries, 1);
  ASSERT_NE(module, nullptr);
  CBitmapBank* bank = BankRegisterResource(300, 110);
  ASSERT_NE(bank, nullptr);
  ASSERT_EQ(BankLoad(module, screen, ORIENT_NORMAL, 110), 1);
  CPlainBitmap* obj = bank->FindBitmap(5, nullptr);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->width, 12);
  // A quarter turn makes the 12 x 6 picture 6 wide. The reload also stores the new orientation,
  // but only after the banks have been reloaded.
  BankReloadAll(module, screen, ORIENT_ROT90);
  EXPECT_EQ(g_screenOrientation, ORIENT_ROT90);
  EXPECT_EQ(bank->FindBitmap(5, nullptr), obj);
  EXPECT_EQ(obj->width, 6);
  EXPECT_TRUE(TakeBoxes().empty());

  // A resource that is missing: the load fails, and a reload stops there with
  // the orientation unchanged.
  ASSERT_NE(BankRegisterResource(301, 111), nullptr);
  EXPECT_EQ(BankLoad(module, screen, ORIENT_ROT90, 111), 0);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "BitmapManager");
  EXPECT_TRUE(boxes[0].Says("mmopen error"));
  // Bank 300 was registered first and is turned back to upright, with width 12. Bank 301 then
  // fails and ends the reload before the new orientation is stored, so the global keeps its old
  // value.
  BankReloadAll(module, screen, ORIENT_NORMAL);
  EXPECT_EQ(g_screenOrientation, ORIENT_ROT90);
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("mmopen error"));
  EXPECT_EQ(obj->width, 12);  // the first bank was reloaded before the stop
}

}  // namespace
