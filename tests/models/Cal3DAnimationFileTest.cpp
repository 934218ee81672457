/*
 * Checks ModelSkelMeta::LoadCal3DAnimation on small files written to disk by the tests themselves.
 * A good animation with three tracks is built in memory, changed or cut short where a case needs
 * it, saved as anim.caf and loaded into a fresh SkelAnimation. The tests then compare the result
 * code, the log entries and the record that was filled. LogCapture is created before the load so
 * that its entries are caught.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Cal3DTestFiles.h"
#include "support/LogCapture.h"

namespace {

// The x value serves as a label for the key; the rotation is the identity.
cal3d::Key KeyAt(float time, float x) { return cal3d::Key{time, {x, 0, 0}, {0, 0, 0, 1}}; }

// Three tracks of 2, 0 and 3 keys.
cal3d::Animation ThreeTracks() {
  cal3d::Animation animation;
  animation.duration = 3;
  // The x values 1 to 5 number the keys across the tracks, so a key's place in the merged array
  // can be told from its translation. The last track has times 0, 2, 1, which fall on purpose.
  animation.tracks = {cal3d::Track{4, {}, {KeyAt(0, 1), KeyAt(1, 2)}}, cal3d::Track{1, {}, {}},
                      cal3d::Track{0, {}, {KeyAt(0, 3), KeyAt(2, 4), KeyAt(1, 5)}}};
  return animation;
}

// The fixed file name matters: the expected log texts start with "anim.caf".
HRESULT Load(const cal3d::Bytes& bytes, SkelAnimation* animation) {
  return ModelSkelMeta::LoadCal3DAnimation(Save("anim.caf", bytes), animation);
}

TEST(Cal3DAnimationFileTest, MergesTheTracksKeys) {
  SkelAnimation animation;
  LogCapture log;
  ASSERT_EQ(Load(cal3d::Write(ThreeTracks()), &animation), S_OK);
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(animation.duration, 3.0f);
  ASSERT_EQ(animation.trackCount, 3u);
  ASSERT_EQ(animation.keyCount, 5u);
  // Columns are bone id, first key and key count. The first key is the sum of the earlier counts:
  // 0, then 0 + 2 = 2, then 2 + 0 = 2, so the empty track shares its start with the track after
  // it.
  const int32_t expected[3][3] = {{4, 0, 2}, {1, 2, 0}, {0, 2, 3}};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(animation.tracks[t].boneId, expected[t][0]);
    EXPECT_EQ(animation.tracks[t].firstKey, expected[t][1]);
    EXPECT_EQ(animation.tracks[t].keyCount, expected[t][2]);
  }
  // Keys are kept in file order, falling times included.
  const float xs[] = {1, 2, 3, 4, 5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(animation.keys[k].translation.x, xs[k]);
  EXPECT_EQ(animation.keys[4].time, 1.0f);
  EXPECT_EQ(animation.keys[0].rotation.w, 1.0f);
}

TEST(Cal3DAnimationFileTest, ZeroDurationIsAccepted) {
  cal3d::Animation file = ThreeTracks();
  file.duration = 0;
  SkelAnimation animation;
  EXPECT_EQ(Load(cal3d::Write(file), &animation), S_OK);
}

TEST(Cal3DAnimationFileTest, RejectsBadFiles) {
  struct Case {
    const char* name;
    std::function<void(cal3d::Animation&)> change;
    HRESULT result;
    std::string entry;
  };
  // NaN compares false with everything, so a plain "duration < 0" test would let it pass; it must
  // be refused like -1. The count cases change only the number stored in the file, not the tracks
  // or keys that follow it.
  const Case cases[] = {
      {"magic of a mesh",
       [](cal3d::Animation& a) {
         a.header.magic = {'C', 'M', 'F', 0};
       },
       E_FAIL, ErrorText("anim.caf : Invalid File Format ('Invalid Magic Token')")},
      {"negative duration", [](cal3d::Animation& a) { a.duration = -1; }, TSE_SUBFUNCTION,
       "Negative animation duration"},
      {"duration not a number", [](cal3d::Animation& a) { a.duration = std::nanf(""); }, TSE_SUBFUNCTION,
       "Negative animation duration"},
      {"no track", [](cal3d::Animation& a) { a.tracks.clear(); }, E_FAIL,
       ErrorText("anim.caf : No Tracks in this animation")},
      {"negative bone id", [](cal3d::Animation& a) { a.tracks[2].boneId = -1; }, TSE_SUBFUNCTION, "Negative bone ID"},
      {"track count past the end", [](cal3d::Animation& a) { a.trackCount = 0x20000000u; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"key count past the end", [](cal3d::Animation& a) { a.tracks[0].keyCount = 0x7FFFFFFF; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"negative key count", [](cal3d::Animation& a) { a.tracks[1].keyCount = -1; }, TSE_SUBFUNCTION,
       "E_OUTOFMEMORY (0x8007000E), Msg : 'Not Enough Memory'"},
  };
  for (const Case& c : cases) {
    cal3d::Animation file = ThreeTracks();
    c.change(file);
    SkelAnimation animation;
    LogCapture log;
    EXPECT_EQ(Load(cal3d::Write(file), &animation), c.result) << c.name;
    EXPECT_TRUE(log.Contains(c.entry)) << c.name << "\n" << log.Text();
    // A refused file must leave no key array behind, and the count must agree with that.
    EXPECT_EQ(animation.keys, nullptr) << c.name;
    EXPECT_EQ(animation.keyCount, 0u) << c.name;
  }
}

TEST(Cal3DAnimationFileTest, VersionOutsideTheRangeOnlyWarns) {
  cal3d::Animation file = ThreeTracks();
  file.header.version = 1100;
  SkelAnimation animation;
  LogCapture log;
  EXPECT_EQ(Load(cal3d::Write(file), &animation), S_OK);
  EXPECT_TRUE(log.Contains(WarningText("anim.caf : FileVersion=1100, not in [700,799]; try to load")));
}

TEST(Cal3DAnimationFileTest, EveryTruncationIsAnEndOfFile) {
  const cal3d::Bytes bytes = cal3d::Write(ThreeTracks());
  // Length 0, the empty file, is included; the full length is not, since that file loads.
  for (size_t length = 0; length < bytes.size(); ++length) {
    SkelAnimation animation;
    LogCapture log;
    EXPECT_EQ(Load(Truncated(bytes, length), &animation), TSE_SUBFUNCTION) << length;
    EXPECT_TRUE(log.Contains("Unexpected End Of File")) << length;
  }
}

TEST(Cal3DAnimationFileTest, KeepsDurationAndTracksAfterACutInsideAKey) {
  const cal3d::Bytes bytes = cal3d::Write(ThreeTracks());
  SkelAnimation animation;
  // The file ends with the keys of the last track, so losing 5 bytes cuts its last key. Duration
  // and tracks were read by then and stay, while the incomplete key array is not handed over.
  EXPECT_EQ(Load(Truncated(bytes, bytes.size() - 5), &animation), TSE_SUBFUNCTION);
  EXPECT_EQ(animation.duration, 3.0f);
  EXPECT_EQ(animation.trackCount, 3u);
  EXPECT_NE(animation.tracks, nullptr);
  EXPECT_EQ(animation.keys, nullptr);
}

TEST(Cal3DAnimationFileTest, NoRecordIsAnInvalidCall) {
  LogCapture log;
  EXPECT_EQ(ModelSkelMeta::LoadCal3DAnimation("anim.caf", nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Invalid Call/Param"));
}

}  // namespace
