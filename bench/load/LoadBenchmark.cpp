// Project-file load speed. Generates a synthetic project (default 3 million
// triangles; --triangles=10000000 for the large one) and measures, side by side
// in interleaved rounds (--rounds=N, default 7; medians reported):
//   Load         Model::LoadProjectFile's record loop without a device, on fresh
//                memory: it starts --settle=S seconds (default 3) after the case
//                before it, when the system has taken back the memory freed
//                meanwhile (on a VM with free page reporting even the host)
//   LoadReusing  the same load right after another load freed its memory
//   ReadNumbers  the reading part of Load: tokens, fields and numbers only
//   SplitTokens  reading the file in large blocks and splitting it into tokens
//   IfstreamAtof std::ifstream >> token, split at commas, atof per field
// and prints Load's speed relative to the two baselines, once the cases have
// shown that they did the same work: both loads built the same records,
// elements and corners (those the generator wrote), and each reader read the
// tokens the file holds, the two that read numbers its numbers, with the same
// sum of their values as the file's own reading before the rounds gives.
// --project=FILE measures an existing project file instead.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/GeneratedProjectFile.h"
#include "bench/common/Interleaved.h"
#include "bench/common/LoadCounts.h"
#include "bench/common/SameWork.h"
#include "samples/ProjectGenerator.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectFileStream.h"
#include "scene/DataLine.h"

namespace {

std::string gProjectPath;
volatile double gSink = 0;  // keeps the measured work from being optimised away

std::unique_ptr<Model> gLoaded;
double gSettleSeconds = 3;

// What a reader read in its last run: tokens, and of each token's first
// DataLine::kFields fields those that are numbers (not empty) and the sum of
// their values, each rounded to float as the reader keeps it.
struct ReadCounts {
  std::uint64_t tokens = 0;
  std::uint64_t numbers = 0;
  double sum = 0;
};
ReadCounts gFile, gNumbersRead, gTokensSplit, gAtofRead;
bench::LoadCounts gLoadCounts, gReusingCounts;

// Untimed before Load: the memory freed so far goes back to the system.
void Settle() { std::this_thread::sleep_for(std::chrono::duration<double>(gSettleSeconds)); }

void Load() {
  gLoaded = std::make_unique<Model>();
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(*gLoaded, gProjectPath, sceneMax, sceneMin, nullptr);
  gSink = gSink + static_cast<double>(gLoaded->objects.size());
}

// Untimed before LoadReusing: a load whose memory is freed just before.
void LoadAndFree() {
  Load();
  gLoaded.reset();
}

// The reading part of Load alone: tokens split into fields and read as numbers,
// without building objects.
void ReadNumbers() {
  ProjectFileStream tokens(gProjectPath);
  ReadCounts read;
  while (const projectfile::DataLine* line = tokens.ReadLine()) {
    ++read.tokens;
    read.numbers += line->FieldCount();
    for (std::size_t field = 1; field <= line->FieldCount(); ++field) read.sum += line->Float(field);
  }
  gNumbersRead = read;
  gSink = gSink + read.sum;
}

void SplitTokens() {
  static std::vector<char> block(std::size_t{1} << 20);
  std::FILE* file = std::fopen(gProjectPath.c_str(), "rb");
  if (file == nullptr) return;
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t tokens = 0;
  bool inToken = false;
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      const char c = block[i];
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      tokens += !space && !inToken;
      inToken = !space;
    }
  }
  std::fclose(file);
  gTokensSplit.tokens = tokens;
  gSink = gSink + static_cast<double>(tokens);
}

// Every field is converted; the first DataLine::kFields of a token count.
void IfstreamAtof() {
  std::ifstream in(gProjectPath);
  std::string token;
  double rest = 0;
  ReadCounts read;
  while (in >> token) {
    ++read.tokens;
    std::size_t start = 0, numbers = 0;
    while (start < token.size()) {
      const std::size_t comma = std::min(token.find(',', start), token.size());
      if (comma > start) {
        const double value = std::atof(token.substr(start, comma - start).c_str());
        (++numbers <= projectfile::DataLine::kFields ? read.sum : rest) += static_cast<float>(value);
      }
      start = comma + 1;
    }
    read.numbers += std::min(numbers, projectfile::DataLine::kFields);
  }
  gAtofRead = read;
  gSink = gSink + read.sum + rest;
}

// The file's own reading, once before the rounds and in a way of its own: the
// whole file, split at blanks and commas, strtod per field.
ReadCounts ReadTheFile() {
  std::ifstream in(gProjectPath, std::ios::binary);
  std::string text(std::filesystem::file_size(gProjectPath), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  ReadCounts file;
  std::size_t fields = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (blank(text[at])) {
      ++at;
      fields = 0;
      continue;
    }
    if (at == 0 || blank(text[at - 1])) ++file.tokens;
    const std::size_t end = std::min(text.find_first_of(", \t\n\v\f\r", at), text.size());
    if (end > at && fields++ < projectfile::DataLine::kFields) {
      ++file.numbers;
      file.sum += static_cast<float>(std::strtod(std::string(text, at, end - at).c_str(), nullptr));
    }
    at = end < text.size() && text[end] == ',' ? end + 1 : end;
  }
  return file;
}

