#pragma once
// Names that are no regular file, for the tests of every place that opens a file
// a user or another file names: a folder, links to the endless /dev/zero and the
// empty /dev/null, a pipe without a writer (opening it waits) and a pipe whose
// writer sends nothing (reading it waits). WithinSeconds runs a call that must
// return at once; one still waiting fails the test, and the pipes are then given
// writers that close, so that the test goes on (a call that still does not return,
// reading a device without end, ends the test program).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

class NotRegularFiles {
 public:
  // The names "folder", "zero", "null", "pipe" and "fed pipe" with the extension (".kvx"), in the folder.
  NotRegularFiles(const std::filesystem::path& folder, const std::string& extension) {
    const auto name = [&](const char* stem) { return folder / (stem + extension); };
    std::filesystem::create_directory(name("folder"));
    std::filesystem::create_symlink("/dev/zero", name("zero"));
    std::filesystem::create_symlink("/dev/null", name("null"));
    mPipes = {name("pipe"), name("fed pipe")};
    for (const auto& pipe : mPipes) EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
    mFedWriter = ::open(mPipes[1].c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(mFedWriter, 0);
    mPaths = {name("folder"), name("zero"), name("null"), mPipes[0], mPipes[1]};
  }
  ~NotRegularFiles() {
    if (mFedWriter >= 0) ::close(mFedWriter);
  }
  NotRegularFiles(const NotRegularFiles&) = delete;
  NotRegularFiles& operator=(const NotRegularFiles&) = delete;

  const std::vector<std::filesystem::path>& Paths() const { return mPaths; }

  // Runs the call; see the head of the file.
  template <class Call>
  auto WithinSeconds(const std::string& what, Call call) -> decltype(call()) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return running.get();
    ADD_FAILURE() << what << ": still waiting or reading after 10 seconds";
    Release();
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return running.get();
    std::fprintf(stderr, "%s: reads without end; the test program stops\n", what.c_str());
    std::_Exit(1);
  }

 private:
  // Whatever waits on a pipe goes on: a writer comes and goes, the idle one closes.
  void Release() {
    for (const auto& pipe : mPipes) {
      const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    if (mFedWriter >= 0) ::close(mFedWriter);
    mFedWriter = -1;
  }

  std::vector<std::filesystem::path> mPaths;
  std::vector<std::filesystem::path> mPipes;
  int mFedWriter = -1;
};
