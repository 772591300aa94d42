/*
 * Checks the path of settings and key bindings from INI text to typed values and back. Most tests
 * parse a small text or write a small file, read it into a struct, then write and read again to
 * see that nothing was lost. Bad input never fails a read here: depending on the key it yields the
 * default, a clamped value or the number as it stands. The row tests walk kSettingRows itself, so
 * a new row is covered without a new test, provided its default, range, section and key agree with
 * the Settings struct.
 */
#include <gtest/gtest.h>

#include "shell/settings.h"
#include "test_support.h"

TEST(IniFile, ReadsLikeTheProfileFunctions) {
  IniFile ini;
  // The line without an equals sign must be skipped without ending the section, because depth, hex
  // and neg after it are still read from [Display]. A quote is stripped only when it has a
  // partner, so half keeps its single one.
  ini.Parse(
      "; comment\r\n[Display]\r\nFullScreen = 1\r\nname=\"Red Dust\"\r\nsingle='x'\r\nhalf=\"x\r\n"
      "bad line without equals\r\ndepth=abc\r\nhex=$10\r\nneg=-5\r\n[sound]\r\nenable_sound=0\r\n");
  EXPECT_TRUE(ini.ReadBool("display", "fullscreen", false));
  EXPECT_EQ(ini.ReadString("DISPLAY", "NAME", ""), "Red Dust");  // one pair of quotes stripped
  EXPECT_EQ(ini.ReadString("display", "single", ""), "x");
  EXPECT_EQ(ini.ReadString("display", "half", ""), "\"x");
  EXPECT_EQ(ini.ReadInteger("display", "depth", 32), 32);  // not a number: the default
  EXPECT_EQ(ini.ReadInteger("display", "hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("display", "neg", 0), -5);
  EXPECT_EQ(ini.ReadInteger("display", "missing", 7), 7);
  EXPECT_FALSE(ini.ReadBool("sound", "enable_sound", true));
  EXPECT_TRUE(ini.ReadBool("nosection", "x", true));
}

TEST(IniFile, IntegersTakeOneSignAndDigitsOnly) {
  struct Case {
    const char* text;
    int want;  // 99: refused, the default
  };
  // A sign may come before the $ or 0x prefix but not after it, and a prefix needs at least one
  // digit. The limit is the 32-bit range with the sign counted in: 2147483648 is refused while
  // -2147483648 is the lowest accepted value. The two 16-digit cases have a magnitude of 2^63,
  // which must be refused rather than wrap around in a 64-bit step.
  const Case cases[] = {
      {"42", 42},
      {"-42", -42},
      {"+7", 7},
      {"$ff", 255},
      {"-0x10", -16},
      {"--5", 99},
      {"-+5", 99},
      {"- 5", 99},
      {"$-5", 99},
      {"0x", 99},
      {"-$-8000000000000000", 99},
      {"-$8000000000000000", 99},
      {"2147483648", 99},
      {"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.WriteString("s", "k", c.text);
    EXPECT_EQ(ini.ReadInteger("s", "k", 99), c.want) << c.text;
  }
}

TEST(IniFile, WritesKeyByKeyKeepingUnknownLines) {
  TempDir d;
  const std::string p = d.Write("cfg.ini", "[display]\r\nfuture_key=42\r\n; keep me\r\n[mods]\r\nx=1\r\n");
  IniFile ini(p);
  // Load has to come before the writes: Save puts out what the object holds, and the comment and
  // the [mods] section reach the new file only through it.
  ASSERT_TRUE(ini.Load());
  // The three writes cover a new key in an existing section, an existing key reached through
  // another letter case, and a section the file lacks.
  ini.WriteBool("display", "vsync", false);
  ini.WriteInteger("Display", "future_key", 43);
  ini.WriteInteger("sound", "sound_volume", 85);
  ASSERT_TRUE(ini.Save());
  IniFile back(p);
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.ReadString("display", "vsync", ""), "0");
  EXPECT_EQ(back.ReadInteger("display", "future_key", 0), 43);
  EXPECT_EQ(back.ReadInteger("mods", "x", 0), 1);
  EXPECT_EQ(back.ReadInteger("sound", "sound_volume", 0), 85);
  EXPECT_NE(back.Text().find("; keep me"), std::string::npos);
}

TEST(KeyBindings, DefaultsMissingKeysAndMissingFile) {
  TempDir d;
  KeyBindings keys;
  // 99 is a marker that differs from the default of 57, so the checks can tell a kept value from a
  // reset one.
  keys.p1.push_bomb = 99;
  ReadKeyBindings(d.path() + "/configkey.ini", keys);  // no file: memory stays
  EXPECT_EQ(keys.p1.push_bomb, 99);

  const std::string p =
      d.Write("configkey.ini", "[player1]\r\ngo_left=0\r\npush_bomb=300\r\n[player2]\r\ngo_up=72\r\n");
  // Once the file exists, each key checked is settled by the file or its default: 300 falls back
  // to 57, while 0 is a valid value and must not be taken for a missing key.
  ReadKeyBindings(p, keys);
  EXPECT_EQ(keys.p1.go_left, 0);     // unbound
  EXPECT_EQ(keys.p1.push_bomb, 57);  // out of range: the default
  EXPECT_EQ(keys.p1.go_right, 205);  // missing key: the default, not the value in memory
  EXPECT_EQ(keys.p2.go_up, 72);
  EXPECT_EQ(keys.p2.push_bomb, 33);

  ASSERT_TRUE(WriteKeyBindings(p, keys));
  KeyBindings back;
  // Starting from the defaults puts 203 in go_left, so the 0 expected below can only come from the
  // file. An unbound key must therefore be written out as 0; left out, it would read as 203 again.
  ResetKeyBindings(back);
  ReadKeyBindings(p, back);
  EXPECT_EQ(back.p1.go_left, 0);
  EXPECT_EQ(back.p2.go_up, 72);
  const KeyBindings defaults = DefaultKeyBindings();
  EXPECT_EQ(defaults.p1.go_left, 203);
  EXPECT_EQ(defaults.p1.dist_bomb, 56);
  EXPECT_EQ(defaults.p1.inventory, 28);
  EXPECT_EQ(defaults.p2.dist_bomb, 34);
}

TEST(KeyBindings, PadButtonsStoredByNameBesideTheKeys) {
  TempDir d;
  // Section player1 fills pads[0] and player2 fills pads[1]. The word none means unbound and is
  // kept, unlike an unknown name, which gives the default button.
  const std::string p = d.Write("configkey.ini",
                                "[player1]\npad_push_bomb=rightshoulder\npad_dist_bomb=none\n"
                                "[player2]\npad_push_bomb=turbo\n");
  KeyBindings keys;
  ReadKeyBindings(p, keys);
  EXPECT_EQ(keys.pads[0].push_bomb, 10);
  EXPECT_EQ(keys.pads[0].dist_bomb, -1);  // unbound
  EXPECT_EQ(keys.pads[1].push_bomb, 0);   // a name no button has: A, the default
  EXPECT_EQ(keys.pads[1].dist_bomb, 1);   // missing: B
  // Button 3 is stored as the letter y, so the number never appears in the file.
  keys.pads[1].dist_bomb = 3;
  ASSERT_TRUE(WriteKeyBindings(p, keys));
  IniFile back(p);
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.ReadString("player1", "pad_dist_bomb", ""), "none");
  EXPECT_EQ(back.ReadString("player2", "pad_dist_bomb", ""), "y");
  // The file held no go_left, so this 203 is the default taken on reading and then written out by
  // WriteKeyBindings.
  EXPECT_EQ(back.ReadInteger("player1", "go_left", 0), 203);  // the keys beside them
}

TEST(ProfileSettings, WindowModeFollowsFullScreenAndOlderFiles) {
  struct Case {
    const char* display;
    int mode;
    bool sharp;
  };
  // clang-format off
  const Case cases[] = {
      {"",                                           0, false},
      {"fullscreen=1\n",                             1, false},  // before the modes: the desktop
      {"fullscreen=1\nwindow_mode=2\n",              2, false},
      {"fullscreen=0\nwindow_mode=2\n",              0, false},  // unticked full screen wins
      {"fullscreen=1\nwindow_mode=7\nsharp_scaling=1\n", 1, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    IniFile ini;
    ini.Parse(std::string("[display]\n") + c.display);
    Settings s;
    ReadProfileSettings(ini, s);
    EXPECT_EQ(s.window_mode, c.mode) << c.display;
    EXPECT_EQ(s.sharp_scaling, c.sharp) << c.display;
    // Writing into an empty file shows that kSaveWindow stores enough by itself to restore the
    // mode. Mode 2 needs both keys, since fullscreen=1 alone reads back as 1.
    IniFile back;
    WriteProfileSettings(back, s, kSaveWindow);
    Settings again;
    ReadProfileSettings(back, again);
    EXPECT_EQ(again.window_mode, c.mode) << c.display;
    EXPECT_EQ(again.sharp_scaling, c.sharp) << c.display;
  }
}

TEST(ProfileSettings, MissingKeysReadAsTheirDefaults) {
  IniFile ini;
  ini.Parse("[display]\r\ndepth=24\r\n");
  Settings game;
  game.sound_volume = 40;  // a script's value: the file's reading replaces it
  game.gfx_shadows = false;
  ReadProfileSettings(ini, game);
  EXPECT_TRUE(game.minimal_effects);
  EXPECT_EQ(game.depth, 24);
  EXPECT_TRUE(game.vsync);
  EXPECT_EQ(game.sound_volume, 85);
  EXPECT_EQ(game.music_volume, 60);
  EXPECT_EQ(game.brightness, 100);
  EXPECT_FALSE(game.gfx_shadows);  // the session's switches are not the file's
}

// Every row the file holds: a value other than its default goes out and comes
// back, under the row's own section and key, in the file's value form.
TEST(SettingRows, EverySavedRowRoundTripsThroughTheFile) {
  for (const SettingRow& row : kSettingRows) {
    if (row.saved == kNotSaved) continue;
    Settings s;
    // Picks a legal value that differs from the default, so a key that was never written or read
    // shows up. A flag is flipped; a number takes its maximum, or its minimum if the default is
    // already the maximum. Sound volume, with default 85 and maximum 100, is tested with 100.
    const int other = row.type == SettingType::Bool ? 1 - row.def : (row.def == row.max ? row.min : row.max);
    SetSettingValue(s, row, other);
    if (row.number == &Settings::window_mode) s.fullscreen = true;  // a full-screen mode needs full screen
    IniFile ini;
    WriteProfileSettings(ini, s, kSaveAll);
    // Looks at the raw text before reading it back; a wrong key used by both the writer and the
    // reader would otherwise cancel out and pass.
    EXPECT_EQ(ini.Get(row.section, row.key), std::to_string(other)) << row.name;
    IniFile back;
    back.Parse(ini.Text());
    Settings again;
    ReadProfileSettings(back, again);
    EXPECT_EQ(SettingValue(again, row), other) << row.name;
  }
}

TEST(SettingRows, OutOfRangeFileValuesClampOrStandAsBefore) {
  struct Case {
    const char* text;
    int Settings::*field;
    int want;
  };
  // clang-format off
  const Case cases[] = {
      {"[sound]\nsound_volume=150\n",   &Settings::sound_volume, 100},
      {"[sound]\nsound_volume=-20\n",   &Settings::sound_volume, 0},
      {"[music]\nmusic_volume=abc\n",   &Settings::music_volume, 60},  // not a number: the default
      {"[display]\nbrightness=900\n",   &Settings::brightness,   200},
      {"[display]\ncontrast=-4\n",      &Settings::contrast,     0},
      {"[game]\ndiffictly=7\n",         &Settings::difficulty,   2},
      {"[display]\ndepth=24\n",         &Settings::depth,        24},   // a 16-bit device, as written
      {"[game]\nenable_blood=5\n",      &Settings::enable_blood, 5},
  };
  // clang-format on
  for (const Case& c : cases) {
    IniFile ini;
    ini.Parse(c.text);
    Settings s;
    ReadProfileSettings(ini, s);
    EXPECT_EQ(s.*c.field, c.want) << c.text;
  }
  IniFile flags;
  flags.Parse("[sound]\nenable_music=7\n");
  Settings s;
  ReadProfileSettings(flags, s);
  EXPECT_TRUE(s.enable_music);  // any non-zero number is on
}

TEST(SettingRows, EachRowIsOneSettingWithItsDefault) {
  const Settings fresh;
  for (size_t i = 0; i < std::size(kSettingRows); ++i) {
    const SettingRow& row = kSettingRows[i];
    // The default is held twice, in the row and in the initial state of Settings. Should they
    // drift apart, a fresh object and a file without the key would give different values.
    EXPECT_EQ(SettingValue(fresh, row), row.def) << row.name;
    EXPECT_TRUE(row.help != nullptr && *row.help != '\0') << row.name;
    EXPECT_LE(row.min, row.def) << row.name;
    EXPECT_LE(row.def, row.max) << row.name;
    // A row has a section exactly when it is saved, which lets the writer use the section without
    // a null check once it has skipped kNotSaved rows.
    EXPECT_EQ((row.section != nullptr), (row.saved != kNotSaved)) << row.name;
    // The lookup by field returns one row, so if two rows shared a field, at least one of them
    // would get the other's address back.
    const SettingRow* by_field = row.type == SettingType::Bool ? FindSettingRow(row.flag) : FindSettingRow(row.number);
    EXPECT_EQ(by_field, &row) << row.name << ": two rows on one field";
    for (size_t j = 0; j < i; ++j) EXPECT_STRNE(kSettingRows[j].name, row.name);
  }
  // Only the rows the file never holds go back to their defaults with the session.
  Settings s;
  // Two session switches and one saved value are moved off their defaults; the reset must touch
  // only the first two.
  s.gfx_rain = false;
  s.droppings_on = true;
  s.music_volume = 10;
  ResetSessionSettings(s);
  EXPECT_TRUE(s.gfx_rain);
  EXPECT_FALSE(s.droppings_on);
  EXPECT_EQ(s.music_volume, 10);
}

// A new file keeps the keys and order the launcher always wrote; a flag that
// was never on stays out of it.
TEST(SettingRows, ALauncherWriteOfANewFileKeepsItsKeys) {
  Settings s;
  s.vsync = false;
  s.minimal_effects = false;
  IniFile ini;
  WriteProfileSettings(ini, s, kSaveLauncher);
  // The whole text is compared, so an added key, a changed order or a different line ending fails
  // here. Volumes and brightness are absent because the launcher's save covers only some of the
  // rows.
  EXPECT_EQ(ini.Text(),
            "[display]\r\nfullscreen=0\r\nvsync=0\r\ndepth=32\r\nminimal_effects=0\r\n"
            "[sound]\r\nenable_sound=1\r\nenable_music=1\r\n[game]\r\nenable_blood=1\r\ndiffictly=0\r\n");
}
