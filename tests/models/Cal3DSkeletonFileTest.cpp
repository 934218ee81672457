/*
 * Tests how ModelSkelMeta::LoadCal3DSkeleton reads a skeleton file into an array of SkelBone. The
 * tests build a cal3d::Skeleton, damage it if needed, and pass the serialized bytes to Load, which
 * saves them as skel.csf and returns the result with the bones and their count. Child ids are
 * checked while reading, but parent ids are not. After a failure the outputs depend on how far the
 * loader came: empty if the count was refused up front, partly filled if a later read failed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Cal3DTestFiles.h"
#include "support/LogCapture.h"

namespace {

cal3d::Skeleton OneBone() {
  cal3d::Skeleton skeleton;
  skeleton.bones.resize(1);
  skeleton.bones[0].name = "root";
  return skeleton;
}

// A root with two children, in which only bone 0 has distinctive values. Its own parent is left at
// the default, which OneBone's test shows to be -1.
cal3d::Skeleton ThreeBones() {
  cal3d::Skeleton skeleton;
  skeleton.bones.resize(3);
  skeleton.bones[0].children = {1, 2};
  skeleton.bones[0].translation = {1, 2, 3};
  skeleton.bones[0].rotation = {0.5f, 0.5f, 0.5f, 0.5f};
  skeleton.bones[0].translationBoneSpace = {-1, -2, -3};
  skeleton.bones[0].rotationBoneSpace = {0, 1, 0, 0};
  skeleton.bones[1].parent = 0;
  skeleton.bones[2].parent = 0;
  return skeleton;
}

struct Loaded {
  HRESULT result;
  std::unique_ptr<SkelBone[]> bones;
  uint32_t boneCount = 0;
};

Loaded Load(const cal3d::Bytes& bytes) {
  Loaded loaded;
  loaded.result = ModelSkelMeta::LoadCal3DSkeleton(Save("skel.csf", bytes), &loaded.bones, &loaded.boneCount);
  return loaded;
}

TEST(Cal3DSkeletonFileTest, ReadsTheSmallestSkeleton) {
  const cal3d::Bytes bytes = cal3d::Write(OneBone());
  // The 12 bytes of the start leave 72 for the only bone.
  ASSERT_EQ(bytes.size(), 84u);
  // The magic with its zero, then version 700 (0x02BC) and bone count 1, both stored with the low
  // byte first.
  const cal3d::Bytes start = {0x43, 0x53, 0x46, 0x00, 0xBC, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));

  LogCapture log;
  Loaded loaded = Load(bytes);
  EXPECT_EQ(loaded.result, S_OK);
  EXPECT_EQ(log.Text(), "");
  ASSERT_EQ(loaded.boneCount, 1u);
  EXPECT_EQ(loaded.bones[0].parent, -1);
  EXPECT_EQ(loaded.bones[0].childCount, 0u);
  EXPECT_EQ(loaded.bones[0].rotation.w, 1.0f);
}

TEST(Cal3DSkeletonFileTest, KeepsEveryFieldOfEveryBone) {
  Loaded loaded = Load(cal3d::Write(ThreeBones()));
  ASSERT_EQ(loaded.result, S_OK);
  ASSERT_EQ(loaded.boneCount, 3u);
  const SkelBone& root = loaded.bones[0];
  EXPECT_EQ(root.translation.z, 3.0f);
  EXPECT_EQ(root.rotation.x, 0.5f);
  EXPECT_EQ(root.translationBoneSpace.y, -2.0f);
  EXPECT_EQ(root.rotationBoneSpace.y, 1.0f);
  ASSERT_EQ(root.childCount, 2u);
  EXPECT_EQ(root.children[0], 1);
  EXPECT_EQ(root.children[1], 2);
  EXPECT_EQ(loaded.bones[2].parent, 0);
}

TEST(Cal3DSkeletonFileTest, VersionOutsideTheRangeOnlyWarns) {
  struct Case {
    int32_t version;
    bool warns;
  };
  // Both ends of the range count as inside, so 700 and 799 stay silent while 699 and 800 warn. A
  // version as far off as 1100 still loads.
  for (const Case& c : {Case{699, true}, Case{700, false}, Case{799, false}, Case{800, true}, Case{1100, true}}) {
    cal3d::Skeleton skeleton = OneBone();
    skeleton.header.version = c.version;
    LogCapture log;
    EXPECT_EQ(Load(cal3d::Write(skeleton)).result, S_OK) << c.version;
    const std::string warning =
        WarningText("skel.csf : FileVersion=" + std::to_string(c.version) + ", not in [700,799]; try to load");
    EXPECT_EQ(log.Contains(warning), c.warns) << c.version;
    if (!c.warns) {
      EXPECT_EQ(log.Text(), "");
    }
  }
}

TEST(Cal3DSkeletonFileTest, RejectsBadFiles) {
  struct Case {
    const char* name;
    std::function<void(cal3d::Skeleton&)> change;
    HRESULT result;
    std::string entry;
  };
  // The fourth byte of the magic must be zero as well. 65536 bones are refused by the limit, while
  // 65535 pass it and fail for lack of data. With three bones, child id 3 is the first one too
  // big. A child count of 0x40000000 would wrap to 0 if multiplied by four bytes in 32 bits, and
  // it must still end as an end of file.
  const Case cases[] = {
      {"magic of an animation",
       [](cal3d::Skeleton& s) {
         s.header.magic = {'C', 'A', 'F', 0};
       },
       E_FAIL, ErrorText("skel.csf : Invalid File Format ('Invalid Magic Token')")},
      {"magic without its zero",
       [](cal3d::Skeleton& s) {
         s.header.magic = {'C', 'S', 'F', 'X'};
       },
       E_FAIL, ErrorText("skel.csf : Invalid File Format ('Invalid Magic Token')")},
      {"65536 bones", [](cal3d::Skeleton& s) { s.boneCount = 65536; }, E_FAIL,
       ErrorText("skel.csf : Number of bones = 65536")},
      {"65535 bones the file cannot hold", [](cal3d::Skeleton& s) { s.boneCount = 65535; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"child id equal to the bone count",
       [](cal3d::Skeleton& s) {
         s.bones[0].children = {1, 3};
       },
       TSE_SUBFUNCTION, "Too big (or negative) child ID"},
      {"negative child id",
       [](cal3d::Skeleton& s) {
         s.bones[0].children = {-1, 2};
       },
       TSE_SUBFUNCTION, "Too big (or negative) child ID"},
      {"child count past the end", [](cal3d::Skeleton& s) { s.bones[2].childCount = 0x40000000u; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"negative name length", [](cal3d::Skeleton& s) { s.bones[1].nameLength = -1; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
  };
  for (const Case& c : cases) {
    cal3d::Skeleton skeleton = ThreeBones();
    c.change(skeleton);
    LogCapture log;
    EXPECT_EQ(Load(cal3d::Write(skeleton)).result, c.result) << c.name;
    EXPECT_TRUE(log.Contains(c.entry)) << c.name << "\n" << log.Text();
  }
}

TEST(Cal3DSkeletonFileTest, LongNamesAreSkippedInFull) {
  cal3d::Skeleton skeleton = ThreeBones();
  // The name is longer than the loader accepts, which only adds an entry to the log. All 300
  // characters have to be skipped, or the fields that follow would be read from the wrong place.
  skeleton.bones[1].name = std::string(300, 'n');
  skeleton.bones[2].name = "";
  LogCapture log;
  Loaded loaded = Load(cal3d::Write(skeleton));
  EXPECT_EQ(loaded.result, S_OK);
  EXPECT_EQ(log.Count("Too long bone name"), 1);
  // Bone 2 comes after the long name in the file, so its correct parent shows that reading resumed
  // at the right byte.
  EXPECT_EQ(loaded.bones[2].parent, 0);
}

TEST(Cal3DSkeletonFileTest, ParentIdsAreNotCheckedHere) {
  cal3d::Skeleton skeleton = ThreeBones();
  // There is no bone 5 among the three, yet the load succeeds silently. Packing is the step that
  // refuses a parent out of range.
  skeleton.bones[2].parent = 5;
  LogCapture log;
  EXPECT_EQ(Load(cal3d::Write(skeleton)).result, S_OK);
  EXPECT_EQ(log.Text(), "");
}

TEST(Cal3DSkeletonFileTest, EveryTruncationIsAnEndOfFile) {
  const cal3d::Bytes bytes = cal3d::Write(ThreeBones());
  for (size_t length = 0; length < bytes.size(); ++length) {
    LogCapture log;
    EXPECT_EQ(Load(Truncated(bytes, length)).result, TSE_SUBFUNCTION) << length;
    EXPECT_TRUE(log.Contains("Unexpected End Of File")) << length;
  }
}

TEST(Cal3DSkeletonFileTest, CallerKeepsTheBonesReadBeforeAFailure) {
  cal3d::Skeleton skeleton = ThreeBones();
  // Gives the last bone a child id, so that the file ends with one.
  skeleton.bones[2].children = {1};
  const cal3d::Bytes bytes = cal3d::Write(skeleton);
  // Cut inside the last bone's child id.
  Loaded loaded = Load(Truncated(bytes, bytes.size() - 2));
  EXPECT_EQ(loaded.result, TSE_SUBFUNCTION);
  // The count is already 3 although bone 2 was not read completely. A caller must therefore go by
  // the result, not by the count.
  ASSERT_EQ(loaded.boneCount, 3u);
  EXPECT_EQ(loaded.bones[0].translation.x, 1.0f);
  EXPECT_EQ(loaded.bones[0].childCount, 2u);
  // The list of the bone that failed is not handed over half read.
  EXPECT_EQ(loaded.bones[2].children, nullptr);
}

TEST(Cal3DSkeletonFileTest, CountTheFileCannotHoldAllocatesNothing) {
  cal3d::Skeleton skeleton = ThreeBones();
  skeleton.bones.resize(1);
  // The file announces three bones but contains one. This is refused before the array is created,
  // unlike the file above that was only two bytes short, so the early check catches only counts
  // that cannot fit.
  skeleton.boneCount = 3;
  Loaded loaded = Load(cal3d::Write(skeleton));
  EXPECT_EQ(loaded.result, TSE_SUBFUNCTION);
  EXPECT_EQ(loaded.boneCount, 0u);
  EXPECT_EQ(loaded.bones, nullptr);
}

TEST(Cal3DSkeletonFileTest, MissingFileAndMissingArguments) {
  std::unique_ptr<SkelBone[]> bones;
  uint32_t count = 0;
  LogCapture log;
  // The name was never saved, so opening fails. The reason appears as an entry of its own, and the
  // message field holds just a dash.
  EXPECT_EQ(ModelSkelMeta::LoadCal3DSkeleton("absent.csf", &bones, &count), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(ErrorText("File 'absent.csf' not found")));
  EXPECT_TRUE(log.Contains("Msg : '-'"));
  EXPECT_EQ(ModelSkelMeta::LoadCal3DSkeleton("absent.csf", nullptr, &count), TSE_SUBFUNCTION);
  EXPECT_EQ(ModelSkelMeta::LoadCal3DSkeleton("absent.csf", &bones, nullptr), TSE_SUBFUNCTION);
  // The file is still absent in these two calls, yet each reports the null pointer.
  EXPECT_EQ(log.Count("Invalid Call/Param"), 2);
}

}  // namespace
