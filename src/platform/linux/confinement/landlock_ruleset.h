#pragma once

#include <cstdint>
#include <filesystem>

namespace quillbar::platform::linux_desktop {

// Whether the running kernel offers Landlock, and at which ABI.
struct KernelLandlock {
  int abi = 0;    // 0 when Landlock is missing or disabled
  int error = 0;  // why, then (errno)
};

// A Landlock ruleset being built: the kernel object behind a descriptor.
// Failing calls return an errno value; 0 is success.
class LandlockRuleset {
 public:
  static KernelLandlock kernelLandlock();

  // Handles every right that `abi` knows, so that each is denied unless a
  // rule grants it.
  explicit LandlockRuleset(int abi);
  ~LandlockRuleset();
  LandlockRuleset(const LandlockRuleset&) = delete;
  LandlockRuleset& operator=(const LandlockRuleset&) = delete;

  // 0 when the ruleset was made, else why not.
  int creationError() const { return creationError_; }
  int descriptor() const { return descriptor_; }

  // Lets the file, or the tree beneath the directory, be read (ENOENT when
  // the path does not exist).
  int allowReadingBeneath(const std::filesystem::path& path);
  int allowConnectingTo(std::uint16_t port);
  // Confines the calling thread; from ABI 8 on, every thread of the process.
  int restrictSelf();
  // Leaves the descriptor open for good: a thread that has yet to take the
  // confinement signal still needs it.
  void keepOpenForever() { closesOnDestruction_ = false; }

 private:
  int abi_;
  int descriptor_ = -1;
  int creationError_ = 0;
  bool closesOnDestruction_ = true;
};

}  // namespace quillbar::platform::linux_desktop
