// The login, registration and lobby dialogs against our own server, driven
// by taps and typing on the headless screen; screenshots of each.
#include <gtest/gtest.h>

#include "net/lobby.h"
#include "net/netdialogs.h"
#include "tests/net_client/client_fixture.h"

namespace {

using namespace plat::testing;

// Sends text into an edit the way a player would: the tap gives it the focus, and the idle run
// lets that settle before any key is sent. EM_SETSEL from 0 to -1 selects all the old text, so
// typing replaces a preset name instead of adding to it.
void TypeInto(HWND dialog, int id, const std::u16string& text) {
  HWND edit = GetDlgItem(dialog, id);
  TapWindow(edit);
  RunUntilIdle();
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(text);
  RunUntilIdle();
}

// Runs each dialog test against a live server. The base SetUp must come first because it creates
// the registry key that SetServer writes to. A failed server check ends SetUp, and the test body
// is then skipped.
class Dialogs : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    SetServer(run_.address(), run_.port());
  }
  // Runs action once a window holding control id shows (inside modal loops too).
  void When(int id, std::function<void(HWND)> action, int tries = 200) {
    // Each miss queues another look with one try fewer, so 200 tries give 201 looks at least 20 ms
    // apart, about four seconds. After that the action is dropped silently, so tests must check
    // something that the action itself leaves behind.
    Later(20, [this, id, action, tries] {
      if (HWND d = DialogWith(id)) return action(d);
      if (tries > 0) When(id, action, tries - 1);
    });
  }
  // Starts with the fixture object and outlives TearDown, so NetStop still has a server to
  // disconnect from.
  ServerRunner run_;
};

TEST_F(Dialogs, RegistrationPagesCheckTheirFieldsInOrder) {
  // Takes the ID on the server, so that the " taken " row is refused once its blanks are trimmed.
  ASSERT_TRUE(Register("taken", "pw"));
  REGUSERFORM form{};
  // Modeless, so the test can call ValidateRegistration directly without a message loop of the
  // dialog's own. The dialog is handed a pointer to form, which therefore has to live until
  // DestroyWindow.
  HWND d = CreateDialogParamW(NetInstance(), MAKEINTRESOURCEW(IDD_REGISTER_USER), main_, RegisterUserDlgProc,
                              (LPARAM)&form);
  ASSERT_NE(d, nullptr);
  // Page 0 rows exercise the ID and passwords, page 1 rows the name and e-mail. The refused
  // characters, U+0100, U+0101 and U+4E00, do not fit in one byte, while U+00E9 does and passes in
  // the e-mail. A null text means that no box may appear.
  struct Case {
    int page;
    const char16_t *id, *pw, *pw2, *name, *email;
    int result;
    const char16_t *text, *caption;
  } cases[] = {
      {0, u"  ", u"pw", u"pw", u"", u"", 0, u"Enter User ID", u"Error"},
      {0, u"gol\u0100f", u"pw", u"pw", u"", u"", 0, u"Use English For Your ID", u"Error"},
      {0, u"newbie", u" \t", u"", u"", u"", 0, u"Enter Password", u"Error"},
      {0, u"newbie", u"p\u0101", u"p\u0101", u"", u"", 0, u"Use English For Your Password", u"Error"},
      {0, u"newbie", u"pw1", u"pw2", u"", u"", 0, u"Password Unmatch", u"Error"},
      {0, u" taken ", u"pw", u"pw", u"", u"", 0, u"User Not Identical. Try Another UserID!", u"Check ID"},
      {0, u"takenXXXXXXXXXXXXXXX", u"pw", u"pw", u"", u"", 1, nullptr, nullptr},  // checked as its 15 characters
      {0, u" newbie\t", u" pw ", u"pw", u"", u"", 1, nullptr, nullptr},
      {1, u"", u"", u"", u" ", u"", 0, u"Enter Your Name", u"Error"},
      {1, u"", u"", u"", u"Nell", u"n\u4e00@x", 0, u"Invalid e-mail address", u"Error"},
      {1, u"", u"", u"", u"Nell", u"", 1, nullptr, nullptr},
      {1, u"", u"", u"", u"Nell", u"caf\u00e9@x", 1, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.id, k.id + std::char_traits<char16_t>::length(k.id)) + " page " +
                 std::to_string(k.page));
    // All five fields are rewritten for each row, so nothing typed for an earlier row can decide a
    // later one.
    SetDlgItemTextW(d, IDC_REG_USERID, k.id);
    SetDlgItemTextW(d, IDC_REG_PASSWORD, k.pw);
    SetDlgItemTextW(d, IDC_REG_PASSWORD2, k.pw2);
    SetDlgItemTextW(d, IDC_REG_NAME, k.name);
    SetDlgItemTextW(d, IDC_REG_EMAIL, k.email);
    // The list of boxes accumulates, and the check below expects exactly one from this row.
    ClearMessageBoxes();
    EXPECT_EQ(ValidateRegistration(d, k.page), k.result);
    auto boxes = MessageBoxes();
    if (k.text) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, k.text);
      EXPECT_EQ(boxes[0].caption, k.caption);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  DestroyWindow(d);
}

