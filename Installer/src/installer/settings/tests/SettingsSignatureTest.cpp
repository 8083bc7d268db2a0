/*
 * Tests pin down the canonical text that CanonicalText builds from a JSON object, and the digests
 * built over that text. Each input goes through both nlohmann::json and ordered_json, which shows
 * that container member order does not reach the text. DigestWithoutSignature is compared against
 * DocumentDigest of the same object without its top-level signature member.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/SettingsSignature.h"

namespace ZundInstaller {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(CanonicalTextTest, WorkedExample) {
  const char* document = R"({"b": [1, "x", {"k": null}, []], "a": 1.5, "c": true, "d": ""})";
  // Names come out sorted and unquoted, 1.5 prints with six decimals, and null and the empty
  // string print as nothing. The empty array inside b drops out entirely.
  EXPECT_EQ(CanonicalText(json::parse(document)), "{a:1.500000,b:[1,x,{k:}],c:true,d:}");
  EXPECT_EQ(CanonicalText(ordered_json::parse(document)), "{a:1.500000,b:[1,x,{k:}],c:true,d:}");
  EXPECT_EQ(DocumentDigest(json::parse(document)),
            "321826629EC5CA0515D76ED2DE8574C17FB3AD9AA90317785D015C786E06EAB632FACCAA03EC98B2E92ABBE15E670C6BE6E8996A"
            "1C995DCE4D8ADFE3D8A96D12");
}

TEST(CanonicalTextTest, TextOfEveryKindOfValue) {
  struct Case {
    const char* document;
    const char* text;
  };
  // The expected texts show that arrays drop null, empty-string and nested-array elements, and an
  // array left empty prints only its closing bracket. Doubles pass through single precision, so
  // 16777217 becomes 16777216, above the 2^24 limit of exact floats. Integers wrap to 32 signed
  // bits: 4294967297 = 2^32 + 1 gives 1, and 2147483648 gives -2147483648.
  const Case cases[] = {
      {"{}", "{}"},
      {"null", "{}"},
      {R"({"a": {}})", "{a:{}}"},
      {R"({"a": []})", "{a:]}"},
      {R"({"a": [null, ""]})", "{a:]}"},
      {R"({"a": [[1, 2], 3]})", "{a:[3]}"},
      {R"({"a": [{}, {"x": []}]})", "{a:[{},{x:]}]}"},
      // Names in byte order, upper case first, a prefix before its extensions.
      {R"({"b": 1, "B": 2, "a": 3, "ab": 4, "": 5})", "{:5,B:2,a:3,ab:4,b:1}"},
      {R"({"k": "a\"b", "l": "x,y:z", "m": "\u00e9"})", "{k:a\"b,l:x,y:z,m:\xc3\xa9}"},
      {R"({"x": 1})", "{x:1}"},
      {R"({"x": 1.0})", "{x:1.000000}"},
      {R"({"x": 0.1, "y": -2.25, "z": 1e-7})", "{x:0.100000,y:-2.250000,z:0.000000}"},
      {R"({"x": 16777217.0})", "{x:16777216.000000}"},  // single precision
      {R"({"x": -1, "y": 4294967295, "z": 4294967297})", "{x:-1,y:-1,z:1}"},
      {R"({"x": 2147483648, "y": -2147483649})", "{x:-2147483648,y:2147483647}"},
      {R"({"t": true, "f": false, "n": null})", "{f:false,n:,t:true}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanonicalText(json::parse(c.document)), c.text) << c.document;
    EXPECT_EQ(CanonicalText(ordered_json::parse(c.document)), c.text) << c.document;
  }
}

TEST(CanonicalTextTest, MemberOrderOfTheContainerIsIgnored) {
  ordered_json forward;
  forward["a"] = 1;
  forward["b"] = {{"y", 2}, {"x", 3}};
  ordered_json backward;
  backward["b"] = {{"x", 3}, {"y", 2}};
  backward["a"] = 1;
  EXPECT_EQ(CanonicalText(forward), CanonicalText(backward));
  // Converting to json re-sorts the members, so this ties the ordered and the sorted containers to
  // the same text.
  EXPECT_EQ(CanonicalText(forward), CanonicalText(json(forward)));
}

TEST(CanonicalTextTest, ArraysAndScalarsAreNoDocuments) {
  for (const char* document : {"[]", "[1]", "1", "\"text\"", "true"}) {
    // Only an object is a document: arrays and scalars throw type_error from both entry points.
    EXPECT_THROW(CanonicalText(json::parse(document)), json::type_error) << document;
    EXPECT_THROW(DocumentDigest(ordered_json::parse(document)), ordered_json::type_error) << document;
  }
}

TEST(DocumentDigestTest, IsUpperCaseHexadecimalSha512OfTheCanonicalText) {
  EXPECT_EQ(DocumentDigest(json::object()),
            "27C74670ADB75075FAD058D5CEAF7B20C4E7786C83BAE8A32F626F9782AF34C9A33C2046EF60FD2A7878D378E29FEC851806BBD9A"
            "67878F3A9F1CDA4830763FD");
  const std::string digest = DocumentDigest(json::parse(R"({"name": "value", "list": [1, 2.5]})"));
  ASSERT_EQ(digest.size(), 128u);
  // find_first_not_of returning npos means every character is a digit or an upper-case A to F.
  EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(DocumentDigestTest, SignatureDigestLeavesOutTheTopLevelSignatureOnly) {
  const json signedDocument = json::parse(R"({"a": 1, "signature": "xyz", "o": {"signature": "inner"}})");
  const json unsignedDocument = json::parse(R"({"a": 1, "o": {"signature": "inner"}})");
  // The nested "signature" stays in the digest and only the top-level one is left out. Keeping the
  // top-level one changes the digest.
  EXPECT_EQ(DigestWithoutSignature(signedDocument), DocumentDigest(unsignedDocument));
  EXPECT_EQ(DigestWithoutSignature(ordered_json(signedDocument)), DocumentDigest(unsignedDocument));
  EXPECT_NE(DocumentDigest(signedDocument), DocumentDigest(unsignedDocument));
}

}  // namespace
}  // namespace ZundInstaller
