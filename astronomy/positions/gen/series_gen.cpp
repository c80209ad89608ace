// Build-time generator: turns the series CSV files of data/astronomy/ into the
// C++ definitions declared in astronomy/positions/series.hpp. Numbers are copied
// as written, so the compiler rounds each decimal exactly once.
//
// usage: series_gen <data dir> <output .cpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

struct Table {
  Row header;
  std::vector<Row> rows;
};

bool fail(const std::string& msg) {
  std::cerr << "series_gen: " << msg << "\n";
  return false;
}

bool read_table(const std::string& path, Table& t) {
  std::ifstream in(path);
  if (!in) return fail("cannot open " + path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Row r;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) r.push_back(cell);
    if (t.header.empty()) {
      t.header = r;
    } else {
      if (r.size() != t.header.size()) return fail(path + ": wrong column count in: " + line);
      t.rows.push_back(r);
    }
  }
  return true;
}

bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size();
}

bool is_small_int(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return end == s.c_str() + s.size() && v >= -128 && v <= 127;
}

// Locates the named columns; every one must exist.
bool columns(const Table& t, const std::vector<std::string>& names, std::vector<std::size_t>& idx,
             const std::string& what) {
  idx.clear();
  for (const auto& n : names) {
    std::size_t i = 0;
    while (i < t.header.size() && t.header[i] != n) ++i;
    if (i == t.header.size()) return fail(what + ": no column " + n);
    idx.push_back(i);
  }
  return true;
}

// Checks the row count and, when the table has a "row" column, that rows run 1..n.
bool check_rows(const Table& t, std::size_t expected, const std::string& what) {
  if (t.rows.size() != expected)
    return fail(what + ": expected " + std::to_string(expected) + " rows, found " +
                std::to_string(t.rows.size()));
  std::vector<std::size_t> r;
  if (columns(t, {"row"}, r, what)) {
    for (std::size_t k = 0; k < t.rows.size(); ++k)
      if (t.rows[k][r[0]] != std::to_string(k + 1)) return fail(what + ": rows out of order");
  }
  return true;
}

// Emits "{{ints...}, doubles...}" for one row.
bool emit_row(std::ostream& out, const Row& row, const std::vector<std::size_t>& ints,
              const std::vector<std::size_t>& reals, const std::string& what, bool lead_int = false) {
  out << "    {";
  std::size_t first = 0;
  if (lead_int) {
    if (!is_small_int(row[ints[0]])) return fail(what + ": bad integer " + row[ints[0]]);
    out << row[ints[0]] << ", ";
    first = 1;
  }
  out << "{";
  for (std::size_t k = first; k < ints.size(); ++k) {
    if (!is_small_int(row[ints[k]])) return fail(what + ": bad integer " + row[ints[k]]);
    out << (k > first ? ", " : "") << row[ints[k]];
  }
  out << "}";
  for (std::size_t k : reals) {
    if (!is_number(row[k])) return fail(what + ": bad number " + row[k]);
    out << ", " << row[k];
  }
  out << "},\n";
  return true;
}

// Emits the multiplier columns transposed: one row per argument, padded with
// zero terms up to `width`.
bool emit_by_argument(std::ostream& out, const Table& t, const std::vector<std::size_t>& ints,
                      const std::string& name, std::size_t width) {
  out << "alignas(16) const double " << name << "[" << ints.size() << "][" << width << "] = {\n";
  for (std::size_t k : ints) {
    out << "    {";
    for (std::size_t i = 0; i < width; ++i) {
      const std::string v = i < t.rows.size() ? t.rows[i][k] : "0";
      if (!is_small_int(v)) return fail(name + ": bad integer " + v);
      out << (i ? "," : "") << v;
    }
    out << "},\n";
  }
  out << "};\n\n";
  return true;
}

bool emit_pole(std::ostream& out, const std::string& dir, const std::string& stem,
               const std::string& a, const std::string& b, std::size_t periodic_rows,
               const std::string& periodic_name, const std::string& poly_name) {
  Table per, poly;
  if (!read_table(dir + "/" + stem + "_periodic.csv", per)) return false;
  if (!read_table(dir + "/" + stem + "_polynomial.csv", poly)) return false;
  if (!check_rows(per, periodic_rows, stem + " periodic")) return false;
  if (poly.rows.size() != 4) return fail(stem + " polynomial: expected 4 rows");
  std::vector<std::size_t> c;
  if (!columns(per, {"period_cy", a + "_cos", b + "_cos", a + "_sin", b + "_sin"}, c, stem)) return false;
  out << "const std::array<PoleTerm, " << periodic_rows << "> " << periodic_name << " = {{\n";
  for (const auto& row : per.rows) {
    out << "    {";
    for (std::size_t k = 0; k < c.size(); ++k) {
      if (!is_number(row[c[k]])) return fail(stem + ": bad number " + row[c[k]]);
      out << (k ? ", " : "") << row[c[k]];
    }
    out << "},\n";
  }
  out << "}};\n\n";
  std::vector<std::size_t> pc;
  if (!columns(poly, {"power", a + "_A", b + "_A"}, pc, stem + " polynomial")) return false;
  for (std::size_t k = 0; k < 4; ++k)
    if (poly.rows[k][pc[0]] != std::to_string(k)) return fail(stem + " polynomial: powers out of order");
  out << "const PolePolynomial " << poly_name << " = {\n    {";
  for (std::size_t k = 0; k < 4; ++k) out << (k ? ", " : "") << poly.rows[k][pc[1]];
  out << "},\n    {";
  for (std::size_t k = 0; k < 4; ++k) out << (k ? ", " : "") << poly.rows[k][pc[2]];
  out << "}};\n\n";
  return true;
}

