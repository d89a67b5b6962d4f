// The record writers of the geometry objects: LIN, SUP and T3 records of the
// first item of an object.
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "scene/RecordLineWriter.h"
#include "scene/ZuLines.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

// True when the element's index positions and the vertices they name lie within
// the object's arrays. Index position s + k holds the element's corner k.
bool ElementInside(const std::vector<std::uint32_t>& indices, std::size_t vertexCount, std::uint32_t start,
                   std::uint32_t perElement) {
  // The sum is taken in 64 bits so that a start near the top of uint32 cannot wrap around and pass
  // the size check.
  if (std::uint64_t{start} + perElement > indices.size()) return false;
  for (std::uint32_t k = 0; k < perElement; ++k) {
    // A single corner that names a vertex outside the array drops the whole element.
    if (indices[start + k] >= vertexCount) return false;
  }
  return true;
}

// Writes the record of the object's first item: the lines before the data,
// then one data line per element, moving the progress bar after each line.
template <std::uint32_t PerElement, class Vertex, class WriteHead, class WriteData>
void WriteFirstItem(const ZuGeometryObject& object, const std::vector<Vertex>& vertices, std::ostream& out,
                    ProgressWindow* progress, WriteHead&& writeHead, WriteData&& writeData) {
  // An object with no items writes nothing, not even the head lines.
  if (object.mItems.empty()) return;
  // Only the first item is written; the elements of any later items do not appear in the record.
  const GeometryItem& item = *object.mItems.front();
  const std::vector<std::uint32_t>& indices = object.mIndices;

  std::uint64_t count = 0;
  // The elements are counted first because the head line states the count before any data line.
  // The count includes only the elements that the second loop will write.
  for (const std::uint32_t start : item.elementStarts) {
    if (ElementInside(indices, vertices.size(), start, PerElement)) ++count;
  }

  RecordLineWriter lines(out);
  writeHead(lines, item, count);
  // These are pointers into vertices, refilled for each element; they are meant for use only
  // during writeData.
  std::array<const Vertex*, PerElement> corners{};
  std::uint64_t line = 0;
  // Starting at -1 makes the first element always set the bar. After that, SetPosition is called
  // only when the truncated value changes.
  int shown = -1;
  for (const std::uint32_t start : item.elementStarts) {
    if (!ElementInside(indices, vertices.size(), start, PerElement)) continue;
    for (std::uint32_t k = 0; k < PerElement; ++k) corners[k] = &vertices[indices[start + k]];
    writeData(lines, corners);
    // The data writers do not end their lines themselves, so each element's line is ended here.
    lines.EndLine();
    const int position =
        static_cast<int>(static_cast<float>(line) / static_cast<float>(count) * 10000.0f);
    if (progress && position != shown) {
      progress->SetPosition(position);
      shown = position;
    }
    ++line;
  }
}

void WriteSegment(RecordLineWriter& lines, const std::array<const VertexPC*, 2>& ends) {
  // Two file points of three numbers each give six numbers per data line, which matches the 6 in
  // the LIN and SUP head lines.
  lines.FilePoint(ends[0]->position).Text(",").FilePoint(ends[1]->position);
}

}  // namespace

void ZuLines::WriteRecord(std::ostream& out, ProgressWindow* progress) {
  WriteFirstItem<2>(
      *this, mVertices, out, progress,
      [](RecordLineWriter& lines, const GeometryItem& item, std::uint64_t count) {
        lines.Text("\"Torvek\",\"LIN\",3,4,").Unsigned(count).Text(",6").EndLine();
        lines.Signed(item.colour1).Text(",2,0,#FALSE#").EndLine();
        lines.Text("\"").Text(item.name).Text("\",0,0,\"\"").EndLine();
        lines.Text("#TRUE#,\"NOTRANS\",\"D3\",\"D4\"").EndLine();
      },
      WriteSegment);
}

void ZuSurfaces::WriteRecord(std::ostream& out, ProgressWindow* progress) {
  WriteFirstItem<2>(
      *this, mVertices, out, progress,
      [](RecordLineWriter& lines, const GeometryItem& item, std::uint64_t count) {
        lines.Text("\"Torvek\",\"SUP\",2,4,").Unsigned(count).Text(",6").EndLine();
        lines.Signed(item.colour1).Text(",1,0,\"D1\"").EndLine();
        lines.Text("\"").Text(item.name).Text("\",\"D2\",\"D3\",#TRUE#").EndLine();
      },
      WriteSegment);
}

void ZuTriangles::WriteRecord(std::ostream& out, ProgressWindow* progress) {
  WriteFirstItem<3>(
      *this, mVertices, out, progress,
      [](RecordLineWriter& lines, const GeometryItem& item, std::uint64_t count) {
        lines.Text("\"Torvek\",\"T3\",2,4,").Unsigned(count).Text(",12").EndLine();
        lines.Signed(item.colourMode).Text(",").Signed(item.colour1).Text(",").Signed(item.colour2);
        lines.Text(",\"D1\"").EndLine();
        lines.Text("\"").Text(item.name).Text("\",\"TRANS\",\"D4\",#TRUE#").EndLine();
      },
      [](RecordLineWriter& lines, const std::array<const VertexPNCT*, 3>& corners) {
        lines.FilePoint(corners[0]->position).Text(",").FilePoint(corners[1]->position).Text(",");
        // Only the first corner's colour is written, packed by PackColour.
        lines.FilePoint(corners[2]->position).Text(",").Signed(PackColour(corners[0]->colour)).Text(",0,\"D1\"");
      });
}
