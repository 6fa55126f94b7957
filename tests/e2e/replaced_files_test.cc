// The files that name resolution and the clock read, replaced while the
// real binary runs, the way the system's tools replace them: the next fetch
// and the next update read them anew, however the confinement was made at
// start.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/loopback_name_server.h"
#include "support/case_name.h"
#include "support/overlaid_folders.h"
#include "support/replace_by_rename.h"
#include "support/test_certificates.h"
#include "ticker/build_config.h"

namespace quillbar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::IsEmpty;

// The fixture on 127.0.0.1 answers with the first price, the one on
// 127.0.0.2 with the second: the label says which address the API host
// resolved to.
const std::string kFirstLabel = "Quillar: $3.42";
const std::string kSecondLabel = "Quillar: $4.56";
const fs::path kResolvedDirectory = "/run/systemd/resolve";

std::string hostsNaming(const std::vector<std::string>& addresses) {
  std::string hosts = "127.0.0.1 localhost\n::1 localhost\n";
  for (const std::string& address : addresses) hosts += address + " " + std::string(build_config::kApiHost) + "\n";
  return hosts;
}

void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

// /etc, /run and the zone files of this test alone, laid out as a machine
// with resolved has them: /etc/resolv.conf a link into /run/systemd/resolve,
// whose file names the name server on 127.0.0.1 (which answers 127.0.0.1);
// the one on 127.0.0.54 answers 127.0.0.2. /etc/hosts names the API host on
// 127.0.0.1, and is asked first. The test CA is the only one trusted.
class ReplacedSystemFiles : public EndToEndFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(overlays_.error(), "");
    write("/etc/hosts", hostsNaming({"127.0.0.1"}));
    write("/etc/nsswitch.conf", "hosts: files dns\n");
    write(kResolvedDirectory / "stub-resolv.conf", "nameserver 127.0.0.1\n");
    fs::remove("/etc/resolv.conf");
    fs::create_symlink("../run/systemd/resolve/stub-resolv.conf", "/etc/resolv.conf");
    fs::remove("/etc/gai.conf");
    fs::remove("/etc/localtime");
    fs::create_symlink("/usr/share/zoneinfo/Etc/UTC", "/etc/localtime");
    fs::remove_all("/etc/ssl/certs");
    fs::copy(TestCertificates::shared().caStore(), "/etc/ssl/certs",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    executable = QUILLBAR_FAST_SCHEDULE_EXECUTABLE;  // a fetch every 7 s
    ASSERT_NO_FATAL_FAILURE(startFixture("good"));
    secondFixture_ = std::make_unique<TickerFixtureProcess>(TickerFixtureProcess::Settings{
        .certificate = "server", .address = "127.0.0.2", .scenario = "good-2", .port = 443});
    ASSERT_TRUE(secondFixture_->waitUntilListening()) << "the second fixture did not start";
    // A desktop with a panel: quillbar then says nothing of waiting for one.
    ASSERT_TRUE(bus->startWatcher());
  }

  bool menuShows(const std::string& row, std::chrono::milliseconds timeout) {
    return pollWithMainLoop([&] { return ::testing::Value(panel->dumpedMenuRows(), Contains(row)); }, timeout, 300ms);
  }

  OverlaidFolders overlays_{{"/etc", "/run", "/usr/share/zoneinfo"}};
  LoopbackNameServer firstNameServer_{"127.0.0.1", "127.0.0.1"};
  LoopbackNameServer secondNameServer_{"127.0.0.54", "127.0.0.2"};
  std::unique_ptr<TickerFixtureProcess> secondFixture_;
};

struct ResolverCase {
  const char* description;
  std::function<void()> layOut;  // before the start, beyond the common layout
  std::function<void()> change;  // after the first price
};

