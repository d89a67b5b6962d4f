// The six record readers. Each object is appended element by element, so a count
// beyond the lines of the file allocates nothing for lines that are not there:
// the object then holds the elements that were read.
#include <cstdint>
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/Numbers.h"
#include "legacy/ObjectCommands.h"
#include "legacy/ProjectReader.h"
#include "legacy/Widen.h"
#include "platform/util/LargeArrays.h"
#include "platform/util/PageWarmer.h"

namespace pentaro {
namespace {

constexpr float Inv255 = 0.003921569f;
// Elements reserved before a record's bytes tell how long its lines are.
constexpr std::uint64_t FirstReserveElements = 4096;

struct RecordKind {
  ObjectKind kind;
  std::int32_t vertsPerElement;
  std::size_t countPosition;
  ObjectPopup popup;
  bool transparencyItem;
};

constexpr RecordKind Triangles{KindTriangles, 3, 18, ObjectPopup::Triangles, true};
constexpr RecordKind Lines{KindLines, 2, 19, ObjectPopup::Lines, false};
constexpr RecordKind Surfaces{KindSurfaces, 2, 19, ObjectPopup::Surfaces, false};
constexpr RecordKind Blocks{KindBlocks, 36, 22, ObjectPopup::Blocks, true};
constexpr RecordKind Points{KindPoints, 1, 19, ObjectPopup::Points, false};
constexpr RecordKind DrillHoles{KindDrillHoles, 2, 22, ObjectPopup::DrillHoles, false};

// The count field of a header: from its position to the next comma or the line end.
std::int32_t HeaderCount(const std::string& header, std::size_t position) {
  if (position >= header.size()) return 0;
  const std::size_t comma = header.find(',', position);
  return ParseInt(header.substr(position, comma == std::string::npos ? std::string::npos : comma - position));
}

math::float4 PackedColour(std::int32_t c) {
  const auto red = static_cast<std::uint8_t>(c);
  const auto green = static_cast<std::uint8_t>(c / 256);
  const auto blue = static_cast<std::uint8_t>(c / 65536);
  return {red * Inv255, green * Inv255, blue * Inv255, 1.0f};
}

// Colour mode 1: (channel of c1 + channel of c2) x 1/255 x 0.5 for each channel.
math::float4 MeanColour(std::int32_t c1, std::int32_t c2) {
  float channels[3];
  const std::int32_t divisors[3] = {1, 256, 65536};
  for (int k = 0; k < 3; ++k) {
    const int sum = static_cast<std::uint8_t>(c1 / divisors[k]) + static_cast<std::uint8_t>(c2 / divisors[k]);
    channels[k] = static_cast<float>(sum) * Inv255 * 0.5f;
  }
  return {channels[0], channels[1], channels[2], 1.0f};
}

void WidenBounds(ViewerState& state, float x, float y, float z) {
  if (state.boundsFixed) return;
  math::float3& lo = state.boundsMin;
  math::float3& hi = state.boundsMax;
  if (x > hi.x) hi.x = x;
  if (y > hi.y) hi.y = y;
  if (z > hi.z) hi.z = z;
  if (x < lo.x) lo.x = x;
  if (y < lo.y) lo.y = y;
  if (z < lo.z) lo.z = z;
}

// File axes (x, y, z up) to stored axes (x, z, y).
math::float3 Stored(float x, float y, float z) { return {x, z, y}; }

class FieldReader {
 public:
  explicit FieldReader(ProjectLineStream& stream) : mStream(stream) {}
  // Each view stays valid until the next read.
  std::string_view Field() { return mStream.ReadField(); }
  float FloatField() { return mStream.FloatField(); }
  std::int32_t IntField() { return mStream.IntField(); }
  float RestFloat() { return mStream.RestFloat(); }
  std::int32_t RestInt() { return mStream.RestInt(); }
  void SkipLine() { mStream.ReadLine(); }

 private:
  ProjectLineStream& mStream;
};

// The steps every record reader shares.
class ObjectBuilder {
 public:
  ObjectBuilder(ViewerState& state, const RecordKind& kind) : mState(state), mKind(kind) {
    ++mState.kindObjectCounts[mKind.kind];
    mHeaderCount = HeaderCount(mState.currentLine, mKind.countPosition);
    mFirst = mState.objectFirstVertex.empty() ? 0
                                              : mState.objectFirstVertex.back() + mState.objectVertsPerElement.back() *
                                                                                      mState.objectElementCounts.back();
    mState.objectElementCounts.push_back(0);
    mState.objectVertsPerElement.push_back(mKind.vertsPerElement);
    mState.objectFirstVertex.push_back(mFirst);
    mState.objectVisible.push_back(true);
    mState.objectTransparent.push_back(false);
    mState.sceneVertices.resize(static_cast<std::size_t>(mFirst));
    mState.vertexCount = mFirst;
  }

