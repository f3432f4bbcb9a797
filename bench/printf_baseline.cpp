// The C library's way of writing a text model file, for the in-memory goal's ratio: every line of
// a text model file (made by tarvold export) written again with snprintf + fwrite, numbers
// from their values, as code formatting each line with printf would write them.
//   printf_baseline MODEL_TXT.zrf OUT [RUNS]
// Reads the model file's lines first (not timed): the mesh lines as their numbers, the others
// as they stand. Then writes them RUNS times (default 3) to OUT and prints the fastest run's
// seconds and the bytes written. OUT then holds the lines, byte for byte the model file's when
// the formats cover every line (the caller compares them).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum Kind : uint8_t {
  kAsItStands,  // a line written as it is
  kPoint,       // "%s%s\t%d\t%f\t%f\t%f\r\n": tabs, key, index, three values
  kCorners,     // "%s%s\t%d\t%d\t%d\t%d\r\n": tabs, key, index, three corners
  kFace,        // "%s*MESH_FACE\t%4d\tA: %4d\tB: %4d\tC: %4d\t*MESH_MTLID %d\r\n"
};

struct Lines {
  std::vector<uint8_t> kinds;
  std::vector<uint16_t> tabs;  // per line
  std::vector<uint8_t> keys;   // per point or corner line: index into keyNames
  std::vector<std::string> keyNames;
  std::vector<int32_t> ints;
  std::vector<double> values;
  std::vector<std::string> asItStands;
};

uint8_t KeyIndex(Lines& l, const std::string& key) {
  for (size_t i = 0; i < l.keyNames.size(); ++i)
    if (l.keyNames[i] == key) return uint8_t(i);
  l.keyNames.push_back(key);
  return uint8_t(l.keyNames.size() - 1);
}

bool IsInt(const char* s, const char* end) {
  if (s < end && *s == '-') ++s;
  if (s == end) return false;
  for (; s < end; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool IsFixed(const char* s, const char* end) {
  const char* dot = static_cast<const char*>(std::memchr(s, '.', size_t(end - s)));
  return dot && end - dot == 7 && IsInt(s, dot) && IsInt(dot + 1, end) && dot[1] != '-';
}

// A line without its CR LF.
void Parse(Lines& l, const char* line, size_t length) {
  const char* end = line + length;
  const char* p = line;
  while (p < end && *p == '\t') ++p;
  const uint16_t tabs = uint16_t(p - line);
  std::vector<std::pair<const char*, const char*>> fields;
  for (const char* q = p; q <= end;) {
    const char* t = static_cast<const char*>(std::memchr(q, '\t', size_t(end - q)));
    if (!t) t = end;
    fields.emplace_back(q, t);
    q = t + 1;
  }
  auto asItStands = [&] {
    l.kinds.push_back(kAsItStands);
    l.tabs.push_back(0);
    l.asItStands.emplace_back(line, length);
  };
  const std::string key(fields[0].first, fields[0].second);
  if (key == "*MESH_FACE") {
    int i, a, b, c, id;
    if (std::sscanf(p, "*MESH_FACE\t%d\tA: %d\tB: %d\tC: %d\t*MESH_MTLID %d", &i, &a, &b, &c, &id) != 5)
      return asItStands();
    l.kinds.push_back(kFace);
    l.tabs.push_back(tabs);
    for (int v : {i, a, b, c, id}) l.ints.push_back(v);
    return;
  }
  if (fields.size() != 5 || key[0] != '*' || !IsInt(fields[1].first, fields[1].second)) return asItStands();
  const bool points = IsFixed(fields[2].first, fields[2].second);
  for (size_t f = 2; f < 5; ++f)
    if (points ? !IsFixed(fields[f].first, fields[f].second) : !IsInt(fields[f].first, fields[f].second))
      return asItStands();
  l.kinds.push_back(points ? kPoint : kCorners);
  l.tabs.push_back(tabs);
  l.keys.push_back(KeyIndex(l, key));
  l.ints.push_back(int32_t(std::strtol(fields[1].first, nullptr, 10)));
  for (size_t f = 2; f < 5; ++f) {
    if (points)
      l.values.push_back(std::strtod(fields[f].first, nullptr));
    else
      l.ints.push_back(int32_t(std::strtol(fields[f].first, nullptr, 10)));
  }
}

int64_t WriteAll(const Lines& l, std::FILE* out) {
  char line[1024];
  const std::string tabText(300, '\t');
  int64_t bytes = 0;
  size_t ki = 0, ii = 0, vi = 0, si = 0;
  auto put = [&](int n) {
    bytes += n;
    return std::fwrite(line, 1, size_t(n), out) == size_t(n);
  };
  for (size_t i = 0; i < l.kinds.size(); ++i) {
    const char* tabs = tabText.c_str() + tabText.size() - l.tabs[i];
    bool ok = true;
    switch (l.kinds[i]) {
      case kAsItStands:
        ok = put(std::snprintf(line, sizeof line, "%s\r\n", l.asItStands[si++].c_str()));
        break;
      case kPoint:
        ok = put(std::snprintf(line, sizeof line, "%s%s\t%d\t%f\t%f\t%f\r\n", tabs, l.keyNames[l.keys[ki++]].c_str(),
                               l.ints[ii], l.values[vi], l.values[vi + 1], l.values[vi + 2]));
        ii += 1;
        vi += 3;
        break;
      case kCorners:
        ok = put(std::snprintf(line, sizeof line, "%s%s\t%d\t%d\t%d\t%d\r\n", tabs, l.keyNames[l.keys[ki++]].c_str(),
                               l.ints[ii], l.ints[ii + 1], l.ints[ii + 2], l.ints[ii + 3]));
        ii += 4;
        break;
      case kFace:
        ok = put(std::snprintf(line, sizeof line, "%s*MESH_FACE\t%4d\tA: %4d\tB: %4d\tC: %4d\t*MESH_MTLID %d\r\n", tabs,
                               l.ints[ii], l.ints[ii + 1], l.ints[ii + 2], l.ints[ii + 3], l.ints[ii + 4]));
        ii += 5;
        break;
    }
    if (!ok) return -1;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: printf_baseline MODEL_TXT.zrf OUT [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  Lines lines;
  std::string line;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n' && !line.empty() && line.back() == '\r') {
        line.pop_back();
        Parse(lines, line.data(), line.size());
        line.clear();
      } else {
        line.push_back(buffer[i]);
      }
    }
  }
  std::fclose(in);
  double best = 1e30;
  int64_t bytes = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(argv[2], "wb");
    bytes = out ? WriteAll(lines, out) : -1;
    if (!out || std::fclose(out) != 0 || bytes < 0) {
      std::perror(argv[2]);
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("%.4f %lld\n", best, static_cast<long long>(bytes));
  return 0;
}
