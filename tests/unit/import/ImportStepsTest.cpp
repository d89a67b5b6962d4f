// The import's steps against Assimp's own: the file read by Assimp with all of
// the import's steps, and read by the import (Assimp's steps but the face
// normals, tangents and join, those run after it), must give the same scene,
// vertex for vertex and index for index. On generated models that give the join
// work, and on every model of the assimp-testmodels package.
#include <gtest/gtest.h>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/scene.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "scene/ImportSteps.h"
#include "scene/ModelImport.h"
#include "scene/VertexJoin.h"
#include "tests/support/import/GeneratedModels.h"
#include "tests/support/import/SceneDifference.h"

namespace import_test {
namespace {

const std::filesystem::path TestModels = "/usr/share/assimp/models";

// The two readings of one file.
struct Readings {
  Assimp::Importer reference;
  const aiScene* expected = nullptr;  // all steps by Assimp
  std::unique_ptr<aiScene> joined;    // the import's reading
};

std::unique_ptr<Readings> Read(const std::filesystem::path& file) {
  auto readings = std::make_unique<Readings>();
  readings->expected = readings->reference.ReadFile(file.string(), ModelImportFlags);
  readings->joined = import::ReadModelScene(file.string());
  return readings;
}

class GeneratedFolder {
 public:
  GeneratedFolder()
      : mPath(std::filesystem::temp_directory_path() / ("vertex-join-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(mPath);
  }
  ~GeneratedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  GeneratedFolder(const GeneratedFolder&) = delete;
  GeneratedFolder& operator=(const GeneratedFolder&) = delete;
  std::filesystem::path operator/(const char* name) const { return mPath / name; }

 private:
  std::filesystem::path mPath;
};

unsigned Corners(const aiScene& scene) {
  unsigned corners = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    for (unsigned f = 0; f < scene.mMeshes[m]->mNumFaces; ++f) corners += scene.mMeshes[m]->mFaces[f].mNumIndices;
  }
  return corners;
}

unsigned Vertices(const aiScene& scene) {
  unsigned vertices = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) vertices += scene.mMeshes[m]->mNumVertices;
  return vertices;
}

// How many vertices of the mesh lie at exactly this position.
unsigned At(const aiMesh& mesh, const aiVector3D& position) {
  return static_cast<unsigned>(std::count(mesh.mVertices, mesh.mVertices + mesh.mNumVertices, position));
}

TEST(ImportStepsTest, GeneratedModelsReadAsAssimpsStepsReadThem) {
  const GeneratedFolder folder;
  const auto fan = [&](const char* name, FanShape shape) {
    return [&folder, name, shape] {
      const auto path = folder / name;
      WriteFile(path, FanObj(shape));
      return path;
    };
  };
  FanShape rough, roughNormals, roughTextured, flat, flatTextured;
  roughNormals.normals = true;
  roughTextured.textureCoords = true;
  roughTextured.triangles = 4000;
  flat.flat = true;
  flatTextured.flat = flatTextured.textureCoords = flatTextured.normals = true;
  const auto written = [&](const char* name, void (*write)(const std::filesystem::path&)) {
    return [&folder, name, write] {
      const auto path = folder / name;
      write(path);
      return path;
    };
  };
  // What each file must show in Assimp's own result, so that the case tests
  // what it is meant to: at least so many of its corners joined.
  const struct {
    const char* name;
    std::function<std::filesystem::path()> write;
    unsigned joinedAtLeast;
  } cases[] = {
      {"fan of face normals (a vertex of 6000 corners, none alike)", fan("rough.obj", rough), 0},
      {"fan with a normal per position", fan("normals.obj", roughNormals), 11000},
      {"fan with texture coordinates (and tangents)", fan("textured.obj", roughTextured), 0},
      {"flat fan: face normals equal but for rounding", fan("flat.obj", flat), 7000},
      {"flat fan with normals and texture coordinates", fan("flat-textured.obj", flatTextured), 11000},
      {"several meshes of lines, points and two materials", written("several.obj", WriteSeveralMeshes), 3000},
      {"corners a millionth apart", written("near.obj", [](const std::filesystem::path& p) { WriteNearCorners(p); }),
       8},
      {"a corner alike to two that differ", written("normals2.obj", WriteTwoNearNormals), 3},
      {"normals that are not numbers", written("wild.obj", WriteWildNormals), 900},
      {"vertex colours", written("coloured.obj", WriteColouredFan), 2900},
      {"corners that differ in texture coordinates alone", written("atlas.obj", WriteAtlasFan), 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto readings = Read(c.write());
    ASSERT_NE(readings->expected, nullptr);
    ASSERT_NE(readings->joined, nullptr);
    std::printf("%s: %u corners, %u vertices\n", c.name, Corners(*readings->expected), Vertices(*readings->expected));
    EXPECT_GE(Corners(*readings->expected), Vertices(*readings->expected) + c.joinedAtLeast);
    EXPECT_EQ(SceneDifference(*readings->expected, *readings->joined), "");
  }
}

// The near corners join only where Assimp's map puts them in one bucket: some
// pairs join, some do not, and the join here agrees on each (the test above).
TEST(ImportStepsTest, CornersWithinTheToleranceJoinOnlyInOneBucket) {
  const GeneratedFolder folder;
  WriteNearCorners(folder / "near.obj");
  const auto readings = Read(folder / "near.obj");
  ASSERT_NE(readings->expected, nullptr);
  unsigned nearJoined = 0, nearApart = 0;
  for (unsigned m = 0; m < readings->expected->mNumMeshes; ++m) {
    const aiMesh& mesh = *readings->expected->mMeshes[m];
    std::set<std::tuple<float, float, float>> positions;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      positions.emplace(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
    }
    // Six corners at four or more places; every place but the near copies is distinct.
    nearJoined += positions.size() == mesh.mNumVertices && mesh.mNumVertices < 6;
    nearApart += mesh.mNumVertices == 6 && positions.size() == 6;
  }
  EXPECT_GT(nearJoined, 0u);
  EXPECT_GT(nearApart, 0u);
}

// Of two kept corners that both compare equal to a third, the third joins the
// newer one, as Assimp's map finds it first.
TEST(ImportStepsTest, ACornerAlikeToTwoJoinsTheNewer) {
  const GeneratedFolder folder;
  WriteTwoNearNormals(folder / "normals2.obj");
  const auto readings = Read(folder / "normals2.obj");
  ASSERT_NE(readings->expected, nullptr);
  ASSERT_EQ(readings->expected->mNumMeshes, 1u);
  const aiMesh& expected = *readings->expected->mMeshes[0];
  ASSERT_EQ(At(expected, aiVector3D(0, 0, 0)), 2u);  // the two that differ, the third joined
  ASSERT_EQ(readings->joined->mNumMeshes, 1u);
  const aiMesh& joined = *readings->joined->mMeshes[0];
  // The third triangle's corner at the centre is the second triangle's.
  EXPECT_EQ(joined.mFaces[2].mIndices[0], joined.mFaces[1].mIndices[0]);
  EXPECT_EQ(expected.mFaces[2].mIndices[0], expected.mFaces[1].mIndices[0]);
}

TEST(ImportStepsTest, NormalsThatAreNotNumbersReachTheJoin) {
  // Else the case above would not test them.
  const GeneratedFolder folder;
  WriteWildNormals(folder / "wild.obj");
  Assimp::Importer importer;
  const aiScene* read = importer.ReadFile((folder / "wild.obj").string(), ModelReadFlags);
  ASSERT_NE(read, nullptr);
  const aiMesh& mesh = *read->mMeshes[0];
  ASSERT_NE(mesh.mNormals, nullptr);
  EXPECT_TRUE(std::any_of(mesh.mNormals, mesh.mNormals + mesh.mNumVertices,
                          [](const aiVector3D& n) { return std::isnan(n.x); }));
  EXPECT_TRUE(std::any_of(mesh.mNormals, mesh.mNormals + mesh.mNumVertices,
                          [](const aiVector3D& n) { return std::isinf(n.x); }));
}

// The steps Assimp logs as it runs them ("... begin").
class StepLog final : public Assimp::LogStream {
 public:
  explicit StepLog(std::vector<std::string>& steps) : mSteps(steps) {}
  void write(const char* message) override {
    const std::string text(message);
    const std::size_t begin = text.find("Process begin");
    if (begin == std::string::npos) return;
    const std::size_t name = text.find_last_of(' ', begin - 1) + 1;
    mSteps.push_back(text.substr(name, begin + 7 - name));
  }

 private:
  std::vector<std::string>& mSteps;
};

// The steps Assimp runs of the flags on the file, in its order.
std::vector<std::string> StepsRun(const std::filesystem::path& file, unsigned flags) {
  std::vector<std::string> steps;
  Assimp::DefaultLogger::create("", Assimp::Logger::VERBOSE);
  Assimp::DefaultLogger::get()->attachStream(new StepLog(steps), Assimp::Logger::Debugging);  // the logger owns it
  Assimp::Importer importer;
  const bool read = importer.ReadFile(file.string(), flags) != nullptr;
  Assimp::DefaultLogger::kill();
  EXPECT_TRUE(read);
  return steps;
}

// The import runs the face normals, tangents and join after Assimp's reading,
// so they must be the last of the import's steps in Assimp's order, after all
// that the reading runs: no step the reading runs may see what they write.
TEST(ImportStepsTest, NormalsTangentsAndJoinAreTheLastOfTheStepsInAssimpsOrder) {
  const GeneratedFolder folder;
  FanShape textured;
  textured.triangles = 300;
  textured.textureCoords = true;
  WriteFile(folder / "fan.obj", FanObj(textured));
  for (const std::filesystem::path& file : {folder / "fan.obj", TestModels / "3DS" / "fels.3ds"}) {
    SCOPED_TRACE(file.string());
    std::vector<std::string> expected = StepsRun(file, ModelReadFlags);
    ASSERT_GE(expected.size(), 3u);  // left-handed, triangulated, sorted at least
    expected.insert(expected.end(), {"GenFaceNormalsProcess", "CalcTangentsProcess", "JoinVerticesProcess"});
    EXPECT_EQ(StepsRun(file, ModelImportFlags), expected);
  }
}

TEST(ImportStepsTest, BucketsAreThoseOfAMapMadeAndReservedForTheVertices) {
  // Small counts take the policy's first primes, larger ones its list, the last
  // one the size of the mesh of bench_import.
  for (const unsigned vertices : {1u, 2u, 3u, 5u, 6u, 7u, 12u, 13u, 14u, 97u, 98u, 1000u, 65536u, 5637894u}) {
    std::unordered_map<unsigned, int> map(vertices);
    map.reserve(vertices);
    EXPECT_EQ(import::BucketCount(vertices), map.bucket_count()) << vertices;
  }
}

TEST(ImportStepsTest, MeshWithoutFacesOrPositionsIsLeftAlone) {
  aiMesh mesh;
  mesh.mNumVertices = 3;
  mesh.mVertices = new aiVector3D[3];
  EXPECT_EQ(import::JoinIdenticalVertices(mesh), 0u);
  EXPECT_EQ(mesh.mNumVertices, 3u);
}

TEST(ImportStepsTest, IndicesBeyondTheVerticesReferToNone) {
  aiMesh mesh;
  mesh.mNumVertices = 4;
  mesh.mVertices = new aiVector3D[4]{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
  mesh.mNumFaces = 2;
  mesh.mFaces = new aiFace[2];
  for (aiFace& face : std::span(mesh.mFaces, 2)) {
    face.mNumIndices = 3;
    face.mIndices = new unsigned[3];
  }
  const unsigned first[] = {0, 1, 3}, second[] = {2, 7, 3};
  std::copy(first, first + 3, mesh.mFaces[0].mIndices);
  std::copy(second, second + 3, mesh.mFaces[1].mIndices);
  EXPECT_EQ(import::JoinIdenticalVertices(mesh), 3u);
  EXPECT_EQ(std::vector<unsigned>(mesh.mFaces[0].mIndices, mesh.mFaces[0].mIndices + 3),
            (std::vector<unsigned>{0, 1, 2}));
  EXPECT_EQ(std::vector<unsigned>(mesh.mFaces[1].mIndices, mesh.mFaces[1].mIndices + 3),
            (std::vector<unsigned>{0, ~0u, 2}));
}

// One file of the package, read in a child process so that a file on which
// Assimp itself crashes counts as one it does not read.
struct FileOutcome {
  enum { NotRead, Same, Differs, JoinFailed } kind = NotRead;
  std::string detail;
};

FileOutcome CompareInChild(const std::filesystem::path& file) {
  int channel[2];
  if (::pipe(channel) != 0) return {FileOutcome::JoinFailed, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const auto say = [&](const std::string& text) {
      for (std::size_t at = 0; at < text.size();) {
        const ssize_t put = ::write(channel[1], text.data() + at, text.size() - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
    };
    Assimp::Importer reference;
    const aiScene* expected = reference.ReadFile(file.string(), ModelImportFlags);
    say(expected != nullptr ? "read\n" : "none\n");
    const std::unique_ptr<aiScene> joined = import::ReadModelScene(file.string());
    if (expected == nullptr) {
      say(joined != nullptr ? "the import reads a file that Assimp's steps do not\ndone" : "\ndone");
    } else if (joined == nullptr) {
      say("the import gave no scene\ndone");
    } else {
      say(SceneDifference(*expected, *joined) + "\ndone");
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const bool readByAssimp = text.rfind("read\n", 0) == 0;
  if (!readByAssimp && text.rfind("none\n", 0) != 0) return {};  // Assimp's own reading crashed
  const std::string rest = text.substr(5);
  if (rest.size() < 4 || rest.compare(rest.size() - 4, 4, "done") != 0) {
    return {FileOutcome::JoinFailed, rest.empty() ? "the import's reading crashed" : rest};
  }
  std::string difference = rest.substr(0, rest.size() - 4);  // what the child said before "done"
  if (!difference.empty() && difference.back() == '\n') difference.pop_back();
  if (!difference.empty()) return {FileOutcome::Differs, difference};
  return {readByAssimp ? FileOutcome::Same : FileOutcome::NotRead, {}};
}

std::vector<std::string> PackageFolders() {
  std::vector<std::string> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(TestModels, error)) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

TEST(ImportStepsTest, ModelPackageIsInstalled) {
  ASSERT_TRUE(std::filesystem::is_directory(TestModels)) << "install the Debian package assimp-testmodels";
  EXPECT_GE(PackageFolders().size(), 40u);
}

class ImportStepsOnTestModels : public ::testing::TestWithParam<std::string> {};

// Every file of one folder of the package: those Assimp reads with the import's
// steps the import reads alike, the others it does not read either. (invalid/OutOfMemory.off is left out: it names a face count that has
// the library allocate for minutes and is read by no step here.)
TEST_P(ImportStepsOnTestModels, EveryModelReadsAsAssimpsStepsReadIt) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestModels / GetParam())) {
    if (entry.is_regular_file() && entry.path().filename() != "OutOfMemory.off") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  unsigned compared = 0;
  for (const std::filesystem::path& file : files) {
    const FileOutcome outcome = CompareInChild(file);
    EXPECT_NE(outcome.kind, FileOutcome::Differs) << file << ": " << outcome.detail;
    EXPECT_NE(outcome.kind, FileOutcome::JoinFailed) << file << ": " << outcome.detail;
    compared += outcome.kind != FileOutcome::NotRead;
  }
  std::printf("%s: %zu files, %u read by Assimp and compared\n", GetParam().c_str(), files.size(), compared);
}

// The case name: the folder's, its letters and digits.
std::string FolderCaseName(const ::testing::TestParamInfo<std::string>& folder) {
  std::string name = folder.param;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Package, ImportStepsOnTestModels, ::testing::ValuesIn(PackageFolders()), FolderCaseName);

}  // namespace
}  // namespace import_test