  void SetName(std::string name) {
    mState.objectNames.push_back(std::move(name));
    const std::wstring caption = WidenAnsi(mState.objectNames.back());
    if (mState.windowHandle) {
      mState.windowHandle->AppendMenuItem(mKind.popup, mState.nextObjectCommand, caption, true);
      if (mKind.transparencyItem) {
        mState.windowHandle->AppendMenuItem(ObjectPopup::Transparent, mState.nextTransparencyCommand, caption, false);
      }
    }
    const std::size_t next = ObjectsBeforeVisibilityCommand(mState.nextObjectCommand) + 1;
    mState.nextObjectCommand = VisibilityCommandOf(next);
    mState.nextTransparencyCommand = TransparencyCommandOf(next);
    CreateLoadProgressBar(mState, caption);
  }

  // readElement(vertices) reads one element line and writes its vertices.
  template <typename ReadElement>
  void ReadElements(ProjectLineStream& stream, ReadElement readElement) {
    constexpr auto maxVertices = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    const auto perElement = static_cast<std::size_t>(mKind.vertsPerElement);
    std::vector<VertexPNC>& vertices = mState.sceneVertices;
    const RecordStart start{vertices.size(), stream.ConsumedBytes()};
    ReserveFor(stream, vertices, static_cast<std::uint64_t>(std::max(mHeaderCount, 0)), perElement, maxVertices, start);
    PageWarmer* const warmer = stream.Warmer();
    PageWarmer::Cursor warmed;
    std::int32_t read = 0;
    int lastPosition = -1;
    for (std::int64_t i = 0; i < mHeaderCount; ++i) {
      if (!stream.HasMore()) break;
      if (vertices.size() + perElement > maxVertices) break;
      if (vertices.size() + perElement > vertices.capacity()) {
        ReserveFor(stream, vertices, static_cast<std::uint64_t>(mHeaderCount - i), perElement, maxVertices, start);
      }
      if (warmer) warmer->Ahead(warmed, vertices);
      vertices.resize(vertices.size() + perElement);
      readElement(vertices.data() + vertices.size() - perElement);
      ++read;
      const auto position = static_cast<int>(100 * (i + 1) / mHeaderCount);
      if (mState.progressBar && position != lastPosition) mState.progressBar->SetPosition(position);
      lastPosition = position;
    }
    mState.objectElementCounts.back() = read;
    mState.vertexCount = static_cast<std::int32_t>(vertices.size());
    mState.progressBar.reset();
  }

 private:
  // Where a record's elements began, to tell how many vertices a byte of it gives.
  struct RecordStart {
    std::uint64_t vertices = 0;
    std::uint64_t consumedBytes = 0;
  };

  // Room for the header's remaining elements, each of which takes at least one
  // byte of the file: what the file likely holds if its rest goes on like the
  // part of the record read so far (a first guess before anything is read), a
  // quarter more for records of shorter lines further on, and at least geometric
  // growth, in huge pages; the vertices then rarely move once the guess is made.
  // Only a hint: a count that the rest of the file cannot hold reserves nothing,
  // a failing reservation leaves the growth to the appends, and room beyond what
  // is filled is never touched.
  void ReserveFor(const ProjectLineStream& stream, std::vector<VertexPNC>& vertices, std::uint64_t elementsLeft,
                  std::size_t perElement, std::size_t maxVertices, const RecordStart& start) const {
    const std::uint64_t bytesLeft = stream.RemainingBytes();
    if (elementsLeft < 1 || elementsLeft > bytesLeft) return;
    const std::uint64_t size = vertices.size();
    const std::uint64_t needed = size + elementsLeft * perElement;
    if (needed <= vertices.capacity()) return;
    const std::uint64_t readBytes = stream.ConsumedBytes() - start.consumedBytes;
    const std::uint64_t guess =
        readBytes == 0 ? 0
                       : static_cast<std::uint64_t>(static_cast<double>(size - start.vertices) /
                                                    static_cast<double>(readBytes) * static_cast<double>(bytesLeft));
    const std::uint64_t likely =
        std::max(std::min(needed, size + FirstReserveElements * perElement), size + guess + guess / 4);
    try {
      GrowFor(vertices, static_cast<std::size_t>(size + perElement), static_cast<std::size_t>(likely), maxVertices,
              stream.Warmer());
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }

  ViewerState& mState;
  const RecordKind& mKind;
  std::int32_t mHeaderCount = 0;
  std::int32_t mFirst = 0;
};

// The six faces of a block, six corners each, as indices into (X-, X+), (Y-, Y+), (Z-, Z+).
struct CubeFace {
  math::float3 normal;
  int corners[6][3];
};
constexpr CubeFace BlockFaces[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}}},
    {{0, 0, 1}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}}},
    {{0, -1, 0}, {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
};

void WriteBlock(VertexPNC* out, math::float3 centre, math::float3 size, math::float4 colour) {
  // Stored axes: the file's z is the second.
  const float xs[2] = {centre.x - size.x * 0.5f, centre.x + size.x * 0.5f};
  const float ys[2] = {centre.z - size.z * 0.5f, centre.z + size.z * 0.5f};
  const float zs[2] = {centre.y - size.y * 0.5f, centre.y + size.y * 0.5f};
  for (const CubeFace& face : BlockFaces) {
    for (const auto& corner : face.corners) {
      *out++ = {{xs[corner[0]], ys[corner[1]], zs[corner[2]]}, face.normal, colour};
    }
  }
}

// The two ends of a segment, file axes to stored axes; the normal is not used.
void WriteSegment(VertexPNC* out, const float (&c)[6], math::float4 colour) {
  out[0] = {Stored(c[0], c[1], c[2]), {}, colour};
  out[1] = {Stored(c[3], c[4], c[5]), {}, colour};
}

void ReadSegmentRecord(ViewerState& state, ProjectLineStream& stream, const RecordKind& kind, bool skippedLine) {
  FieldReader in(stream);
  ObjectBuilder object(state, kind);
  const math::float4 colour = PackedColour(in.IntField());
  in.SkipLine();
  std::string name(in.Field());
  in.SkipLine();
  if (skippedLine) in.SkipLine();
  object.SetName(std::move(name));
  object.ReadElements(stream, [&](VertexPNC* out) {
    float c[6];
    for (int k = 0; k < 5; ++k) c[k] = in.FloatField();
    c[5] = in.RestFloat();
    WriteSegment(out, c, colour);
    WidenBounds(state, c[0], c[1], c[2]);
    WidenBounds(state, c[3], c[4], c[5]);
  });
}

}  // namespace

