/*
 * Implements the JSON helpers in two groups. The readers build on Find and ToInteger: IntMember
 * finds a member and converts it, and TruthMember and the width helpers of the header go through
 * IntMember. None of the readers changes a tree. The writers go through MakeObject and MakeArray,
 * which drop any value of the wrong type and put an empty container in its place.
 */
#include "profiles/json_access.h"

#include <cmath>

namespace tr527::json {

const Json::Value* Find(const Json::Value& v, const char* key) {
  if (!v.isObject()) return nullptr;
  // The const find looks a key up without inserting it, which the non-const operator[] would do.
  return v.find(key, key + std::char_traits<char>::length(key));
}

const Json::Value* At(const Json::Value& v, Json::ArrayIndex i) {
  if (!v.isArray() || i >= v.size()) return nullptr;
  return &v[i];
}

std::optional<int64_t> ToInteger(const Json::Value& v) {
  switch (v.type()) {
    case Json::intValue:
      return v.asInt64();
    case Json::uintValue:
      // Unsigned values are cast to a signed 64-bit integer.
      return static_cast<int64_t>(v.asUInt64());
    case Json::booleanValue:
      return v.asBool() ? 1 : 0;
    case Json::realValue: {
      const double d = v.asDouble();
      // The bounds lie just inside ±2^63, so the cast below stays in range; the cast truncates
      // toward zero, so 2.9 reads as 2 and -2.9 as -2.
      if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    default:
      return std::nullopt;
  }
}

// A missing member and an unconvertible one both read as 0, so a caller cannot tell them from a
// stored 0.
int64_t IntOf(const Json::Value* v) { return v ? ToInteger(*v).value_or(0) : 0; }

int64_t IntMember(const Json::Value& object, const char* key) { return IntOf(Find(object, key)); }

// Strings do not convert, so "1" reads as false.
bool TruthMember(const Json::Value& object, const char* key) { return IntMember(object, key) != 0; }

std::string StringMember(const Json::Value& object, const char* key) {
  const Json::Value* v = Find(object, key);
  // Numbers are not turned into text: a member holding 5 reads as "".
  return v && v->isString() ? v->asString() : std::string();
}

Json::Value& MakeObject(Json::Value& v) {
  // Whatever was there is discarded: a number or an array becomes {}.
  if (!v.isObject()) v = Json::Value(Json::objectValue);
  return v;
}

Json::Value& MakeArray(Json::Value& v) {
  if (!v.isArray()) v = Json::Value(Json::arrayValue);
  return v;
}

Json::Value& ObjectMember(Json::Value& v, const char* key) {
  return MakeObject(MakeObject(v)[key]);
}

Json::Value& ArrayMember(Json::Value& v, const char* key) { return MakeArray(MakeObject(v)[key]); }

// Writing element 5 of a two-element array leaves nulls at 2 to 4.
Json::Value& Element(Json::Value& v, Json::ArrayIndex i) { return MakeArray(v)[i]; }

}  // namespace tr527::json
