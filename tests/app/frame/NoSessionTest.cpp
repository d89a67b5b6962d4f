// Without a window session the frame cannot register its class or make windows:
// it says so and the start-up stops.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "platform/win/Application.h"

namespace frame_test {
namespace {

TEST(NoSession, ClassAndProgressWindowFailuresAreReported) {
  ASSERT_FALSE(win::UiAvailable());
  TempRunFolder folder(SettingsFile{}.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(app.LoadSettings());
  EXPECT_FALSE(app.CreateMainWindow());
  EXPECT_EQ(app.GetMainWindow(), nullptr);
  EXPECT_FALSE(app.Initialize());

  EXPECT_FALSE(app.CreateProgressWindow(L"Saving model... Please wait."));
  EXPECT_EQ(app.mProgressWindow, nullptr);

  std::vector<std::wstring> texts;
  for (const win::ShownDialog& shown : script.Shown()) {
    EXPECT_EQ(shown.kind, win::DialogKind::MessageBox);
    EXPECT_FALSE(shown.hasOwner);
    EXPECT_FALSE(shown.caption.has_value());
    texts.push_back(shown.text);
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"RegisterClass Failed.", L"RegisterClass Failed.",
                                              L"CreateWindow Failed."}));
}

}  // namespace
}  // namespace frame_test
