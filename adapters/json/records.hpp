// The version-1 chart document as read from JSON: plain records that own their texts
// and lists, and the one reading operation per record (object or array form, the four
// values with two alternative forms). Reading enforces only the shape; the conversion
// checks words, ranges and counts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/json/reader.hpp"

namespace tellavor::document {

struct Display {
  std::optional<bool> houses, angles, asc_dsc, mc_ic, labels;
};

// `Kind`: an aspect kind written as text (`Name`) or as an angle (`Angle`).
struct KindName { std::string text; };
struct KindAngle { std::uint16_t angle = 0; };
using Kind = std::variant<KindName, KindAngle>;

// `Kinds`: "major"/"all" (`Named`) or a list of kinds (`List`).
struct KindsNamed { std::string text; };
struct KindsList { std::vector<Kind> kinds; };
using Kinds = std::variant<KindsNamed, KindsList>;

// `Orientation`: "aries"/"asc" (`Named`) or {"asc": id} (`Target`).
struct OrientNamed { std::string text; };
struct OrientTarget { std::string asc; };
using Orientation = std::variant<OrientNamed, OrientTarget>;

// `Position`: decimal degrees (`Degrees`) or a sign with degrees, minutes, seconds.
struct Degrees { double value = 0.0; };
struct InSign {
  std::string sign;
  double deg = 0.0;
  std::optional<double> min, sec;
};
using Position = std::variant<Degrees, InSign>;

// Orbs by key, ordered by the keys' bytes.
using Orbs = std::map<std::string, double>;

struct Settings {
  std::optional<std::string> title, theme;
  std::optional<std::uint64_t> canvas;
  std::optional<Orientation> orient;
  std::optional<Display> display;
  std::optional<Kinds> kinds;
  std::optional<Orbs> orbs;
};

struct Placement {
  std::string body;
  Position lon;
  bool retrograde = false;
};

struct Wheel {
  std::optional<std::string> id, title, accent, label, ref;
  std::optional<Display> display;
  std::optional<std::string> house_system, node, lilith;
  std::optional<Position> asc, mc;
  std::optional<std::vector<Position>> houses;
  std::vector<Placement> bodies;
};

struct Line {
  std::string from;
  Kind kind;
  std::string to;
};

struct Layer {
  std::vector<std::string> charts;
  std::optional<std::string> mode;
  std::optional<Kinds> kinds;
  std::optional<Orbs> orbs;
  std::vector<Line> lines;
};

struct Document {
  std::uint32_t version = 0;
  std::optional<Settings> settings;
  std::vector<Wheel> charts;
  std::vector<Layer> aspects;
};

// Reads one Document at the reader's cursor (what follows it is not looked at). On
// failure the error still needs the reader's position (TextReader::fix, locate).
platform::json::Status read_document(platform::json::TextReader& reader, Document& out);

}  // namespace tellavor::document