TEST_F(Dialogs, NewUserRegistersThenLogsInWithTheNewId) {
  std::vector<std::string> shots;
  // Queued before NetStart, which does not return until its dialogs are done. The main window's
  // timer runs these steps inside the dialogs' loops, and each step queues the next one.
  When(IDC_LOGIN_NEW, [&](HWND login) {
    EXPECT_EQ(TextOf(login, IDC_LOGIN_USER), u"Myself");
    Shot("login");
    shots.push_back("login");
    TapWindow(GetDlgItem(login, IDC_LOGIN_NEW));
    When(IDC_REG_USERID, [&](HWND reg) {
      // The blanks around the ID must be gone by the time it is registered and logged in, as the
      // ownId check shows.
      TypeInto(reg, IDC_REG_USERID, u" newgolfer ");
      TypeInto(reg, IDC_REG_PASSWORD, u"birdie");
      TypeInto(reg, IDC_REG_PASSWORD2, u"birdie");
      Shot("register-page1");
    shots.push_back("register-page1");
      RECT up;
      GetWindowRect(reg, &up);
      EXPECT_EQ(up.top, 26 - 30);  // moved up over the input panel for the second password
      NetSetInputPanel(FALSE);  // the player closes the input panel, which covers the buttons
      RunUntilIdle();
      GetWindowRect(reg, &up);
      EXPECT_EQ(up.top, 26);
      TapAt(reg, 106 + 20, 248 + 8);  // next page
      When(IDC_REG_NAME, [&](HWND reg2) {
        TypeInto(reg2, IDC_REG_NAME, u"Nell Golfer");
        TypeInto(reg2, IDC_REG_EMAIL, u"nell@example.org");
        TypeInto(reg2, IDC_REG_COMMENT, u"Weekend player");
        Shot("register-page2");
    shots.push_back("register-page2");
        NetSetInputPanel(FALSE);
        RunUntilIdle();
        TapAt(reg2, 171 + 20, 248 + 8);  // OK
      });
    });
  });
  ASSERT_EQ(NetStart(main_), 1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(g_netClient.state, NET_STATE_LOGGED_IN);
  EXPECT_STREQ(g_netClient.ownId, "newgolfer");
  DWORD type = 0, size = 0;
  // The caller owns the returned array, and the unique_ptr frees it with delete[].
  std::unique_ptr<BYTE[]> user(RegReadValue(HKEY_LOCAL_MACHINE, kTestGameKey, u"NetworkUser", &type, &size));
  ASSERT_TRUE(user);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(user.get())), u"newgolfer");
  // Proves that all three steps ran, since a step whose window never shows would otherwise leave
  // no trace.
  EXPECT_EQ(shots.size(), 3u);
}

TEST_F(Dialogs, LoginOpensWithTheDefaultNameAndCancelShowsNoError) {
  ASSERT_TRUE(Register("ann", "pw"));
  // The name shown is the stored NetworkUser, else the device owner, else "Myself". The first row
  // sets both names and expects "ann".
  struct Case {
    const char16_t *networkUser, *owner, *shown;
    const char* typedPassword;  // nullptr: Cancel
    int result;
  } cases[] = {
      {u"ann", u"Owen", u"ann", "pw", 1},
      {nullptr, u"Owen", u"Owen", nullptr, 0},
      {nullptr, nullptr, u"Myself", nullptr, 0},
      {u"ann", nullptr, u"ann", "wrong", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.shown, k.shown + std::char_traits<char16_t>::length(k.shown)));
    {
      HKEY game = nullptr;
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTestGameKey, 0, KEY_ALL_ACCESS, &game);
      // Without this, "ann" from the first row would still be stored and the second row would not
      // show "Owen".
      RegDeleteValueW(game, u"NetworkUser");
      RegCloseKey(game);
    }
    HKEY owner = nullptr;
    DWORD disposition = 0;
    // Creates the owner key if it is absent and opens it otherwise, so the first row needs no
    // special case.
    RegCreateKeyExW(HKEY_CURRENT_USER, kOwnerRegKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &owner, &disposition);
    RegDeleteValueW(owner, kOwnerRegValue);
    RegCloseKey(owner);
    auto put = [](HKEY root, const WCHAR* key, const WCHAR* name, const char16_t* v) {
      // The size is in bytes and includes the terminator: "ann" gives (3 + 1) * 2 = 8.
      RegWriteValue(root, key, name, REG_SZ, v, (DWORD)((std::char_traits<char16_t>::length(v) + 1) * 2));
    };
    if (k.networkUser) put(HKEY_LOCAL_MACHINE, kTestGameKey, u"NetworkUser", k.networkUser);
    if (k.owner) put(HKEY_CURRENT_USER, kOwnerRegKey, kOwnerRegValue, k.owner);
    ClearMessageBoxes();
    std::u16string seen;
    When(IDC_LOGIN_NEW, [&](HWND login) {
      // Read while the dialog is open and compared after NetStart. If the dialog never came up,
      // seen stays empty and the comparison fails.
      seen = TextOf(login, IDC_LOGIN_USER);
      if (!k.typedPassword) return TapWindow(GetDlgItem(login, IDCANCEL));
      TypeInto(login, IDC_LOGIN_PASSWORD, std::u16string(k.typedPassword, k.typedPassword + std::strlen(k.typedPassword)));
      TapWindow(GetDlgItem(login, IDOK));
    });
    EXPECT_EQ(NetStart(main_), k.result);
    EXPECT_EQ(seen, k.shown);
    if (k.result == 1 || !k.typedPassword) {
      EXPECT_TRUE(BoxTexts().empty());
    } else {
      ASSERT_GE(BoxTexts().size(), 1u);
      EXPECT_EQ(BoxTexts()[0], u"Login Failed");
    }
    // Holds after success, cancel and failure alike: a dialog must leave no window on the notify
    // stack.
    EXPECT_EQ(g_netClient.notifyDepth, 0);
    // The first row ends logged in, so the connection is closed before the next row starts its
    // own.
    NetStop();
  }
}

