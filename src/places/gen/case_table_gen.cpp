// Build-time generator of the lower-case and property tables used by query
// normalisation. Reads the Unicode Character Database files and writes C++.
// Usage: case_table_gen <UnicodeData.txt> <SpecialCasing.txt>
//                       <DerivedCoreProperties.txt> <PropList.txt> <out.cpp>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t MAX_CODE = 0x110000;
constexpr std::uint32_t BLOCK_SHIFT = 7;
constexpr std::uint32_t BLOCK_SIZE = 1u << BLOCK_SHIFT;
constexpr std::int32_t SPECIAL_BASE = 0x200000;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

std::vector<std::uint32_t> code_list(const std::string& s) {
  std::vector<std::uint32_t> out;
  std::istringstream in(s);
  std::string hex;
  while (in >> hex) out.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
  return out;
}

std::string strip_comment(const std::string& line) {
  const auto hash = line.find('#');
  return hash == std::string::npos ? line : line.substr(0, hash);
}

// Ranges of one property from a "XXXX..YYYY ; Property" file.
bool read_property(const std::string& path, const std::string& property,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const auto fields = split(strip_comment(line), ';');
    if (fields.size() < 2 || trim(fields[1]) != property) continue;
    const std::string code = trim(fields[0]);
    const auto dots = code.find("..");
    const auto first = static_cast<std::uint32_t>(std::stoul(code.substr(0, dots), nullptr, 16));
    const auto last = dots == std::string::npos
                          ? first
                          : static_cast<std::uint32_t>(std::stoul(code.substr(dots + 2), nullptr, 16));
    ranges.emplace_back(first, last);
  }
  // Merge adjacent ranges (the files list them by general category).
  std::map<std::uint32_t, std::uint32_t> sorted(ranges.begin(), ranges.end());
  ranges.clear();
  for (const auto& [a, b] : sorted) {
    if (!ranges.empty() && a <= ranges.back().second + 1) {
      ranges.back().second = std::max(ranges.back().second, b);
    } else {
      ranges.emplace_back(a, b);
    }
  }
  return !ranges.empty();
}

void write_ranges(std::ostream& out, const char* name,
                  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  out << "const CodeRange " << name << "[] = {\n";
  for (const auto& [a, b] : ranges) out << "    {0x" << std::hex << a << ", 0x" << b << std::dec << "},\n";
  out << "};\nconst std::size_t " << name << "_COUNT = " << ranges.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: case_table_gen UnicodeData.txt SpecialCasing.txt "
                 "DerivedCoreProperties.txt PropList.txt out.cpp\n";
    return 2;
  }
  std::vector<std::int32_t> value(MAX_CODE, 0);
  std::vector<std::vector<std::uint32_t>> specials;
  std::vector<std::uint32_t> special_from;

  {
    std::ifstream in(argv[1]);
    if (!in) {
      std::cerr << "cannot read " << argv[1] << "\n";
      return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
      const auto f = split(line, ';');
      if (f.size() < 15 || f[13].empty()) continue;
      const auto cp = static_cast<std::uint32_t>(std::stoul(f[0], nullptr, 16));
      const auto lower = static_cast<std::uint32_t>(std::stoul(f[13], nullptr, 16));
      value[cp] = static_cast<std::int32_t>(lower) - static_cast<std::int32_t>(cp);
    }
  }
  {
    // Unconditional entries only: the Final_Sigma context is applied by the
    // normaliser, and language-specific rules (tr, az, lt) are not used.
    std::ifstream in(argv[2]);
    if (!in) {
      std::cerr << "cannot read " << argv[2] << "\n";
      return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
      const auto f = split(strip_comment(line), ';');
      if (f.size() < 5 || !trim(f[4]).empty()) continue;
      const auto from = code_list(f[0]);
      const auto lower = code_list(f[1]);
      if (from.size() != 1 || lower.empty() || lower.size() > 3) continue;
      if (lower.size() == 1) {
        value[from[0]] = static_cast<std::int32_t>(lower[0]) - static_cast<std::int32_t>(from[0]);
        continue;
      }
      value[from[0]] = SPECIAL_BASE + static_cast<std::int32_t>(specials.size());
      specials.push_back(lower);
      special_from.push_back(from[0]);
    }
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> cased, ignorable, white;
  if (!read_property(argv[3], "Cased", cased) || !read_property(argv[3], "Case_Ignorable", ignorable) ||
      !read_property(argv[4], "White_Space", white)) {
    std::cerr << "missing property data\n";
    return 1;
  }

  // Two-stage table: identical 128-entry blocks are stored once.
  std::vector<std::vector<std::int32_t>> blocks;
  std::map<std::vector<std::int32_t>, std::size_t> block_ids;
  std::vector<std::size_t> index(MAX_CODE >> BLOCK_SHIFT);
  blocks.emplace_back(BLOCK_SIZE, 0);
  block_ids[blocks[0]] = 0;
  for (std::uint32_t b = 0; b < index.size(); ++b) {
    std::vector<std::int32_t> block(value.begin() + b * BLOCK_SIZE, value.begin() + (b + 1) * BLOCK_SIZE);
    auto [it, inserted] = block_ids.emplace(block, blocks.size());
    if (inserted) blocks.push_back(block);
    index[b] = it->second;
  }
  if (blocks.size() > 256) {
    std::cerr << "too many distinct blocks: " << blocks.size() << "\n";
    return 1;
  }

  std::ofstream out(argv[5], std::ios::trunc);
  out << "// Generated by case_table_gen from the Unicode Character Database; do not edit.\n"
      << "#include \"src/places/case_tables.hpp\"\n\n"
      << "namespace tellavor::app::case_data {\n\n"
      << "const std::uint8_t LOWER_BLOCK_INDEX[BLOCK_COUNT] = {";
  for (std::size_t i = 0; i < index.size(); ++i) out << (i % 32 == 0 ? "\n    " : "") << index[i] << ",";
  out << "\n};\n\nconst std::int32_t LOWER_BLOCKS[][BLOCK_SIZE] = {\n";
  for (const auto& block : blocks) {
    out << "    {";
    for (std::size_t i = 0; i < block.size(); ++i) out << (i % 16 == 0 ? "\n     " : "") << block[i] << ",";
    out << "},\n";
  }
  out << "};\n\nconst SpecialLower SPECIAL_LOWER[] = {\n";
  for (std::size_t i = 0; i < specials.size(); ++i) {
    out << "    {0x" << std::hex << special_from[i] << ", {";
    for (std::size_t k = 0; k < 3; ++k) out << "0x" << (k < specials[i].size() ? specials[i][k] : 0) << ",";
    out << std::dec << "}, " << specials[i].size() << "},\n";
  }
  if (specials.empty()) out << "    {0, {0, 0, 0}, 0},\n";
  out << "};\nconst std::size_t SPECIAL_LOWER_COUNT = " << specials.size() << ";\n\n";
  write_ranges(out, "CASED", cased);
  write_ranges(out, "CASE_IGNORABLE", ignorable);
  write_ranges(out, "WHITE_SPACE", white);
  out << "}  // namespace tellavor::app::case_data\n";
  if (!out) {
    std::cerr << "cannot write " << argv[5] << "\n";
    return 1;
  }
  return 0;
}
