#include "scene/VertexJoin.h"

#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/util/LargeArrays.h"

namespace import {
namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

// Assimp's tolerance: two vertices differ where a squared difference exceeds it.
constexpr float Epsilon = 1e-5f;
constexpr float SquareEpsilon = Epsilon * Epsilon;

// The grid of compared values: cells of 1/4096. Two values that compare equal
// lie within Reach of each other (a squared difference of at most SquareEpsilon
// allows one of at most 1.0000002e-5), so the values that can compare equal with
// v lie in the one or two cells that [v - Reach, v + Reach] touches. From
// ExactFrom on, the step between floats alone exceeds the tolerance: only equal
// values compare equal there, and the cell is the value itself.
constexpr double CellsPerUnit = 4096.0;
constexpr double Reach = 1.1e-5;
constexpr float ExactFrom = 256.0f;
constexpr std::int64_t ExactCell = std::int64_t{1} << 40;  // above every quantised cell
constexpr std::size_t MaxCellValues = 9;  // position, normal, texture coordinates

// floor(value * CellsPerUnit + 0.5), for values below ExactFrom plus Reach.
std::int64_t CellOf(double value) {
  const double scaled = value * CellsPerUnit + 0.5;
  const auto truncated = static_cast<std::int64_t>(scaled);
  return truncated - (scaled < static_cast<double>(truncated));
}

// The cells of the values that can compare equal with v, low and high (equal
// when one cell holds them all), and v's own.
struct CellRange {
  std::int64_t low, high, own;
};

CellRange CellsAround(float v) {
  if (!(std::fabs(v) < ExactFrom)) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const std::int64_t cell = ExactCell + bits;
    return {cell, cell, cell};
  }
  return {CellOf(v - Reach), CellOf(v + Reach), CellOf(v)};
}

// The hash of Assimp's map of vertices: std::hash of the position's three
// coordinates, combined as the step combines them.
std::size_t PositionHash(const aiVector3D& p) {
  std::size_t seed = 0;
  for (const float c : {p.x, p.y, p.z}) seed ^= std::hash<float>{}(c) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
  return seed;
}

// The arrays of a mesh that the step compares and moves, and its comparison.
class VertexFields {
 public:
  explicit VertexFields(aiMesh& mesh) : mMesh(mesh) {
    mCompareTangents = mesh.mTangents != nullptr && mesh.mBitangents != nullptr;
    while (mUvSets < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh.mTextureCoords[mUvSets] != nullptr) ++mUvSets;
    while (mColourSets < AI_MAX_NUMBER_OF_COLOR_SETS && mesh.mColors[mColourSets] != nullptr) ++mColourSets;
  }

  const aiVector3D& Position(unsigned v) const { return mMesh.mVertices[v]; }

  // Assimp's comparison of two vertices; a difference that is not a number
  // does not make them differ. Of the texture coordinates only set 0 counts,
  // and colours do not (Assimp 5.2 compares no more).
  bool Equal(unsigned a, unsigned b) const {
    const auto differ = [](const aiVector3D* values, unsigned x, unsigned y) {
      return (values[x] - values[y]).SquareLength() > SquareEpsilon;
    };
    if (differ(mMesh.mVertices, a, b)) return false;
    if (mMesh.mNormals != nullptr && differ(mMesh.mNormals, a, b)) return false;
    if (mCompareTangents && (differ(mMesh.mTangents, a, b) || differ(mMesh.mBitangents, a, b))) return false;
    return mUvSets == 0 || !differ(mMesh.mTextureCoords[0], a, b);
  }

