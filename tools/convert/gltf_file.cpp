/*
 * Turns a scene in JSON, together with the model file's records, into the bytes of a glTF file.
 * GltfBytes runs a Writer that fills a tinygltf model and then has the library write it out.
 * Materials go first because meshes find them by name, then the nodes are walked from the roots
 * down, each adding its mesh, light, camera or extras. Vertex data collects in one shared buffer
 * that joins the model at the end. Positions come from the scene but normals from the records, and
 * several things that are not carried over are reported in notes. Built without tinygltf, the
 * functions just return false.
 */
#include "tools/convert/gltf_file.h"

#ifdef TARVOLD_WITH_TINYGLTF

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include <tiny_gltf.h>  // Debian's libtinygltf: declarations here, the writer in the library

#include "model/model_file.h"
#include "records/geoobject.h"

using Json = nlohmann::ordered_json;

namespace {

// The host is Z up, glTF Y up: a host point (x, y, z) is the file's (x, z, -y), which the
// interchange loader turns back (+90 degrees about X).
void ToFile(const double in[3], double out[3]) {
  // The host point (1, 2, 3) becomes (1, 3, -2). in and out must be different arrays, since in[1]
  // is still needed after out[1] is written.
  out[0] = in[0];
  out[1] = in[2];
  out[2] = -in[1];
}

// Keeps references to the model and the notes and pointers to the model's records, so both must
// outlive it. Run is meant for one call per object, as it adds to out without emptying it.
class Writer {
 public:
  Writer(const ZR_ModelFile& m, std::vector<std::string>& notes) : m(m), notes(notes) {
    // Indexes the geometry records by name for Node. Records without a name are skipped, and of
    // several with the same name the first is kept.
    for (const ZR_Object* r = m.objects.head; r; r = r->next)
      if (r->type == ZRID_GEOMOBJECT && r->name) geometry.emplace(*r->name, static_cast<const ZR_GeoObject*>(r));
  }

  void Run(const Json& scene) {
    out.asset.version = "2.0";
    out.asset.generator = "tarvold convert";
    buffer.data.clear();
    // Must come before the nodes: Mesh looks up material indices in this map while the nodes are
    // written.
    if (scene.contains("materials"))
      for (const Json& mat : scene["materials"]) materialIndex[mat.value("name", "")] = Material(scene, mat);
    tinygltf::Scene s;
    s.name = "Scene";
    // Only the roots are listed in the scene; Node adds their descendants itself. The scene must
    // have "nodes", because the lookup in a const JSON object does not check for a missing key.
    for (const Json& node : scene["nodes"]) s.nodes.push_back(Node(scene, node));
    out.scenes.push_back(s);
    out.defaultScene = 0;
    // The buffer is copied into the model here, so this has to follow the nodes, whose meshes
    // append to it.
    out.buffers.push_back(buffer);
    if (!out.lights.empty()) out.extensionsUsed.push_back("KHR_lights_punctual");
  }

  tinygltf::Model out;

 private:
  // The bytes of values as a buffer view and an accessor; returns the accessor.
  template <class T>
  int Accessor(const std::vector<T>& values, int components, int componentType, int type, bool withBounds) {
    // The new data starts at the present end of the buffer. The padding after it keeps the next
    // view on a multiple of four bytes and is not counted in this view's length.
    const size_t offset = buffer.data.size();
    const size_t bytes = values.size() * sizeof(T);
    buffer.data.resize(offset + bytes);
    if (bytes) std::memcpy(buffer.data.data() + offset, values.data(), bytes);
    while (buffer.data.size() % 4) buffer.data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = bytes;
    out.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = int(out.bufferViews.size() - 1);
    a.componentType = componentType;
    a.type = type;
    // Counts elements, not numbers: 9 floats with 3 components make 3 vertices.
    a.count = values.size() / size_t(components);
    if (withBounds && a.count > 0) {
      // Bounds are kept per component, with i % components choosing x, y or z. glTF requires them
      // for positions, which is why Mesh asks for them there only.
      a.minValues.assign(size_t(components), 1e300);
      a.maxValues.assign(size_t(components), -1e300);
      for (size_t i = 0; i < values.size(); ++i) {
        a.minValues[i % size_t(components)] = std::min(a.minValues[i % size_t(components)], double(values[i]));
        a.maxValues[i % size_t(components)] = std::max(a.maxValues[i % size_t(components)], double(values[i]));
      }
    }
    out.accessors.push_back(a);
    return int(out.accessors.size() - 1);
  }

  const Json* FindNamed(const Json& list, const std::string& name) const {
    for (const Json& j : list)
      if (j.value("name", "") == name) return &j;
    return nullptr;
  }

