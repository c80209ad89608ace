// Reading a buffered Value through the reader's operations.
#include "platform/json/value_reader.hpp"

#include <utility>

namespace tellavor::platform::json {

// Callers in the record mapping return on failure without popping, so the path copied here still
// ends at the innermost value being read.
Error ValueReader::stamp(Error e) const {
  e.path = path_;
  return e;
}

void ValueReader::push_key(std::string key) {
  PathSegment seg;
  seg.key = std::move(key);
  path_.push_back(std::move(seg));
}

void ValueReader::push_index(std::size_t index) {
  PathSegment seg;
  seg.index = index;
  seg.is_index = true;
  path_.push_back(std::move(seg));
}

Peek ValueReader::peek() {
  switch (cur_->kind) {
    case Value::Kind::Null: return Peek::Null;
    case Value::Kind::Bool: return Peek::Bool;
    case Value::Kind::Number: return Peek::Number;
    case Value::Kind::String: return Peek::String;
    case Value::Kind::Array: return Peek::Array;
    case Value::Kind::Object: return Peek::Object;
  }
  return Peek::Other;
}

Error ValueReader::invalid_type_here(std::string_view expecting) {
  return stamp(invalid_type(describe(*cur_), expecting));
}

// A null needs no consuming: the cursor leaves a value only when next_key, next_element or an end
// call moves it. When `was_null` is false, the following read takes the same value.
Status ValueReader::take_null(bool& was_null) {
  was_null = cur_->kind == Value::Kind::Null;
  return {};
}

Status ValueReader::read_string(std::string& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::String) return std::unexpected(invalid_type_here(expecting));
  out = cur_->string;
  return {};
}

Status ValueReader::read_bool(bool& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::Bool) return std::unexpected(invalid_type_here(expecting));
  out = cur_->boolean;
  return {};
}

Status ValueReader::read_number(Number& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::Number) return std::unexpected(invalid_type_here(expecting));
  out = cur_->number;
  return {};
}

Status ValueReader::read_value(Value& out) {
  out = *cur_;
  return {};
}

Status ValueReader::begin_object() {
  // The frame keeps the container because next_key points the cursor at its members; end_object
  // restores it from there.
  stack_.push_back({cur_, 0});
  return {};
}

Status ValueReader::next_key(bool& has_key, std::string_view& key) {
  Frame& f = stack_.back();
  has_key = f.next < f.container->members.size();
  if (has_key) {
    const auto& m = f.container->members[f.next++];
    // `key` views the buffered tree, so it lasts only as long as that tree is alive and unchanged.
    key = m.key;
    // The cursor is already on the member's value here, which is why begin_member_value has
    // nothing to do.
    cur_ = &m.value;
  }
  return {};
}

Status ValueReader::end_object() {
  cur_ = stack_.back().container;
  stack_.pop_back();
  return {};
}

Status ValueReader::begin_array() {
  stack_.push_back({cur_, 0});
  return {};
}

Status ValueReader::next_element(bool& has_element) {
  Frame& f = stack_.back();
  has_element = f.next < f.container->items.size();
  if (has_element) cur_ = &f.container->items[f.next++];
  return {};
}

Status ValueReader::end_array() {
  cur_ = stack_.back().container;
  stack_.pop_back();
  return {};
}

Status ValueReader::end_array_record(std::size_t) {
  // A copy, since the frame is still used after pop_back destroys the original.
  const Frame f = stack_.back();
  cur_ = f.container;
  stack_.pop_back();
  // `next` counts the elements handed out, so the argument is not needed. With three fields read
  // from five items, 3 < 5 fails and the message reports length 5, the whole array.
  if (f.next < f.container->items.size()) {
    return std::unexpected(
        stamp(invalid_length(f.container->items.size(), "fewer elements in array")));
  }
  return {};
}

}  // namespace tellavor::platform::json
