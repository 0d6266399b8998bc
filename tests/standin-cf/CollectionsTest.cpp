/*
 * Checks CoreFoundation arrays, dictionaries, numbers, booleans and attributed strings, mostly by
 * watching retain counts. Each test makes objects, hands them to a container with or without the
 * CF type callbacks, and checks that counts rise while the container holds them and fall back to
 * one when it is released. Dictionary keys compare by value through the callbacks and by address
 * without them. The CFNumber checks also cover whether a value read as another type came back
 * exact.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// The caller owns the returned string and must release it.
CFStringRef makeString(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

TEST(CFArray, RetainsItsValuesWithTypeCallbacks) {
  CFStringRef a = makeString("a");
  CFStringRef b = makeString("b");
  const void* values[] = {a, b};
  CFArrayRef array = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
  EXPECT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
  // The array retains each value through the type callbacks, so a goes from 1 to 2.
  EXPECT_EQ(CFGetRetainCount(a), 2);
  EXPECT_EQ(CFArrayGetCount(array), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), b);
  // Indexes past either end answer nullptr rather than failing.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
  CFRelease(array);
  EXPECT_EQ(CFGetRetainCount(a), 1);

  CFMutableArrayRef mutableArray = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(mutableArray, a);
  CFArrayAppendValue(mutableArray, a);
  // Appending the same value twice retains it twice, and releasing the array drops both
  // references.
  EXPECT_EQ(CFGetRetainCount(a), 3);
  CFRelease(mutableArray);
  EXPECT_EQ(CFGetRetainCount(a), 1);

  // Without callbacks the pointers are stored as they are.
  static int plain = 0;
  const void* plainValues[] = {&plain};
  // Null callbacks mean no retain and no release, so a non-CF address such as this int can be
  // stored.
  CFArrayRef plainArray = CFArrayCreate(nullptr, plainValues, 1, nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(plainArray, 0), &plain);
  CFRelease(plainArray);
  CFRelease(a);
  CFRelease(b);
}

TEST(CFDictionary, KeysCompareByValueAndReferencesBalance) {
  CFStringRef key = makeString("kCGImagePropertyHasAlpha");
  CFStringRef sameText = makeString("kCGImagePropertyHasAlpha");
  CFStringRef otherKey = CFSTR("other");
  const void* keys[] = {key, otherKey, key};
  const void* values[] = {kCFBooleanFalse, kCFBooleanFalse, kCFBooleanTrue};
  CFDictionaryRef dictionary =
      CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  EXPECT_EQ(CFGetTypeID(dictionary), CFDictionaryGetTypeID());
  // The third key equals the first, so the dictionary keeps one entry for it, holding
  // kCFBooleanTrue.
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);  // the repeated key keeps its last value
  // sameText is a different object with equal text, and it finds the entry, so keys compare by
  // value.
  EXPECT_EQ(CFDictionaryGetValue(dictionary, sameText), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("absent")), nullptr);
  // Although the key was given twice, the dictionary holds one reference to it.
  EXPECT_EQ(CFGetRetainCount(key), 2);

  CFMutableDictionaryRef mutableDictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  int32_t one = 1;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
  CFDictionarySetValue(mutableDictionary, key, number);
  EXPECT_EQ(CFGetRetainCount(number), 2);
  // sameText equals key, so this replaces the number and releases the dictionary's reference to
  // it.
  CFDictionarySetValue(mutableDictionary, sameText, kCFBooleanTrue);  // replaces, releases the number
  EXPECT_EQ(CFGetRetainCount(number), 1);
  EXPECT_EQ(CFDictionaryGetCount(mutableDictionary), 1);

  CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, mutableDictionary);
  // The copy holds its own entries, so this later change does not show in it.
  CFDictionarySetValue(mutableDictionary, otherKey, number);
  EXPECT_EQ(CFDictionaryGetCount(copy), 1);
  EXPECT_EQ(CFDictionaryGetValue(copy, key), kCFBooleanTrue);

  for (CFTypeRef o : {CFTypeRef(dictionary), CFTypeRef(mutableDictionary), CFTypeRef(copy)}) CFRelease(o);
  // Releasing the three dictionaries returns key and number to the test's single references.
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(number), 1);
  for (CFTypeRef o : {CFTypeRef(key), CFTypeRef(sameText), CFTypeRef(number)}) CFRelease(o);
}

TEST(CFDictionary, WithoutCallbacksKeysCompareByAddress) {
  CFStringRef key = makeString("k");
  CFStringRef sameText = makeString("k");
  static int value = 0;
  const void* keys[] = {key};
  const void* values[] = {&value};
  CFDictionaryRef dictionary = CFDictionaryCreate(nullptr, keys, values, 1, nullptr, nullptr);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, key), &value);
  // Without callbacks, keys compare by address, so an equal string at another address misses, and
  // the key is not retained.
  EXPECT_EQ(CFDictionaryGetValue(dictionary, sameText), nullptr);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  CFRelease(dictionary);
  CFRelease(key);
  CFRelease(sameText);
}

TEST(CFNumber, ConversionsSayWhetherTheyAreExact) {
  struct Case {
    // The int64 built for the last row goes through a separate branch, because the literal 2^53 +
    // 1 rounds to 2^53 as a double.
    double stored;  // made as a double, or as SInt64 when integral below
    bool asInteger;
    CFNumberType readAs;
    double expected;
    bool exact;
  };
  const Case cases[] = {
      {640, true, kCFNumberDoubleType, 640, true},  // pixel sizes are read as doubles
      {1, true, kCFNumberSInt32Type, 1, true},
      {70000, true, kCFNumberSInt16Type, double(int16_t(70000)), false},
      {-5, true, kCFNumberSInt8Type, -5, true},
      {2.5, false, kCFNumberSInt32Type, 2, false},  // truncated toward zero
      {-2.0, false, kCFNumberIntType, -2, true},
      {0.1, false, kCFNumberFloat32Type, double(0.1f), false},
      {0.5, false, kCFNumberFloat32Type, 0.5, true},
      {9007199254740993.0, true, kCFNumberDoubleType, 9007199254740992.0, false},  // 2^53 + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CFNumberRef number;
    if (c.asInteger) {
      // Every row's stored double differs from 2^53, so only the last row takes the exact int64
      // literal.
      const auto integer = c.stored == 9007199254740993.0 ? int64_t(9007199254740993) : int64_t(c.stored);
      number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer);
    } else {
      number = CFNumberCreate(nullptr, kCFNumberDoubleType, &c.stored);
    }
    ASSERT_NE(number, nullptr);
    // Only the numbers created from a double report a float type.
    EXPECT_EQ(CFNumberIsFloatType(number), !c.asInteger);
    double got = 0;
    Boolean exact = false;
    switch (c.readAs) {
      // CFNumberGetValue's result says whether the conversion lost nothing. The default branch
      // serves both the SInt32 and the Int rows.
      case kCFNumberDoubleType: exact = CFNumberGetValue(number, c.readAs, &got); break;
      case kCFNumberFloat32Type: { float f = 0; exact = CFNumberGetValue(number, c.readAs, &f); got = f; break; }
      case kCFNumberSInt8Type: { int8_t v = 0; exact = CFNumberGetValue(number, c.readAs, &v); got = v; break; }
      case kCFNumberSInt16Type: { int16_t v = 0; exact = CFNumberGetValue(number, c.readAs, &v); got = v; break; }
      default: { int32_t v = 0; exact = CFNumberGetValue(number, c.readAs, &v); got = v; break; }
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(bool(exact), c.exact);
    CFRelease(number);
  }
}

TEST(CFNumber, TypesEqualityAndBooleans) {
  const int32_t underline = 1;
  const double same = 1.0;
  CFNumberRef integer = CFNumberCreate(nullptr, kCFNumberSInt32Type, &underline);
  CFNumberRef real = CFNumberCreate(nullptr, kCFNumberDoubleType, &same);
  EXPECT_EQ(CFGetTypeID(integer), CFNumberGetTypeID());
  EXPECT_EQ(CFNumberGetType(integer), kCFNumberSInt32Type);
  // An integer 1 and a double 1.0 are equal and hash alike, so either one finds the same
  // dictionary entry.
  EXPECT_TRUE(CFEqual(integer, real));
  EXPECT_EQ(CFHash(integer), CFHash(real));
  const double nan = std::nan("");
  CFNumberRef notANumber = CFNumberCreate(nullptr, kCFNumberDoubleType, &nan);
  int32_t out = 7;
  // NaN has no integer value, so the read reports failure.
  EXPECT_FALSE(CFNumberGetValue(notANumber, kCFNumberSInt32Type, &out));
  for (CFTypeRef o : {CFTypeRef(integer), CFTypeRef(real), CFTypeRef(notANumber)}) CFRelease(o);

  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  CFRelease(kCFBooleanTrue);  // immortal
  // The constant still answers after being released.
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFAttributedString, OneRunWithACopyOfTheAttributes) {
  CFStringRef text = makeString("Gain \xE2\x82\xAC");
  CFMutableDictionaryRef attributes =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(attributes, CFSTR("underline"), kCFBooleanTrue);
  // The attributes are copied at creation, so the later change to the dictionary does not reach
  // the attributed string.
  CFAttributedStringRef attributed = CFAttributedStringCreate(nullptr, text, attributes);
  ASSERT_NE(attributed, nullptr);
  CFDictionarySetValue(attributes, CFSTR("later"), kCFBooleanTrue);  // not seen by the attributed string

  EXPECT_EQ(CFGetTypeID(attributed), CFAttributedStringGetTypeID());
  // The same string object comes back, not a copy.
  EXPECT_EQ(CFAttributedStringGetString(attributed), text);
  // The length counts characters, not bytes: the multibyte sequence counts as one, giving 6.
  EXPECT_EQ(CFAttributedStringGetLength(attributed), 6);
  CFRange run{-1, -1};
  // Any index inside the single run returns the whole run, 0 through 6.
  CFDictionaryRef found = CFAttributedStringGetAttributes(attributed, 5, &run);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(run.location, 0);
  EXPECT_EQ(run.length, 6);
  EXPECT_EQ(CFDictionaryGetValue(found, CFSTR("underline")), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetValue(found, CFSTR("later")), nullptr);
  // An index equal to the length is past the end and gives nullptr.
  EXPECT_EQ(CFAttributedStringGetAttributes(attributed, 6, nullptr), nullptr);

  CFAttributedStringRef plain = CFAttributedStringCreate(nullptr, text, nullptr);
  // Null attributes give an empty dictionary rather than none.
  EXPECT_EQ(CFDictionaryGetCount(CFAttributedStringGetAttributes(plain, 0, nullptr)), 0);
  EXPECT_EQ(CFAttributedStringCreate(nullptr, nullptr, attributes), nullptr);

  for (CFTypeRef o : {CFTypeRef(attributed), CFTypeRef(plain), CFTypeRef(attributes)}) CFRelease(o);
  // Once the attributed strings are released, text is back to the test's single reference.
  EXPECT_EQ(CFGetRetainCount(text), 1);
  CFRelease(text);
}

}  // namespace