  // Returns the index of a new texture, or -1 when the scene has no such map or the map names no
  // file. Each call adds its own image and texture, even for a map used before.
  int Texture(const Json& scene, const std::string& mapName) {
    if (!scene.contains("maps")) return -1;
    const Json* map = FindNamed(scene["maps"], mapName);
    if (!map || !map->contains("file")) return -1;
    tinygltf::Image image;
    image.name = mapName;
    image.uri = (*map)["file"].get<std::string>();
    out.images.push_back(image);
    tinygltf::Texture t;
    t.source = int(out.images.size() - 1);
    out.textures.push_back(t);
    return int(out.textures.size() - 1);
  }

  int Material(const Json& scene, const Json& mat) {
    tinygltf::Material g;
    g.name = mat.value("name", "");
    if (mat.contains("diffuse")) {
      const Json& d = mat["diffuse"];
      // Opacity is the reverse of transparency: 0.3 gives an alpha of 0.7 and switches on
      // blending, without which glTF treats the material as opaque.
      const double opacity = 1.0 - mat.value("transparency", 0.0);
      g.pbrMetallicRoughness.baseColorFactor = {d[0].get<double>(), d[1].get<double>(), d[2].get<double>(), opacity};
      if (opacity < 1.0) g.alphaMode = "BLEND";
    }
    g.pbrMetallicRoughness.metallicFactor = 0.0;
    // Shininess is held to 0 to 1 before it is reversed; the default 0.25 gives a roughness of
    // 0.75.
    g.pbrMetallicRoughness.roughnessFactor = 1.0 - std::min(1.0, std::max(0.0, mat.value("shininess", 0.25)));
    g.doubleSided = mat.value("twoSided", false);
    if (mat.contains("maps") && mat["maps"].contains("diffuse")) {
      const int t = Texture(scene, mat["maps"]["diffuse"].value("map", ""));
      if (t >= 0) g.pbrMetallicRoughness.baseColorTexture.index = t;
    }
    if (mat.contains("maps"))
      for (const auto& [slot, _] : mat["maps"].items())
        if (slot != "diffuse")
          notes.push_back("material \"" + g.name + "\": its " + slot + " map is not written to glTF");
    out.materials.push_back(g);
    return int(out.materials.size() - 1);
  }

  // glTF's matrix (column-major, column vectors) of a row-vector transform in the host's axes.
  static std::vector<double> Matrix(const Json& rows) {
    // Rows 0 to 2 are the images of the host's axes and row 3 is the translation.
    double r[4][3];
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 3; ++c) r[i][c] = rows[size_t(i)][size_t(c)].get<double>();
    // C^-1 * R * C, with C the turn to Y up: each row is a point or a direction in the host's
    // axes taken to the file's, and the rows are taken in the file's order of axes.
    double t[4][3];
    for (int i = 0; i < 4; ++i) ToFile(r[i], t[i]);
    // For the identity, the turned rows are (1, 0, 0), (0, 0, -1) and (0, 1, 0). Taken in the
    // order 0, 2, 1 with the last one negated, they give the identity again, as they must.
    const double* axis[3] = {t[0], t[2], t[1]};  // the file's x, y, z axes are the host's x, z, -y
    std::vector<double> m(16, 0.0);
    for (int c = 0; c < 3; ++c) {
      const double sign = c == 2 ? -1.0 : 1.0;
      for (int k = 0; k < 3; ++k) m[size_t(c) * 4 + size_t(k)] = sign * axis[c][k];
    }
    // A row-vector matrix stored by rows has the same layout as a column-vector matrix stored by
    // columns, so the translation lands in elements 12 to 14 without a transpose.
    for (int k = 0; k < 3; ++k) m[12 + size_t(k)] = t[3][k];
    m[15] = 1.0;
    return m;
  }

