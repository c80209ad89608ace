// Cursor over a buffered Value, with the same operations as TextReader, so that the
// record mapping reads either. Failures carry no position (line 0), as every failure
// raised on buffered data does; an array read as a record must not hold more elements
// than the record has fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/messages.hpp"
#include "platform/json/value.hpp"

namespace tellavor::platform::json {

class ValueReader {
 public:
  explicit ValueReader(const Value& root) : cur_(&root) {}

  static constexpr bool has_positions = false;

  Peek peek();
  Status take_null(bool& was_null);
  Status read_string(std::string& out, std::string_view expecting);
  Status read_bool(bool& out, std::string_view expecting);
  Status read_number(Number& out, std::string_view expecting);
  Status read_value(Value& out);
  Status skip_value() { return {}; }

  Status begin_object();
  Status next_key(bool& has_key, std::string_view& key);
  Status begin_member_value() { return {}; }
  Status end_object();
  Status begin_array();
  Status next_element(bool& has_element);
  Status end_array();
  // Elements left over fail with "invalid length N, expected fewer elements in array".
  Status end_array_record(std::size_t fields_read);

  Error invalid_type_here(std::string_view expecting);
  void fix(Error&) {}
  void fix_after_object(Error&) {}
  void fix_after_array(Error&) {}
  Error stamp(Error e) const;

  void push_key(std::string key);
  void push_static_key(std::string_view key) { push_key(std::string(key)); }
  void push_index(std::size_t index);
  void pop() { path_.pop_back(); }
  const std::vector<PathSegment>& path() const { return path_; }

  // The value the next read takes.
  const Value& current() const { return *cur_; }

 private:
  struct Frame {
    const Value* container;
    std::size_t next;
  };
  const Value* cur_;
  std::vector<Frame> stack_;
  std::vector<PathSegment> path_;
};

}  // namespace tellavor::platform::json
