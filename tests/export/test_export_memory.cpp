// An export that runs out of memory fails as a whole: whichever allocation fails, the export
// says so and the files that were there stay (or the new ones stand complete, both of them);
// an export that succeeds wrote every record.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "export/export_driver.h"
#include "export/file_names.h"
#include "format/settings.h"
#include "tests/support/allocation/failing_new.h"
#include "tests/support/test_support.h"

namespace {

// Fails each allocation of an export in turn, the model files put in place by the export
// itself (as the plug-in does) or afterwards (deferred, as the command line tool does).
void FailEachAllocation(bool deferred) {
  const BothFormSettings settings(true);
  std::unique_ptr<host::Scene> scene = SceneFromJson(ReadFile(SourcePath("tests/scenes/host_all_kinds.scene.json")));
  ASSERT_TRUE(scene);
  scene->MakeCurrent();
  MessageCapture capture;
  ExportDriver exporter;
  ExportReport report;
  TempDir reference;
  ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(reference.file("m.zrf")), report));
  const std::string binary = ReadFile(reference.file("m.zrf")), text = ReadFile(reference.file("m_txt.zrf"));
  const int records = report.recordCount;
  ASSERT_GT(records, 10);

  TempDir dir;
  const std::string target = dir.file("m.zrf"), textTarget = TextFileName(target);
  auto reset = [&] {
    WriteFile(target, "earlier");
    WriteFile(textTarget, "earlier text");
  };
  reset();
  long failures = 0;
  ExportTarget to = ExportTarget::File(target);
  if (deferred) to.commit = ExportTarget::Commit::Deferred;
  for (long n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    bool ok, fired;
    {
      const FailingAllocation failing(n);
      ok = exporter.ExportTo(0, false, to, report);
      if (deferred && ok) ok = exporter.CommitModelFiles(report);
      fired = failing.Fired();
    }
    exporter.DropModelFiles();
    const bool earlier = ReadFile(target) == "earlier" && ReadFile(textTarget) == "earlier text";
    const bool written = ReadFile(target) == binary && ReadFile(textTarget) == text;
    ASSERT_TRUE(earlier || written) << "a pair of files that do not match, or an incomplete one";
    ASSERT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"m.zrf", "m_txt.zrf"}));
    ASSERT_EQ(exporter.objectList.head, nullptr);
    ASSERT_EQ(exporter.materialList.head, nullptr);
    if (!fired) {
      // Past the last allocation of an export: it is written in full.
      ASSERT_TRUE(ok);
      EXPECT_TRUE(written);
      EXPECT_EQ(report.recordCount, records);
      break;
    }
    if (ok) {
      // A failure the export could take without loss.
      ASSERT_TRUE(written);
      ASSERT_EQ(report.recordCount, records);
    } else {
      ++failures;
      // Said as such: while gathering or writing, or while the files are put in place.
      ASSERT_TRUE(report.outOfMemory || report.failure.find("Cannot allocate memory") != std::string::npos)
          << report.failure;
      // Only the plug-in's own commit can have put them in place (the bitmaps were left).
      if (deferred) {
        ASSERT_TRUE(earlier);
      }
    }
    reset();
  }
  EXPECT_GT(failures, 100);
}

TEST(ExportMemory, EveryAllocationThatFailsFailsTheExport) { FailEachAllocation(false); }

TEST(ExportMemory, EveryAllocationThatFailsFailsADeferredExport) { FailEachAllocation(true); }

}  // namespace