  // Every compared value of the vertex is finite.
  bool Finite(unsigned v) const {
    const auto finite = [](const aiVector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    if (!finite(mMesh.mVertices[v])) return false;
    if (mMesh.mNormals != nullptr && !finite(mMesh.mNormals[v])) return false;
    if (mCompareTangents && (!finite(mMesh.mTangents[v]) || !finite(mMesh.mBitangents[v]))) return false;
    return mUvSets == 0 || finite(mMesh.mTextureCoords[0][v]);
  }

  // The values that make a vertex's grid cell: position, normal, texture
  // coordinates (all compared values but the tangents, which follow from them
  // in all but few corners).
  std::size_t CellValues(unsigned v, std::array<float, MaxCellValues>& values) const {
    std::size_t count = 0;
    const auto add = [&](const aiVector3D& p) {
      values[count++] = p.x;
      values[count++] = p.y;
      values[count++] = p.z;
    };
    add(mMesh.mVertices[v]);
    if (mMesh.mNormals != nullptr) add(mMesh.mNormals[v]);
    if (mUvSets > 0) add(mMesh.mTextureCoords[0][v]);
    return count;
  }

  // Vertex from's values to slot to, in every array the step compacts (the
  // positions, normals, tangents and bitangents there are, and the texture
  // coordinate and colour sets from set 0 on).
  void Move(unsigned from, unsigned to) {
    mMesh.mVertices[to] = mMesh.mVertices[from];
    if (mMesh.mNormals != nullptr) mMesh.mNormals[to] = mMesh.mNormals[from];
    if (mMesh.mTangents != nullptr) mMesh.mTangents[to] = mMesh.mTangents[from];
    if (mMesh.mBitangents != nullptr) mMesh.mBitangents[to] = mMesh.mBitangents[from];
    for (unsigned set = 0; set < mUvSets; ++set) mMesh.mTextureCoords[set][to] = mMesh.mTextureCoords[set][from];
    for (unsigned set = 0; set < mColourSets; ++set) mMesh.mColors[set][to] = mMesh.mColors[set][from];
  }

 private:
  aiMesh& mMesh;
  bool mCompareTangents = false;
  unsigned mUvSets = 0;
  unsigned mColourSets = 0;
};

// The vertices the faces refer to (an index beyond the vertices refers to none).
std::vector<bool> UsedVertices(const aiMesh& mesh) {
  std::vector<bool> used(mesh.mNumVertices, false);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mIndices == nullptr) continue;
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
      if (face.mIndices[k] < mesh.mNumVertices) used[face.mIndices[k]] = true;
    }
  }
  return used;
}

// The kept vertices so far, in the slots [0, Count()) of the mesh's arrays, and
// for every vertex read the kept vertex that stands for it.
class KeptVertices {
 public:
  // Every vertex read gets its replacement before it is asked for.
  KeptVertices(aiMesh& mesh, VertexFields& fields)
      : mFields(fields), mReplacement(std::make_unique_for_overwrite<std::uint32_t[]>(mesh.mNumVertices)) {}
  std::uint32_t Count() const { return mCount; }
  std::uint32_t Keep(unsigned v) {
    if (mCount != v) mFields.Move(v, mCount);
    mReplacement[v] = mCount;
    return mCount++;
  }
  void Join(unsigned v, std::uint32_t kept) { mReplacement[v] = kept; }
  std::uint32_t ReplacementOf(unsigned v) const { return mReplacement[v]; }

 private:
  VertexFields& mFields;
  std::unique_ptr<std::uint32_t[]> mReplacement;
  std::uint32_t mCount = 0;
};

// Assimp's map itself: each bucket's kept vertices newest first, every one
// compared. For meshes with values that are not finite, which compare equal
// to anything.
void JoinByBuckets(const aiMesh& mesh, VertexFields& fields, const std::vector<bool>& used, KeptVertices& kept) {
  const std::size_t buckets = BucketCount(mesh.mNumVertices);
  std::vector<std::uint32_t> newest(buckets, None);
  std::vector<std::uint32_t> older(mesh.mNumVertices, None);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    if (!used[v]) continue;
    const std::size_t bucket = PositionHash(fields.Position(v)) % buckets;
    std::uint32_t match = newest[bucket];
    while (match != None && !fields.Equal(v, match)) match = older[match];
    if (match != None) {
      kept.Join(v, match);
    } else {
      const std::uint32_t k = kept.Keep(v);
      older[k] = newest[bucket];
      newest[bucket] = k;
    }
  }
}

