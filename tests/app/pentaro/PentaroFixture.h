#pragma once
// Pentaro in-process: Qt's offscreen platform, the headless GPU device and
// scripted dialogs, in a fresh folder holding "Pentaro.fx", "config.cfg" and the
// project files of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "legacy/Pentaro.h"
#include "platform/win/DialogScript.h"
#include "platform/win/Messages.h"

namespace pentaro::testing {

std::string Lines(std::initializer_list<std::string> lines);
// One red triangle of the file's horizontal plane, 20 wide, around the origin.
std::string RedTriangleFile();
// A T3, a LIN and a BLKKVX record.
std::string ThreeKindsFile();

class PentaroTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteConfig(std::uint32_t language);
  std::filesystem::path WriteFile(const std::string& name, const std::string& text) const;
  // Window, menus, device and the first open of the text as a file, through the entry's steps.
  void Start(const std::string& fileText, std::uint32_t language = 2);

  win::MessageResult Send(win::Message message);
  win::MessageResult Command(std::uint32_t command);
  void Mouse(win::MessageKind kind, int x, int y, std::uint32_t keyFlags = 0);
  void Wheel(int delta, std::uint32_t keyFlags);
  bool Checked(std::uint32_t command) const;
  // Takes every waiting message; true when WM_QUIT was among them.
  bool DrainMessages();

  ViewerState& State() { return program->state; }

  std::unique_ptr<Pentaro> program = std::make_unique<Pentaro>();
  std::unique_ptr<win::DialogScript> script = std::make_unique<win::DialogScript>();
  std::filesystem::path folder;

 private:
  std::filesystem::path mPrevious;
};

}  // namespace pentaro::testing