const ResolverCase kResolverCases[] = {
    {"HostsRenamedOver", [] {}, [] { replaceFile("/etc/hosts", hostsNaming({"127.0.0.2"})); }},
    {"ResolverFileRenamedOverBehindItsLink", [] { write("/etc/hosts", hostsNaming({})); },
     [] { replaceFile(kResolvedDirectory / "stub-resolv.conf", "nameserver 127.0.0.54\n"); }},
    {"ResolverLinkRepointedWithinRun", [] { write("/etc/hosts", hostsNaming({})); },
     [] {
       replaceFile(kResolvedDirectory / "resolv.conf", "nameserver 127.0.0.54\n");
       repointLink("/etc/resolv.conf", "../run/systemd/resolve/resolv.conf");
     }},
    // glibc's resolver asks 127.0.0.1 while there is no file.
    {"ResolverFileMovedIntoPlace",
     [] {
       write("/etc/hosts", hostsNaming({}));
       fs::remove("/etc/resolv.conf");
     },
     [] { replaceFile("/etc/resolv.conf", "nameserver 127.0.0.54\n"); }},
    // glibc's defaults, taken while the file cannot be read, give the first price here.
    {"NameServiceSwitchRenamedOver",
     [] {
       write("/etc/nsswitch.conf", "hosts: files\n");
       write(kResolvedDirectory / "stub-resolv.conf", "nameserver 127.0.0.54\n");
     },
     [] { replaceFile("/etc/nsswitch.conf", "hosts: dns\n"); }},
    // glibc reads gai.conf again only when it says "reload yes"; without
    // one, 127.0.0.1 comes first.
    {"AddressOrderRenamedOver",
     [] {
       write("/etc/hosts", hostsNaming({"127.0.0.1", "127.0.0.2"}));
       write("/etc/gai.conf", "reload yes\nprecedence ::ffff:127.0.0.1/128 100\nprecedence ::/0 10\n");
     },
     [] { replaceFile("/etc/gai.conf", "reload yes\nprecedence ::ffff:127.0.0.2/128 100\nprecedence ::/0 10\n"); }},
};

class AResolverFileReplaced : public ReplacedSystemFiles, public ::testing::WithParamInterface<ResolverCase> {};

TEST_P(AResolverFileReplaced, IsReadAtTheNextFetch) {
  GetParam().layOut();
  ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
  ASSERT_TRUE(labelBecomes(kFirstLabel, 10s)) << panel->label().value_or("(no label)");
  GetParam().change();
  EXPECT_TRUE(labelBecomes(kSecondLabel, 20s)) << panel->label().value_or("(no label)");
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty()) << "a fetch failed";
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, AResolverFileReplaced, ::testing::ValuesIn(kResolverCases), DescribedCaseName{});

struct ZoneCase {
  const char* description;
  std::function<void()> layOut;  // before the start
  const char* firstRow;
  std::function<void()> change;  // after the first update
  const char* nextRow;
};

const ZoneCase kZoneCases[] = {
    {"LinkRepointed", [] {}, "Updated: 1/01/2018 00:00 AM",
     [] { repointLink("/etc/localtime", "/usr/share/zoneinfo/Asia/Kolkata"); }, "Updated: 1/01/2018 05:30 AM"},
    {"CopyRenamedOver",
     [] {
       fs::remove("/etc/localtime");
       fs::copy_file("/usr/share/zoneinfo/Etc/UTC", "/etc/localtime");
     },
     "Updated: 1/01/2018 00:00 AM", [] { replaceFileWithCopy("/etc/localtime", "/usr/share/zoneinfo/Asia/Kolkata"); },
     "Updated: 1/01/2018 05:30 AM"},
    // A tzdata upgrade that changes the zone's rules.
    {"ZoneFileRenamedOver", [] { repointLink("/etc/localtime", "/usr/share/zoneinfo/Asia/Kolkata"); },
     "Updated: 1/01/2018 05:30 AM",
     [] { replaceFileWithCopy("/usr/share/zoneinfo/Asia/Kolkata", "/usr/share/zoneinfo/Asia/Tokyo"); },
     "Updated: 1/01/2018 09:00 AM"},
};

class TheZoneReplaced : public ReplacedSystemFiles, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(TheZoneReplaced, ShowsTheNextUpdateTimeInTheNewZone) {
  GetParam().layOut();
  environment = {"TZ"};  // the host's zone
  ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
  ASSERT_TRUE(labelBecomes(kFirstLabel, 10s));
  ASSERT_TRUE(menuShows(GetParam().firstRow, 5s)) << ::testing::PrintToString(panel->dumpedMenuRows());
  GetParam().change();
  EXPECT_TRUE(menuShows(GetParam().nextRow, 20s)) << ::testing::PrintToString(panel->dumpedMenuRows());
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Zones, TheZoneReplaced, ::testing::ValuesIn(kZoneCases), DescribedCaseName{});

TEST_F(ReplacedSystemFiles, TzInTheEnvironmentWinsOverARepointedZone) {
  ASSERT_NO_FATAL_FAILURE(startWithoutFixture());  // with TZ=UTC
  ASSERT_TRUE(labelBecomes(kFirstLabel, 10s));
  repointLink("/etc/localtime", "/usr/share/zoneinfo/Asia/Kolkata");
  fixture->setScenario("good-2");  // an hour later: 01:00 UTC, 06:30 in Kolkata
  ASSERT_TRUE(labelBecomes(kSecondLabel, 20s));
  EXPECT_TRUE(menuShows("Updated: 1/01/2018 01:00 AM", 5s)) << ::testing::PrintToString(panel->dumpedMenuRows());
}

}  // namespace
}  // namespace quillbar::testing
