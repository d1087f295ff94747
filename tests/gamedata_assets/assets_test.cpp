// The data files the build wrote, loaded through the game's readers after an install.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "library/bitmapmanager.h"
#include "library/mmfile.h"
#include "library/recordpack.h"
#include "library/ssound.h"
#include "platform/ui.h"
#include "renderer/geompool.h"
#include "renderer/geomquery.h"
#include "renderer/objb.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "tests/common/bank_sizes.h"
#include "tests/common/device_root.h"
#include "tools/gamedata/banks.h"
#include "tools/gamedata/install.h"
#include "tools/gamedata/objbank.h"
#include "tools/gamedata/palette.h"
#include "tools/gamedata/sounds.h"
#include "tools/gamedata/texture_names.h"
#include "tools/gamedata/textures.h"

namespace {

// Each fixture test installs the build's data folder on a device root, then reads it back through
// the game's own loaders and compares the result with the lists the data maker exports. LoadPack
// fills the global texture table and palette, so tests that look at textures call it first, and
// TearDown frees those globals again. The tests outside the fixture need no install: they read the
// sounds from the program's resources, run the maker a second time and feed its checks spoiled
// data.
class InstalledData : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    gamedata::InstallOptions o;
    o.deviceRoot = root_;
    o.dataDir = OX_GAMEDATA_DIR;
    std::string error;
    ASSERT_TRUE(gamedata::InstallGame(o, &error)) << error;
  }
  // The texture table and the geometry pools are globals that outlive a test, so they are freed
  // here before the next test allocates its own. gtest calls this even when SetUp or the test
  // stopped at a failed ASSERT.
  void TearDown() override {
    TxiFreeAll();
    GeoFreePools();
    DeviceRoot::TearDown();
  }
  // Reads the texture pack as the game start does.
  void LoadPack() {
    // The record arrives in a new[] block that belongs to the caller, hence the delete[] once the
    // table is filled.
    DWORD size = 0;
    BYTE* block = PackReadRecord(u"\\Darudir\\tex8s.pkb", PackId("FILE"), &size);
    ASSERT_NE(block, nullptr);
    // The table is sized by counting the packed textures first; loading then fills the slots this
    // made.
    ASSERT_EQ(TxiAllocTable(TxiCountPacked(block, size)), 1);
    ASSERT_EQ(TxiLoadPacked(block, size, 0), 1);
    delete[] block;
  }
};

// The lookup goes by the hash of the name and gives an index into g_TextureTable. The tests take a
// negative index as "not in the pack".
int32_t Find(const std::string& name) { return TxiFindTexture(HashName(name.c_str())); }

TEST_F(InstalledData, PackHoldsEveryListedTextureWithItsSizeAndTheGolferFramesInOrder) {
  LoadPack();
  const auto& specs = gamedata::PackTextureSpecs();
  // Equal counts, together with the lookup of every listed name below, leave no room for a texture
  // the list does not know.
  ASSERT_EQ(g_TextureCount, int32_t(specs.size()));
  for (const gamedata::TextureSpec& s : specs) {
    const int32_t k = Find(s.name);
    // Stops the test here, because a negative index must not reach the table reads below.
    ASSERT_GE(k, 0) << s.name;
    EXPECT_EQ(g_TextureTable[k].width, s.side) << s.name;
    EXPECT_EQ(g_TextureTable[k].height, s.side) << s.name;
    // Holds only when the side is a power of two and the stored exponent fits it: a side of 64
    // needs log2Width 6, as 1 << 6 is 64.
    EXPECT_EQ(1 << g_TextureTable[k].log2Width, s.side) << s.name;
    EXPECT_EQ(g_TextureTable[k].kind, 2) << s.name;
  }
  // The names the round, the course view and the lie panel look up.
  for (const char* n : {"wall", "ob_mark", "ball", "shadow", "holeflag", "holecup", "lie_green", "lie_fair",
                        "lie_bunker1", "lie_bunker2", "lie_bunker3", "lie_rough1", "lie_rough2", "lie_rough3",
                        "lie_wild1", "lie_wild2", "lie_wild3", "lie_forest", "lie_bridge", "lie_gr", "lie_tee"})
    EXPECT_GE(Find(n), 0) << n;
  // Index 0 would read as "no sky".
  EXPECT_GT(Find("wall"), 0);
  // A golfer's frames are offsets from "swing<g>1": the swing frames, then the idle frame.
  for (int g = 0; g < gamedata::kGolferCount; ++g) {
    // If "swing01" sits at index 40, then "swing02" must be at 41 and "swing03" at 42, with
    // "swing_turn0" right after the last swing frame. A texture packed in between would shift
    // every later frame.
    const int32_t base = Find("swing" + std::to_string(g) + "1");
    for (int f = 1; f <= gamedata::kSwingFrames; ++f)
      EXPECT_EQ(Find("swing" + std::to_string(g) + std::to_string(f)), base + f - 1) << g << " " << f;
    EXPECT_EQ(Find("swing_turn" + std::to_string(g)), base + gamedata::kSwingFrames) << g;
  }
}

