#include "legacy/ProjectReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>

#include "legacy/Numbers.h"
#include "legacy/Smoothing.h"
#include "platform/util/PageWarmer.h"
#include "platform/util/Utf8.h"

namespace pentaro {
namespace {

using RecordReader = void (*)(ViewerState&, ProjectLineStream&);

// Whether the characters from position on are those of word; a position at or
// beyond the end of the line holds no character.
bool HasAt(const std::string& line, std::size_t position, std::string_view word) {
  return line.size() >= position + word.size() && line.compare(position, word.size(), word) == 0;
}

bool CharIs(const std::string& line, std::size_t position, char c) {
  return position < line.size() && line[position] == c;
}

RecordReader Dispatch(const std::string& header) {
  if (HasAt(header, 10, "T3")) return &ReadTrianglesRecord;
  if (HasAt(header, 10, "LIN")) return &ReadLinesRecord;
  if (HasAt(header, 10, "SUP")) return &ReadSurfacesRecord;
  if (HasAt(header, 10, "BLKKVX")) return &ReadBlocksRecord;
  if (HasAt(header, 10, "PTS")) return &ReadPointsRecord;
  if (HasAt(header, 10, "SONKVX")) return &ReadDrillHolesRecord;
  return nullptr;
}

// A line that may start a record: a quote first or one of the tag's first letters in place.
bool MayBeHeader(const std::string& line) {
  return CharIs(line, 0, '"') || CharIs(line, 1, 'T') || CharIs(line, 2, 'o') || CharIs(line, 3, 'r');
}

// Reads past lines that cannot be headers; currentLine is then the next one to dispatch.
void SkipStrayLines(ViewerState& state, ProjectLineStream& stream) {
  do {
    stream.ReadLine(state.currentLine);
    if (stream.ReachedEnd()) return;
  } while (!MayBeHeader(state.currentLine));
}

void ReadMaxRecord(ViewerState& state, ProjectLineStream& stream) {
  state.boundsFixed = true;
  float* maxima[3] = {&state.boundsMax.x, &state.boundsMax.y, &state.boundsMax.z};
  float* minima[3] = {&state.boundsMin.x, &state.boundsMin.y, &state.boundsMin.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float maximum = stream.FloatField();
    const float minimum = stream.RestFloat();
    if (maximum > *maxima[axis]) *maxima[axis] = maximum;
    if (minimum < *minima[axis]) *minima[axis] = minimum;
  }
}

void ReadRecords(ViewerState& state, ProjectLineStream& stream) {
  while (!stream.ReachedEnd()) {
    if (const RecordReader reader = Dispatch(state.currentLine)) {
      reader(state, stream);
      stream.ReadLine(state.currentLine);
    } else {
      SkipStrayLines(state, stream);
    }
    state.objectCount = std::accumulate(state.kindObjectCounts.begin(), state.kindObjectCounts.end(), 0);
  }
}

std::int32_t SaturatedInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void RefreshWindowGeometry(ViewerState& state) {
  if (!state.windowHandle) return;
  const WindowRect client = state.windowHandle->ClientRect();
  state.windowWidth = static_cast<std::uint32_t>(client.right) - static_cast<std::uint32_t>(client.left);
  state.windowHeight = static_cast<std::uint32_t>(client.bottom) - static_cast<std::uint32_t>(client.top);
  state.windowRect = state.windowHandle->OuterRect();
}

// No loading popup stays once the records are read.
void EndLoadProgress(ViewerState& state) {
  state.progressBar.reset();
  if (state.windowHandle) state.windowHandle->ProgressPopupsDone();
}

template <class List>
void Truncate(List& list, std::size_t size) {
  if (list.size() > size) list.resize(size);
}

// The objects as an open found them. Restore puts them back when the open
// cannot finish (memory ran out): the objects it added go with their menu
// items and command numbers, their vertices are freed and the bounds return.
// Nothing in it needs memory but the smaller copy of the vertices, which is
// left out where it does not fit.
class SceneBefore {
 public:
  explicit SceneBefore(const ViewerState& state)
      : mObjects(state.objectVertsPerElement.size()),
        mVertexCount(state.vertexCount),
        mObjectCount(state.objectCount),
        mKindObjectCounts(state.kindObjectCounts),
        mNextObjectCommand(state.nextObjectCommand),
        mNextTransparencyCommand(state.nextTransparencyCommand),
        mBoundsMin(state.boundsMin),
        mBoundsMax(state.boundsMax),
        mBoundsFixed(state.boundsFixed) {}