TEST(ChatPane, KeepsTheLastFiftyLines) {
  plat::testing::BeginOnRealClock();
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, 150, 130, nullptr,
                              nullptr, nullptr, nullptr);
  for (int i = 1; i <= 51; ++i) AppendChatLine(edit, (u"line " + std::u16string(1, u'0' + i / 10) +
                                                      std::u16string(1, u'0' + i % 10)).c_str());
  std::u16string text(GetWindowTextLengthW(edit) + 1, u'\0');
  GetWindowTextW(edit, text.data(), (int)text.size());
  text.resize(text.size() - 1);
  std::u16string expected;
  for (int i = 2; i <= 51; ++i)
    expected += u"line " + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10) + u"\r\n";
  EXPECT_EQ(text, expected);
  DestroyWindow(edit);
}

TEST(ListUpdates, UsersOnceAndChannelsWithTheirLockMark) {
  plat::testing::BeginOnRealClock();
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  auto count = [&] { return (int)SendMessageW(list, LB_GETCOUNT, 0, 0); };
  NetPacket p;
  // The same user arrives once under each message ID and may be listed only once.
  for (WORD id : {(WORD)CSM_CHANNEL_USER_LIST, (WORD)CSM_CHANNEL_USER_CHANGED}) {
    NetBuildChannelUser(&p, id, NET_LIST_ADD, "ann");
    UpdateUserList(list, &p.header);
  }
  // LB_FINDSTRINGEXACT ignores case, so that search alone could not tell "Ann" from "ann".
  NetBuildChannelUser(&p, CSM_CHANNEL_USER_LIST, NET_LIST_ADD, "Ann");
  UpdateUserList(list, &p.header);
  EXPECT_EQ(count(), 2);  // "ann" once, "Ann" is another user
  NetBuildChannelUser(&p, CSM_CHANNEL_USER_CHANGED, NET_LIST_REMOVE, "ann");
  UpdateUserList(list, &p.header);
  EXPECT_EQ(count(), 1);
  p.header.length = 600;  // a length beyond the buffer is not read
  UpdateUserList(list, &p.header);
  EXPECT_EQ(count(), 1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // The locked channel starts as a copy, so the two differ only in name and flag.
  ChannelInfo open = NetMakeChannelInfo(u"Open", "a", CHANNEL_TYPE_CHAT, 0), shut = open;
  NetCopyText(shut.name, NET_CHANNEL_NAME_CHARS, u"Shut");
  shut.flags = CHANNEL_FLAG_LOCKED;
  NetBuildChannelListEntry(&p, NET_LIST_ADD, open);
  UpdateChannelList(list, &p.header);
  NetBuildChannelListEntry(&p, NET_LIST_ADD, shut);
  UpdateChannelList(list, &p.header);
  WCHAR text[64] = {};
  // The list is unsorted, so index 1 is the second channel added.
  SendMessageW(list, LB_GETTEXT, 1, (LPARAM)text);
  EXPECT_EQ(std::u16string(text), u"Shut -(Locked)");
  NetBuildChannelListEntry(&p, NET_LIST_REMOVE, open);
  UpdateChannelList(list, &p.header);
  EXPECT_EQ(count(), 1);
  NetBuildU16(&p, CSM_NEXT_CHANNEL_INDEX, 20);
  EXPECT_EQ(ChannelListNextIndex(&p.header), 20);
  DestroyWindow(list);
}

}  // namespace