// Tells the two kinds of texture apart by name and counts the texels that hold the key index: none
// may occur in a ground texture, while a sprite must have them at both ends of its first row.
TEST_F(InstalledData, SpritesAreKeyedAtTheirCornersAndGroundTexturesNever) {
  LoadPack();
  for (const gamedata::TextureSpec& s : gamedata::PackTextureSpecs()) {
    const TextureEntry& t = g_TextureTable[Find(s.name)];
    const std::string name = s.name;
    // Whatever does not start with "t_" and is not "wall" is held to the sprite rules, so a new
    // ground texture needs that prefix or a mention here.
    const bool ground = name.compare(0, 2, "t_") == 0 || name == "wall";
    int keyed = 0;
    // The comparison adds 1 for each key texel. For a 64 by 64 sprite, 4096 texels, more than 409
    // must be left over as drawn.
    for (int i = 0; i < t.width * t.height; ++i) keyed += t.pixels[i] == gamedata::kKey;
    if (ground) {
      EXPECT_EQ(keyed, 0) << name;  // a key texel would show as a hole in a face
    } else {
      // Upright drawing keys on the first texel, the turned one on the last of the first row.
      EXPECT_EQ(t.pixels[0], gamedata::kKey) << name;
      // With a width of 64 this is pixels[63], the end of the first row.
      EXPECT_EQ(t.pixels[t.width - 1], gamedata::kKey) << name;
      // Each sprite shows something: at least a tenth of it is drawn.
      EXPECT_GT(t.width * t.height - keyed, t.width * t.height / 10) << name;
    }
  }
}

TEST_F(InstalledData, PaletteHoldsTheHudAndPlayerColoursExactly) {
  LoadPack();
  ASSERT_NE(g_Palette, nullptr);
  const int colours[][3] = {{0, 0, 255},     {0, 255, 0},      {0, 0, 0},        {255, 0, 0},      {255, 255, 0},
                            {255, 20, 20},   {20, 255, 20},    {20, 20, 255},    {255, 255, 20},   {255, 255, 255},
                            {20, 255, 255},  {192, 192, 192},  {128, 128, 128}};
  // Only an exact match counts, not the nearest entry: pure red (255, 0, 0) and the softer (255,
  // 20, 20) each need an entry of their own.
  for (const auto& c : colours) {
    bool found = false;
    for (int i = 0; i < 256 && !found; ++i)
      found = g_Palette[i].red == c[0] && g_Palette[i].green == c[1] && g_Palette[i].blue == c[2];
    EXPECT_TRUE(found) << c[0] << "," << c[1] << "," << c[2];
  }
}

