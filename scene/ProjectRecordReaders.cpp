// Reading of project-file records into the geometry objects.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/util/LargeArrays.h"
#include "platform/util/PageWarmer.h"
#include "scene/BuildDifferences.h"
#include "scene/FieldSplitter.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectRecordReading.h"
#include "scene/ProjectTokenSource.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

using projectfile::ColourFromPacked;
using projectfile::DataLine;
using projectfile::ReadInt;
using projectfile::ReadName;
using projectfile::ReadSplitLine;
using projectfile::WithoutEnds;

namespace {

std::unique_ptr<GeometryItem> NewItem(std::size_t firstIndex) {
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = static_cast<std::int32_t>(firstIndex);
  return item;
}

// Elements a record is about to add: its count, how many the rest of the
// input likely holds for this object, and how many it can hold at most.
struct ElementRoom {
  std::size_t count = 0;
  std::size_t likely = 0;
  std::size_t most = 0;
};

// Reserves the object's arrays for the record's elements (in its last item),
// growing at least geometrically or to the likely size, never beyond the most;
// nothing when the count is more than the input can hold. The warmer, if any,
// faults in grown storage before the entries move there.
template <class Vertex>
void ReserveElements(ZuGeometryObject& object, std::vector<Vertex>& vertices, std::size_t verticesPerElement,
                     const ElementRoom& room, PageWarmer* warmer) {
  if (room.count == 0 || room.count > room.most || object.mItems.empty()) return;
  const auto grow = [&](auto& entries, std::size_t perElement) {
    const std::size_t size = entries.size();
    GrowFor(entries, size + room.count * perElement, size + room.likely * perElement, size + room.most * perElement,
            warmer);
  };
  try {
    grow(vertices, verticesPerElement);
    grow(object.mIndices, verticesPerElement);
    // The item takes this record's elements only.
    ReserveElementStarts(*object.mItems.back(), room.count);
  } catch (const std::bad_alloc&) {
    // Only a hint: the arrays grow as the elements come.
  } catch (const std::length_error&) {
  }
}

// What a record reader reads from: the tokens, and the page warmer they bring if any.
class RecordInput {
 public:
  explicit RecordInput(ProjectTokenSource& tokens) : mTokens(tokens), mWarmer(tokens.Warmer()) {}
  RecordInput(const RecordInput&) = delete;
  RecordInput& operator=(const RecordInput&) = delete;

  ProjectTokenSource& Tokens() const { return mTokens; }
  PageWarmer* Warmer() const { return mWarmer; }

  // Room for the count elements of a record of an object that has
  // elementsSoFar: at most one per token the rest of the file can hold (each
  // takes at least one character and one separator), likely as many as if the
  // rest of the file went on like the part read so far, with an eighth more so
  // that a slightly denser rest does not double the arrays. None when the size
  // is not known.
  ElementRoom RoomFor(std::int32_t count, std::size_t elementsSoFar) const {
    if (count < 1 || mTokens.Size() <= mTokens.Position()) return {};
    const auto bytesLeft = static_cast<double>(mTokens.Size() - mTokens.Position());
    const auto bytesRead = static_cast<double>(std::max<std::int64_t>(mTokens.Position(), 1));
    const auto most = static_cast<std::size_t>(bytesLeft / 2);
    const double likely = std::min(static_cast<double>(elementsSoFar) * bytesLeft / bytesRead * 1.125, bytesLeft / 2);
    return {static_cast<std::size_t>(count), static_cast<std::size_t>(likely), most};
  }

  // Warms the pages the object's arrays are about to fill.
  template <typename Vertex>
  void WarmAhead(const ZuGeometryObject& object, const std::vector<Vertex>& vertices) {
    if (!mWarmer) return;
    mWarmer->Ahead(mVertexCursor, vertices);
    mWarmer->Ahead(mIndexCursor, object.mIndices);
  }

 private:
  ProjectTokenSource& mTokens;
  PageWarmer* mWarmer;
  PageWarmer::Cursor mVertexCursor;
  PageWarmer::Cursor mIndexCursor;
};

// ColourFromPacked, kept for the last packed colour: the lines of a record
// mostly share one.
class PackedColours {
 public:
  math::float4 Of(std::int32_t packed) {
    if (packed != mPacked) {
      mPacked = packed;
      mColour = ColourFromPacked(packed);
    }
    return mColour;
  }

