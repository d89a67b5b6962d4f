/*
 * Writes a deterministic sample open-pit project: first a 128-pixel bitmap beside the project
 * file, then the project text through Output, record by record: extents, bench and floor
 * triangles, a textured photo patch, crest and toe lines, contours, blocks, survey points, drill
 * holes and their names. One seeded Random feeds bitmap and geometry in writing order, so equal
 * seeds and options give equal files, and moving a step changes every value after it. Triangle
 * lines also go to the optional TriangleMesh, grouped by record name.
 */
#include "samples/ProjectGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "samples/BufferedFile.h"
#include "samples/MeshFiles.h"

namespace samples {
namespace {

constexpr double kPi = std::numbers::pi;

// splitmix64: the same numbers on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : mState(seed) {}
  // One splitmix64 step: advance the state by a fixed constant, then mix its bits with two
  // multiply-xorshift rounds.
  std::uint64_t Next() {
    std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double low, double high) {
    // The top 53 bits times 2^-53 give a fraction in [0, 1), scaled into the range from low
    // towards high.
    return low + (high - low) * (static_cast<double>(Next() >> 11) * 0x1.0p-53);
  }

 private:
  std::uint64_t mState;
};

struct Point {
  double x, y, z;  // file axes: east, north, up
};

// Red in the low byte, blue in the high: Packed(255, 255, 0) is 65535.
int Packed(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Grade ramp from blue (waste) over green and yellow to red (high grade), t in 0..1.
int GradeColour(double t) {
  // Traced: t = 0 gives pure blue, Packed(0, 0, 255); t = 0.5 gives r 127, g 255, b 0; t = 1 gives
  // pure red. Green stays 1 from 0.5 to 0.75, where both branches give 1, then falls to 0.
  t = std::clamp(t, 0.0, 1.0);
  const double r = std::clamp(2.0 * t - 0.5, 0.0, 1.0);
  const double g = t < 0.75 ? std::clamp(2.0 * t, 0.0, 1.0) : (1.0 - t) * 4.0;
  const double b = std::clamp(1.0 - 3.0 * t, 0.0, 1.0);
  return Packed(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

// The project file: buffered output with its points and record headers.
class Output final : public BufferedFile<Output> {
 public:
  Output(const std::string& path, TriangleMesh* mesh) : BufferedFile(path), mMesh(mesh) {}
  Output& PointFields(const Point& p) { return Fixed(p.x).Comma().Fixed(p.y).Comma().Fixed(p.z); }
  // linesBefore is the number of lines the caller writes between this line and the data, and
  // fields the fields per data line, as each record below keeps: a T3 triangle line has three
  // points, colour, 0 and D1, 12 fields.
  void Header(const char* keyword, int linesBefore, std::uint64_t count, int fields) {
    Text("\"Torvek\",\"").Text(keyword).Text("\",").Int(linesBefore).Text(",4,");
    Int(static_cast<long long>(count)).Comma().Int(fields).EndLine();
  }
  // Where the triangles written also go, when the caller asked for them; null otherwise.
  TriangleMesh* Mesh() const { return mMesh; }

 private:
  TriangleMesh* mMesh;
};

// The pit: elliptical benches around a centre, stepping down from the surface.
struct Pit {
  Point centre{10000.0, 20000.0, 500.0};
  double topRadius = 420.0;
  double stretch = 1.35;  // the x semi-axis over the y semi-axis
  double benchHeight = 12.0;
  double faceRun = 14.0;
  double berm = 20.0;
  int benches = 8;

  // Each bench steps in by face run plus berm, 34 by default: bench 2 has its crest at radius 352
  // and level 476.
  double CrestRadius(int bench) const { return topRadius - bench * (faceRun + berm); }
  double LevelOf(int bench) const { return centre.z - bench * benchHeight; }
  Point OnRing(double angle, double radius, double z) const {
    return {centre.x + stretch * radius * std::cos(angle), centre.y + radius * std::sin(angle), z};
  }
  // Inside the pit shell: the point lies within the ring of its depth.
  bool Inside(const Point& p) const {
    // The radius shrinks linearly, 34 per 12 of depth; dividing dx by stretch makes the ellipse a
    // circle, so one radius test serves both axes. Points above the surface or below the last
    // bench are outside.
    const double depth = centre.z - p.z;
    if (depth < 0.0 || depth > benches * benchHeight) return false;
    const double radiusAtDepth = topRadius - depth / benchHeight * (faceRun + berm);
    const double dx = (p.x - centre.x) / stretch;
    const double dy = p.y - centre.y;
    return std::sqrt(dx * dx + dy * dy) < radiusAtDepth;
  }
};

// Grade of the ore body: a tilted Gaussian lens under the pit.
double Grade(const Pit& pit, const Point& p) {
  // The peak, grade 1, lies 60 east and 30 south of the centre and 70 below the top, rising 0.2
  // per unit east; values fall toward 0 away from it.
  const double dx = (p.x - pit.centre.x - 60.0) / 180.0;
  const double dy = (p.y - pit.centre.y + 30.0) / 120.0;
  const double dz = (p.z - (pit.centre.z - 70.0) - 0.2 * (p.x - pit.centre.x)) / 60.0;
  return std::exp(-(dx * dx + dy * dy + dz * dz));
}

// Ring of points with a little deterministic roughness.
std::vector<Point> Ring(const Pit& pit, std::size_t segments, double radius, double z, Random& random) {
  std::vector<Point> ring(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    // Each point draws two random numbers, so a ring of n segments advances the generator 2n
    // times.
    const double angle = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(segments);
    ring[i] = pit.OnRing(angle, radius + random.Uniform(-0.8, 0.8), z + random.Uniform(-0.3, 0.3));
  }
  return ring;
}

void TriangleLine(Output& out, const Point& a, const Point& b, const Point& c, int colour) {
  out.PointFields(a).Comma().PointFields(b).Comma().PointFields(c).Comma().Int(colour).Text(",0,\"D1\"").EndLine();
  if (TriangleMesh* mesh = out.Mesh()) mesh->AddTriangle({a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z});
}

// The name line of a T3 record, whose triangles form a group of that name in the mesh.
void TrianglesName(Output& out, const std::string& name) {
  out.Text("\"").Text(name).Text("\",\"TRANS\",\"D4\",#TRUE#").EndLine();
  // The mesh group starts here, so the triangles of this record land in it.
  if (TriangleMesh* mesh = out.Mesh()) mesh->BeginGroup(name);
}

// Triangles between two rings, wound clockwise seen from above (normals up).
void Strip(Output& out, const std::vector<Point>& outer, const std::vector<Point>& inner, int colour) {
  const std::size_t n = outer.size();
  for (std::size_t i = 0; i < n; ++i) {
    // j wraps to 0 for the last quad, closing the ring; each quad between the rings is two
    // triangles.
    const std::size_t j = (i + 1) % n;
    TriangleLine(out, outer[i], inner[i], outer[j], colour);
    TriangleLine(out, outer[j], inner[i], inner[j], colour);
  }
}

std::string LevelName(const char* what, double z) { return std::string(what) + " " + std::to_string(std::lround(z)); }

void Polyline(Output& out, const std::vector<Point>& ring, const std::string& name, int colour, std::size_t step) {
  const std::size_t n = ring.size();
  // Data lines are ceil(n / step): n = 600, step 2 gives 300, and the last runs from ring[598] to
  // ring[0], since min(600, 600) % 600 is 0.
  const std::size_t count = (n + step - 1) / step;
  out.Header("LIN", 3, count, 6);
  out.Int(colour).Text(",2,0,#FALSE#").EndLine();
  out.Text("\"").Text(name).Text("\",0,0,\"\"").EndLine();
  out.Text("#TRUE#,\"NOTRANS\",\"D3\",\"D4\"").EndLine();
  for (std::size_t i = 0; i < n; i += step) {
    out.PointFields(ring[i]).Comma().PointFields(ring[std::min(i + step, n) % n]).EndLine();
  }
}

bool WriteBitmap(const std::string& path, Random& random) {
  constexpr int size = 128;
  // A 24-bit BMP: a 14-byte file header and a 40-byte info header, then bottom-up rows of 128 * 3
  // = 384 bytes, a multiple of four, so no row padding is needed.
  std::vector<unsigned char> file(54 + size * size * 3);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) file[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, size);
  put32(22, size);
  file[26] = 1;
  file[28] = 24;
  put32(34, size * size * 3);
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      // An aerial look: brown ground, green patches, a pale haul road.
      const double patch = 0.5 + 0.5 * std::sin(col * 0.11) * std::cos(row * 0.07);
      const bool road = std::abs(row - (col / 2 + 30)) < 3;
      // One draw per pixel: the bitmap consumes 16,384 numbers before any geometry is generated.
      const int noise = static_cast<int>(random.Next() % 24);
      int r = static_cast<int>(120 - 50 * patch) + noise;
      int g = static_cast<int>(95 + 40 * patch) + noise;
      int b = static_cast<int>(60 - 10 * patch) + noise;
      if (road) r = g = b = 200 + noise;
      const std::size_t at = 54 + static_cast<std::size_t>((row * size + col) * 3);
      file[at] = static_cast<unsigned char>(std::clamp(b, 0, 255));
      file[at + 1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
      file[at + 2] = static_cast<unsigned char>(std::clamp(r, 0, 255));
    }
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && ok;
}

}  // namespace

bool WriteProject(const std::string& path, const ProjectOptions& options, GeneratedProject* written,
                  TriangleMesh* mesh) {
  GeneratedProject summary;
  Random random(options.seed);
  Pit pit;
  // Benches are kept between 1 and 11 whatever the options ask.
  pit.benches = std::clamp(options.benches, 1, 11);
  const std::filesystem::path projectPath(path);
  // The texture is named after the project: mine.prj gives mine_photo.bmp in the same folder,
  // referenced by name from the textured record.
  const std::string textureName = projectPath.stem().string() + "_photo.bmp";
  if (!WriteBitmap((projectPath.parent_path() / textureName).string(), random)) return false;

  Output out(path, mesh);
  if (!out.IsOpen()) return false;

  // MAX: the whole area with a margin (x, then y, then z; maximum first).
  const double reachX = pit.stretch * pit.topRadius + 400.0;
  const double reachY = pit.topRadius + 400.0;
  out.Text("\"Torvek\",\"MAX\"").EndLine();
  out.Fixed(pit.centre.x + reachX).Comma().Fixed(pit.centre.x - reachX).EndLine();
  out.Fixed(pit.centre.y + reachY).Comma().Fixed(pit.centre.y - reachY).EndLine();
  // For 8 benches z runs from 580 down to 154; x spans 10000 ± 967, that is 1.35 * 420 + 400.
  out.Fixed(pit.centre.z + 80.0).Comma().Fixed(pit.centre.z - pit.benches * pit.benchHeight - 250.0).EndLine();

  // Benches: face and berm strips per bench, then the floor.
  const std::uint64_t perRing = std::max<std::uint64_t>(
      16, options.triangles / static_cast<std::uint64_t>(4 * pit.benches + 1));
  // Benches before the last write 4 * segments triangles, the last 2 * segments, the floor
  // segments, so (4b - 1) * segments in all. Example: 100000 triangles, 8 benches: 3030 segments
  // and 93930 triangles; the minimum is 16.
  const std::size_t segments = static_cast<std::size_t>(perRing);
  // All rings are built first, since a bench's berm strip needs the next bench's crest.
  std::vector<std::vector<Point>> crests;
  std::vector<std::vector<Point>> toes;
  for (int bench = 0; bench < pit.benches; ++bench) {
    crests.push_back(Ring(pit, segments, pit.CrestRadius(bench), pit.LevelOf(bench), random));
    // The toe lies a face run inside the crest and one bench lower; the next crest is at that
    // level, so the face strip slopes and the berm strip is flat.
    toes.push_back(Ring(pit, segments, pit.CrestRadius(bench) - pit.faceRun, pit.LevelOf(bench + 1), random));
  }
  for (int bench = 0; bench < pit.benches; ++bench) {
    // Integer division: bench 4 of 8 gives shade 190 and Packed(190, 145, 106); the shade rises
    // with depth while green and blue drop further below it.
    const int shade = 150 + 80 * bench / pit.benches;
    const int colour = Packed(shade, shade - 25 - 5 * bench, shade - 60 - 6 * bench);
    const bool last = bench + 1 == pit.benches;
    // The last bench has no berm strip, so half the triangles.
    const std::uint64_t count = last ? 2 * segments : 4 * segments;
    out.Header("T3", 2, count, 12);
    out.Int(0).Comma().Int(colour).Comma().Int(colour).Text(",\"D1\"").EndLine();
    TrianglesName(out, LevelName("Bench", pit.LevelOf(bench)));
    Strip(out, crests[bench], toes[bench], colour);
    if (!last) Strip(out, toes[bench], crests[bench + 1], colour);
    summary.triangles += count;
  }
  {
    const auto& floorRing = toes.back();
    // A fan from the last toe ring to the centre, at the z of the ring's first point, roughness
    // included.
    const Point middle{pit.centre.x, pit.centre.y, floorRing[0].z};
    const int colour = Packed(110, 95, 80);
    out.Header("T3", 2, segments, 12);
    out.Text("1,").Int(colour).Comma().Int(Packed(140, 120, 90)).Text(",\"D1\"").EndLine();
    TrianglesName(out, "Pit floor");
    for (std::size_t i = 0; i < segments; ++i) {
      TriangleLine(out, floorRing[i], middle, floorRing[(i + 1) % segments], colour);
    }
    summary.triangles += segments;
  }

  // A textured photo patch east of the pit on gently rising ground.
  {
    constexpr int grid = 16;
    const double x0 = pit.centre.x + pit.stretch * pit.topRadius + 60.0;
    const double y0 = pit.centre.y - 150.0;
    const double cell = 300.0 / grid;
    const auto at = [&](int i, int j) {
      // Cells of 18.75 units; the ground rises 0.02 per unit east and ripples by up to 2
      // northward.
      return Point{x0 + i * cell, y0 + j * cell, pit.centre.z + 0.02 * i * cell + 2.0 * std::sin(j * 0.5)};
    };
    // The count is twice the triangles: each triangle line is followed by its texture-coordinate
    // line.
    out.Header("T3texture", 2, 2ull * 2 * grid * grid, 12);
    out.Text("0,").Int(Packed(255, 255, 255)).Comma().Int(Packed(255, 255, 255)).Text(",\"").Text(textureName);
    out.Text("\"").EndLine();
    TrianglesName(out, "Aerial photo");
    // v runs down from 1 as j grows; each uv line lists the corners in the order of the triangle
    // line before it.
    const auto uv = [&](int i, int j) { return std::array<double, 2>{double(i) / grid, 1.0 - double(j) / grid}; };
    const auto uvLine = [&](std::array<int, 6> c) {
      for (int k = 0; k < 3; ++k) {
        const auto t = uv(c[2 * k], c[2 * k + 1]);
        out.Fixed(t[0]).Comma().Fixed(t[1]).Text(",0");
        if (k < 2) out.Comma();
      }
      out.EndLine();
    };
    for (int j = 0; j < grid; ++j) {
      for (int i = 0; i < grid; ++i) {
        TriangleLine(out, at(i, j), at(i, j + 1), at(i + 1, j), Packed(255, 255, 255));
        uvLine({i, j, i, j + 1, i + 1, j});
        TriangleLine(out, at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), Packed(255, 255, 255));
        uvLine({i + 1, j, i, j + 1, i + 1, j + 1});
      }
    }
    summary.triangles += 2ull * grid * grid;
  }

  // Crest and toe lines of every bench.
  const std::size_t lineStep = std::max<std::size_t>(1, segments / 256);
  for (int bench = 0; bench < pit.benches; ++bench) {
    Polyline(out, crests[bench], LevelName("Crest", pit.LevelOf(bench)), Packed(255, 255, 0), lineStep);
    Polyline(out, toes[bench], LevelName("Toe", pit.LevelOf(bench + 1)), Packed(0, 200, 255), lineStep);
    summary.segments += 2 * ((segments + lineStep - 1) / lineStep);
  }

  // Contours of the hill around the pit.
  for (int k = 1; k <= 8; ++k) {
    // Contours draw no random numbers: 8 rings, each 40 farther out and 5 higher, wobbling by up
    // to 12 with three lobes per turn.
    const double radius = pit.topRadius + 40.0 * k;
    const double z = pit.centre.z + 5.0 * k;
    constexpr std::size_t n = 180;
    out.Header("SUP", 2, n, 6);
    out.Int(Packed(60, 160, 60)).Text(",1,0,\"D1\"").EndLine();
    out.Text("\"").Text(LevelName("Contour", z)).Text("\",\"D2\",\"D3\",#TRUE#").EndLine();
    std::vector<Point> ring(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = 2.0 * kPi * static_cast<double>(i) / n;
      ring[i] = pit.OnRing(angle, radius + 12.0 * std::sin(3.0 * angle + k), z);
    }
    for (std::size_t i = 0; i < n; ++i) out.PointFields(ring[i]).Comma().PointFields(ring[(i + 1) % n]).EndLine();
    summary.segments += n;
  }

  // Block model inside the pit shell, one record per bench level.
  const double size = std::max(options.blockSize, 1.0);
  for (int level = 0; level < pit.benches; ++level) {
    // Blocks are gathered first because the header needs their count.
    std::vector<std::pair<Point, int>> blocks;
    // Block centres sit mid-bench on a grid over the top ellipse's bounding box; only those Inside
    // are kept, and only they draw a grade jitter of ±0.05.
    const double z = pit.LevelOf(level) - pit.benchHeight * 0.5;
    const double reach = pit.stretch * pit.topRadius;
    for (double x = pit.centre.x - reach + size / 2; x < pit.centre.x + reach; x += size) {
      for (double y = pit.centre.y - pit.topRadius + size / 2; y < pit.centre.y + pit.topRadius; y += size) {
        const Point p{x, y, z};
        if (!pit.Inside(p)) continue;
        blocks.push_back({p, GradeColour(Grade(pit, p) + random.Uniform(-0.05, 0.05))});
      }
    }
    out.Header("BLKKVX", 3, blocks.size(), 4);
    out.Fixed(size).Comma().Fixed(size).Comma().Fixed(pit.benchHeight).EndLine();
    out.Text("\"").Text(LevelName("Blocks", z)).Text("\",0").EndLine();
    out.Text("#TRUE#").EndLine();
    for (const auto& [p, colour] : blocks) out.PointFields(p).Comma().Int(colour).EndLine();
    summary.blocks += blocks.size();
  }

  // Survey points on the ground around the pit.
  {
    constexpr std::size_t n = 240;
    out.Header("PTS", 3, n, 3);
    out.Int(Packed(255, 0, 255)).Text(",0,0,\"D1\"").EndLine();
    out.Text("\"Survey stations\",0,0,\"\"").EndLine();
    out.Text("#TRUE#").EndLine();
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = random.Uniform(0.0, 2.0 * kPi);
      // Stations lie 10 to 320 beyond the crest radius, on ground rising 1 per 8 outward with ±1
      // noise: 160 beyond the crest gives z near 520.
      const double radius = pit.topRadius + random.Uniform(10.0, 320.0);
      Point p = pit.OnRing(angle, radius, 0.0);
      p.z = pit.centre.z + (radius - pit.topRadius) / 8.0 + random.Uniform(-1.0, 1.0);
      out.PointFields(p).EndLine();
    }
    summary.points += n;
  }

