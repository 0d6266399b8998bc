// Numbers keep an integer or a double with the type they were made with;
// the booleans are two immortal objects.
#include <CoreFoundation/CFNumber.h>

#include <AxoStandin/CFRuntime.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

// type is kept only for CFNumberGetType. isFloat decides which of integer and real holds the
// value.
struct AxoCFNumber : AxoCFObject {
  CFNumberType type = kCFNumberSInt32Type;
  bool isFloat = false;
  int64_t integer = 0;  // when !isFloat
  double real = 0.0;    // when isFloat
};

// Booleans form a separate class, and only the two constants below are ever made.
struct AxoCFBoolean : AxoCFObject {
  bool value = false;
};

namespace {

// CGFloat counts as a float type, and it is read and written as an 8-byte double.
bool isFloatType(CFNumberType type) {
  return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType ||
         type == kCFNumberDoubleType || type == kCFNumberCGFloatType;
}

// Byte size of an integer type; 0 for float types and unknown values.
size_t integerSize(CFNumberType type) {
  switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
      return 8;
    default:
      return 0;
  }
}

bool isKnownType(CFNumberType type) { return isFloatType(type) || integerSize(type) != 0; }

double asDouble(const AxoCFNumber& n) { return n.isFloat ? n.real : double(n.integer); }

// Two integers compare exactly. If either number is a float, both are compared as doubles, so the
// integer 3 equals the double 3.0.
Boolean numbersEqual(CFTypeRef a, CFTypeRef b) {
  const auto* x = static_cast<const AxoCFNumber*>(a);
  const auto* y = static_cast<const AxoCFNumber*>(b);
  if (!x->isFloat && !y->isFloat) return x->integer == y->integer;
  return asDouble(*x) == asDouble(*y);
}

// The hash is taken of the double value, so 3 and 3.0 hash alike, which keeps it consistent with
// numbersEqual.
CFHashCode numberHash(CFTypeRef a) {
  const double value = asDouble(*static_cast<const AxoCFNumber*>(a));
  return std::hash<double>()(value);
}

Boolean booleansEqual(CFTypeRef a, CFTypeRef b) {
  return static_cast<const AxoCFBoolean*>(a)->value == static_cast<const AxoCFBoolean*>(b)->value;
}

AxoCFClass numberClass = AxoCFCppClass<AxoCFNumber>("CFNumber", &numbersEqual, &numberHash);
AxoCFClass booleanClass = AxoCFCppClass<AxoCFBoolean>("CFBoolean", &booleansEqual);

// Being immortal, these objects are never freed by reference counting.
CFBooleanRef makeBoolean(bool value) {
  AxoCFBoolean* boolean = AxoCFNew<AxoCFBoolean>(booleanClass);
  boolean->value = value;
  AxoCFMakeImmortal(boolean);
  return boolean;
}

// Stores an integer into an integer slot of the given size; false when it
// does not fit (the value is truncated as a C cast would).
bool storeInteger(int64_t value, size_t size, void* out) {
  switch (size) {
    case 1: {
      const auto narrow = int8_t(value);
      std::memcpy(out, &narrow, 1);
      // For example, 300 in one byte stores 44 and returns false.
      return narrow == value;
    }
    case 2: {
      const auto narrow = int16_t(value);
      std::memcpy(out, &narrow, 2);
      return narrow == value;
    }
    case 4: {
      const auto narrow = int32_t(value);
      std::memcpy(out, &narrow, 4);
      return narrow == value;
    }
    // Only size 8 reaches this branch, because callers reject unknown types before calling.
    default:
      std::memcpy(out, &value, 8);
      return true;
  }
}

}  // namespace

extern "C" {

// Both constants are created during static initialization.
const CFBooleanRef kCFBooleanTrue = makeBoolean(true);
const CFBooleanRef kCFBooleanFalse = makeBoolean(false);

CFTypeID CFBooleanGetTypeID(void) { return AxoCFRegisterClass(&booleanClass); }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  const AxoCFBoolean* typed = AxoCFCast<AxoCFBoolean>(boolean, booleanClass);
  return typed != nullptr && typed->value;
}

CFTypeID CFNumberGetTypeID(void) { return AxoCFRegisterClass(&numberClass); }

// valuePtr must point to a value of the named type. An unknown type faults and gives null.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
  if (valuePtr == nullptr) return nullptr;
  if (!isKnownType(type)) {
    AxoStandinFault("CFNumberCreate", "unknown number type");
    return nullptr;
  }
  AxoCFNumber* number = AxoCFNew<AxoCFNumber>(numberClass);
  number->type = type;
  number->isFloat = isFloatType(type);
  // 4-byte floats are widened to double; the other float types read 8 bytes.
  if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
    float value;
    std::memcpy(&value, valuePtr, sizeof value);
    number->real = value;
  } else if (number->isFloat) {
    std::memcpy(&number->real, valuePtr, sizeof number->real);
  } else {
    switch (integerSize(type)) {
      // One byte can be read directly; wider types go through memcpy, which needs no alignment.
      case 1: number->integer = *static_cast<const int8_t*>(valuePtr); break;
      case 2: { int16_t v; std::memcpy(&v, valuePtr, 2); number->integer = v; break; }
      case 4: { int32_t v; std::memcpy(&v, valuePtr, 4); number->integer = v; break; }
      default: std::memcpy(&number->integer, valuePtr, 8); break;
    }
  }
  return number;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  const AxoCFNumber* typed = AxoCFCast<AxoCFNumber>(number, numberClass);
  return typed != nullptr ? typed->type : kCFNumberSInt32Type;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  const AxoCFNumber* typed = AxoCFCast<AxoCFNumber>(number, numberClass);
  return typed != nullptr && typed->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
  const AxoCFNumber* typed = AxoCFCast<AxoCFNumber>(number, numberClass);
  if (typed == nullptr || valuePtr == nullptr) return false;
  if (!isKnownType(type)) {
    AxoStandinFault("CFNumberGetValue", "unknown number type");
    return false;
  }
  // The value is narrowed to float and counts as exact when it converts back unchanged: 0.5 gives
  // true and 0.1 gives false. NaN counts as exact even though NaN never equals itself.
  if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
    const double wide = asDouble(*typed);
    const auto value = float(wide);
    std::memcpy(valuePtr, &value, sizeof value);
    return double(value) == wide || std::isnan(wide);
  }
  if (isFloatType(type)) {
    const double value = asDouble(*typed);
    std::memcpy(valuePtr, &value, sizeof value);
    // An integer stored as a double reports false when the value does not convert back. For
    // example, 9007199254740993 becomes 9007199254740992.0.
    return !typed->isFloat ? int64_t(value) == typed->integer : true;
  }
  const size_t size = integerSize(type);
  if (!typed->isFloat) return storeInteger(typed->integer, size, valuePtr);
  // A float into an integer: truncated toward zero, exact only when integral.
  const double value = typed->real;
  // Out-of-range doubles and non-finite values are never cast; they store 0 and return false.
  constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
  const bool representable = std::isfinite(value) && value >= -kInt64Limit && value < kInt64Limit;
  const int64_t truncated = representable ? int64_t(value) : 0;
  const bool fits = storeInteger(truncated, size, valuePtr);
  // For example, 2.7 requested as SInt32 stores 2 and returns false. 1e10 requested as SInt32 is
  // cut down in storeInteger and returns false.
  return representable && fits && double(truncated) == value;
}

}  // extern "C"
