/*
 * Gives a test its own empty folder under the system's temporary directory, created in SetUp and
 * deleted with its contents in TearDown.
 */
#pragma once
// A scratch folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised test names carry slashes
    // The process id keeps parallel runs of the same test apart.
    dir_ = std::filesystem::temp_directory_path() / ("ferrodune_" + name + "_" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};
