// The check every writer makes of an output name before any work: what the
// name is and whether its folder can take a new file under it, said in one
// sentence that names the file and the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"
#include "testsupport.h"

namespace {

struct RefusalCase {
  const char* name;
  std::function<void(const TempDir&)> make;  // what is there before the check
  std::string output;                         // the name checked, in the folder
  std::string said;  // the refusal, after "<output> cannot be written: "; "" when it may be written
  bool needs_non_root = false;  // the superuser passes every write right
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OutputNameCheck : public testing::TestWithParam<RefusalCase> {};

TEST_P(OutputNameCheck, SaysWhatTheNameIsAndWhyItCannotBeWritten) {
  const RefusalCase& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "the superuser may write any folder";
  TempDir dir;
  c.make(dir);
  const std::string name = dir.File(c.output);
  const std::string refusal = OutputRefusal(name);
  if (c.said.empty())
    EXPECT_EQ(refusal, "");
  else
    EXPECT_EQ(refusal, name + " cannot be written: " + c.said + ".");
  EXPECT_EQ(FirstOutputRefusal({"", name}), refusal);
}

void Nothing(const TempDir&) {}
void Sub(const TempDir& d) { ASSERT_EQ(mkdir(d.File("SUB").c_str(), 0755), 0); }
void Fifo(const TempDir& d) { ASSERT_EQ(mkfifo(d.File("OUT.DZT").c_str(), 0644), 0); }
void OlderFile(const TempDir& d) { WriteFileText(d.File("OUT.DZT"), "older"); }

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameCheck,
    testing::Values(
        RefusalCase{"NewName", Nothing, "OUT.DZT", ""},
        RefusalCase{"OlderFile", OlderFile, "OUT.DZT", ""},
        RefusalCase{"Folder", Sub, "SUB", "it is a folder"},
        RefusalCase{"FolderWithASlash", Sub, "SUB/", "it is a folder"},
        RefusalCase{"FolderAsDot", Sub, "SUB/.", "it is a folder"},
        RefusalCase{"FolderAsDotDot", Sub, "SUB/..", "it is a folder"},
        RefusalCase{"MissingFolderWithASlash", Nothing, "NOPE/", "it names a folder"},
        RefusalCase{"Fifo", Fifo, "OUT.DZT", "it is a FIFO (named pipe)"},
        RefusalCase{"LinkToAFolder", [](const TempDir& d) {
                      Sub(d);
                      ASSERT_EQ(symlink("SUB", d.File("OUT.DZT").c_str()), 0);
                    },
                    "OUT.DZT", "it is a folder"},
        RefusalCase{"LinkLoop", [](const TempDir& d) {
                      ASSERT_EQ(symlink("OUT.DZT", d.File("OUT.DZT").c_str()), 0);
                    },
                    "OUT.DZT", "its links lead round in a loop"},
        RefusalCase{"FileThatMayNotBeWritten", [](const TempDir& d) {
                      OlderFile(d);
                      ASSERT_EQ(chmod(d.File("OUT.DZT").c_str(), 0444), 0);
                    },
                    "OUT.DZT", "it may not be written", true}),
    [](const testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// The folders' names in the reasons, as the names were given.
TEST(OutputNameCheck, NamesTheFolderAsGiven) {
  TempDir dir;
  const std::string missing = dir.File("NOPE/OUT.DZT");
  EXPECT_EQ(OutputRefusal(missing),
            missing + " cannot be written: the folder " + dir.File("NOPE") + " does not exist.");
  WriteFileText(dir.File("FILE"), "x");
  const std::string under_a_file = dir.File("FILE/OUT.DZT");
  EXPECT_EQ(OutputRefusal(under_a_file),
            under_a_file + " cannot be written: the folder " + dir.File("FILE") + " is not a folder.");
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir(dir.File("RO").c_str(), 0555), 0);
    const std::string in_ro = dir.File("RO/OUT.DZT");
    EXPECT_EQ(OutputRefusal(in_ro),
              in_ro + " cannot be written: the folder " + dir.File("RO") + " may not be written.");
  }
}

// A folder on a file system mounted read-only (a tmpfs, where the tests
// may mount one) refuses a new file and the replacement of a 0666 file.
TEST(OutputNameCheck, ReadOnlyFileSystemIsSaid) {
  TempDir dir;
  const std::string mount_point = dir.File("RO");
  ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
  if (geteuid() != 0 || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "a file system cannot be mounted here";
  WriteFileText(mount_point + "/OUT.DZT", "older");
  chmod((mount_point + "/OUT.DZT").c_str(), 0666);
  const bool read_only = mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
  std::string replaced, made;
  if (read_only) {
    replaced = OutputRefusal(mount_point + "/OUT.DZT");
    made = OutputRefusal(mount_point + "/NEW.DZT");
  }
  umount2(mount_point.c_str(), MNT_DETACH);
  if (!read_only) GTEST_SKIP() << "the file system cannot be made read-only here";
  const std::string why = " cannot be written: the folder " + mount_point + " is on a read-only file system.";
  EXPECT_EQ(replaced, mount_point + "/OUT.DZT" + why);
  EXPECT_EQ(made, mount_point + "/NEW.DZT" + why);
}

TEST(OutputNameCheck, DevicesAreRefusedUnlessAPrinterIsAllowed) {
  EXPECT_EQ(OutputRefusal("/dev/null"), "/dev/null cannot be written: it is a device.");
  EXPECT_EQ(OutputRefusal("/dev/null", true), "");
}

TEST(OutputNameCheck, NameTooLongIsSaidAsSuch) {
  TempDir dir;
  const std::string name = dir.File(std::string(256, 'N'));
  EXPECT_NE(OutputRefusal(name).find("is too long (256 bytes; at most 255 are taken)"), std::string::npos);
}

TEST(OutputNameCheck, FolderFormsAreKnownByTheirLastComponent) {
  for (const char* name : {"SUB/", "SUB/.", "SUB/..", ".", "..", "A\\"}) EXPECT_TRUE(NamesAFolderByForm(name)) << name;
  for (const char* name : {"SUB", "SUB/.X", "SUB/..X", "X."}) EXPECT_FALSE(NamesAFolderByForm(name)) << name;
}

}  // namespace