bool generate(const std::string& dir, std::ostream& out) {
  out << "// Generated by astronomy/positions/gen/series_gen.cpp from data/astronomy/*.csv.\n"
         "// Do not edit: change the CSV files instead.\n"
         "#include \"astronomy/positions/series.hpp\"\n\n"
         "namespace tellavor::astronomy {\n\n";

  Table ls;
  std::vector<std::size_t> ints, reals;
  if (!read_table(dir + "/nutation_iau2000a_lunisolar.csv", ls) || !check_rows(ls, 678, "lunisolar"))
    return false;
  if (!columns(ls, {"l", "lp", "F", "D", "Om"}, ints, "lunisolar") ||
      !columns(ls, {"S_psi", "S_psi_t", "C_psi", "C_eps", "C_eps_t", "S_eps"}, reals, "lunisolar"))
    return false;
  out << "const std::array<LunisolarTerm, 678> NUTATION_LUNISOLAR = {{\n";
  for (const auto& row : ls.rows)
    if (!emit_row(out, row, ints, reals, "lunisolar")) return false;
  out << "}};\n\n";
  if (!emit_by_argument(out, ls, ints, "LUNISOLAR_MULTIPLIERS_BY_ARGUMENT", 678)) return false;

  Table pl;
  if (!read_table(dir + "/nutation_iau2000a_planetary.csv", pl) || !check_rows(pl, 687, "planetary"))
    return false;
  if (!columns(pl, {"l", "F", "D", "Om", "Me", "Ve", "E", "Ma", "Ju", "Sa", "Ur", "Ne", "pA"}, ints,
               "planetary") ||
      !columns(pl, {"S_psi", "C_psi", "S_eps", "C_eps"}, reals, "planetary"))
    return false;
  out << "const std::array<PlanetaryTerm, 687> NUTATION_PLANETARY = {{\n";
  for (const auto& row : pl.rows)
    if (!emit_row(out, row, ints, reals, "planetary")) return false;
  out << "}};\n\n";
  if (!emit_by_argument(out, pl, ints, "PLANETARY_MULTIPLIERS_BY_ARGUMENT", 688)) return false;

  Table cio;
  if (!read_table(dir + "/cio_s06_series.csv", cio) || !check_rows(cio, 66, "cio")) return false;
  if (!columns(cio, {"power", "l", "lp", "F", "D", "Om", "LVe", "LE", "pA"}, ints, "cio") ||
      !columns(cio, {"S_arcsec", "C_arcsec"}, reals, "cio"))
    return false;
  out << "const std::array<CioTerm, 66> CIO_SERIES = {{\n";
  for (const auto& row : cio.rows)
    if (!emit_row(out, row, ints, reals, "cio", true)) return false;
  out << "}};\n\n";

  Table cp;
  if (!read_table(dir + "/cio_s06_polynomial.csv", cp) || cp.rows.size() != 6)
    return fail("cio polynomial: expected 6 rows");
  std::vector<std::size_t> pc;
  if (!columns(cp, {"power", "coef_arcsec"}, pc, "cio polynomial")) return false;
  out << "const std::array<double, 6> CIO_POLYNOMIAL = {";
  for (std::size_t k = 0; k < 6; ++k) {
    if (cp.rows[k][pc[0]] != std::to_string(k) || !is_number(cp.rows[k][pc[1]]))
      return fail("cio polynomial: bad row");
    out << (k ? ", " : "") << cp.rows[k][pc[1]];
  }
  out << "};\n\n";

  if (!emit_pole(out, dir, "ltp_ecliptic_pole", "P", "Q", 8, "ECLIPTIC_POLE_PERIODIC",
                 "ECLIPTIC_POLE_POLYNOMIAL"))
    return false;
  if (!emit_pole(out, dir, "ltp_equator_pole", "X", "Y", 14, "EQUATOR_POLE_PERIODIC",
                 "EQUATOR_POLE_POLYNOMIAL"))
    return false;
  out << "}  // namespace tellavor::astronomy\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: series_gen <data dir> <output .cpp>\n";
    return 2;
  }
  std::ostringstream text;
  if (!generate(argv[1], text)) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << text.str();
  return out ? 0 : 1;
}