  int Mesh(const Json& object, const ZR_GeoObject* record, const std::string& materialName, const Json& scene) {
    // The record must describe the same faces in the same order as the scene object, because face
    // f is looked up in both.
    const Json& vertices = object["vertices"];
    const Json& faces = object["faces"];
    const bool hasUv = object.contains("uv"), hasColour = object.contains("vertexColors");
    // Materials by face: a multi/sub-object material's sub-material per material ID.
    std::vector<int> subMaterials;
    int single = -1;
    if (!materialName.empty()) {
      const Json* mat = scene.contains("materials") ? FindNamed(scene["materials"], materialName) : nullptr;
      if (mat && mat->value("class", "") == "multi" && mat->contains("subMaterials")) {
        // An empty slot keeps its place as -1, no material, so that the material IDs still point
        // at the right entries.
        for (const Json& sub : (*mat)["subMaterials"])
          subMaterials.push_back(sub.is_null() ? -1 : materialIndex[sub.get<std::string>()]);
      } else if (materialIndex.count(materialName)) {
        single = materialIndex[materialName];
      }
    }
    // A glTF primitive has one material, so the faces are grouped by material and each group
    // becomes a primitive of its own.
    std::map<int, std::vector<size_t>> byMaterial;
    for (size_t f = 0; f < faces.size(); ++f) {
      const int id = object.contains("materialIds") ? object["materialIds"][f].get<int>() : 0;
      // IDs beyond the list wrap round: with 3 sub-materials, ID 5 takes entry 2.
      const int material = subMaterials.empty() ? single : subMaterials[size_t(id) % subMaterials.size()];
      byMaterial[material].push_back(f);
    }
    tinygltf::Mesh mesh;
    for (const auto& [material, list] : byMaterial) {
      // One vertex per corner: each corner keeps its own normal, texture vertex and colour.
      std::vector<float> positions, normals, uvs, colours;
      for (size_t f : list) {
        for (int k = 0; k < 3; ++k) {
          const int v = faces[f][size_t(k)].get<int>();
          double p[3] = {vertices[size_t(v)][0].get<double>(), vertices[size_t(v)][1].get<double>(),
                         vertices[size_t(v)][2].get<double>()};
          double q[3];
          ToFile(p, q);
          positions.insert(positions.end(), {float(q[0]), float(q[1]), float(q[2])});
          // The record's normal of this corner: the record holds a mirrored node's corners backwards.
          int corner = k;
          // Finds the corner by its vertex number: for a scene face (4, 7, 9) held as (9, 7, 4) in
          // the record, k = 0 looks for 4 and finds corner 2. Without a match the corner keeps its
          // own number. Record faces take four entries each, the first three being the vertices.
          for (int c = 0; c < 3; ++c)
            if (record->mesh.faces[f * 4 + size_t(c)] == v) corner = c;
          // Each face has 12 floats, four groups of three, and the corners' normals are the last
          // three groups. Face 2, corner 1 starts at 24 + 6 = 30.
          const float* n = record->mesh.normals.data() + f * 12 + size_t(corner + 1) * 3;
          double np[3] = {n[0], n[1], n[2]}, nq[3];
          ToFile(np, nq);
          const double length = std::sqrt(nq[0] * nq[0] + nq[1] * nq[1] + nq[2] * nq[2]);
          // A normal of length zero is written as zeros instead of being divided by zero.
          for (double& x : nq) x = length > 0 ? x / length : 0.0;
          normals.insert(normals.end(), {float(nq[0]), float(nq[1]), float(nq[2])});
          if (hasUv) {
            const Json& uv = object["uv"]["vertices"][object["uv"]["faces"][f][size_t(k)].get<size_t>()];
            // glTF's v runs down the image; the loader turns it back.
            uvs.insert(uvs.end(), {uv[0].get<float>(), 1.0f - uv[1].get<float>()});
          }
          if (hasColour) {
            const Json& c =
                object["vertexColors"]["vertices"][object["vertexColors"]["faces"][f][size_t(k)].get<size_t>()];
            colours.insert(colours.end(), {c[0].get<float>(), c[1].get<float>(), c[2].get<float>()});
          }
        }
      }
      // No index list is written: each three vertices in a row form a triangle. That works because
      // all the arrays got one entry per corner in the same order. A material of -1 means none.
      tinygltf::Primitive p;
      p.mode = TINYGLTF_MODE_TRIANGLES;
      p.material = material;
      p.attributes["POSITION"] = Accessor(positions, 3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, true);
      p.attributes["NORMAL"] = Accessor(normals, 3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, false);
      if (hasUv)
        p.attributes["TEXCOORD_0"] = Accessor(uvs, 2, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, false);
      if (hasColour)
        p.attributes["COLOR_0"] = Accessor(colours, 3, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, false);
      mesh.primitives.push_back(p);
    }
    if (object.contains("mapChannels"))
      notes.push_back("mesh \"" + record->name.value_or("") + "\": mapping channels 2 and up are not written to glTF");
    out.meshes.push_back(mesh);
    return int(out.meshes.size() - 1);
  }