 private:
  std::int32_t mPacked = 0;
  math::float4 mColour = ColourFromPacked(0);
};

// Elements of an object's first record read before its arrays are reserved
// for what the rest of the file likely holds.
constexpr std::int32_t kSampleElements = 4096;

// The data lines of one record, each adding one element of verticesPerElement
// vertices: count tokens (none for a count below 1), the progress moved after
// lines 0, 100, 200, ...; stops when the file ends. eachLine receives each
// line with its number within the element (linesPerElement 1 or 2).
template <typename Vertex, typename EachLine>
void ReadDataLines(ZuGeometryObject& object, std::vector<Vertex>& vertices, std::size_t verticesPerElement,
                   RecordInput& input, std::int32_t elements, std::size_t linesPerElement,
                   ProgressWindow* progress, EachLine&& eachLine) {
  if (elements < 1) return;
  const auto reserve = [&](std::int32_t left) {
    ElementRoom room = input.RoomFor(left, vertices.size() / verticesPerElement);
    room.most /= linesPerElement;
    ReserveElements(object, vertices, verticesPerElement, room, input.Warmer());
  };
  // The first record of an object has no elements to tell how many the rest of
  // the file holds: its first lines do, before the arrays have much to move.
  const bool firstOfObject = vertices.empty();
  reserve(firstOfObject ? std::min(elements, kSampleElements) : elements);
  const ZuGeometryObject::AppendingRecord appending(object);
  ProjectTokenSource& tokens = input.Tokens();
  for (std::int32_t i = 0; i < elements; ++i) {
    if (firstOfObject && i == kSampleElements) reserve(elements - i);
    if (i % 1024 == 0) input.WarmAhead(object, vertices);
    for (std::size_t n = 0; n < linesPerElement; ++n) {
      const DataLine* const line = tokens.ReadLine();
      if (!line) return;
      if (i % 100 == 0) MoveProgress(progress, tokens);
      eachLine(*line, n);
    }
  }
}

// The item of a record whose first line holds its colour, then its name line
// and, when skipsLine, one more line; added to the object. Returns the colour.
math::float4 ReadColouredItem(ZuGeometryObject& object, ProjectTokenSource& tokens, std::size_t firstIndex,
                              bool skipsLine) {
  FieldSplitter splitter;
  auto item = NewItem(firstIndex);
  ReadSplitLine(tokens, splitter);
  item->colour1 = ReadInt(splitter.Field(1));
  item->name = ReadName(tokens, splitter);
  if (skipsLine) ReadSplitLine(tokens, splitter);
  const math::float4 colour = ColourFromPacked(item->colour1);
  object.AddItem(std::move(item));
  return colour;
}

// Records of segments in one colour: LIN (with a skipped line) and SUP.
template <typename Object>
void ReadSegmentRecord(Object& object, RecordInput& input, bool skipsLine, std::int32_t count, bool boundsFixed,
                       math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                       std::size_t firstIndex) {
  const math::float4 colour = ReadColouredItem(object, input.Tokens(), firstIndex, skipsLine);
  ReadDataLines(object, object.mVertices, 2, input, count, 1, progress, [&](const DataLine& line, std::size_t) {
    object.AddSegment(line.StoredPoint(1), line.StoredPoint(4), colour, boundsFixed, boundsMax, boundsMin);
  });
}

// The item of a T3 or T3texture record from its first line (colour mode, two
// colours) and its name line; added to the object.
GeometryItem& ReadTriangleItem(ZuTriangles& triangles, std::unique_ptr<GeometryItem> item,
                               const FieldSplitter& firstLine, ProjectTokenSource& tokens) {
  item->colourMode = ReadInt(firstLine.Field(1));
  item->colour1 = ReadInt(firstLine.Field(2));
  item->colour2 = ReadInt(firstLine.Field(3));
  FieldSplitter nameLine;
  item->name = ReadName(tokens, nameLine);
  GeometryItem& added = *item;
  triangles.AddItem(std::move(item));
  return added;
}

// Adds the triangles of a record, each line's colour by the T3 colour rule; a
// second line per triangle gives its texture coordinates.
void ReadTriangleLines(ZuTriangles& triangles, const GeometryItem& item, RecordInput& input, std::int32_t count,
                       bool textured, bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin,
                       ProgressWindow* progress) {
  const bool meanColour = item.colourMode == 1;
  const math::float4 mean = (ColourFromPacked(item.colour1) + ColourFromPacked(item.colour2)) * 0.5f;
  PackedColours colours;
  ReadDataLines(triangles, triangles.mVertices, 3, input, count, textured ? 2 : 1, progress,
                [&](const DataLine& line, std::size_t number) {
                  if (number == 1) {
                    triangles.SetLastTriangleUVs({line.Float(1), line.Float(2)}, {line.Float(4), line.Float(5)},
                                                 {line.Float(7), line.Float(8)});
                    return;
                  }
                  const math::float4 colour = meanColour ? mean : colours.Of(line.Int(10));
                  triangles.AddFlatTriangle(line.StoredPoint(1), line.StoredPoint(4), line.StoredPoint(7),
                                            line.TriangleNormal(), colour, boundsFixed, boundsMax, boundsMin);
                });
}

}  // namespace