// The order of the calls matters: the data folder is set before the bank is opened by its bare
// name, and the counts from the header size the pools before the model is loaded into them.
TEST_F(InstalledData, ObjectBankLoadsBehindItsHeaderWithArrowAndCircle) {
  LoadPack();
  ASSERT_EQ(UtilSetDataDir(u"\\Darudir\\"), 1);
  GeometryCounts counts{};
  ASSERT_EQ(ModelReadObjbHeader(u"odata.bno", &counts), 1);  // found through the data folder
  ASSERT_EQ(GeoAllocPools(&counts), 1);
  Model* m = ModelLoadObjb(u"odata.bno", 0);
  ASSERT_NE(m, nullptr);
  for (const char* g : {"arrow", "circle"}) {
    // Groups are found by the hash of their name, as textures are; the index is checked before it
    // is used on m->groups.
    const int32_t k = ModelFindGroupByHash(m, HashName(g));
    ASSERT_GE(k, 0) << g;
    EXPECT_GT(m->groups[k].faceCount, 0) << g;
  }
  // This is the only model loaded since the pools were allocated, so its faces must account for
  // the whole global count.
  EXPECT_EQ(m->faceCount, g_FaceCount);
  // Both shapes are centred on the origin: the panel camera looks at it and the circle is
  // scaled about it onto the cup.
  EXPECT_LT(std::fabs(m->bounds.min.x + m->bounds.max.x), 0.01f);
  // For a shape centred on the origin the two bounds cancel out, as -5 + 5 = 0.
  EXPECT_LT(std::fabs(m->bounds.min.z + m->bounds.max.z), 0.01f);
  // Together with the centring this puts the x bounds at -5 and 5.
  EXPECT_NEAR(m->bounds.max.x - m->bounds.min.x, 10.0f, 0.01f);
  ModelFree(m);
}

// Every bitmap the play controls, menu, status strip, About box and chat input read, with the
// size their layouts place it at.
const BankEntry kControl[] = {
    {100, 190, 22, 1}, {101, 80, 9, 1},   {102, 152, 12, 1}, {103, 88, 12, 1},  {104, 80, 9, 1},
    {105, 80, 9, 1},   {106, 95, 8, 1},   {107, 50, 9, 1},   {108, 6, 9, 1},    {109, 44, 39, 1},
    {110, 44, 39, 1},  {111, 44, 39, 1},  {112, 44, 39, 1},  {113, 44, 39, 1},  {114, 44, 39, 1},
    {150, 44, 39, 1},  {151, 44, 39, 1},  {115, 29, 14, 1},  {116, 30, 14, 1},  {117, 16, 39, 1},
    {118, 16, 39, 1},  {119, 59, 58, 1},  {144, 59, 58, 1},  {120, 59, 68, 1},  {121, 59, 68, 1},
    {122, 59, 68, 1},  {123, 59, 68, 1},  {124, 59, 68, 1},  {125, 59, 68, 1},  {126, 59, 68, 1},
    {127, 59, 68, 1},  {129, 60, 25, 1},  {130, 16, 16, 1},  {132, 16, 16, 1},  {134, 16, 16, 1},
    {136, 16, 16, 1},  {138, 16, 16, 1},  {140, 16, 16, 1},  {148, 16, 16, 1},  {142, 12, 12, 1},
    {145, 160, 196, 1}, {146, 38, 22, 1}, {147, 38, 22, 1},  {1000, 42, 25, 1}, {1001, 42, 25, 1},
    {1002, 42, 25, 1}, {1003, 120, 23, 1}, {1004, 22, 21, 2},
};
// Ids belong to one bank only: 100 is 200 by 90 here but 190 by 22 in the control bank.
const BankEntry kChat[] = {{100, 200, 90, 1}, {110, 60, 22, 1}, {120, 60, 22, 1}, {130, 60, 22, 1}, {140, 60, 22, 1}};

