// Smoothing one item: its vertices sorted by x, then the vertices of each run of
// equal x grouped by exact (y, z) and given the mean of their normals, summed in
// sorted order. Short runs are walked pairwise; long runs (grids repeat an x
// thousands of times) are grouped through a hash table of their positions,
// which forms the same groups with the same order of sums. The vertices are read
// before any of them changes, so no copy of the vertex array is needed.
#include "scene/Smoothing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "scene/KeySort.h"
#include "scene/ZuTriangles.h"

namespace {

constexpr std::string_view UnsmoothedName = "Barras";
constexpr std::size_t PairwiseRun = 32;    // runs up to this length are walked pairwise
constexpr std::size_t PrefetchAhead = 16;  // entries

void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// The normal rounded to two decimals is (0, 1, 0).
bool PointsStraightUp(math::float3 n) {
  const auto round = [](float c) {
    return static_cast<float>(std::floor(static_cast<double>(c) * 100.0 + 0.5) / 100.0);
  };
  return round(n.x) == 0.0f && round(n.y) == 1.0f && round(n.z) == 0.0f;
}

// What the walk reads of the vertex of one entry of a run.
struct RunEntry {
  float y, z;
  math::float3 normal;
  std::uint32_t vertex;
  bool staysFlat;  // pits smoothing keeps its normal out of every mean
};

class ItemSmoother {
 public:
  ItemSmoother(ZuGeometryObject& object, SmoothingWalk walk)
      : mObject(object), mVertices(object.VerticesPNCT()), mPits(walk == SmoothingWalk::PitsSmooth) {}

#ifdef VIEWER_ONLY_BUILD
  // Every vertex of the object at once, whatever item it belongs to.
  void SmoothWhole() {
    mEntries.reserve(mVertices.size());
    for (std::size_t v = 0; v < mVertices.size(); ++v) {
      mEntries.push_back({mVertices[v].position.x, static_cast<std::uint32_t>(v)});
    }
    Walk();
  }
#else
  void Smooth(const GeometryItem& item) {
    CollectEntries(item);
    Walk();
  }
#endif

 private:
  void Walk() {
    SortByKey(mEntries);
    mObject.BeginSmoothing();
    mPrefetched = 0;
    for (std::size_t a = 0; a < mEntries.size();) {
      std::size_t b = a + 1;
      while (b < mEntries.size() && mEntries[b].key == mEntries[a].key) ++b;
      ReadRun(a, b);
      if (mRun.size() <= PairwiseRun) {
        WalkPairwise();
      } else {
        WalkGrouped();
      }
      a = b;
    }
    mEntries = {};
    mRun = {};
  }

#ifndef VIEWER_ONLY_BUILD
  // One entry per distinct vertex the item's triangles name; under the identity
  // rule that is start, start + 1, start + 2 of every element.
  void CollectEntries(const GeometryItem& item) {
    if (mTaken.empty()) mTaken.assign(mVertices.size(), false);
    const std::vector<std::uint32_t>& indices = mObject.mIndices;
    const std::size_t n = std::size_t{3} * item.elementStarts.size();
    mEntries.reserve(n);
    for (const std::uint32_t start : item.elementStarts) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t position = std::size_t{start} + k;
        if (position >= indices.size()) break;
        const std::uint32_t v = indices[position];
        if (v >= mVertices.size() || mTaken[v]) continue;
        mTaken[v] = true;
        mEntries.push_back({mVertices[v].position.x, v});
      }
    }
  }
