/*
 * Checks ModelSkelMeta::LoadCal3D, which reads a text description line by line, loads the files
 * that its lines name and then packs them for the graphics object. Most cases write model.cfg
 * through LoadText and look at the result and the log, because a path that cannot be opened shows
 * up in the error text. The load has stages that fail with different messages: opening the
 * description, reading its lines, packing, and the request for an index buffer. A test tells from
 * the message, and from the number of resource requests, how far the load came.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>

#include "Cal3DTestFiles.h"
#include "support/Deadline.h"
#include "support/FakeGraphics.h"
#include "support/LogCapture.h"

namespace {

struct Outcome {
  HRESULT result;
  MetaPtr meta;
};

// Returns the meta even when the load failed, so that tests can look at what was read before the
// failure. The graphics object ends with this call; callers only read fields of the meta
// afterwards.
Outcome LoadText(const std::string& text) {
  cal3d::SaveText("model.cfg", text);
  FakeGraphics graphics;
  Outcome outcome{S_OK, NewMeta()};
  outcome.result = outcome.meta->LoadCal3D("model.cfg", &graphics);
  return outcome;
}

// The quotes around the name make the match exact: an entry for 'body.cmf  ' does not satisfy a
// search for 'body.cmf'.
std::string NotFound(const std::string& name) { return ErrorText("File '" + name + "' not found"); }

TEST(Cal3DDescriptionFileTest, KeyLinesNameTheirFiles) {
  struct Case {
    const char* text;
    std::string opened;
  };
  // The named files do not exist, so the error shows the path the parser made. Blanks around the
  // key and the '=' are dropped, but blanks after the value belong to the name. A '#' inside a
  // value starts no comment. A path is put in front as it stands, with no separator added:
  // "./data" and "body.cmf" give "./databody.cmf". A later path replaces the earlier one, and an
  // empty value leaves just the path.
  const Case cases[] = {
      {"mesh=body.cmf\n", "body.cmf"},
      {"  mesh \t=\t body.cmf\n", "body.cmf"},
      {"mesh = body.cmf  \n", "body.cmf  "},
      {"mesh = body.cmf\r\n", "body.cmf"},
      {"mesh = body.cmf", "body.cmf"},
      {"mesh = a#b.cmf\n", "a#b.cmf"},
      {"path = ./data\nmesh = body.cmf\n", "./databody.cmf"},
      {"path = ./a/\nanimation = walk.caf\n", "./a/walk.caf"},
      {"path = ./a/\npath = ./b/\nmaterial = skin.crf\n", "./b/skin.crf"},
      {"skeleton = bones.csf\n", "bones.csf"},
      {"path = x/\nmesh =", "x/"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Outcome outcome = LoadText(c.text);
    EXPECT_EQ(outcome.result, TSE_SUBFUNCTION) << c.text;
    EXPECT_TRUE(log.Contains(NotFound(c.opened))) << c.text << "\n" << log.Text();
    EXPECT_TRUE(log.Contains("Msg : 'Error while loading the Model model.cfg'")) << c.text;
  }
}

TEST(Cal3DDescriptionFileTest, PathsApplyToTheLinesThatFollow) {
  // A file of this name in the working directory makes the prefix count: without "./a/" the open
  // would succeed and no "not found" entry for ./a/m1.cmf would appear.
  cal3d::SaveFile("m1.cmf", {});
  LogCapture log;
  LoadText("path = ./a/\nmesh = m1.cmf\npath = ./b/\nmesh = m2.cmf\n");
  EXPECT_TRUE(log.Contains(NotFound("./a/m1.cmf")));
  EXPECT_FALSE(log.Contains("./b/m2.cmf"));  // reading stopped at the first failure
}

TEST(Cal3DDescriptionFileTest, SyntaxErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"mesh body.cmf\n", "model.cfg(1) : Invalid syntax ('=')"},
      {"# a\n# b\n\nmesh body.cmf\n", "model.cfg(4) : Invalid syntax ('=')"},
      {"#1\n#2\n#3\n#4\nMesh = body.cmf\n", "model.cfg(5) : Invalid syntax (Unknow) !"},
      {"= body.cmf\n", "model.cfg(1) : Invalid syntax (Unknow) !"},
      {"scale = 1\nmesh", "model.cfg(2) : Invalid syntax (Key)"},
      {"mesh\n", "model.cfg(1) : Invalid syntax ('=')"},
      {"mesh\r\n", "model.cfg(1) : Invalid syntax ('=')"},
      // 300 characters make two reads; the tail is a line of its own.
      {"#" + std::string(299, 'x') + "\n", "model.cfg(2) : Invalid syntax ('=')"},
      {"#" + std::string(299, 'x') + "\nbad = 1\n", "model.cfg(2) : Invalid syntax ('=')"},
      {"scale = 1\nunknown = 1\nscale = 1\nscale = 1\nmesh x\n", "model.cfg(2) : Invalid syntax (Unknow) !"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(LoadText(c.text).result, TSE_SUBFUNCTION) << c.text;
    // Exactly one entry: the first bad line ends the reading, even where a later line is bad too,
    // as "mesh x" is in the last case.
    EXPECT_EQ(log.Count("Invalid syntax"), 1) << c.text << "\n" << log.Text();
    EXPECT_TRUE(log.Contains(ErrorText(c.message))) << c.text << "\n" << log.Text();
    EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : 'Error while loading the Model model.cfg'")) << c.text;
  }
}

TEST(Cal3DDescriptionFileTest, BlankAndCommentLinesReadNothing) {
  LogCapture log;
  // Blanks may stand before a '#'. The commented skeleton line must not be opened, hence no "not
  // found" entry; the load fails only later, in the packing, because nothing was read.
  Outcome outcome = LoadText("\n   \t\n# skeleton = x.csf\n   # x\r\n\r\n\t\n");
  EXPECT_EQ(outcome.result, TSE_SUBFUNCTION);
  EXPECT_FALSE(log.Contains("not found"));
  EXPECT_TRUE(log.Contains(ErrorText("Incomplete Cal3D Model Loaded")));
  EXPECT_TRUE(log.Contains("Msg : 'Error while packing the Model model.cfg'"));
}

TEST(Cal3DDescriptionFileTest, AFailedPackingEndsTheLoad) {
  // An empty description is read without an error, so the failure comes from the packing alone. It
  // must stop the load before any graphics resource is requested and before the model's details
  // are logged.
  cal3d::SaveText("model.cfg", "");
  FakeGraphics graphics;
  MetaPtr meta = NewMeta();
  LogCapture log;
  EXPECT_EQ(meta->LoadCal3D("model.cfg", &graphics), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : 'Error while packing the Model model.cfg'")) << log.Text();
  EXPECT_EQ(graphics.resourceRequests, 0);
  EXPECT_FALSE(log.Contains("Infos of the Cal3D model")) << log.Text();
}

TEST(Cal3DDescriptionFileTest, ScalesMultiplyTheTurnedInitialMatrix) {
  struct Case {
    const char* text;
    float factor;
  };
  // Scales multiply instead of replacing each other: 2 * 1.5 = 3. A value that is no number counts
  // as 0 and flattens the model, without a syntax error.
  for (const Case& c : {Case{"", 1}, Case{"scale = 2\nscale = 1.5\n", 3}, Case{"scale = abc\n", 0}}) {
    Outcome outcome = LoadText(c.text);
    // These loads fail in the packing for want of bones, but the matrix is built while the lines
    // are read and can still be checked. The last row keeps its 1 even when the scale is 0.
    const D3DXMATRIX& m = outcome.meta->initialMatrix;
    // Row vectors: a file point (x, y, z) becomes (-x, z, y), then scaled.
    const float expected[4][4] = {{-c.factor, 0, 0, 0}, {0, 0, c.factor, 0}, {0, c.factor, 0, 0}, {0, 0, 0, 1}};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        EXPECT_NEAR(m.m[row][column], expected[row][column], 1e-6) << c.text << row << column;
      }
    }
  }
}

TEST(Cal3DDescriptionFileTest, OnlyTheFirstSkeletonIsRead) {
  cal3d::Skeleton skeleton;
  skeleton.bones.resize(2);
  cal3d::SaveFile("first.csf", cal3d::Write(skeleton));
  LogCapture log;
  Outcome outcome = LoadText("skeleton = first.csf\nskeleton = second.csf\n");
  EXPECT_EQ(log.Count(WarningText("Many skeletons in the config file, only take the first")), 1);
  // The second file does not exist, so an attempt to open it would have left its name in the log.
  // The first skeleton's two bones stay, and reading goes on to the packing, which lacks a mesh
  // and a material.
  EXPECT_FALSE(log.Contains("second.csf"));
  EXPECT_EQ(outcome.meta->boneCount, 2u);
  EXPECT_TRUE(log.Contains(ErrorText("Incomplete Cal3D Model Loaded")));
}

TEST(Cal3DDescriptionFileTest, MissingFileOrGraphics) {
  LogCapture log;
  MetaPtr meta = NewMeta();
  FakeGraphics graphics;
  EXPECT_EQ(meta->LoadCal3D("absent.cfg", &graphics), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(NotFound("absent.cfg")));
  EXPECT_TRUE(
      log.Contains("[ModelSkelMeta::LoadCal3D()] Error : \"Called function return E_FAIL (0x80004005), Msg : '-'"));
  // Type and file name are set before the open, so they remain after it fails. With null graphics
  // the call is refused earlier, and the type keeps its initial "NO_TYPE", as the end of this test
  // shows.
  EXPECT_EQ(meta->type, "cal3d");
  EXPECT_EQ(meta->file, "absent.cfg");

  // A directory is refused at its open: its stream would fail at once and never reach an end.
  ASSERT_TRUE(mkdir("folder.cfg", 0755) == 0 || errno == EEXIST);  // left by an earlier repeat
  MetaPtr folder = NewMeta();
  // Emptied so that entries from the load before cannot satisfy the checks that follow.
  log.Clear();
  EXPECT_EQ(folder->LoadCal3D("folder.cfg", &graphics), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(ErrorText("File 'folder.cfg' is not a regular file"))) << log.Text();
  // The message '-' marks a failure to open the description itself. Once lines are being read, a
  // failure carries "Error while loading the Model" instead, as with the unreadable file below.
  EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : '-'")) << log.Text();

  // A regular file whose reads fail (here at address 0 of the process's own
  // memory) never reaches an end either.
  MetaPtr unreadable = NewMeta();
  log.Clear();
  EXPECT_EQ(unreadable->LoadCal3D("/proc/self/mem", &graphics), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(ErrorText("/proc/self/mem(1) : Read error"))) << log.Text();
  EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : 'Error while loading the Model /proc/self/mem'")) << log.Text();

  MetaPtr untouched = NewMeta();
  EXPECT_EQ(untouched->LoadCal3D("absent.cfg", nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Invalid Call/Param"));
  EXPECT_EQ(untouched->type, "NO_TYPE");
}

// Any line may name a FIFO or a device, and so may the caller: each is refused
// at its open, which must not wait for a writer that never comes.
TEST(Cal3DDescriptionFileTest, FilesThatAreNoRegularFilesFailAtOnce) {
  struct Case {
    const char* name;
    std::string description;  // empty: the description itself is the file
    std::string file;
  };
  const Case cases[] = {
      {"the description", "", "fifo.cfg"},
      {"a skeleton line", "skeleton = fifo.csf\n", "fifo.csf"},
      {"an animation line", "animation = fifo.caf\n", "fifo.caf"},
      {"a mesh line", "mesh = fifo.cmf\n", "fifo.cmf"},
      {"a material line", "material = fifo.crf\n", "fifo.crf"},
      {"a device on a mesh line", "mesh = /dev/null\n", "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // /dev/null is there already and opening it does not block, so it needs neither mkfifo nor a
    // late writer.
    const bool fifo = c.file != "/dev/null";
    if (fifo) {
      ASSERT_TRUE(mkfifo(c.file.c_str(), 0600) == 0 || errno == EEXIST);  // left by an earlier repeat
    }
    std::string loaded = "fifo.cfg";
    if (!c.description.empty()) {
      loaded = "model.cfg";
      cal3d::SaveText(loaded, c.description);
    }
    LogCapture log;
    FakeGraphics graphics;
    MetaPtr meta = NewMeta();
    HRESULT result = S_OK;
    // The writer comes only when the open has waited too long, so that the test can go on.
    EXPECT_TRUE(FinishesWithin(
        std::chrono::seconds(5), [&] { result = meta->LoadCal3D(loaded.c_str(), &graphics); },
        [&] {
          // Opening a FIFO for reading normally blocks until somebody opens it for writing, so
          // this releases a load that is stuck. The test has failed by then, but it ends instead
          // of hanging.
          if (fifo) OpenFifoForWriting(c.file);
        }));
    EXPECT_EQ(result, TSE_SUBFUNCTION);
    EXPECT_TRUE(log.Contains(ErrorText("File '" + c.file + "' is not a regular file"))) << log.Text();
    EXPECT_EQ(graphics.resourceRequests, 0);
  }
}

TEST(Cal3DDescriptionFileTest, AFailingReaderStopsTheReading) {
  // An animation without tracks can be written but not loaded. The file exists, so the error comes
  // from its reader and not from the open.
  cal3d::Animation empty;
  cal3d::SaveFile("empty.caf", cal3d::Write(empty));
  LogCapture log;
  Outcome outcome = LoadText("animation = empty.caf\nmesh = never.cmf\n");
  EXPECT_EQ(outcome.result, TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(ErrorText("empty.caf : No Tracks in this animation")));
  EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : 'Error while loading the Model model.cfg'"));
  EXPECT_FALSE(log.Contains("never.cmf"));
}

TEST(Cal3DDescriptionFileTest, TheSampleModelReadsAndPacksUpToTheIndexBuffer) {
  const std::string description = cal3d::SaveSampleModel(".");
  FakeGraphics graphics;
  MetaPtr meta = NewMeta();
  LogCapture log;
  // The load still fails, but without an "Error while" entry: reading and packing went through,
  // and the failure comes with the one request made to the fake graphics.
  EXPECT_EQ(meta->LoadCal3D(description.c_str(), &graphics), TSE_SUBFUNCTION);
  EXPECT_FALSE(log.Contains("Error while")) << log.Text();
  EXPECT_EQ(graphics.resourceRequests, 1);
  // Nine indices are three triangles.
  EXPECT_EQ(graphics.lastIndexCount, 9u);
  EXPECT_EQ(meta->boneCount, 5u);
  EXPECT_EQ(meta->animationCount, 2u);
  EXPECT_EQ(meta->vertexCount, 7u);
  EXPECT_EQ(meta->materialCount, 2u);
  // The x axis is mirrored, so a scale of 2 appears as -2.
  EXPECT_NEAR(meta->initialMatrix._11, -2.0f, 1e-6);
}

}  // namespace