TEST_F(InstalledData, StartUpBanksHoldEveryBitmapAtItsSizeAndBank99ReloadsTurned) {
  // One screen DC serves both banks. The inner blocks destroy each bank before the DC is released.
  HDC screen = GetDC(nullptr);
  {
    CBitmapBank control;
    ASSERT_EQ(control.LoadFile(u"\\Darudir\\control.bmc", screen, 0), 1);
    ExpectBank(control, kControl);
    // Kept across the reload to compare object identity: a bank that rebuilt its bitmaps would
    // leave pointers like this one dangling.
    CPlainBitmap* about = control.FindBitmap(145, nullptr);
    ASSERT_EQ(control.ReloadFile(u"\\Darudir\\control.bmc", screen, 5), 1);
    EXPECT_EQ(control.FindBitmap(145, nullptr), about);  // the same object, refilled
    ExpectBank(control, kControl, true);
  }
  {
    CBitmapBank chat;
    ASSERT_EQ(chat.LoadFile(u"\\Darudir\\chat.bmc", screen, 0), 1);
    ExpectBank(chat, kChat);
  }
  ReleaseDC(nullptr, screen);
}

// Needs no device root, since the sounds are resources of the program module and are opened by
// number.
TEST(GameSounds, EveryIdIsAShortMonoWaveResourceOfTheGameThatIsNotSilent) {
  const HMODULE game = GetModuleHandleW(u"ostrilan2");
  ASSERT_NE(game, nullptr);
  std::set<std::string> seen;
  for (const gamedata::GameSound& s : gamedata::GameSounds()) {
    MMFILE* f = mmopenres(HINSTANCE(game), MAKEINTRESOURCEW(s.id), u"WAVE");
    ASSERT_NE(f, nullptr) << s.id;
    WaveInfo w{};
    ASSERT_EQ(WaveParse(&w, f->buffer, f->size), 1) << s.id;
    // Format tag 1 is WAVE_FORMAT_PCM, plain uncompressed samples.
    EXPECT_EQ(w.format.wf.wFormatTag, 1) << s.id;
    EXPECT_EQ(w.format.wf.nChannels, 1) << s.id;
    EXPECT_TRUE(w.format.wBitsPerSample == 8 || w.format.wBitsPerSample == 16) << s.id;
    // Length is bytes over bytes per second: 11025 bytes at 22050 bytes per second last 0.5 s. The
    // cast keeps the division from dropping the fraction.
    const double seconds = double(w.sampleBytes) / w.format.wf.nAvgBytesPerSec;
    EXPECT_GT(seconds, 0.02) << s.id;
    EXPECT_LT(seconds, 3.0) << s.id;
    // Loud enough to hear, and no two sounds alike.
    const int16_t* pcm = reinterpret_cast<const int16_t*>(w.samples);
    int peak = 0;
    for (DWORD i = 0; i < w.sampleBytes / 2; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    EXPECT_GT(peak, 16000) << s.id;
    // The set keeps a copy of the sample bytes, and insert reports false when the same bytes are
    // already there. The explicit length lets zero bytes be part of the string.
    EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(w.samples), w.sampleBytes)).second) << s.id;
    mmclose(f);
  }
  // The ids the round, the shell and the install library play.
  for (UINT id : {110u, 112u, 119u, 120u, 122u, 123u, 128u, 129u, 130u, 137u, 138u, 139u, 140u, 141u, 142u, 144u,
                  145u, 149u}) {
    // This list is kept by hand, apart from GameSounds(), so an id dropped from both that list and
    // the resources is still noticed.
    MMFILE* f = mmopenres(HINSTANCE(game), MAKEINTRESOURCEW(id), u"WAVE");
    EXPECT_NE(f, nullptr) << id;
    if (f) mmclose(f);
  }
}

