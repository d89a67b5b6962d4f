#pragma once
// Seeded random command sequences for the in-process program tests. A step is a
// line of text ("command 40017", "down 500 500 1"), so that a sequence that broke
// something can be replayed and kept as a table of steps. Positions are in
// thousandths of the client area.
//
// Environment of a run (the CI runs the fixed seeds of each test):
//   RANDOM_COMMANDS_SEED=<n> RANDOM_COMMANDS_COUNT=<n>  that one seed, that many steps
//   RANDOM_COMMANDS_LOG=<file>     every step written to the file before it runs
//   RANDOM_COMMANDS_REPLAY=<file>  the steps of the file (one a line) instead of generated ones
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/Menu.h"
#include "tests/support/files/TinyDisk.h"
#include "tests/support/scene/ProjectRecords.h"

namespace random_commands {

// The files the dialogs are answered with: "answer file k" names the k-th. The last
// three are no ordinary files: a pipe without a writer, a link to the endless
// /dev/zero, and a project on a full disk.
inline const std::vector<std::string>& AnswerFiles() {
  static const std::vector<std::string> files{"project.kvx", "quad.obj",  "more.lin", "saved.kvx",
                                              "missing.kvx", "broken.kvx", "empty.kvx", "pipe.kvx",
                                              "zero.kvx",    "full/saved.kvx"};
  return files;
}
inline constexpr int kSavedFile = 3;
inline constexpr int kPipeFile = 7;
inline constexpr int kDeviceFile = 8;
inline constexpr int kFullDiskFile = 9;
// Whether the k-th answer file is a pipe or a device: no regular file.
inline bool IsNoRegularFile(std::size_t k) {
  return k == static_cast<std::size_t>(kPipeFile) || k == static_cast<std::size_t>(kDeviceFile);
}
inline const std::string kFullDiskProject = "\"Torvek\",\"LIN\",3,4,1,6\r\n255,2,0,#FALSE#\r\n\"Old\",0,0,\"\"\r\n"
                                            "#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\r\n0,0,0,10,10,10\r\n";

// The files of the dialogs' answers, written into the folder (again: the same files).
inline void WriteAnswerFiles(const std::filesystem::path& folder) {
  std::ofstream(folder / "project.kvx", std::ios::binary) << scene_test::EveryKindProject();
  std::ofstream(folder / "quad.obj", std::ios::binary) << "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3\nf 1 3 4\n";
  std::ofstream(folder / "more.lin", std::ios::binary)
      << "\"Torvek\",\"LIN\",3,4,1,6\n65280,2,0,#FALSE#\n\"Far\",0,0,\"\"\n#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\n"
         "200,0,0,300,100,50\n";
  std::ofstream(folder / "broken.kvx", std::ios::binary) << "\"Torvek\",\"T3\",2,4,99999999,12\n0,1\n\"x\n,,,\x01\x02";
  std::ofstream(folder / "empty.kvx", std::ios::binary);
  std::error_code ignored;
  std::filesystem::remove(folder / "pipe.kvx", ignored);
  EXPECT_EQ(::mkfifo((folder / "pipe.kvx").c_str(), 0600), 0);
  std::filesystem::remove(folder / "zero.kvx", ignored);
  std::filesystem::create_symlink("/dev/zero", folder / "zero.kvx");
}

// The answer files while it lives, "full/saved.kvx" on a tiny disk without a free
// block or inode (in a mount namespace of the test's own; where none may be made, in
// an ordinary folder).
class AnswerFolder {
 public:
  explicit AnswerFolder(const std::filesystem::path& folder) {
    WriteAnswerFiles(folder);
    const std::filesystem::path full = folder / "full";
    if (tiny_disk::EnterPrivateMounts().empty()) {
      mDisk = std::make_unique<tiny_disk::TinyDisk>(full, 8 * tiny_disk::kBlockBytes, 6);
      if (!mDisk->Mounted()) mDisk.reset();
    }
    std::filesystem::create_directories(full);
    std::ofstream(full / "saved.kvx", std::ios::binary) << kFullDiskProject;
    if (mDisk) {
      mDisk->FillBlocks();
      mDisk->FillInodes();
    }
  }
  // Whether "full/saved.kvx" lies on a full disk.
  bool DiskIsFull() const { return mDisk != nullptr; }

 private:
  std::unique_ptr<tiny_disk::TinyDisk> mDisk;
};


struct Step {
  std::string verb;
  std::vector<int> args;

  int Arg(std::size_t i) const { return i < args.size() ? args[i] : 0; }
  std::string Text() const {
    std::string text = verb;
    for (const int a : args) text += " " + std::to_string(a);
    return text;
  }
  static Step Parse(const std::string& line) {
    std::istringstream in(line);
    Step step;
    in >> step.verb;
    for (int a = 0; in >> a;) step.args.push_back(a);
    return step;
  }
};

inline std::vector<Step> ParseSteps(const std::vector<std::string>& lines) {
  std::vector<Step> steps;
  for (const std::string& line : lines) {
    if (!line.empty()) steps.push_back(Step::Parse(line));
  }
  return steps;
}

struct RunPlan {
  std::vector<std::uint32_t> seeds;
  int count = 0;
};

// The fixed seeds and count, or the one seed and count of the environment.
inline RunPlan PlanFromEnvironment(std::vector<std::uint32_t> seeds, int count) {
  const char* seed = std::getenv("RANDOM_COMMANDS_SEED");
  const char* steps = std::getenv("RANDOM_COMMANDS_COUNT");
  if (seed != nullptr) seeds = {static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))};
  if (steps != nullptr) count = std::atoi(steps);
  return {seeds, count};
}

