#pragma once
#include <string>

// DirectInput-style scan codes (what key bindings store) against USB HID usage
// numbers (what SDL scancodes are).
namespace scan {
inline constexpr int kEscape = 1;
inline constexpr int kBackspace = 14;
inline constexpr int kTab = 15;
inline constexpr int kEnter = 28;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kGrave = 41;  // the key left of 1
inline constexpr int kLeftShift = 42;
inline constexpr int kLeftAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kF1 = 59;
inline constexpr int kF2 = 60;
inline constexpr int kF12 = 88;
inline constexpr int kRightCtrl = 157;
inline constexpr int kRightAlt = 184;
inline constexpr int kPause = 197;
inline constexpr int kHome = 199;
inline constexpr int kUp = 200;
inline constexpr int kPageUp = 201;
inline constexpr int kLeft = 203;
inline constexpr int kRight = 205;
inline constexpr int kEnd = 207;
inline constexpr int kDown = 208;
inline constexpr int kPageDown = 209;
inline constexpr int kInsert = 210;
inline constexpr int kDelete = 211;
}  // namespace scan

// 0 when the key has no scan code of ours.
int ScanFromUsb(int usb_usage);
int UsbFromScan(int scan);
// Human name of a scan code ("Left", "Space", "A"); empty for codes without a name.
std::string KeyName(int scan);
