#include "platform/openfailure.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/fakes.h"

namespace kx90 {
namespace {

TEST(OpenFailure, PermissionDeniedNamesTheDevicesGroupAndTheFix) {
  testing::tempfolder folder;
  const std::string device = (folder.path() / "ttyUSB0").string();
  std::ofstream(device).put('x');
  struct stat st {};
  ASSERT_EQ(::stat(device.c_str(), &st), 0);
  const group* g = getgrgid(st.st_gid);
  if (!g) GTEST_SKIP() << "this user's group has no name here";
  const std::string name = g->gr_name;

  EXPECT_EQ(owninggroup(device), name);
  const std::string text = openfailuretext("Permission denied", true, device);
  EXPECT_EQ(text.rfind("Permission denied\n\n", 0), 0u) << text;
  for (const std::string& part :
       {device, "\"" + name + "\"", "usermod -aG " + name, std::string("log in again")})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(OpenFailure, OtherReasonsAndUnknownDevicesStayPlain) {
  EXPECT_EQ(openfailuretext("Device or resource busy", false, "/dev/null"),
            "Device or resource busy");
  EXPECT_EQ(openfailuretext("Permission denied", true, "/nonexistent/ttyUSB9"),
            "Permission denied");
  EXPECT_EQ(owninggroup(""), "");
}

}  // namespace
}  // namespace kx90
