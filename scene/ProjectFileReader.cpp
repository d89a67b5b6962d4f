/*
 * Reads project-file records into a model. RecordLoop walks the tokens and takes each one whose
 * field 1 is "Torvek" as a record header. It sends the record by its field 2 keyword to the first
 * object of the matching kind, and creates that object when the model has none yet. A MAX record
 * fixes the model's bounds, and every other header then refreshes the model's centre and extent. A
 * reader may hand a token back, and the loop takes it as the next header instead of reading a new
 * one. With a device, every object's buffers are built once, after the last record.
 */
#include "scene/ProjectFileReader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

#include "scene/FieldSplitter.h"
#include "scene/ProjectFileStream.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectRecordReading.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

ModelFileName SplitModelFileName(const std::string& path) {
  ModelFileName result;
  // Both separators: Windows paths and our own.
  std::string unified = path;
  for (char& c : unified) {
    if (c == '/') c = '\\';
  }
  FieldSplitter splitter(unified);
  const auto& parts = splitter.Split('\\');
  // A path made only of separators yields no parts, so name and extension both stay empty.
  if (parts.empty()) return result;
  result.name = std::string(parts.back());
  // The extension starts after the first dot, not the last. "C:/data/pit.kvx" gives name "pit.kvx"
  // and extension "kvx", while "pit.old.kvx" gives "old.kvx". A name without a dot, such as
  // "README", is its own extension.
  const std::size_t dot = result.name.find('.');
  result.extension = dot == std::string::npos ? result.name : result.name.substr(dot + 1);
  return result;
}

namespace projectfile {
namespace {

// Returns the first match in list order, so every record of one kind goes into the same object;
// null when the model has none.
ZuGeometryObject* FirstObjectOfKind(const Model& model, std::uint32_t kind) {
  for (const auto& object : model.objects) {
    if (object->mKind == kind) return object.get();
  }
  return nullptr;
}

// KindDHoles, like any kind not listed, falls to the default branch.
std::unique_ptr<ZuGeometryObject> NewObjectOfKind(std::uint32_t kind) {
  switch (kind) {
    case KindTriangles: return std::make_unique<ZuTriangles>();
    case KindLines: return std::make_unique<ZuLines>();
    case KindSurfaces: return std::make_unique<ZuSurfaces>();
    case KindBlocks: return std::make_unique<ZuBlocks>();
    case KindPoints: return std::make_unique<ZuPoints>();
    default: return std::make_unique<ZuDHoles>();
  }
}

// Kind of the keywords read by ReadRecord; 0 for the others.
std::uint32_t KindOfPlainRecord(std::string_view keyword) {
  if (keyword == "\"LIN\"") return KindLines;
  if (keyword == "\"SUP\"") return KindSurfaces;
  if (keyword == "\"BLKKVX\"") return KindBlocks;
  if (keyword == "\"PTS\"") return KindPoints;
  if (keyword == "\"SONKVX\"") return KindDHoles;
  return 0;
}

class RecordLoop {
 public:
  // The size is clamped into the int32 range for the readers. For example, a 3 GiB file gives
  // 2147483647 and a negative size gives 0.
  RecordLoop(Model& model, ProjectTokenSource& tokens, const std::string& directory, math::float3& sceneMax,
             math::float3& sceneMin, gpu::Device* device, ProgressWindow* progress)
      : mModel(model), mTokens(tokens), mDirectory(directory),
        mSceneMax(sceneMax), mSceneMin(sceneMin), mDevice(device), mProgress(progress),
        mFileSize(static_cast<std::int32_t>(
            std::clamp<std::int64_t>(tokens.Size(), 0, std::numeric_limits<std::int32_t>::max()))) {}

  // The loop stops when a read fails, or when a token ends exactly at the file's end; such a last
  // token is not examined as a header.
  void Run() {
    std::string_view token;
    bool delivered = mTokens.Read(token);
    while (delivered && !mTokens.ReachedEnd()) {
      mHeader.SetText(token);
      mHeader.Split(',');
      if (mHeader.Field(1) == "\"Torvek\"") ReadRecord();
      // A reader that consumed a token beyond its record leaves it in mHandedBack. It is moved
      // into mPending because token is only a view and needs storage that outlives the optional's
      // reset.
      if (mHandedBack) {
        mPending = std::move(*mHandedBack);
        mHandedBack.reset();
        token = mPending;
      } else {
        delivered = mTokens.Read(token);
      }
    }
    if (!mDevice) return;
    // The result of each rebuild is not looked at: an object without buffers draws nothing.
    for (const auto& object : mModel.objects) gpu::IgnoreResult(object->CreateBuffers(*mDevice));
  }

 private:
  // MAX returns before the centre update. Any other header, even an unknown keyword, reaches the
  // update at the end. The element count is field 5.
  void ReadRecord() {
    const std::string_view keyword = mHeader.Field(2);
    if (keyword == "\"MAX\"") {
      ReadMax();
      return;
    }
    const std::int32_t count = ReadInt(mHeader.Field(5));
    if (keyword == "\"T3\"") {
      ReadTriangles(count);
    } else if (keyword == "\"T3texture\"") {
      ReadTexturedTriangles(count);
    } else if (const std::uint32_t kind = KindOfPlainRecord(keyword)) {
      ReadPlainRecord(kind, count);
    } else if (keyword == "\"SONNAMES\"") {
      // Names apply only to an existing drill-hole object, which gets field 3 and the count;
      // without one the record's lines are not consumed here.
      if (ZuGeometryObject* holes = FirstObjectOfKind(mModel, KindDHoles)) {
        holes->ReadNamesRecord(mTokens, ReadInt(mHeader.Field(3)), count, mHandedBack);
      }
    }
    mModel.UpdateCentreAndExtent(mSceneMax, mSceneMin);
  }

