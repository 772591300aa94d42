/*
 * Translates key codes between two numberings and gives keys their names. One constant table holds
 * a row per key, and the three lookups walk it from the top, each matching a different column or
 * returning a different one. Nothing is cached or changed, so they can be called in any order.
 */
#include "engine/scancodes.h"

#include <string>

namespace {

// Keys doubled on the extended keyboard carry the code of the older key plus 128: Enter is 28 and
// Num Enter 156, Ctrl 29 and Right Ctrl 157. Both numbers must stay unique in the table, since a
// search stops at the first match.
struct KeyRow {
  int scan;
  int usb;
  const char* name;
};

// clang-format off
constexpr KeyRow kKeys[] = {
    {1, 41, "Esc"},         {2, 30, "1"},           {3, 31, "2"},          {4, 32, "3"},
    {5, 33, "4"},           {6, 34, "5"},           {7, 35, "6"},          {8, 36, "7"},
    {9, 37, "8"},           {10, 38, "9"},          {11, 39, "0"},         {12, 45, "-"},
    {13, 46, "="},          {14, 42, "Backspace"},  {15, 43, "Tab"},       {16, 20, "Q"},
    {17, 26, "W"},          {18, 8, "E"},           {19, 21, "R"},         {20, 23, "T"},
    {21, 28, "Y"},          {22, 24, "U"},          {23, 12, "I"},         {24, 18, "O"},
    {25, 19, "P"},          {26, 47, "["},          {27, 48, "]"},         {28, 40, "Enter"},
    {29, 224, "Ctrl"},      {30, 4, "A"},           {31, 22, "S"},         {32, 7, "D"},
    {33, 9, "F"},           {34, 10, "G"},          {35, 11, "H"},         {36, 13, "J"},
    {37, 14, "K"},          {38, 15, "L"},          {39, 51, ";"},         {40, 52, "'"},
    {41, 53, "`"},          {42, 225, "Shift"},     {43, 49, "\\"},        {44, 29, "Z"},
    {45, 27, "X"},          {46, 6, "C"},           {47, 25, "V"},         {48, 5, "B"},
    {49, 17, "N"},          {50, 16, "M"},          {51, 54, ","},         {52, 55, "."},
    {53, 56, "/"},          {54, 229, "Right Shift"}, {55, 85, "Num *"},   {56, 226, "Alt"},
    {57, 44, "Space"},      {58, 57, "Caps Lock"},  {59, 58, "F1"},        {60, 59, "F2"},
    {61, 60, "F3"},         {62, 61, "F4"},         {63, 62, "F5"},        {64, 63, "F6"},
    {65, 64, "F7"},         {66, 65, "F8"},         {67, 66, "F9"},        {68, 67, "F10"},
    {69, 83, "Num Lock"},   {70, 71, "Scroll Lock"}, {71, 95, "Num 7"},    {72, 96, "Num 8"},
    {73, 97, "Num 9"},      {74, 86, "Num -"},      {75, 92, "Num 4"},     {76, 93, "Num 5"},
    {77, 94, "Num 6"},      {78, 87, "Num +"},      {79, 89, "Num 1"},     {80, 90, "Num 2"},
    {81, 91, "Num 3"},      {82, 98, "Num 0"},      {83, 99, "Num Del"},   {86, 100, "<"},
    {87, 68, "F11"},        {88, 69, "F12"},        {156, 88, "Num Enter"}, {157, 228, "Right Ctrl"},
    {181, 84, "Num /"},     {183, 70, "Print Screen"}, {184, 230, "Right Alt"}, {197, 72, "Pause"},
    {199, 74, "Home"},      {200, 82, "Up"},        {201, 75, "Page Up"},  {203, 80, "Left"},
    {205, 79, "Right"},     {207, 77, "End"},       {208, 81, "Down"},     {209, 78, "Page Down"},
    {210, 73, "Insert"},    {211, 76, "Delete"},    {219, 227, "Left Win"}, {220, 231, "Right Win"},
    {221, 101, "Menu"},
};
// clang-format on

}  // namespace

int ScanFromUsb(int usb_usage) {
  for (const KeyRow& k : kKeys)
    if (k.usb == usb_usage) return k.scan;
  // No row uses 0 in either number column, so 0 can't be mistaken for a key.
  return 0;
}

int UsbFromScan(int scan) {
  // The reverse of ScanFromUsb through the same rows: scan 30 gives usage 4, and usage 4 gives 30
  // again.
  for (const KeyRow& k : kKeys)
    if (k.scan == scan) return k.usb;
  return 0;
}

std::string KeyName(int scan) {
  // Left-hand modifiers have the bare name, so 42 gives "Shift" and 54 "Right Shift".
  for (const KeyRow& k : kKeys)
    if (k.scan == scan) return k.name;
  return {};
}
