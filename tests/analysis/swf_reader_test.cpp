/*
 * Tests readSwf, which turns the bytes of a Flash movie into its version, its compression flag and
 * a list of tags, each tag holding the action lists found in it. The support writer builds plain
 * ("FWS") and compressed ("CWS") files from tag strings. getUrls flattens a parsed movie into
 * "code:address" strings, so whole results can be compared at once. Good files must give every
 * GetURL address in tag order, damaged ones must fail with a Format error that names Flash, and
 * random damage must still get an answer.
 */
#include "analysis/swf_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "support/swf_writer.h"

namespace korvex::analysis {
namespace {

using namespace korvex::test;

// Every GetURL address of the visited action lists, in order, with the tag code.
std::vector<std::string> getUrls(const SwfMovie& movie) {
  // Each entry is the code of the tag holding the action, a colon and the address, as in
  // "12:frame.htm". Other actions, and GetURL actions without an address, add nothing.
  std::vector<std::string> out;
  for (const auto& tag : movie.tags)
    for (const auto& list : tag.actionLists)
      for (const auto& action : list)
        if (action.code == kSwfActionGetUrl && action.url) out.push_back(std::to_string(tag.code) + ":" + *action.url);
  return out;
}

// Every test gets the same run of tags: a tag with no actions, filler actions, and each kind of
// tag that carries actions. The version is passed only to swfPlaceObject2.
std::string sampleTags(std::uint8_t version) {
  return swfTag(9, "\x01\x02\x03") +  // background colour, passed over
         swfDefineButton(1, swfAction(0x07) + swfGetUrl("b1.htm")) +
         swfDoAction(swfAction(0x96, "xyz") + swfGetUrl("frame.htm", "_blank")) +
         swfDoInitAction(3, swfGetUrl("init.htm")) +
         swfDefineButton2(4, {swfGetUrl("c1.htm"), swfAction(0x06) + swfGetUrl("c2.htm")}) +
         swfPlaceObject2(version, {swfGetUrl("clip1.htm"), swfGetUrl("clip2.htm")}) +
         swfDefineSprite(5, swfDoAction(swfGetUrl("sprite.htm"))) +
         swfDoAction(std::string(70, '\x07') + swfGetUrl("long-tag.htm"));  // long tag header
}

// The order follows sampleTags. The background tag, the 0x07 and 0x96 actions and the
// DefineSprite's nested DoAction give no entry. Matching against sampleTags gives the codes: 7
// DefineButton, 12 DoAction, 59 DoInitAction, 34 DefineButton2, 26 PlaceObject2.
const std::vector<std::string> kSampleUrls = {"7:b1.htm",  "12:frame.htm", "59:init.htm",     "34:c1.htm",
                                              "34:c2.htm", "26:clip1.htm", "26:clip2.htm", "12:long-tag.htm"};

TEST(SwfReader, FindsGetUrlInEveryCarryingTagPlainAndCompressed) {
  // Six runs (three versions, each plain and compressed), and each must give the identical list.
  for (std::uint8_t version : {5, 6, 10}) {
    for (bool compressed : {false, true}) {
      auto movie = readSwf(swfFile(version, sampleTags(version), compressed));
      ASSERT_TRUE(movie.ok()) << movie.error().describe();
      EXPECT_EQ(movie->version, version);
      EXPECT_EQ(movie->compressed, compressed);
      EXPECT_EQ(getUrls(*movie), kSampleUrls) << "version " << int(version) << " compressed " << compressed;
    }
  }
}

TEST(SwfReader, KeepsActionCodesAndWindowNames) {
  auto movie = readSwf(swfFile(6, swfDoAction(swfAction(0x96, "xyz") + swfGetUrl("a.htm", "_blank")), false));
  ASSERT_TRUE(movie.ok());
  ASSERT_EQ(movie->tags.size(), 1u);
  // at(0) makes a tag without action lists fail the check instead of reading past the vector.
  const SwfActionList& list = movie->tags[0].actionLists.at(0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].code, 0x96);
  EXPECT_FALSE(list[0].url);
  EXPECT_EQ(list[1].target, "_blank");
}

TEST(SwfReader, NotAFlashFileHasNoTags) {
  // An empty input, an unknown signature and the bare three-byte "FWS" all succeed with no tags. A
  // header cut after six bytes, in DamagedFilesGiveAClearError, is an error instead.
  for (std::string bytes : {std::string(), std::string("FWS"), std::string("GIF89a..."), std::string("ZWS\x0A....")}) {
    auto movie = readSwf(bytes);
    ASSERT_TRUE(movie.ok()) << bytes;
    EXPECT_TRUE(movie->tags.empty());
  }
}

TEST(SwfReader, MalformedGetUrlIsSkippedOthersKept) {
  // The first record is a GetURL (0x83) whose text has no terminator; it is dropped, and the next
  // GetURL in the same list is still read.
  const std::string tags = swfDoAction(swfAction(0x83, "no-terminator") + swfGetUrl("ok.htm"));
  auto movie = readSwf(swfFile(6, tags, false));
  ASSERT_TRUE(movie.ok()) << movie.error().describe();
  EXPECT_EQ(getUrls(*movie), std::vector<std::string>{"12:ok.htm"});
}

TEST(SwfReader, DamagedFilesGiveAClearError) {
  const std::string plain = swfFile(6, sampleTags(6), false);
  const std::string packed = swfFile(6, sampleTags(6), true);
  std::string badZlib = packed;
  // Bytes 0 to 7 of a compressed file (signature, version, length) stay unpacked, so byte 9 lies
  // in the zlib header and the XOR breaks its check.
  badZlib[9] = static_cast<char>(badZlib[9] ^ 0x55);
  std::string overlongTag = swfFile(6, swfTag(12, "\x07"), false);
  // The low six bits of the two-byte record header hold the length. Code 12 shifted left six is
  // 0x300, so a low byte of 0x3E keeps the code and sets the length to 62.
  overlongTag[overlongTag.size() - 5] = 0x3E;  // DoAction now claims 62 bytes
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {
      {"header cut short", plain.substr(0, 6)},
      {"plain body cut inside a tag", plain.substr(0, plain.size() / 2)},
      {"compressed body cut short", packed.substr(0, packed.size() / 2)},
      {"compressed body damaged", badZlib},
      {"tag longer than the file", overlongTag},
      {"action record past its tag", swfFile(6, swfTag(12, std::string("\x83\x10\x00" "a", 4)), false)},
  };
  for (const auto& c : cases) {
    auto movie = readSwf(c.bytes);
    ASSERT_FALSE(movie.ok()) << c.what;
    EXPECT_EQ(movie.error().code, ErrorCode::Format) << c.what;
    EXPECT_NE(movie.error().message.find("Flash"), std::string::npos) << c.what;
  }
}

TEST(SwfReader, CompressedFileClaimingAHugeLengthIsBounded) {
  std::string packed = swfFile(6, swfDoAction(swfGetUrl("a.htm")), true);
  // Bytes 4 to 7 hold the little-endian unpacked length; four 0xFF bytes claim 4,294,967,295.
  packed[4] = packed[5] = packed[6] = packed[7] = '\xFF';  // claims 4 GB
  auto movie = readSwf(packed);  // the stream ends early: what it holds is read
  ASSERT_TRUE(movie.ok()) << movie.error().describe();
  EXPECT_EQ(getUrls(*movie), std::vector<std::string>{"12:a.htm"});
}

// Random damage to real files and random bytes: the reader must answer (tags or an
// error) without reading out of bounds or looping; run under the sanitizers too.
TEST(SwfReader, SurvivesRandomDamage) {
  // A fixed seed makes all 3,000 rounds repeat exactly from run to run.
  std::mt19937 random(4242);
  const std::string seeds[] = {swfFile(5, sampleTags(5), false), swfFile(6, sampleTags(6), false),
                               swfFile(8, sampleTags(8), true)};
  int errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[round % 3];
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        // Cuts just after the chosen byte, so at least one byte remains.
        case 1: bytes.resize(at + 1); break;
        case 2: bytes.insert(at, 1, static_cast<char>(random())); break;
        default: bytes.erase(at, 1 + random() % 8); break;
      }
      // erase can empty the string, and the next edit's random() % bytes.size() would then divide
      // by zero.
      if (bytes.empty()) bytes = "F";
    }
    if (round % 10 == 0) {  // now and then wholly random bytes behind a good signature
      // Rounds 0, 20, 40 and so on get "CWS", the other multiples of ten get "FWS", and each is
      // followed by 0 to 299 random bytes.
      bytes = round % 20 ? "FWS" : "CWS";
      for (int i = 0, n = static_cast<int>(random() % 300); i < n; ++i) bytes.push_back(static_cast<char>(random()));
    }
    auto movie = readSwf(bytes);
    if (!movie) ++errors;
  }
  // At least one damaged input must be refused, so a reader that accepts everything fails.
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace korvex::analysis
