// A small JSON value for the game's state dumps: ordered objects, written on one line, and looked
// up by dotted paths ("characters.4.state").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bonko {

class Json {
  public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() : value_(nullptr) {}
    Json(bool b) : value_(b) {}
    Json(int64_t n) : value_(n) {}
    Json(int n) : value_(int64_t(n)) {}
    Json(float f) : value_(f) {}
    Json(std::string s) : value_(std::move(s)) {}
    Json(std::string_view s) : value_(std::string(s)) {}
    Json(const char* s) : value_(std::string(s)) {}
    Json(Array a) : value_(std::move(a)) {}
    Json(Object o) : value_(std::move(o)) {}

    // Appends a member (objects) or an element (arrays).
    Json& Add(std::string key, Json value);
    Json& Push(Json value);

    std::string Dump() const;
    // The value at a dotted path of member names and array indices; null when there is none.
    const Json* Find(std::string_view path) const;
    // The text a script compares with: strings bare, everything else as Dump writes it.
    std::string Text() const;

  private:
    std::variant<std::nullptr_t, bool, int64_t, float, std::string, Array, Object> value_;
};

}  // namespace bonko
