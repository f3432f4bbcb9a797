// Every model of assimp-testmodels keeps its place in the world: the world positions of its
// mesh vertices, the world transforms of its lights and cameras and the world origin of every
// node, at the first and the last frame, against those recorded in
// tests/scenes/interchange_world_positions.txt. How the node frames of a file are turned upright
// may change; where things stand may not. TARVOLD_RECORD_WORLD_POSITIONS=1 rewrites the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "tests/support/interchange_files.h"
#include "tests/support/test_support.h"

namespace {

const std::string kRecord = std::string(TARVOLD_SOURCE_DIR) + "/tests/scenes/interchange_world_positions.txt";

std::string Numbers(std::initializer_list<float> values) {
  std::string out;
  char number[32];
  for (float v : values) {
    std::snprintf(number, sizeof number, " %.7g", double(v) == 0.0 ? 0.0 : double(v));
    out += number;
  }
  return out;
}
std::string Numbers(const Point3& p) { return Numbers({p.x, p.y, p.z}); }

// The lines of one model: per node and time, its world origin; a mesh node's vertex count, the
// box of its world vertices and a few of them; a light's or camera's world transform.
std::string WorldLines(const std::string& file) {
  std::string error;
  auto scene = host::LoadScene(TestModelsDir() + file, {}, &error);
  if (!scene) return "refused\n";
  std::string out;
  const TimeValue times[] = {scene->animRange.Start(), scene->animRange.End()};
  for (host::Node* n : scene->nodes) {
    for (TimeValue t : times) {
      out += n->name + " @" + std::to_string(t) + Numbers(n->GetNodeTM(t)[3]) + "\n";
      const Matrix3 objTM = n->GetObjectTM(t);
      if (auto* mesh = dynamic_cast<host::MeshObject*>(n->object)) {
        const std::vector<Point3>& verts = mesh->mesh.verts;
        Point3 lo(0, 0, 0), hi(0, 0, 0);
        for (size_t i = 0; i < verts.size(); ++i) {
          const Point3 w = verts[i] * objTM;
          lo = i ? Point3(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)) : w;
          hi = i ? Point3(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)) : w;
        }
        out += "  " + std::to_string(verts.size()) + " vertices, box" + Numbers(lo) + Numbers(hi) + "\n";
        for (size_t k = 0; k < 4 && !verts.empty(); ++k)
          out += "  v" + Numbers(verts[k * (verts.size() - 1) / 3] * objTM) + "\n";
      } else if (dynamic_cast<GenLight*>(n->object) || dynamic_cast<CameraObject*>(n->object)) {
        out += "  tm" + Numbers(objTM[0]) + Numbers(objTM[1]) + Numbers(objTM[2]) + "\n";
      }
    }
  }
  return out;
}

// The numbers of a line agree within a part in 10^5 of the model's size (scale); the words
// exactly.
bool Agree(const std::string& a, const std::string& b, double scale) {
  std::istringstream x(a), y(b);
  std::string u, v;
  while (x >> u) {
    if (!(y >> v)) return false;
    char* endU;
    char* endV;
    const double p = std::strtod(u.c_str(), &endU), q = std::strtod(v.c_str(), &endV);
    if (*endU == '\0' && *endV == '\0' && endU != u.c_str() && endV != v.c_str()) {
      if (!(std::fabs(p - q) <= 1e-5 * scale + 1e-6)) return false;
    } else if (u != v) {
      return false;
    }
  }
  return !(y >> v);
}

// The largest magnitude of a number in the text.
double Scale(const std::string& text) {
  std::istringstream in(text);
  double scale = 1;
  for (std::string word; in >> word;) {
    char* end;
    const double v = std::strtod(word.c_str(), &end);
    if (*end == '\0' && end != word.c_str() && std::isfinite(v)) scale = std::max(scale, std::fabs(v));
  }
  return scale;
}

// The record: "== FILE" and the file's lines, per model.
std::map<std::string, std::string> ReadRecord() {
  std::ifstream in(kRecord);
  std::map<std::string, std::string> record;
  std::string line, file;
  while (std::getline(in, line)) {
    if (line.starts_with("== "))
      record[file = line.substr(3)];
    else
      record[file] += line + "\n";
  }
  return record;
}

TEST(InterchangeWorldPositions, EveryCorpusModelStandsWhereItStood) {
  const std::vector<std::string> files = TestModelFiles();
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  if (const char* record = std::getenv("TARVOLD_RECORD_WORLD_POSITIONS"); record && *record == '1') {
    std::ofstream out(kRecord, std::ios::binary);
    for (const std::string& file : files) out << "== " << file << "\n" << WorldLines(file);
    GTEST_SKIP() << "recorded " << kRecord;
  }
  const std::map<std::string, std::string> record = ReadRecord();
  ASSERT_FALSE(record.empty()) << kRecord;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto it = record.find(file);
    ASSERT_NE(it, record.end()) << "not in the record";
    const std::string now = WorldLines(file);
    const double scale = Scale(it->second);
    std::istringstream was(it->second), is(now);
    std::string a, b;
    int line = 0, differing = 0;
    while (std::getline(was, a)) {
      ++line;
      if (!std::getline(is, b)) b = "(nothing)";
      if (!Agree(a, b, scale) && ++differing <= 5) ADD_FAILURE() << "line " << line << ": was\n" << a << "\nis\n" << b;
    }
    EXPECT_FALSE(std::getline(is, b)) << "more lines than recorded: " << b;
  }
}

}  // namespace
