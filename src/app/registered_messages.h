#pragma once
// Names of the messages exchanged with other instances and programs.

namespace tr527 {

inline constexpr const char* kInstanceMessage = "TR-527 Keyboard";
inline constexpr const char* kMsgForwardToSettings = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
inline constexpr const char* kMsgLightControlAnnounce = "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}";
inline constexpr const char* kMsgLightControlStatus = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
inline constexpr const char* kMsgTestTool = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
inline constexpr const char* kMsgTestSliders = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";

inline constexpr const char* kGameStart = "Game_Start";
inline constexpr const char* kGameEnd = "Game_End";
inline constexpr const char* kGameKill = "Game_Kill";
inline constexpr const char* kGameDeath = "Game_Death";

// The input capture's messages ("WM_HOOK_KEY_SINGLEKEY_MSG" and the others) are listed with
// their modes by macros::HookMessageNames(); notify_routes.h says where each one goes.

// A stable number for the instance message, in the range other platforms use for
// registered messages (shown in debug texts only).
constexpr unsigned InstanceMessageNumber() {
  unsigned h = 2166136261u;
  for (const char* p = kInstanceMessage; *p; ++p)
    h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return 0xC000u | (h & 0x3FFFu);
}

}  // namespace tr527