  // Drill holes: five holes fan from each collar; segments coloured by grade.
  struct Collar {
    Point at;
    std::string name;
  };
  std::vector<Collar> collars;
  const int fans = std::max(options.drillFans, 0);
  int holeNumber = 0;
  for (int fan = 0; fan < fans; ++fan) {
    // Fans are evenly spaced and turned by 0.3 rad; each collar is 25 beyond the crest and 3 above
    // the top level.
    const double angle = 2.0 * kPi * fan / std::max(fans, 1) + 0.3;
    const Point collar = pit.OnRing(angle, pit.topRadius + 25.0, pit.centre.z + 3.0);
    const double toCentre = std::atan2(pit.centre.y - collar.y, pit.centre.x - collar.x);
    for (int h = 0; h < 5; ++h) {
      // Hole numbers run across all fans; the middle hole also names its fan: fan 0's third hole
      // is Fan 1 DH-003.
      ++holeNumber;
      char name[32];
      if (h == 2) {
        std::snprintf(name, sizeof name, "Fan %d DH-%03d", fan + 1, holeNumber);
      } else {
        std::snprintf(name, sizeof name, "DH-%03d", holeNumber);
      }
      const std::string holeName = name;
      // The five holes spread 0.25 rad apart around the direction to the centre, dipping 50° to
      // 78° in 7° steps.
      const double azimuth = toCentre + (h - 2) * 0.25;
      const double dip = (50.0 + 7.0 * h) * kPi / 180.0;
      constexpr int pieces = 18;
      constexpr double piece = 12.0;
      out.Header("SONKVX", 2, pieces, 7);
      out.Text("\"").Text(holeName).Text("\",0,0").EndLine();
      out.Text("#TRUE#").EndLine();
      Point p = collar;
      for (int s = 0; s < pieces; ++s) {
        // Each 12-unit piece follows azimuth and dip; 18 pieces reach 216 along the hole, each
        // coloured by the grade at its midpoint.
        const Point q{p.x + piece * std::cos(dip) * std::cos(azimuth), p.y + piece * std::cos(dip) * std::sin(azimuth),
                      p.z - piece * std::sin(dip)};
        const Point mid{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
        out.PointFields(p).Comma().PointFields(q).Comma().Int(GradeColour(Grade(pit, mid))).EndLine();
        p = q;
      }
      summary.segments += pieces;
      collars.push_back({collar, holeName});
    }
  }
  summary.holes = collars.size();
  if (!collars.empty()) {
    out.Header("SONNAMES", 1, collars.size(), 4);
    out.Text("#TRUE#").EndLine();
    for (const auto& c : collars) out.PointFields(c.at).Text(",\"").Text(c.name).Text("\"").EndLine();
  }

  // Taken before closing, so it includes the bytes still buffered.
  summary.bytes = out.Bytes();
  if (!out.Close()) return false;
  // The summary reaches the caller only on success; triangles already given to mesh stay there
  // when closing fails.
  if (written) *written = summary;
  return true;
}

}  // namespace samples