// Kept vertices filed by the hash of their bucket and cells: open addressing
// over slots that each hold a hash's tag and its newest kept vertex, the older
// ones of that hash chained behind it. Hashes that share a slot's tag share its
// chain, which only costs comparisons: every candidate is compared.
class CellFiling {
 public:
  // Fresh zero pages are empty slots: the slots are not written before use.
  explicit CellFiling(std::size_t vertices)
      : mBits(std::max(1u, static_cast<unsigned>(std::bit_width(vertices + vertices / 3)))),
        mSlots(static_cast<std::uint64_t*>(std::calloc(std::size_t{1} << mBits, sizeof(std::uint64_t)))),
        mOlder(std::make_unique_for_overwrite<std::uint32_t[]>(vertices)) {
    if (!mSlots) throw std::bad_alloc();
    // Looked up at random: huge pages take far fewer faults and misses of the address cache.
    AdviseHugePages(mSlots.get(), (std::size_t{1} << mBits) * sizeof(std::uint64_t));
    AdviseHugePages(mOlder.get(), vertices * sizeof(std::uint32_t));
  }

  // The newest kept vertex filed under the hash; None when there is none.
  std::uint32_t Newest(std::uint64_t hash) const {
    const std::uint64_t tag = Tag(hash);
    for (std::size_t i = Home(hash);; i = (i + 1) & Mask()) {
      const std::uint64_t entry = mSlots[i];
      if (entry == 0) return None;
      if (entry >> 32 == tag) return static_cast<std::uint32_t>(entry);
    }
  }
  std::uint32_t Older(std::uint32_t kept) const { return mOlder[kept]; }

  void File(std::uint64_t hash, std::uint32_t kept) {
    const std::uint64_t tag = Tag(hash);
    std::size_t i = Home(hash);
    for (; mSlots[i] != 0 && mSlots[i] >> 32 != tag; i = (i + 1) & Mask()) {
    }
    mOlder[kept] = mSlots[i] != 0 ? static_cast<std::uint32_t>(mSlots[i]) : None;
    mSlots[i] = tag << 32 | kept;
  }

  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&mSlots[Home(hash)]); }

 private:
  std::size_t Mask() const { return (std::size_t{1} << mBits) - 1; }
  std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> (64 - mBits)); }
  static std::uint64_t Tag(std::uint64_t hash) { return (hash & 0xFFFFFFFFu) | 1; }  // never 0, the empty slot

  struct Free {
    void operator()(std::uint64_t* slots) const { std::free(slots); }
  };
  unsigned mBits;
  std::unique_ptr<std::uint64_t[], Free> mSlots;
  std::unique_ptr<std::uint32_t[]> mOlder;
};

// What a vertex looks up: its bucket, and for each of its cell values the
// cells that can hold values that compare equal with it.
class CellLookup {
 public:
  std::size_t bucket = 0;
  std::size_t count = 0;
  std::array<CellRange, MaxCellValues> ranges{};
  std::size_t spreadCount = 0;
  std::array<std::size_t, MaxCellValues> spread{};  // the values whose range touches two cells

  // The hash of one choice of cells: bit s of choice picks the high cell of
  // spread value s, else its low one.
  std::uint64_t Hash(std::uint32_t choice) const {
    std::size_t s = 0;
    return HashOf([&](std::size_t i) {
      const bool high = s < spreadCount && spread[s] == i && (choice >> s++ & 1u) != 0;
      return high ? ranges[i].high : ranges[i].low;
    });
  }
  // The hash of the vertex's own cells, under which it is filed when kept.
  std::uint64_t OwnHash() const {
    return HashOf([&](std::size_t i) { return ranges[i].own; });
  }

 private:
  template <class CellOfValue>
  std::uint64_t HashOf(CellOfValue cellOf) const {
    std::uint64_t h = bucket * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < count; ++i) h = (h ^ static_cast<std::uint64_t>(cellOf(i))) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    return h * 0x94D049BB133111EBull;
  }
};