// The last runs of the cases did the same work: the loads built the same
// records, elements and corners (the elements the generator wrote, if it
// wrote the file), each reader read the file's tokens and, where it reads
// numbers, its numbers with their sum. The case that falls short is named.
bool SameWork(const samples::GeneratedProject* written) {
  const std::string load = gLoadCounts.Text();
  std::printf("loads: %s; the file: %llu tokens, %llu numbers in their first %zu fields, their sum %.17g\n",
              load.c_str(), static_cast<unsigned long long>(gFile.tokens), static_cast<unsigned long long>(gFile.numbers),
              projectfile::DataLine::kFields, gFile.sum);
  const std::uint64_t elements = written != nullptr
                                     ? written->triangles + written->segments + written->blocks + written->points
                                     : gLoadCounts.elements;
  const auto sameTokens = [](const char* name, const ReadCounts& read) {
    return bench::SameWork(read.tokens == gFile.tokens && read.tokens > 0, name, "%llu tokens, the file %llu",
                           static_cast<unsigned long long>(read.tokens), static_cast<unsigned long long>(gFile.tokens));
  };
  const auto sameNumbers = [&](const char* name, const ReadCounts& read) {
    return sameTokens(name, read) &&
           bench::SameWork(read.numbers == gFile.numbers && read.sum == gFile.sum, name,
                           "%llu numbers of sum %.17g, the file %llu of sum %.17g",
                           static_cast<unsigned long long>(read.numbers), read.sum,
                           static_cast<unsigned long long>(gFile.numbers), gFile.sum);
  };
  return bench::SameWork(gLoadCounts.elements == elements && elements > 0, "Load",
                         "%s, the file %llu elements", load.c_str(), static_cast<unsigned long long>(elements)) &&
         bench::SameWork(gReusingCounts == gLoadCounts, "LoadReusing", "%s, Load %s", gReusingCounts.Text().c_str(),
                         load.c_str()) &&
         sameNumbers("ReadNumbers", gNumbersRead) && sameTokens("SplitTokens", gTokensSplit) &&
         sameNumbers("IfstreamAtof", gAtofRead);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t triangles = 3000000;
  int rounds = 7;
  std::string only;  // one case alone, for profiling
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--triangles=", 12) == 0) {
      triangles = std::strtoull(argv[i] + 12, nullptr, 10);
    } else if (std::strncmp(argv[i], "--project=", 10) == 0) {
      gProjectPath = argv[i] + 10;
    } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else if (std::strncmp(argv[i], "--settle=", 9) == 0) {
      gSettleSeconds = std::max(0.0, std::atof(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr, "usage: %s [--triangles=N | --project=FILE] [--rounds=N] [--settle=S] [--only=CASE]\n", argv[0]);
      return 2;
    }
  }

  std::unique_ptr<bench::GeneratedProjectFile> generated;
  if (gProjectPath.empty()) {
    samples::ProjectOptions options;
    options.triangles = triangles;
    generated = std::make_unique<bench::GeneratedProjectFile>("bench-load-" + std::to_string(triangles), options);
    if (!generated->Written()) return 1;
    gProjectPath = generated->Path();
    std::printf("generated %llu triangles, %llu blocks\n", static_cast<unsigned long long>(generated->Project().triangles),
                static_cast<unsigned long long>(generated->Project().blocks));
  }
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(gProjectPath, error);
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", gProjectPath.c_str());
    return 1;
  }
  std::printf("project: %s, %.1f MB; %d interleaved rounds after one warm-up round\n", gProjectPath.c_str(),
              static_cast<double>(bytes) / 1e6, rounds);
  std::printf("Load starts on fresh memory, %.1f s after the case before it; LoadReusing right after a load\n",
              gSettleSeconds);
  gFile = ReadTheFile();

  std::vector<bench::Case> cases = {
      {"Load", Load, [] { gLoadCounts = bench::CountsOf(*gLoaded); gLoaded.reset(); }, Settle},
      {"LoadReusing", Load, [] { gReusingCounts = bench::CountsOf(*gLoaded); gLoaded.reset(); }, LoadAndFree},
      {"ReadNumbers", ReadNumbers},
      {"SplitTokens", SplitTokens},
      {"IfstreamAtof", IfstreamAtof},
  };
  if (!only.empty()) {
    std::erase_if(cases, [&](const bench::Case& c) { return c.name != only; });
    bench::PrintTimings(bench::RunInterleaved(cases, rounds));
    return 0;
  }
  const std::vector<bench::Timing> timings = bench::RunInterleaved(cases, rounds);
  if (!SameWork(generated != nullptr ? &generated->Project() : nullptr)) return 1;
  bench::PrintTimings(timings);
  for (const bench::Timing& timing : timings) {
    std::printf("%-24s %8.1f MB/s\n", timing.name.c_str(), static_cast<double>(bytes) / 1e6 / timing.median);
  }

  const double load = bench::Find(timings, "Load").median;
  const double reusing = bench::Find(timings, "LoadReusing").median;
  const double numbers = bench::Find(timings, "ReadNumbers").median;
  const double split = bench::Find(timings, "SplitTokens").median;
  const double baseline = bench::Find(timings, "IfstreamAtof").median;
  std::printf("Load speed / read+split speed: %.2f (target at least 0.5)\n", split / load);
  std::printf("Load speed / ifstream+atof speed: %.1f (target at least 10)\n", baseline / load);
  std::printf("LoadReusing speed / read+split speed: %.2f, / ifstream+atof speed: %.1f\n", split / reusing,
              baseline / reusing);
  std::printf("Load on fresh memory / LoadReusing: %.2f times the time\n", load / reusing);
  std::printf("reading part alone: / read+split %.2f, / ifstream+atof %.1f\n", split / numbers, baseline / numbers);
  return 0;
}