#endif

  // The entries a..b of one x. Sorted by x, their vertices lie anywhere in the
  // array: the ones a few entries ahead are asked for early.
  void ReadRun(std::size_t a, std::size_t b) {
    mRun.clear();
    for (std::size_t r = a; r < b; ++r) {
      for (const std::size_t until = std::min(r + PrefetchAhead, mEntries.size()); mPrefetched < until;
           ++mPrefetched) {
        Prefetch(&mVertices[mEntries[mPrefetched].vertex]);
      }
      const VertexPNCT& vertex = mVertices[mEntries[r].vertex];
      mRun.push_back({vertex.position.y, vertex.position.z, vertex.normal, mEntries[r].vertex,
                      mPits && PointsStraightUp(vertex.normal)});
    }
  }

  void KeepFlat() {
    for (const RunEntry& entry : mRun) {
      if (entry.staysFlat) mObject.KeepNormal(entry.vertex);
    }
  }

  // Gives the members the mean of their normals, summed in the members' order.
  void ApplyMean(std::span<const RunEntry* const> members) {
    math::float3 sum = members[0]->normal;
    for (std::size_t k = 1; k < members.size(); ++k) sum += members[k]->normal;
    const auto count = static_cast<float>(members.size());
    const math::float3 mean{sum.x / count, sum.y / count, sum.z / count};
    for (const RunEntry* entry : members) mObject.SetSmoothedNormal(entry->vertex, mean);
  }

  // Each open entry in turn gathers the later open entries at its (y, z).
  void WalkPairwise() {
    KeepFlat();
    bool grouped[PairwiseRun] = {};
    const RunEntry* members[PairwiseRun];
    const std::size_t n = mRun.size();
    for (std::size_t r = 0; r < n; ++r) {
      const RunEntry& at = mRun[r];
      if (grouped[r] || at.staysFlat) continue;
      std::size_t count = 0;
      members[count++] = &at;
      for (std::size_t j = r + 1; j < n; ++j) {
        const RunEntry& other = mRun[j];
        if (!grouped[j] && !other.staysFlat && other.y == at.y && other.z == at.z) {
          grouped[j] = true;
          members[count++] = &other;
        }
      }
      if (count >= 2) ApplyMean({members, count});
    }
  }

  // The same groups over a long run in linear time: each entry finds its
  // position's group in a hash table, and the sums run in the entries' order.
  void WalkGrouped() {
    KeepFlat();
    constexpr std::uint32_t none = 0xffffffffu;
    const std::size_t n = mRun.size();
    const std::size_t capacity = std::bit_ceil(2 * n);
    mSlots.assign(capacity, {0, none});
    mSums.clear();
    mCounts.clear();
    mGroupOf.assign(n, none);
    for (std::size_t r = 0; r < n; ++r) {
      const RunEntry& e = mRun[r];
      if (e.staysFlat || std::isnan(e.y) || std::isnan(e.z)) continue;  // a NaN never matches
      const std::uint64_t key = PositionKey(e.y, e.z);
      std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
      while (mSlots[slot].group != none && mSlots[slot].key != key) slot = (slot + 1) & (capacity - 1);
      if (mSlots[slot].group == none) {
        mSlots[slot] = {key, static_cast<std::uint32_t>(mSums.size())};
        mSums.push_back(e.normal);
        mCounts.push_back(1);
      } else {
        mSums[mSlots[slot].group] += e.normal;
        ++mCounts[mSlots[slot].group];
      }
      mGroupOf[r] = mSlots[slot].group;
    }
    for (std::size_t g = 0; g < mSums.size(); ++g) {
      const auto count = static_cast<float>(mCounts[g]);
      mSums[g] = {mSums[g].x / count, mSums[g].y / count, mSums[g].z / count};
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r + PrefetchAhead < n) Prefetch(&mVertices[mRun[r + PrefetchAhead].vertex]);
      const std::uint32_t g = mGroupOf[r];
      if (g != none && mCounts[g] >= 2) mObject.SetSmoothedNormal(mRun[r].vertex, mSums[g]);
    }
  }

  // Equal for equal (y, z): the bits, with -0 taken as 0.
  static std::uint64_t PositionKey(float y, float z) {
    const auto bits = [](float c) { return std::bit_cast<std::uint32_t>(c == 0.0f ? 0.0f : c); };
    return std::uint64_t{bits(y)} << 32 | bits(z);
  }

  struct Slot {
    std::uint64_t key;
    std::uint32_t group;
  };

  ZuGeometryObject& mObject;
  // The object's vertices; in the viewer build a copy, so the walk reads the
  // normals as they stood before this smoothing.
  VertexArrayResult<VertexPNCT> mVertices;
  bool mPits;
  std::vector<bool> mTaken;  // vertices entered by this or an earlier item: each is smoothed once
  std::vector<KeyedVertex> mEntries;  // x of the vertex and its number
  std::size_t mPrefetched = 0;
  std::vector<RunEntry> mRun;
  std::vector<Slot> mSlots;           // hash table of the positions of one long run
  std::vector<math::float3> mSums;    // per group: the sum, then the mean
  std::vector<std::uint32_t> mCounts;
  std::vector<std::uint32_t> mGroupOf;  // per entry of the run
};

