// Reading of project-file records into the geometry objects.
#include <algorithm>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Room for the count elements of a record of an object that has elementsSoFar:
// at most one per token the rest of the file can hold (each takes at least one
// character and one separator), likely as many as if the rest of the file went
// on like the part read so far. None when the size is not known for sure, as
// for a stream read through operator>>.
ZuGeometryObject::ElementRoom RoomFor(std::int32_t count, std::size_t elementsSoFar, const ProjectTokenSource& tokens,
                                      const std::optional<IstreamTokenSource>& fallback) {
  if (fallback || count < 1 || tokens.Size() <= tokens.Position()) return {};
  const auto bytesLeft = static_cast<double>(tokens.Size() - tokens.Position());
  const auto bytesRead = static_cast<double>(std::max<std::int64_t>(tokens.Position(), 1));
  const auto most = static_cast<std::size_t>(bytesLeft / 2);
  const double likely = std::min(static_cast<double>(elementsSoFar) * bytesLeft / bytesRead, bytesLeft / 2);
  return {static_cast<std::size_t>(count), static_cast<std::size_t>(likely), most};
}

// The data lines of one record, each adding one element of verticesPerElement
// vertices: count tokens (none for a count below 1), the progress moved after
// lines 0, 100, 200, ...; stops when the file ends.
template <typename Vertex, typename EachLine>
void ReadDataLines(ZuGeometryObject& object, std::vector<Vertex>& vertices, std::size_t verticesPerElement,
                   ProjectTokenSource& tokens, const std::optional<IstreamTokenSource>& fallback, std::int32_t count,
                   ProgressWindow* progress, EachLine&& eachLine) {
  if (count < 1) return;
  object.ReserveElements(vertices, verticesPerElement,
                         RoomFor(count, vertices.size() / verticesPerElement, tokens, fallback));
  const ZuGeometryObject::AppendingRecord appending(object);
  std::string_view token;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!tokens.Read(token)) return;
    if (i % 100 == 0) MoveProgress(progress, tokens);
    eachLine(DataLine(token));
  }
}

// Records of segments in one colour: LIN (with a skipped line) and SUP.
template <typename Object>
void ReadSegmentRecord(Object& object, ProjectTokenSource& tokens, const std::optional<IstreamTokenSource>& fallback,
                       bool skipsLine, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                       math::float3& boundsMin, ProgressWindow* progress, std::size_t firstIndex) {
  FieldSplitter splitter;
  auto item = NewItem(firstIndex);
  ReadSplitLine(tokens, splitter);
  item->colour1 = ReadInt(splitter.Field(1));
  item->name = ReadName(tokens, splitter);
  if (skipsLine) ReadSplitLine(tokens, splitter);
  const math::float4 colour = ColourFromPacked(item->colour1);
  object.AddItem(std::move(item));
  ReadDataLines(object, object.mVertices, 2, tokens, fallback, count, progress, [&](const DataLine& line) {
    object.AddSegment(line.StoredPoint(1), line.StoredPoint(4), colour, boundsFixed, boundsMax, boundsMin);
  });
}

// Reads one triangle line by the T3 colour rule.
void AddTriangleLine(ZuTriangles& triangles, const DataLine& line, bool meanColour, math::float4 mean,
                     bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin) {
  const math::float4 colour = meanColour ? mean : ColourFromPacked(line.Int(10));
  triangles.AddTriangle(line.StoredPoint(1), line.StoredPoint(4), line.StoredPoint(7), colour, boundsFixed,
                        boundsMax, boundsMin);
}

math::float4 MeanColour(const GeometryItem& item) {
  return (ColourFromPacked(item.colour1) + ColourFromPacked(item.colour2)) * 0.5f;
}

}  // namespace

bool ZuTriangles::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                             math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  FieldSplitter splitter;
  auto item = NewItem(mIndices.size());
  ReadSplitLine(tokens, splitter);
  if (splitter.Field(4) == "\"texture_yes\"") return false;
  item->colourMode = ReadInt(splitter.Field(1));
  item->colour1 = ReadInt(splitter.Field(2));
  item->colour2 = ReadInt(splitter.Field(3));
  item->name = ReadName(tokens, splitter);
  const bool meanColour = item->colourMode == 1;
  const math::float4 mean = MeanColour(*item);
  AddItem(std::move(item));
  ReadDataLines(*this, mVertices, 3, tokens, fallback, count, progress, [&](const DataLine& line) {
    AddTriangleLine(*this, line, meanColour, mean, boundsFixed, boundsMax, boundsMin);
  });
  return true;
}

void projectfile::ReadTexturedTriangles(ZuTriangles& triangles, std::istream& in, const std::string& directory,
                                        std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                                        math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize,
                                        gpu::Device* device) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  FieldSplitter splitter;
  auto item = NewItem(triangles.mIndices.size());
  ReadSplitLine(tokens, splitter);
  item->colourMode = ReadInt(splitter.Field(1));
  item->colour1 = ReadInt(splitter.Field(2));
  item->colour2 = ReadInt(splitter.Field(3));
  const std::string textureName(WithoutEnds(splitter.Field(4)));
  item->textured = true;
  if (device) {
    std::unique_ptr<gpu::ShaderResourceView> view;
    const auto path = TexturePath(directory, textureName);
    if (gpu::Succeeded(device->CreateShaderResourceViewFromFile(path.string(), view))) item->texture = std::move(view);
  }
  item->name = ReadName(tokens, splitter);
  const bool meanColour = item->colourMode == 1;
  const math::float4 mean = MeanColour(*item);
  triangles.AddItem(std::move(item));
  const std::int32_t pairs = count > 0 ? count / 2 : 0;
  ZuGeometryObject::ElementRoom room = RoomFor(pairs, triangles.mVertices.size() / 3, tokens, fallback);
  room.most /= 2;  // a triangle line and a texture line for each
  triangles.ReserveElements(triangles.mVertices, 3, room);
  const ZuGeometryObject::AppendingRecord appending(triangles);
  std::string_view token;
  for (std::int32_t j = 0; j < pairs; ++j) {
    if (!tokens.Read(token)) return;
    if (j % 100 == 0) MoveProgress(progress, tokens);
    AddTriangleLine(triangles, DataLine(token), meanColour, mean, boundsFixed, boundsMax, boundsMin);
    if (!tokens.Read(token)) return;
    if (j % 100 == 0) MoveProgress(progress, tokens);
    const DataLine uv(token);
    triangles.SetLastTriangleUVs({uv.Float(1), uv.Float(2)}, {uv.Float(4), uv.Float(5)},
                                 {uv.Float(7), uv.Float(8)});
  }
}