  // The node's user properties as extras: "key = value" lines (numbers as numbers).
  static tinygltf::Value Extras(const std::string& kind, const std::string& props) {
    tinygltf::Value::Object o;
    o["tarvold"] = tinygltf::Value(kind);
    size_t at = 0;
    // Walks the text line by line. The last line needs no line break: end is then the size of the
    // text, and at moves past it, which ends the loop.
    while (at <= props.size()) {
      size_t end = props.find('\n', at);
      if (end == std::string::npos) end = props.size();
      std::string line = props.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Splits at the first equals sign, so "name = a=b" gives the key "name" and the value "a=b".
      // Lines without one are skipped, and a repeated key keeps its last value.
      const size_t eq = line.find('=');
      if (eq != std::string::npos) {
        auto trim = [](std::string s) {
          const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
          return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        o[trim(line.substr(0, eq))] = tinygltf::Value(trim(line.substr(eq + 1)));
      }
      at = end + 1;
    }
    return tinygltf::Value(o);
  }

  int Node(const Json& scene, const Json& node) {
    tinygltf::Node g;
    g.name = node.value("name", "");
    if (node.contains("transform")) g.matrix = Matrix(node["transform"]["matrix"]);
    const Json object = node.value("object", Json());
    const std::string type = object.is_object() ? object.value("type", "") : "";
    if (type == "mesh") {
      // The record is found by the node's name. Without one there are no normals to take, and the
      // node is written without a mesh.
      const auto it = geometry.find(g.name);
      if (it != geometry.end()) g.mesh = Mesh(object, it->second, node.value("material", ""), scene);
    } else if (type == "light") {
      tinygltf::Light l;
      l.name = g.name;
      const std::string kind = object.value("kind", "omni");
      l.type = kind == "spot" ? "spot" : kind == "directional" ? "directional" : "point";
      if (kind == "ambient") notes.push_back("light \"" + g.name + "\": an ambient light is written as a point light");
      const Json& c = object["color"];
      l.color = {c[0].get<double>(), c[1].get<double>(), c[2].get<double>()};
      l.intensity = object.value("intensity", 1.0);
      if (l.type == "spot") {
        constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
        // The scene holds the full cone in degrees while glTF wants half of it in radians: 45
        // gives 22.5 degrees, about 0.393.
        l.spot.outerConeAngle = object.value("falloff", 45.0) * kRadiansPerDegree / 2.0;
        l.spot.innerConeAngle =
            std::min(l.spot.outerConeAngle, object.value("hotspot", 43.0) * kRadiansPerDegree / 2.0);
      }
      out.lights.push_back(l);
      tinygltf::Value::Object ext;
      // The node refers to its light by index, through the extension that Run declares once there
      // are lights.
      ext["light"] = tinygltf::Value(int(out.lights.size() - 1));
      g.extensions["KHR_lights_punctual"] = tinygltf::Value(ext);
    } else if (type == "camera") {
      tinygltf::Camera cam;
      cam.name = g.name;
      cam.type = "perspective";
      constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
      cam.perspective.yfov = object.value("fov", 45.0) * kRadiansPerDegree;
      cam.perspective.aspectRatio = 1.0;
      // A perspective camera in glTF needs a near distance above zero, so a hither of 0 or less
      // becomes 1.
      cam.perspective.znear = object.value("hither", 1.0) > 0 ? object.value("hither", 1.0) : 1.0;
      cam.perspective.zfar = object.value("yon", 1000.0);
      out.cameras.push_back(cam);
      g.camera = int(out.cameras.size() - 1);
    } else if (type == "helper") {
      const std::string cls = object.value("class", "");
      if (cls == "point")
        g.extras = Extras("attachment", node.value("userProps", ""));
      else if (cls == "dataTag")
        g.extras = Extras("dataTag", node.value("userProps", ""));
      else if (cls != "dummy")
        notes.push_back("node \"" + g.name + "\": a " + cls + " helper is written as a plain node");
    }
    // The node takes its place before its children, so a parent has a lower index than they do.
    // The children are set by index afterwards because the recursion grows out.nodes and may move
    // its elements, which would break a reference held across it.
    const int index = int(out.nodes.size());
    out.nodes.push_back(g);
    if (node.contains("children")) {
      std::vector<int> children;
      for (const Json& child : node["children"]) children.push_back(Node(scene, child));
      out.nodes[size_t(index)].children = children;
    }
    return index;
  }

  const ZR_ModelFile& m;
  std::vector<std::string>& notes;
  std::map<std::string, const ZR_GeoObject*> geometry;
  std::map<std::string, int> materialIndex;
  tinygltf::Buffer buffer;
};

}  // namespace

bool GltfWriterBuilt() { return true; }

bool GltfBytes(const ZR_ModelFile& model, const Json& scene, bool binary, std::string& bytes,
               std::vector<std::string>& notes) {
  Writer w(model, notes);
  w.Run(scene);
  if (scene.contains("utilities")) notes.push_back("the physics set-up is not written to glTF");
  tinygltf::TinyGLTF gltf;
  std::ostringstream stream;
  // The last two arguments ask for indented JSON in the text form and for the single-file binary
  // form otherwise. bytes is set only on success, while notes may have grown either way.
  if (!gltf.WriteGltfSceneToStream(&w.out, stream, !binary, binary)) return false;
  bytes = stream.str();
  return true;
}

#else

bool GltfWriterBuilt() { return false; }

bool GltfBytes(const ZR_ModelFile&, const nlohmann::ordered_json&, bool, std::string&, std::vector<std::string>&) {
  return false;
}

#endif