void ReadTrianglesRecord(ViewerState& state, ProjectLineStream& stream) {
  FieldReader in(stream);
  ObjectBuilder object(state, Triangles);
  const std::int32_t mode = in.IntField();
  const std::int32_t c1 = in.IntField();
  const std::int32_t c2 = in.IntField();
  in.SkipLine();
  std::string name(in.Field());
  in.SkipLine();
  object.SetName(std::move(name));

  const math::float4 meanColour = MeanColour(c1, c2);

  object.ReadElements(stream, [&](VertexPNC* out) {
    float c[9];
    for (float& v : c) v = in.FloatField();
    math::float4 colour = meanColour;
    if (mode != 1) {
      in.Field();
      colour = PackedColour(in.IntField());
    }
    in.SkipLine();
    const math::float3 p1 = Stored(c[0], c[1], c[2]);
    const math::float3 p2 = Stored(c[3], c[4], c[5]);
    const math::float3 p3 = Stored(c[6], c[7], c[8]);
    const math::float3 normal = math::Normalize(math::Cross(p2 - p1, p3 - p1));
    out[0] = {p1, normal, colour};
    out[1] = {p2, normal, colour};
    out[2] = {p3, normal, colour};
    for (int k = 0; k < 9; k += 3) WidenBounds(state, c[k], c[k + 1], c[k + 2]);
  });
}

void ReadLinesRecord(ViewerState& state, ProjectLineStream& stream) { ReadSegmentRecord(state, stream, Lines, true); }

void ReadSurfacesRecord(ViewerState& state, ProjectLineStream& stream) {
  ReadSegmentRecord(state, stream, Surfaces, false);
}

void ReadBlocksRecord(ViewerState& state, ProjectLineStream& stream) {
  FieldReader in(stream);
  ObjectBuilder object(state, Blocks);
  math::float3 size;
  size.x = static_cast<float>(0.92 * in.IntField());
  size.y = static_cast<float>(0.92 * in.IntField());
  size.z = static_cast<float>(0.92 * in.IntField());
  in.SkipLine();
  in.SkipLine();  // the name line: blocks are always "Bloques"
  in.SkipLine();
  object.SetName("Bloques");
  object.ReadElements(stream, [&](VertexPNC* out) {
    const float x = in.FloatField();
    const float y = in.FloatField();
    const float z = in.FloatField();
    const math::float4 colour = PackedColour(in.IntField());
    in.SkipLine();
    WriteBlock(out, {x, y, z}, size, colour);
    WidenBounds(state, x, y, z);
  });
}

void ReadPointsRecord(ViewerState& state, ProjectLineStream& stream) {
  FieldReader in(stream);
  ObjectBuilder object(state, Points);
  const math::float4 colour = PackedColour(in.IntField());
  in.SkipLine();
  std::string name(in.Field());
  in.SkipLine();
  in.SkipLine();
  object.SetName(std::move(name));
  object.ReadElements(stream, [&](VertexPNC* out) {
    const float x = in.FloatField();
    const float y = in.FloatField();
    const float z = in.RestFloat();
    out[0] = {Stored(x, y, z), {}, colour};
    WidenBounds(state, x, y, z);
  });
}

void ReadDrillHolesRecord(ViewerState& state, ProjectLineStream& stream) {
  FieldReader in(stream);
  ObjectBuilder object(state, DrillHoles);
  std::string name(in.Field());
  in.SkipLine();
  in.SkipLine();
  object.SetName(std::move(name));
  object.ReadElements(stream, [&](VertexPNC* out) {
    float c[6];
    for (float& v : c) v = in.FloatField();
    const math::float4 colour = PackedColour(in.RestInt());
    WriteSegment(out, c, colour);
    WidenBounds(state, c[0], c[1], c[2]);
    WidenBounds(state, c[3], c[4], c[5]);
  });
}

}  // namespace pentaro