// The same result through a grid: every kept vertex is filed under its bucket
// and the cells of its values; a vertex looks at the kept ones filed under its
// bucket and the cells its values can compare equal in, and joins the newest of
// them that compares equal and lies in its bucket (the filing mixes hashes, so
// both are checked). The lookups of the vertices a little ahead are prepared and
// their slots fetched while the vertex in hand is joined.
void JoinByGrid(const aiMesh& mesh, VertexFields& fields, const std::vector<bool>& used, KeptVertices& kept) {
  const std::size_t buckets = BucketCount(mesh.mNumVertices);
  CellFiling filing(mesh.mNumVertices);
  const auto prepare = [&](unsigned v, CellLookup& lookup) {
    lookup.bucket = PositionHash(fields.Position(v)) % buckets;
    std::array<float, MaxCellValues> values;
    lookup.count = fields.CellValues(v, values);
    lookup.spreadCount = 0;
    for (std::size_t i = 0; i < lookup.count; ++i) {
      lookup.ranges[i] = CellsAround(values[i]);
      if (lookup.ranges[i].low != lookup.ranges[i].high) lookup.spread[lookup.spreadCount++] = i;
    }
    filing.Prefetch(lookup.Hash(0));
  };

  constexpr unsigned Ahead = 16;
  std::array<CellLookup, Ahead> ring;
  std::array<unsigned, Ahead> ringVertex{};
  unsigned queued = 0, taken = 0, next = 0;  // lookups prepared and used; the next vertex to prepare
  const auto fill = [&] {
    for (; queued - taken < Ahead && next < mesh.mNumVertices; ++next) {
      if (!used[next]) continue;
      ringVertex[queued % Ahead] = next;
      prepare(next, ring[queued++ % Ahead]);
    }
  };
  for (fill(); taken < queued; fill()) {
    const unsigned v = ringVertex[taken % Ahead];
    const CellLookup& lookup = ring[taken++ % Ahead];
    const aiVector3D& position = fields.Position(v);
    const auto inBucket = [&](std::uint32_t k) {
      const aiVector3D& p = fields.Position(k);
      return (p.x == position.x && p.y == position.y && p.z == position.z) ||
             PositionHash(p) % buckets == lookup.bucket;
    };
    std::uint32_t match = None;
    for (std::uint32_t choice = 0; choice < (1u << lookup.spreadCount); ++choice) {
      for (std::uint32_t k = filing.Newest(lookup.Hash(choice)); k != None; k = filing.Older(k)) {
        if (match != None && k < match) break;  // newest first: nothing newer than the match is left
        if (fields.Equal(v, k) && inBucket(k)) {
          match = k;
          break;
        }
      }
    }
    if (match != None) {
      kept.Join(v, match);
    } else {
      filing.File(lookup.OwnHash(), kept.Keep(v));
    }
  }
}

}  // namespace

std::size_t BucketCount(unsigned vertices) {
#if defined(__GLIBCXX__)
  // reserve(n) rehashes to the policy's bucket count for n / (maximum load 1)
  // elements, whatever count the constructor chose: what the map ends with,
  // without making its n buckets.
  const std::__detail::_Prime_rehash_policy policy;
  const auto wanted = static_cast<std::size_t>(std::ceil(static_cast<float>(vertices) / policy.max_load_factor()));
  return policy._M_next_bkt(std::max(policy._M_bkt_for_elements(1), wanted));
#else
  std::unordered_map<unsigned, unsigned> probe(vertices);
  probe.reserve(vertices);
  return probe.bucket_count();
#endif
}

unsigned JoinIdenticalVertices(aiMesh& mesh) {
  if (mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr || mesh.mNumFaces == 0) return 0;
  const std::vector<bool> used = UsedVertices(mesh);
  VertexFields fields(mesh);
  KeptVertices kept(mesh, fields);
  bool finite = true;
  for (unsigned v = 0; v < mesh.mNumVertices && finite; ++v) finite = !used[v] || fields.Finite(v);
  if (finite) {
    JoinByGrid(mesh, fields, used, kept);
  } else {
    JoinByBuckets(mesh, fields, used, kept);
  }

  const unsigned before = mesh.mNumVertices;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    aiFace& face = mesh.mFaces[f];
    if (face.mIndices == nullptr) continue;
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
      unsigned& index = face.mIndices[k];
      index = index < before ? kept.ReplacementOf(index) : None;
    }
  }
  mesh.mNumVertices = kept.Count();
  return mesh.mNumVertices;
}

void JoinIdenticalVertices(aiScene& scene) {
  for (unsigned m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
    if (scene.mMeshes[m] != nullptr) JoinIdenticalVertices(*scene.mMeshes[m]);
  }
  scene.mFlags |= AI_SCENE_FLAGS_NON_VERBOSE_FORMAT;
}

}  // namespace import
