// Every texture of the game's texture pack, in pack order: X(name, side, description); "wall"
// must not be the first (index 0 means "no sky" to the course view).
// The pack writer draws each one (a name without a drawing fails the data build); a golfer's
// swing frames and idle frame follow one another, so that a frame is an offset from the
// golfer's first frame "swing<g>1".
#pragma once

// Pairs each texture's name with its side and a description in one list, so that code which needs
// the names expands it through its own X instead of keeping a second copy. A row's place is its
// index in the pack, so inserting or moving a row shifts the index of those after it. In
// textures.cpp the name, turned into a string, picks the drawing, while the description plays no
// part in the pixels. A new row therefore needs a matching branch in DrawNamed and a side that is
// a power of two from 8 to 256. Rows are joined by backslashes; a line comment inside would
// swallow the rest.
#define OX_PACK_TEXTURES(X) \
  X(ball, 16, "the ball: a white disc shaded to grey at the lower right") \
  X(shadow, 16, "the ball's shadow: a dark oval") \
  X(holeflag, 64, "the pin: a thin white pole with a red flag") \
  X(holecup, 16, "the cup: a dark ellipse with a light rim") \
  X(ob_mark, 32, "out-of-bounds stake: a white post with a red top on the colour key") \
  X(tutor_mark, 32, "the tutorial's tap marker: a yellow ring with a red centre and four arrow heads") \
  X(lie_green, 32, "lie icon, green: short even grass, fine stripes") \
  X(lie_fair, 32, "lie icon, fairway: mown grass with broad stripes") \
  X(lie_bunker1, 32, "lie icon, bunker, ball sitting up on raked sand") \
  X(lie_bunker2, 32, "lie icon, bunker, ball half buried") \
  X(lie_bunker3, 32, "lie icon, bunker, ball plugged in a crater") \
  X(lie_rough1, 32, "lie icon, light rough, ball visible") \
  X(lie_rough2, 32, "lie icon, rough, ball among longer blades") \
  X(lie_rough3, 32, "lie icon, heavy rough, ball barely seen") \
  X(lie_wild1, 32, "lie icon, wild ground: weeds and earth, ball on top") \
  X(lie_wild2, 32, "lie icon, wild ground, ball among weeds") \
  X(lie_wild3, 32, "lie icon, wild ground, ball deep in weeds") \
  X(lie_forest, 32, "lie icon, forest floor: leaves and twigs") \
  X(lie_bridge, 32, "lie icon, bridge: wooden planks") \
  X(lie_gr, 32, "lie icon, hard bare ground: cracked earth") \
  X(lie_tee, 32, "lie icon, tee ground: ball on a tee peg") \
  X(wall, 128, "sky behind the course: deep blue at the top to haze at the horizon, a few clouds; its first texel (dark green) is the clear colour of the ground beyond the course") \
  X(swing01, 64, "golfer 0 (a tall player in a red shirt), swing frame 0: address: club behind the ball") \
  X(swing02, 64, "golfer 0 (a tall player in a red shirt), swing frame 1: takeaway: club low and back") \
  X(swing03, 64, "golfer 0 (a tall player in a red shirt), swing frame 2: half back: club level with the hips") \
  X(swing04, 64, "golfer 0 (a tall player in a red shirt), swing frame 3: top of the backswing: club over the shoulders") \
  X(swing05, 64, "golfer 0 (a tall player in a red shirt), swing frame 4: downswing: club coming down") \
  X(swing06, 64, "golfer 0 (a tall player in a red shirt), swing frame 5: impact: club at the ball") \
  X(swing07, 64, "golfer 0 (a tall player in a red shirt), swing frame 6: follow-through: club up past the lead side") \
  X(swing08, 64, "golfer 0 (a tall player in a red shirt), swing frame 7: finish: club behind the neck, body turned") \
  X(swing_turn0, 64, "golfer 0, idle frame: turned to look down the hole") \
  X(swing11, 64, "golfer 1 (a player in a navy sweater), swing frame 0: address: club behind the ball") \
  X(swing12, 64, "golfer 1 (a player in a navy sweater), swing frame 1: takeaway: club low and back") \
  X(swing13, 64, "golfer 1 (a player in a navy sweater), swing frame 2: half back: club level with the hips") \
  X(swing14, 64, "golfer 1 (a player in a navy sweater), swing frame 3: top of the backswing: club over the shoulders") \
  X(swing15, 64, "golfer 1 (a player in a navy sweater), swing frame 4: downswing: club coming down") \
  X(swing16, 64, "golfer 1 (a player in a navy sweater), swing frame 5: impact: club at the ball") \
  X(swing17, 64, "golfer 1 (a player in a navy sweater), swing frame 6: follow-through: club up past the lead side") \
  X(swing18, 64, "golfer 1 (a player in a navy sweater), swing frame 7: finish: club behind the neck, body turned") \
  X(swing_turn1, 64, "golfer 1, idle frame: turned to look down the hole") \
  X(swing21, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 0: address: club behind the ball") \
  X(swing22, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 1: takeaway: club low and back") \
  X(swing23, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 2: half back: club level with the hips") \
  X(swing24, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 3: top of the backswing: club over the shoulders") \
  X(swing25, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 4: downswing: club coming down") \
  X(swing26, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 5: impact: club at the ball") \
  X(swing27, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 6: follow-through: club up past the lead side") \
  X(swing28, 64, "golfer 2 (a player in a gold shirt and cap), swing frame 7: finish: club behind the neck, body turned") \
  X(swing_turn2, 64, "golfer 2, idle frame: turned to look down the hole") \
  X(swing31, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 0: address: club behind the ball") \
  X(swing32, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 1: takeaway: club low and back") \
  X(swing33, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 2: half back: club level with the hips") \
  X(swing34, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 3: top of the backswing: club over the shoulders") \
  X(swing35, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 4: downswing: club coming down") \
  X(swing36, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 5: impact: club at the ball") \
  X(swing37, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 6: follow-through: club up past the lead side") \
  X(swing38, 64, "golfer 3 (a player in a teal shirt and visor), swing frame 7: finish: club behind the neck, body turned") \
  X(swing_turn3, 64, "golfer 3, idle frame: turned to look down the hole") \
  X(t_tee, 64, "tee ground: close-mown grass in a fine check") \
  X(t_fair, 64, "parkland fairway: light and dark mowing stripes") \
  X(t_fringe, 64, "first cut: slightly longer grass, a narrow stripe") \
  X(t_rough, 64, "rough: darker grass with blade strokes") \
  X(t_rough_deep, 64, "heavy rough: dark, tufted grass") \
  X(t_green, 64, "putting green: bright, very fine stripes") \
  X(t_sand, 64, "bunker sand: pale grains with rake lines") \
  X(t_water, 64, "water: blue with light ripples") \
  X(t_forest, 64, "forest floor: dark green and brown leaf litter") \
  X(t_wild, 64, "wild ground: weeds, patches of earth") \
  X(t_hardpan, 64, "hard bare ground: dry earth with cracks") \
  X(t_bridge, 64, "bridge deck: wooden planks with dark seams") \
  X(t_links_fair, 64, "links fairway: firm yellow-green grass, faint stripes") \
  X(t_links_rough, 64, "links rough: wispy pale fescue") \
  X(t_links_deep, 64, "links heavy rough: tall golden fescue") \
  X(t_dune, 64, "dune: sand with marram grass tufts") \
  X(tree_oak, 64, "oak tree: round crown of leaves on a bark trunk, on the key") \
  X(tree_pine, 64, "pine tree: tall dark cone on a bark trunk, on the key") \
  X(gorse, 32, "gorse bush: dark green mound with yellow flowers, on the key")

namespace gamedata {

// Sizes the golfer table in textures.cpp and bounds the digit accepted in a swing name, here '0'
// to '3'. Raising it takes more than this number: the list above needs nine more rows for the new
// golfer, eight swing frames and the idle one, and the look table needs another entry, or the new
// golfer gets a value-initialised look. The golfer is read from a single character, so a count
// above ten would not fit the naming scheme.
constexpr int kGolferCount = 4;
// Doubles as the index of the idle pose, since swing frames count from 0 to 7 and the idle frame
// comes at offset 8. A golfer therefore takes nine rows of the list, and frame f of golfer g lies
// 9 * g + f rows after swing01: for golfer 2 at impact, 9 * 2 + 5 = 23 rows, which is swing26.
// Names count frames from 1 but offsets count from 0. Changing this number moves the idle frame,
// so the list and the pose table must change with it.
constexpr int kSwingFrames = 8;  // frames "swing<g>1" .. "swing<g>8"; "swing_turn<g>" follows

}  // namespace gamedata
