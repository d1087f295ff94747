// The two bitmap banks the game loads at start: 99 "control.bmc" (play controls, menu, status
// strip, About box; reloaded turned for the Wide style) and 107 "chat.bmc" (chat input).
#pragma once

#include <string>
#include <vector>

#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"

namespace gamedata {

struct BankPicture {
  uint16_t id;
  uint16_t maskId;  // 0: none
  gfxlib::Image image;  // 8 bits, the game palette
};

// False with a message when the fonts cannot be loaded.
bool ControlBankPictures(std::vector<BankPicture>* out, std::string* error);
bool ChatBankPictures(std::vector<BankPicture>* out, std::string* error);

// The block: every picture a stored 8-bit BMP with its file header. False with a message when
// two pictures share an id, a mask id names no picture, a mask differs in size from its image,
// or a picture is empty.
bool WriteBankBlock(const std::vector<BankPicture>& pictures, gfxlib::Bytes* out, std::string* error);

}  // namespace gamedata