// A visible item not named "Barras" takes part in the smoothing.
bool Qualifies(const GeometryItem& item) { return item.visible && item.name != UnsmoothedName; }

// Puts back the normals SmoothObject changed: a swap undoes a swap, a first
// smoothing is forgotten.
void UnsmoothObject(ZuGeometryObject& object, bool wasSmoothed) {
  if (wasSmoothed) {
    object.SwapNormals();
  } else if (auto* triangles = dynamic_cast<ZuTriangles*>(&object)) {
    triangles->DiscardSmoothing();
  }
}

}  // namespace

void SmoothObject(ZuGeometryObject& object, SmoothingWalk walk, bool reapply) {
  if (object.mKind != KindTriangles) return;
  if (object.IsSmoothed()) {
    if (!reapply) object.SwapNormals();
    return;
  }
  try {
#ifdef VIEWER_ONLY_BUILD
    // The viewer smooths the whole object once any of its items qualifies; only
    // then is the copy of its vertices taken.
    if (std::any_of(object.mItems.begin(), object.mItems.end(),
                    [](const auto& item) { return Qualifies(*item); })) {
      ItemSmoother(object, walk).SmoothWhole();
    }
#else
    ItemSmoother smoother(object, walk);
    for (const auto& item : object.mItems) {
      if (Qualifies(*item)) smoother.Smooth(*item);
    }
#endif
  } catch (const std::bad_alloc&) {
    if (auto* triangles = dynamic_cast<ZuTriangles*>(&object)) triangles->DiscardSmoothing();
    throw;
  }
}

void SmoothModels(std::span<const std::unique_ptr<Model>> models, SmoothingWalk walk, bool reapply,
                  gpu::Device& device) {
  // The objects whose normals change, and whether each was smoothed before.
  struct Changed {
    ZuGeometryObject* object;
    bool wasSmoothed;
  };
  std::vector<Changed> changed;
  std::size_t candidates = 0;
  for (std::size_t m = 1; m < models.size(); ++m) candidates += models[m]->objects.size();
  changed.reserve(candidates);
  bool rebuilding = false;
  std::size_t rebuilt = 0;
  try {
    for (std::size_t m = 1; m < models.size(); ++m) {
      for (const auto& object : models[m]->objects) {
        if (object->mKind != KindTriangles) continue;
        const bool wasSmoothed = object->IsSmoothed();
        // A re-apply leaves a smoothed object as it is, buffers and all.
        if (wasSmoothed && reapply) continue;
        SmoothObject(*object, walk, reapply);
        changed.push_back({object.get(), wasSmoothed});
      }
    }
    // The buffers only once every object has its normals: until then a failure
    // puts the normals back under the buffers that show them.
    rebuilding = true;
    for (; rebuilt < changed.size(); ++rebuilt) {
      ZuGeometryObject& object = *changed[rebuilt].object;
      gpu::IgnoreResult(object.CreateBuffers(device));  // shows in BuffersComplete
      if (!object.BuffersComplete()) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
    for (std::size_t k = 0; k < changed.size(); ++k) {
      UnsmoothObject(*changed[k].object, changed[k].wasSmoothed);
      // Best effort on the way out: the smoothing is reported as failed already.
      if (rebuilding && k <= rebuilt) gpu::IgnoreResult(changed[k].object->CreateBuffers(device));
    }
    throw;
  }
}