  // boundsFixed is set first, so every later record passes fixed bounds to its reader.
  void ReadMax() {
    mModel.boundsFixed = true;
    FieldSplitter line;
    std::array<float, 3> maximum{};
    std::array<float, 3> minimum{};
    // Three lines, for x, y and z in turn, each with the maximum in field 1 and the minimum in
    // field 2.
    for (std::size_t axis = 0; axis < 3; ++axis) {
      ReadSplitLine(mTokens, line);
      maximum[axis] = ReadFloat(line.Field(1));
      minimum[axis] = ReadFloat(line.Field(2));
    }
    // The file's second and third axes are swapped. A maximum of (10, 20, 30) is stored as (10,
    // 30, 20).
    const math::float3 storedMax{maximum[0], maximum[2], maximum[1]};
    const math::float3 storedMin{minimum[0], minimum[2], minimum[1]};
    WidenBoundsByBox(storedMax, storedMin, mSceneMax, mSceneMin);
    mModel.boundsMax = storedMax;
    mModel.boundsMin = storedMin;
    MoveProgress(mProgress, mTokens);
  }

  void ReadTriangles(std::int32_t count) {
    if (ZuGeometryObject* triangles = FirstObjectOfKind(mModel, KindTriangles)) {
      // An object that exists already keeps what a failed record read into it.
      static_cast<void>(triangles->ReadRecord(mTokens, count, mModel.boundsFixed, mModel.boundsMax, mModel.boundsMin,
                                              mProgress, mFileSize));
      return;
    }
    // A new triangle object joins the model only when its first record is accepted.
    // ZuTriangles::ReadRecord refuses a record whose field 4 is "texture_yes".
    auto triangles = std::make_unique<ZuTriangles>();
    if (triangles->ReadRecord(mTokens, count, mModel.boundsFixed, mModel.boundsMax, mModel.boundsMin, mProgress,
                              mFileSize)) {
      mModel.AddObject(std::move(triangles));
    }
  }

  // Unlike plain T3, a newly created object is added whatever the record held.
  void ReadTexturedTriangles(std::int32_t count) {
    std::unique_ptr<ZuGeometryObject> created;
    ZuGeometryObject* triangles = FirstObjectOfKind(mModel, KindTriangles);
    if (!triangles) {
      created = std::make_unique<ZuTriangles>();
      triangles = created.get();
    }
    if (mDevice) {
      triangles->ReadTexturedRecord(mTokens, mDirectory, count, mModel.boundsFixed, mModel.boundsMax,
                                    mModel.boundsMin, mProgress, mFileSize, *mDevice);
    } else {
      // Without a device the free reader gets a null device, so the item is marked textured but no
      // texture is loaded.
      projectfile::ReadTexturedTriangles(static_cast<ZuTriangles&>(*triangles), mTokens, mDirectory, count,
                                         mModel.boundsFixed, mModel.boundsMax, mModel.boundsMin, mProgress, nullptr);
    }
    if (created) mModel.AddObject(std::move(created));
  }

  void ReadPlainRecord(std::uint32_t kind, std::int32_t count) {
    std::unique_ptr<ZuGeometryObject> created;
    ZuGeometryObject* object = FirstObjectOfKind(mModel, kind);
    if (!object) {
      created = NewObjectOfKind(kind);
      object = created.get();
    }
    // The object is kept whatever the record gave it.
    static_cast<void>(
        object->ReadRecord(mTokens, count, mModel.boundsFixed, mModel.boundsMax, mModel.boundsMin, mProgress, mFileSize));
    if (created) mModel.AddObject(std::move(created));
  }

  Model& mModel;
  ProjectTokenSource& mTokens;
  const std::string& mDirectory;
  math::float3& mSceneMax;
  math::float3& mSceneMin;
  gpu::Device* mDevice;
  ProgressWindow* mProgress;
  std::int32_t mFileSize;
  FieldSplitter mHeader;
  // Set by a names reader that read one token too many; the loop consumes it before reading again.
  std::optional<std::string> mHandedBack;
  // Owns the handed-back text while the loop's view points into it.
  std::string mPending;
};

}  // namespace

bool IsProjectExtension(std::string_view extension) {
  // The comparison ignores letter case, so "kvx" and "Kvx" both match.
  for (const std::string_view known : {"KVX", "TOT", "T3", "LIN", "SUP", "PTS"}) {
    if (EqualsIgnoreCase(extension, known)) return true;
  }
  return false;
}

bool IsProjectFileName(std::string_view path) {
  return IsProjectExtension(SplitModelFileName(std::string(path)).extension);
}

void ReadProjectRecords(Model& model, ProjectTokenSource& tokens, const std::string& directory,
                        math::float3& sceneMax, math::float3& sceneMin, gpu::Device* device,
                        ProgressWindow* progress) {
  RecordLoop(model, tokens, directory, sceneMax, sceneMin, device, progress).Run();
}

void LoadProjectFileWithoutDevice(Model& model, const std::string& path, math::float3& sceneMax,
                                  math::float3& sceneMin, ProgressWindow* progress) {
  // Default block size and machine-chosen workers; the page warmer comes with those.
  ProjectFileStream tokens(path);
  ReadProjectRecords(model, tokens, ProjectDirectory(path), sceneMax, sceneMin, nullptr, progress);
}

}  // namespace projectfile

void Model::LoadProjectFile(const std::string& path, math::float3& sceneMax, math::float3& sceneMin,
                            gpu::Device& device, ProgressWindow* progress) {
  ProjectFileStream tokens(path);
  projectfile::ReadProjectRecords(*this, tokens, projectfile::ProjectDirectory(path), sceneMax, sceneMin, &device,
                                  progress);
}