bool ZuTriangles::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                             math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  FieldSplitter firstLine;
  auto item = NewItem(mIndices.size());
  ReadSplitLine(input.Tokens(), firstLine);
  if (firstLine.Field(4) == "\"texture_yes\"") return false;
  const GeometryItem& added = ReadTriangleItem(*this, std::move(item), firstLine, input.Tokens());
  ReadTriangleLines(*this, added, input, count, false, boundsFixed, boundsMax, boundsMin, progress);
  return true;
}

void projectfile::ReadTexturedTriangles(ZuTriangles& triangles, ProjectTokenSource& tokens,
                                        const std::string& directory, std::int32_t count, bool boundsFixed,
                                        math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                        gpu::Device* device) {
  RecordInput input(tokens);
  FieldSplitter firstLine;
  auto item = NewItem(triangles.mIndices.size());
  ReadSplitLine(input.Tokens(), firstLine);
  const std::string textureName(WithoutEnds(firstLine.Field(4)));
  item->textured = true;
  if (device) {
    std::unique_ptr<gpu::ShaderResourceView> view;
    const auto path = TexturePath(directory, textureName);
    if (gpu::Succeeded(device->CreateShaderResourceViewFromFile(path.string(), view))) item->texture = std::move(view);
  }
  const GeometryItem& added = ReadTriangleItem(triangles, std::move(item), firstLine, input.Tokens());
  const std::int32_t pairs = count > 0 ? count / 2 : 0;
  ReadTriangleLines(triangles, added, input, pairs, true, boundsFixed, boundsMax, boundsMin, progress);
}

void ZuTriangles::ReadTexturedRecord(ProjectTokenSource& tokens, const std::string& directory, std::int32_t count,
                                     bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin,
                                     ProgressWindow* progress, std::int32_t /*fileSize*/, gpu::Device& device) {
  projectfile::ReadTexturedTriangles(*this, tokens, directory, count, boundsFixed, boundsMax, boundsMin, progress,
                                     &device);
}

bool ZuLines::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                         math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  ReadSegmentRecord(*this, input, true, count, boundsFixed, boundsMax, boundsMin, progress, mIndices.size());
  return true;
}

bool ZuSurfaces::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                            math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  ReadSegmentRecord(*this, input, false, count, boundsFixed, boundsMax, boundsMin, progress, mVertices.size());
  return true;
}

bool ZuBlocks::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  FieldSplitter splitter;
  auto item = NewItem(mVertices.size());
  ReadSplitLine(input.Tokens(), splitter);
  const auto scaled = [&](std::size_t field) {
    return static_cast<float>(projectfile::ReadDouble(splitter.Field(field)) * static_cast<double>(0.92f));
  };
  mBlockSize = {scaled(1), scaled(3), scaled(2)};
  item->name = ReadName(input.Tokens(), splitter);
  ReadSplitLine(input.Tokens(), splitter);
  GeometryItem& added = *item;
  AddItem(std::move(item));
  PackedColours colours;
  ReadDataLines(*this, mVertices, 36, input, count, 1, progress, [&](const DataLine& line, std::size_t) {
    added.colour1 = line.Int(4);
    AddBlock(line.StoredPoint(1), colours.Of(added.colour1), boundsFixed, boundsMax, boundsMin);
  });
  return true;
}

bool ZuPoints::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  const math::float4 colour = ReadColouredItem(*this, input.Tokens(), mVertices.size(), true);
  ReadDataLines(*this, mVertices, 1, input, count, 1, progress, [&](const DataLine& line, std::size_t) {
    AddPoint(line.StoredPoint(1), colour, boundsFixed, boundsMax, boundsMin);
  });
  return true;
}

bool ZuDHoles::ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t /*fileSize*/) {
  RecordInput input(tokens);
  FieldSplitter splitter;
  auto item = NewItem(mVertices.size());
  item->name = ReadName(input.Tokens(), splitter);
  ReadSplitLine(input.Tokens(), splitter);
  GeometryItem& added = *item;
  AddItem(std::move(item));
  PackedColours colours;
  ReadDataLines(*this, mVertices, 2, input, count, 1, progress, [&](const DataLine& line, std::size_t) {
    added.colour1 = line.Int(7);
    AddSegment(line.StoredPoint(1), line.StoredPoint(4), colours.Of(added.colour1), boundsFixed, boundsMax,
               boundsMin);
  });
  return true;
}