void ZuTriangles::ReadTexturedRecord(std::istream& in, const std::string& directory, std::int32_t count,
                                     bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin,
                                     ProgressWindow* progress, std::int32_t fileSize, gpu::Device& device) {
  projectfile::ReadTexturedTriangles(*this, in, directory, count, boundsFixed, boundsMax, boundsMin, progress,
                                     fileSize, &device);
}

bool ZuLines::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                         math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  ReadSegmentRecord(*this, tokens, fallback, true, count, boundsFixed, boundsMax, boundsMin, progress, mIndices.size());
  return true;
}

bool ZuSurfaces::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                            math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  ReadSegmentRecord(*this, tokens, fallback, false, count, boundsFixed, boundsMax, boundsMin, progress,
                    mVertices.size());
  return true;
}

bool ZuBlocks::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  FieldSplitter splitter;
  auto item = NewItem(mVertices.size());
  ReadSplitLine(tokens, splitter);
  const auto scaled = [&](std::size_t field) {
    return static_cast<float>(projectfile::ReadDouble(splitter.Field(field)) * static_cast<double>(0.92f));
  };
  mBlockSize = {scaled(1), scaled(3), scaled(2)};
  item->name = ReadName(tokens, splitter);
  ReadSplitLine(tokens, splitter);
  GeometryItem& added = *item;
  AddItem(std::move(item));
  ReadDataLines(*this, mVertices, 36, tokens, fallback, count, progress, [&](const DataLine& line) {
    added.colour1 = line.Int(4);
    AddBlock(line.StoredPoint(1), ColourFromPacked(added.colour1), boundsFixed, boundsMax, boundsMin);
  });
  return true;
}

bool ZuPoints::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  FieldSplitter splitter;
  auto item = NewItem(mVertices.size());
  ReadSplitLine(tokens, splitter);
  item->colour1 = ReadInt(splitter.Field(1));
  item->name = ReadName(tokens, splitter);
  ReadSplitLine(tokens, splitter);
  const math::float4 colour = ColourFromPacked(item->colour1);
  AddItem(std::move(item));
  ReadDataLines(*this, mVertices, 1, tokens, fallback, count, progress, [&](const DataLine& line) {
    AddPoint(line.StoredPoint(1), colour, boundsFixed, boundsMax, boundsMin);
  });
  return true;
}

bool ZuDHoles::ReadRecord(std::istream& in, std::int32_t count, bool boundsFixed, math::float3& boundsMax,
                          math::float3& boundsMin, ProgressWindow* progress, std::int32_t fileSize) {
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, fileSize, fallback);
  FieldSplitter splitter;
  auto item = NewItem(mVertices.size());
  item->name = ReadName(tokens, splitter);
  ReadSplitLine(tokens, splitter);
  GeometryItem& added = *item;
  AddItem(std::move(item));
  ReadDataLines(*this, mVertices, 2, tokens, fallback, count, progress, [&](const DataLine& line) {
    added.colour1 = line.Int(7);
    AddSegment(line.StoredPoint(1), line.StoredPoint(4), ColourFromPacked(added.colour1), boundsFixed, boundsMax,
               boundsMin);
  });
  return true;
}

#ifndef VIEWER_ONLY_BUILD
// The viewer's own rule for names with blanks is in viewer_only/.
void ZuDHoles::ReadNamesRecord(std::istream& in, std::int32_t tokensToSkip, std::int32_t count,
                               std::optional<std::string>& nextToken) {
  nextToken.reset();
  std::optional<IstreamTokenSource> fallback;
  ProjectTokenSource& tokens = TokenSourceOf(in, 0, fallback);
  std::string_view token;
  for (std::int32_t i = 0; i < tokensToSkip; ++i) {
    if (!tokens.Read(token)) return;
  }
  if (count < 1 || !tokens.Read(token)) return;
  FieldSplitter label;
  FieldSplitter continuation;
  for (std::int32_t i = 0; i < count; ++i) {
    label.SetText(token);
    label.Split(',');
    const math::float3 position{projectfile::ReadFloat(label.Field(1)), projectfile::ReadFloat(label.Field(3)),
                                projectfile::ReadFloat(label.Field(2))};
    std::string nameText(label.Field(4));
    bool delivered = false;
    while ((delivered = tokens.Read(token))) {
      continuation.SetText(token);
      if (continuation.Split(',').size() != 1) break;
      nameText += ' ';
      nameText += continuation.Field(1);
    }
    mCollarLabels.push_back({position, std::string(WithoutEnds(nameText))});
    if (!delivered) return;
  }
  nextToken.emplace(token);
  if (tokens.ReachedEnd()) in.setstate(std::ios_base::eofbit);
}
#endif