// Two runs of the maker write the same bytes as the build did.
TEST(GameDataBuild, ASecondRunWritesTheSameBytes) {
  // The second run writes into its own folder, so the build's files stay untouched for the
  // comparison.
  const std::string dir = NewTestDir("gamedata");
  ASSERT_FALSE(dir.empty());
  const std::string cmd = std::string("'") + OX_GAMEDATA_TOOL + "' --out '" + dir + "/data' --sounds '" + dir + "/sounds'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string error;
  for (const char* f : {"tex8s.pkb", "odata.bno", "control.bmc", "chat.bmc"}) {
    packlib::Bytes built, again;
    ASSERT_TRUE(packlib::ReadHostFile(std::string(OX_GAMEDATA_DIR) + "/" + f, &built, &error)) << error;
    ASSERT_TRUE(packlib::ReadHostFile(dir + "/data/" + f, &again, &error)) << error;
    EXPECT_TRUE(built == again) << f;
  }
  // The sounds are compared with the waves held in the maker's list, not with files from the data
  // folder.
  for (const gamedata::GameSound& s : gamedata::GameSounds()) {
    packlib::Bytes again;
    ASSERT_TRUE(packlib::ReadHostFile(dir + "/sounds/" + std::to_string(s.id) + ".wav", &again, &error)) << error;
    EXPECT_TRUE(again == s.wave) << s.id;
  }
  // A folder it cannot write to fails the run.
  const std::string bad = std::string("'") + OX_GAMEDATA_TOOL + "' --out '" + dir + "/data/tex8s.pkb/x' 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The unspoiled bank has to pass first; only then does a refusal below show that the one change
// made to it was the cause.
TEST(GameDataChecks, BadDataIsRefusedWithAMessage) {
  std::set<std::string> pack;
  for (const gamedata::TextureSpec& s : gamedata::PackTextureSpecs()) pack.insert(s.name);
  std::string error;
  ASSERT_TRUE(gamedata::CheckObjectBank(gamedata::GameObjectBank(), pack, &error)) << error;

  // spoil is a plain function pointer, so the lambdas in the table cannot capture anything. says
  // is text the error message must contain.
  struct Case {
    const char* what;
    void (*spoil)(assetlib::ObjbBank&);
    const char* says;
  };
  // The "missing circle" case relies on the circle being the last group of the bank, as pop_back
  // removes whichever group stands there.
  const Case cases[] = {
      {"texture name the pack lacks", [](assetlib::ObjbBank& b) { b.groups[0].texture = "no_such_texture"; },
       "no_such_texture"},
      {"missing circle", [](assetlib::ObjbBank& b) { b.groups.pop_back(); }, "\"circle\" is missing"},
      {"sprite texture the pack lacks", [](assetlib::ObjbBank& b) { b.spriteGroups.push_back({"marker", "nothing", {}}); },
       "\"nothing\""},
      {"face past the vertices", [](assetlib::ObjbBank& b) { b.groups[0].faces[0].vertices[0] = 9999; }, "vertex 9999"},
      {"texture list", [](assetlib::ObjbBank& b) { b.textureList.push_back({"a", "ball"}); }, "texture list"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so the changes never add up.
    assetlib::ObjbBank bank = gamedata::GameObjectBank();
    c.spoil(bank);
    // Without this a message left by the case before could satisfy the search below.
    error.clear();
    EXPECT_FALSE(gamedata::CheckObjectBank(bank, pack, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }

  std::vector<gamedata::BankPicture> pictures;
  ASSERT_TRUE(gamedata::ChatBankPictures(&pictures, &error)) << error;
  gfxlib::Bytes block;
  auto duplicate = pictures;
  // Repeats the first picture with its id. Pushing a vector's own element is allowed even when the
  // vector has to grow.
  duplicate.push_back(duplicate[0]);
  EXPECT_FALSE(gamedata::WriteBankBlock(duplicate, &block, &error));
  EXPECT_NE(error.find("used twice"), std::string::npos) << error;
  auto dangling = pictures;
  // No picture in the chat bank has the id 4321, so the mask points at nothing.
  dangling[1].maskId = 4321;
  EXPECT_FALSE(gamedata::WriteBankBlock(dangling, &block, &error));
  EXPECT_NE(error.find("4321"), std::string::npos) << error;
  // The second argument is null, so an unlisted name has to be refused before that argument is
  // used.
  EXPECT_FALSE(gamedata::DrawPackTexture("not_listed", nullptr, &error));
  EXPECT_NE(error.find("not_listed"), std::string::npos) << error;
}

}  // namespace
