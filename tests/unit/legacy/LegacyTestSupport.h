/*
 * Test helpers for the legacy viewer. TempFolderTest makes a fresh folder per test and makes it
 * the working directory for that test. FakeWindow implements ViewerWindow by recording menu items,
 * open-file requests and progress popups, and it answers dialogs from a queue. ExpectSameState
 * compares what two project readings left in a ViewerState.
 */
#pragma once
// Temporary folders, small files, a recording main window and the comparison of
// readings for the legacy viewer's tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "legacy/ViewerState.h"
#include "legacy/ViewerWindow.h"

namespace pentaro::testing {

// A fresh folder that is the current directory while the test runs.
class TempFolderTest : public ::testing::Test {
 protected:
  // The static counter gives each test in a process its own folder, and the pid keeps parallel
  // test processes apart. remove_all clears anything left under the same name.
  void SetUp() override {
    static std::atomic<int> counter{0};
    mFolder = std::filesystem::temp_directory_path() /
              ("pentaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder);
    // The previous directory is saved so TearDown can leave the folder before deleting it.
    mPrevious = std::filesystem::current_path();
    std::filesystem::current_path(mFolder);
  }
  void TearDown() override {
    std::filesystem::current_path(mPrevious);
    std::filesystem::remove_all(mFolder);
  }

  // Binary mode passes CR LF and NUL bytes unchanged. The temporary stream closes at the end of
  // the statement, so the file is complete when the path is returned.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = mFolder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::filesystem::path& path) {
    // The buffer is sized from file_size, then filled in one read.
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  const std::filesystem::path& Folder() const { return mFolder; }

 private:
  std::filesystem::path mFolder;
  std::filesystem::path mPrevious;
};

// One AppendMenuItem call, kept exactly as passed.
struct MenuItemRecord {
  ObjectPopup popup;
  std::uint32_t command;
  std::wstring caption;
  bool checked;
};

// One progress popup: its description, every SetPosition value in order, and whether its
// destructor has run.
struct PopupRecord {
  ProgressPopupDesc desc;
  std::vector<int> positions;
  bool destroyed = false;
};

class FakeWindow final : public ViewerWindow {
 public:
  WindowRect client{0, 0, 800, 600};
  WindowRect outer{100, 50, 916, 689};
  std::vector<std::optional<std::wstring>> dialogAnswers;  // taken in order; none left: cancel
  std::vector<OpenFileRequest> dialogRequests;
  std::vector<MenuItemRecord> menuItems;
  std::vector<PopupRecord> popups;
  int openPopups = 0;
  int popupsDone = 0;  // how often the reader said that its records were read

  WindowRect ClientRect() const override { return client; }
  WindowRect OuterRect() const override { return outer; }
  // Every request is recorded, even when no answer is left and the dialog reads as cancelled.
  std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest& request) override {
    dialogRequests.push_back(request);
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = dialogAnswers.front();
    dialogAnswers.erase(dialogAnswers.begin());
    return answer;
  }
  void AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption, bool checked) override {
    menuItems.push_back({popup, command, caption, checked});
  }
  // Removes every item with that command, not just the first.
  void RemoveMenuItem(std::uint32_t command) override {
    std::erase_if(menuItems, [command](const MenuItemRecord& item) { return item.command == command; });
  }
  // Fails the test if a popup is already open. The popup refers to its record by index, because
  // the vector may reallocate as it grows.
  std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) override {
    EXPECT_EQ(openPopups, 0) << "a second progress popup while one is open";
    popups.push_back({desc, {}, false});
    ++openPopups;
    return std::make_unique<Popup>(*this, popups.size() - 1);
  }
  // The reader must destroy every popup before it reports that its records were read.
  void ProgressPopupsDone() override {
    EXPECT_EQ(openPopups, 0) << "records read while a progress popup is open";
    ++popupsDone;
  }

 private:
  // Holds a reference to the FakeWindow, so it must not outlive the window.
  class Popup final : public ProgressPopup {
   public:
    Popup(FakeWindow& window, std::size_t index) : mWindow(window), mIndex(index) {}
    // Destruction is the only place where a popup is marked closed and openPopups goes down.
    ~Popup() override {
      mWindow.popups[mIndex].destroyed = true;
      --mWindow.openPopups;
    }
    void SetPosition(int position) override { mWindow.popups[mIndex].positions.push_back(position); }

   private:
    FakeWindow& mWindow;
    std::size_t mIndex;
  };
};

// Everything a project reading leaves in the state, compared field by field;
// vertices and bounds byte for byte.
inline void ExpectSameState(const ViewerState& actual, const ViewerState& expected) {
  EXPECT_EQ(actual.objectCount, expected.objectCount);
  EXPECT_EQ(actual.kindObjectCounts, expected.kindObjectCounts);
  EXPECT_EQ(actual.objectElementCounts, expected.objectElementCounts);
  EXPECT_EQ(actual.objectVertsPerElement, expected.objectVertsPerElement);
  EXPECT_EQ(actual.objectFirstVertex, expected.objectFirstVertex);
  EXPECT_EQ(actual.objectNames, expected.objectNames);
  EXPECT_EQ(actual.vertexCount, expected.vertexCount);
  // Sizes are asserted first, so memcmp never reads past the shorter vector.
  ASSERT_EQ(actual.sceneVertices.size(), expected.sceneVertices.size());
  EXPECT_EQ(std::memcmp(actual.sceneVertices.data(), expected.sceneVertices.data(),
                        expected.sceneVertices.size() * sizeof(VertexPNC)),
            0);
  // Comparing bytes makes NaN and -0 match only when their bit patterns match.
  EXPECT_EQ(std::memcmp(&actual.boundsMin, &expected.boundsMin, sizeof expected.boundsMin), 0);
  EXPECT_EQ(std::memcmp(&actual.boundsMax, &expected.boundsMax, sizeof expected.boundsMax), 0);
  EXPECT_EQ(actual.boundsFixed, expected.boundsFixed);
  EXPECT_EQ(actual.currentLine, expected.currentLine);
}

}  // namespace pentaro::testing