inline std::optional<std::vector<Step>> ReplayFromEnvironment() {
  const char* file = std::getenv("RANDOM_COMMANDS_REPLAY");
  if (file == nullptr) return std::nullopt;
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return ParseSteps(lines);
}

// A uniform pick from the generator.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : mEngine(seed) {}
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
  bool Chance(int percent) { return Between(0, 99) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& values) {
    return values.at(static_cast<std::size_t>(Between(0, static_cast<int>(values.size()) - 1)));
  }

 private:
  std::mt19937 mEngine;
};

// The steps a generator has planned and not yet handed out, with the plans that
// every program shares. Positions are thousandths of the client area.
class StepQueue {
 public:
  bool Empty() const { return mSteps.empty(); }
  Step Next() {
    Step step = mSteps.front();
    mSteps.pop_front();
    return step;
  }
  void Clear() { mSteps.clear(); }
  void Push(std::string verb, std::vector<int> args) { mSteps.push_back(Step{std::move(verb), std::move(args)}); }

  // "answer 0" OK, "answer 1" Cancel, "answer 2 k" the k-th of AnswerFiles, "answer 3 c" a colour.
  void PushFileAnswer(Dice& dice) {
    if (dice.Chance(15)) return Push("answer", {1});
    Push("answer", {2, dice.Chance(50) ? 0 : dice.Between(0, static_cast<int>(AnswerFiles().size()) - 1)});
  }
  // Mostly the file that is read back, now and then a pipe, a device or the full disk.
  void PushSaveAnswer(Dice& dice) {
    static const std::vector<int> others{kPipeFile, kDeviceFile, kFullDiskFile};
    Push("answer", {2, dice.Chance(75) ? kSavedFile : dice.Pick(others)});
  }
  void PushColourAnswer(Dice& dice) {
    Push("answer", dice.Chance(80) ? std::vector<int>{3, dice.Between(0, 0xFFFFFF)} : std::vector<int>{1});
  }
  // A drag with one button from the point, shift or control now and then.
  void PushDrag(Dice& dice, int x, int y) {
    static const std::vector<int> buttons{0x0001, 0x0002, 0x0010};  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    int flags = dice.Pick(buttons);
    if (dice.Chance(25)) flags |= 0x0004;  // MK_SHIFT
    if (dice.Chance(25)) flags |= 0x0008;  // MK_CONTROL
    Push("down", {x, y, flags});
    for (int n = dice.Between(1, 5); n > 0; --n) {
      x += dice.Between(-300, 300);
      y += dice.Between(-300, 300);
      Push("move", {x, y, flags});
    }
    Push("up", {x, y, 0});
  }
  // Whole notches and now and then part of one, with shift or control.
  void PushWheel(Dice& dice) {
    int flags = 0;
    if (dice.Chance(30)) flags |= 0x0004;
    if (dice.Chance(30)) flags |= 0x0008;
    Push("wheel", {dice.Between(-3, 3) * 120 + (dice.Chance(10) ? dice.Between(-60, 60) : 0), flags});
  }

 private:
  std::deque<Step> mSteps;
};

// Every command item of the menu that can be clicked (not grayed), but the one left out.
inline void CollectClickable(const win::Menu& menu, std::uint32_t leftOut, std::vector<std::uint32_t>& commands) {
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const win::Menu::Item& item = *menu.ItemAt(i);
    if (item.popup) {
      CollectClickable(*item.popup, leftOut, commands);
    } else if (item.kind != win::MenuItemKind::Separator && !item.grayed && item.command != leftOut) {
      commands.push_back(item.command);
    }
  }
}

// The seeds of the plan (or of the environment), each from a fresh start, until one fails.
inline void RunSeeds(std::vector<std::uint32_t> seeds, int count, const std::function<void()>& restart,
                     const std::function<void(std::uint32_t, int)>& run) {
  const RunPlan plan = PlanFromEnvironment(std::move(seeds), count);
  for (const std::uint32_t seed : plan.seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    restart();
    run(seed, plan.count);
    if (::testing::Test::HasFailure()) return;
  }
}

// Runs the steps one by one (next gives the next step, or none at the end), each
// followed by check; stops at the first failure and prints the steps that led to it.
inline void RunSteps(const std::function<std::optional<Step>()>& next, const std::function<void(const Step&)>& run,
                     const std::function<void(const Step&)>& check) {
  std::vector<Step> done;
  std::ofstream log;
  if (const char* file = std::getenv("RANDOM_COMMANDS_LOG")) log.open(file);
  while (const std::optional<Step> step = next()) {
    done.push_back(*step);
    if (log.is_open()) log << step->Text() << std::endl;
    run(*step);
    check(*step);
    if (::testing::Test::HasFailure()) {
      std::string steps;
      for (const Step& s : done) steps += "  " + s.Text() + "\n";
      ADD_FAILURE() << "after step " << done.size() << ":\n" << steps;
      return;
    }
  }
}

// The generated steps of a seed, count of them, drawn when asked for as the state then is.
inline std::function<std::optional<Step>()> Generated(std::uint32_t seed, int count,
                                                      const std::function<Step(Dice&)>& generate) {
  auto dice = std::make_shared<Dice>(seed);
  auto left = std::make_shared<int>(count);
  return [=]() -> std::optional<Step> {
    if ((*left)-- <= 0) return std::nullopt;
    return generate(*dice);
  };
}

// The steps of a list, in order.
inline std::function<std::optional<Step>()> Listed(std::vector<Step> steps) {
  auto list = std::make_shared<std::vector<Step>>(std::move(steps));
  auto at = std::make_shared<std::size_t>(0);
  return [=]() -> std::optional<Step> {
    if (*at >= list->size()) return std::nullopt;
    return (*list)[(*at)++];
  };
}

}  // namespace random_commands