  void Restore(ViewerState& state) const {
    EndLoadProgress(state);
    const std::size_t itemObjects = ObjectsBeforeVisibilityCommand(state.nextObjectCommand);
    for (std::size_t k = mObjects; k < itemObjects && state.windowHandle; ++k) {
      state.windowHandle->RemoveMenuItem(VisibilityCommandOf(k));
      const std::int32_t perElement = k < state.objectVertsPerElement.size() ? state.objectVertsPerElement[k] : 0;
      // Triangles and blocks also have an item in the Transparent popup.
      if (perElement == 3 || perElement == 36) state.windowHandle->RemoveMenuItem(TransparencyCommandOf(k));
    }
    Truncate(state.objectElementCounts, mObjects);
    Truncate(state.objectVertsPerElement, mObjects);
    Truncate(state.objectFirstVertex, mObjects);
    Truncate(state.objectVisible, mObjects);
    Truncate(state.objectTransparent, mObjects);
    Truncate(state.objectNames, mObjects);
    Truncate(state.sceneVertices, static_cast<std::size_t>(std::max(mVertexCount, 0)));
    // The room the open took goes back to the system (where a smaller copy fits).
    if (state.sceneVertices.capacity() / 2 > state.sceneVertices.size()) state.sceneVertices.shrink_to_fit();
    state.smoothingArrays = {};
    state.vertexCount = mVertexCount;
    state.objectCount = mObjectCount;
    state.kindObjectCounts = mKindObjectCounts;
    state.nextObjectCommand = mNextObjectCommand;
    state.nextTransparencyCommand = mNextTransparencyCommand;
    state.boundsMin = mBoundsMin;
    state.boundsMax = mBoundsMax;
    state.boundsFixed = mBoundsFixed;
  }

