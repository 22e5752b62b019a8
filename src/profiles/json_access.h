#pragma once
// Type-safe access to JSON trees read from files. JsonCpp throws when a value of the
// wrong type is converted or indexed; here a member of an unexpected type reads as absent
// and writers replace it with a value of the right type.

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tr527::json {

// Member of an object, or nullptr when v is no object or lacks the key.
const Json::Value* Find(const Json::Value& v, const char* key);
// Element of an array, or nullptr when v is no array or i is out of range.
const Json::Value* At(const Json::Value& v, Json::ArrayIndex i);

// Integers, booleans and finite reals in range convert; anything else is absent.
std::optional<int64_t> ToInteger(const Json::Value& v);

// Absent, null and wrong-typed values read as 0, false or "".
int64_t IntOf(const Json::Value* v);
int64_t IntMember(const Json::Value& object, const char* key);
bool TruthMember(const Json::Value& object, const char* key);
std::string StringMember(const Json::Value& object, const char* key);

// A member as the record field it is read into: absent reads as 0 and other values are
// truncated to the field's width (300 in a u8 field reads as 44).
template <typename T>
T Field(const Json::Value& object, const char* key) {
  return static_cast<T>(IntMember(object, key));
}
inline uint8_t U8(const Json::Value& object, const char* key) {
  return Field<uint8_t>(object, key);
}
inline uint16_t U16(const Json::Value& object, const char* key) {
  return Field<uint16_t>(object, key);
}
inline int32_t I32(const Json::Value& object, const char* key) {
  return Field<int32_t>(object, key);
}

// The object (array) at v, after replacing v with an empty one when it is of another type.
Json::Value& MakeObject(Json::Value& v);
Json::Value& MakeArray(Json::Value& v);
// The member of an object as object (array); v itself is made an object first.
Json::Value& ObjectMember(Json::Value& v, const char* key);
Json::Value& ArrayMember(Json::Value& v, const char* key);
// Element i of the array at v, growing it when needed.
Json::Value& Element(Json::Value& v, Json::ArrayIndex i);

}  // namespace tr527::json
