// The arrays of a large object are reserved once from what the file holds:
// the records read are the same, and no growth doubles them on the way.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "ReaderTestFiles.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ZuTriangles.h"

namespace {

// Corner k of triangle t, x y z as written in the file.
math::float3 Corner(int t, int k) {
  return {static_cast<float>(t) + 0.25f * static_cast<float>(k), static_cast<float>(t % 97) - 0.5f,
          static_cast<float>(k) * 2.0f};
}

// T3 records of the given triangle counts; the lines of the first record are
// written wider than the later ones, so the rest of the file is denser than its start.
std::string TriangleRecords(const std::vector<int>& counts) {
  std::string text;
  int triangle = 0;
  for (std::size_t record = 0; record < counts.size(); ++record) {
    text += "\"Torvek\",\"T3\",2,4," + std::to_string(counts[record]) + ",12\n0,255,0,\"D1\"\n\"r" +
            std::to_string(record) + "\",\"TRANS\",\"D4\",#TRUE#\n";
    const char* const format = record == 0 ? "%.4f,%.4f,%.4f," : "%.2f,%.2f,%.2f,";
    for (int i = 0; i < counts[record]; ++i, ++triangle) {
      char field[96];
      for (int k = 0; k < 3; ++k) {
        const math::float3 corner = Corner(triangle, k);
        std::snprintf(field, sizeof field, format, static_cast<double>(corner.x), static_cast<double>(corner.y),
                      static_cast<double>(corner.z));
        text += field;
      }
      text += std::to_string(65280 + triangle % 5) + ",0,\"D1\"\n";
    }
  }
  return text;
}

TEST(ArrayReservation, RecordsOfOneObjectFillArraysReservedOnce) {
  const std::vector<int> counts = {30000, 25000, 25000, 20000};
  ReaderTestFolder folder;
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(model, folder.Write("t.kvx", TriangleRecords(counts)), sceneMax,
                                            sceneMin, nullptr);
  ASSERT_EQ(model.objects.size(), 1u);
  const auto& triangles = dynamic_cast<const ZuTriangles&>(*model.objects[0]);
  constexpr std::size_t kTotal = 100000;
  ASSERT_EQ(triangles.mVertices.size(), 3 * kTotal);
  ASSERT_EQ(triangles.mIndices.size(), 3 * kTotal);
  for (std::size_t t = 0; t < kTotal; ++t) {
    for (int k = 0; k < 3; ++k) {
      const math::float3 written = Corner(static_cast<int>(t), k);
      const VertexPNCT& vertex = triangles.mVertices[3 * t + static_cast<std::size_t>(k)];
      // Stored with y and z swapped; the written values round to what the file holds.
      ASSERT_NEAR(vertex.position.x, written.x, 1e-2f) << t;
      ASSERT_NEAR(vertex.position.y, written.z, 1e-2f) << t;
      ASSERT_NEAR(vertex.position.z, written.y, 1e-2f) << t;
      ASSERT_EQ(triangles.mIndices[3 * t + static_cast<std::size_t>(k)], 3 * t + static_cast<std::size_t>(k));
    }
  }
  ASSERT_EQ(triangles.mItems.size(), counts.size());
  std::size_t first = 0;
  for (std::size_t record = 0; record < counts.size(); ++record) {
    const GeometryItem& item = *triangles.mItems[record];
    EXPECT_EQ(item.firstIndex, static_cast<std::int32_t>(first));
#ifndef VIEWER_ONLY_BUILD
    EXPECT_EQ(item.elementStarts.size(), static_cast<std::size_t>(counts[record]));
    // An item holds its own record's elements only.
    EXPECT_EQ(item.elementStarts.capacity(), item.elementStarts.size()) << record;
#endif
    first += 3 * static_cast<std::size_t>(counts[record]);
  }
  // Reserved from the first lines for the whole file, with room for a denser
  // rest: not doubled by a growth late in the file.
  EXPECT_LE(triangles.mVertices.capacity(), triangles.mVertices.size() * 5 / 4);
  EXPECT_LE(triangles.mIndices.capacity(), triangles.mIndices.size() * 5 / 4);
}

}  // namespace