 private:
  std::size_t mObjects;
  std::int32_t mVertexCount;
  std::int32_t mObjectCount;
  std::array<std::int32_t, ObjectKindCount> mKindObjectCounts;
  std::uint32_t mNextObjectCommand;
  std::uint32_t mNextTransparencyCommand;
  math::float3 mBoundsMin;
  math::float3 mBoundsMax;
  bool mBoundsFixed;
};

HResult ReadProjectFile(ViewerState& state, const std::filesystem::path& path,
                        const VertexBufferMaker& makeVertexBuffer, std::size_t blockBytes, bool& smoothed) {
  ProjectLineStream stream(blockBytes);
  if (!stream.Open(path)) return E_Fail;
  const std::unique_ptr<PageWarmer> warmer = PageWarmer::ForFile(static_cast<std::int64_t>(stream.RemainingBytes()));
  stream.SetPageWarmer(warmer.get());
  stream.ReadLine(state.currentLine);
  if (!HasAt(state.currentLine, 1, "Torvek")) return E_Fail;

  state.boundsFixed = false;
  if (HasAt(state.currentLine, 10, "MAX")) {
    ReadMaxRecord(state, stream);
    stream.ReadLine(state.currentLine);
  }
  ReadRecords(state, stream);
  EndLoadProgress(state);
  stream.Close();

  if (state.smoothOnOpen) {
    smoothed = true;
    SmoothTriangleNormals(state);
  }
  if (makeVertexBuffer) {
    const HResult result = makeVertexBuffer(state);
    if (gpu::Failed(result)) return result;
  }
  state.worldMatrix = math::MatrixIdentity();
  FitCameraToBounds(state);
  return 0;
}

}  // namespace

HResult OpenProjectFile(ViewerState& state, const VertexBufferMaker& makeVertexBuffer, std::size_t blockBytes) {
  RefreshWindowGeometry(state);

  std::wstring path;
  if (!state.commandLine.empty()) {
    path = std::move(state.commandLine);
    state.commandLine.clear();
  } else {
    if (!state.windowHandle) return 0;
    OpenFileRequest request;
    request.filters = {{L"*.*", L"*.*"}, {L"Torvek(*.KVX)", L"*.KVX"}};
    request.filterIndex = 2;
    const std::optional<std::wstring> chosen = state.windowHandle->ShowOpenFileDialog(request);
    if (!chosen) return 0;
    path = *chosen;
  }

  // An open that runs out of memory (the vertex buffer's too) or cannot take
  // its path fails as a file that cannot be read: the scene stays as it was.
  const SceneBefore before(state);
  bool smoothed = false;
  const auto restore = [&] {
    before.Restore(state);
    // The smoothing of the open reaches the earlier objects too: their buffer
    // follows where there is memory for it (the open is reported as failed).
    if (smoothed && makeVertexBuffer && state.vertexCount > 0) {
      try {
        // The open has failed already; its own result is the one reported.
        gpu::IgnoreResult(makeVertexBuffer(state));
      } catch (const std::bad_alloc&) {
      }
    }
  };
  try {
    const HResult result =
        ReadProjectFile(state, std::filesystem::path(util::ToUtf8(path)), makeVertexBuffer, blockBytes, smoothed);
    if (result == gpu::E_OutOfMemory) restore();
    return result;
  } catch (const std::exception&) {
    restore();
    return E_Fail;
  }
}

void CreateLoadProgressBar(ViewerState& state, const std::wstring& caption) {
  state.progressBar.reset();
  if (!state.windowHandle) return;
  ProgressPopupDesc desc;
  desc.caption = caption;
  desc.width = 350;
  desc.height = 50;
  // Centred on the client size from the screen's origin; kept on the screen when the client is smaller.
  desc.x = static_cast<int>(std::max<std::int64_t>(0, (std::int64_t{state.windowWidth} - desc.width) / 2));
  desc.y = static_cast<int>(std::max<std::int64_t>(0, (std::int64_t{state.windowHeight} - desc.height) / 2));
  desc.rangeMin = 0;
  desc.rangeMax = 100;
  desc.step = 1;
  desc.barColour = 0x0000FF00u;  // pure green
  state.progressBar = state.windowHandle->CreateProgressPopup(desc);
}

void FitCameraToBounds(ViewerState& state) {
  const math::float3& lo = state.boundsMin;
  const math::float3& hi = state.boundsMax;
  // Bounds still at their New values (no vertex, no MAX record) leave the camera as it is.
  const auto unset = [](float low, float high) { return low == EmptyBoundsMin && high == EmptyBoundsMax; };
  if (unset(lo.x, hi.x) || unset(lo.y, hi.y) || unset(lo.z, hi.z)) return;
  state.sceneSize = ((hi.z - lo.z) + (hi.y - lo.y) + (hi.x - lo.x)) * 0.33333334f;
  state.cameraDistance = 2.0f * state.sceneSize;
  state.cameraElevation = 45.0f;
  state.cameraTarget = (lo + hi) * 0.5f;
  const float reach = (hi.x - lo.x) + (hi.y - lo.y) + state.cameraDistance;
  state.farPlane = SaturatedInt(25.0 * static_cast<double>(SaturatedInt(std::trunc(reach))));
  const float aspect =
      state.windowHeight == 0 ? 1.0f : static_cast<float>(state.windowWidth) / static_cast<float>(state.windowHeight);
  state.projectionMatrix = math::MatrixPerspectiveFovLH(0.7853982f, aspect, 0.1f, static_cast<float>(state.farPlane));
}

void ClearSceneState(ViewerState& state) {
  state.cameraSpin = 0.0f;
  state.lightSpin = 0.0f;
  state.dragSpin = false;
  state.opaqueRasterizerDesc.fillMode = gpu::FillMode::Solid;
  state.transparentRasterizerDesc.fillMode = gpu::FillMode::Solid;
  state.opaqueRasterizerDesc.cullMode = gpu::CullMode::None;
  state.transparentRasterizerDesc.cullMode = gpu::CullMode::Back;
  state.nextObjectCommand = FirstObjectCommand;
  state.nextTransparencyCommand = FirstTransparencyCommand;
  state.kindObjectCounts = {};
  state.objectCount = 0;
  state.objectElementCounts.clear();
  state.objectFirstVertex.clear();
  state.objectVertsPerElement.clear();
  state.objectVisible.clear();
  state.objectTransparent.clear();
  state.objectNames.clear();
  state.boundsMin = {EmptyBoundsMin, EmptyBoundsMin, EmptyBoundsMin};
  state.boundsMax = {EmptyBoundsMax, EmptyBoundsMax, EmptyBoundsMax};
  state.transparency = 0.4f;
}

}  // namespace pentaro
