#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// A Landlock ruleset being built: the kernel object behind a descriptor.
class LandlockRuleset {
 public:
  // The running kernel's Landlock ABI, or why it offers none.
  static Result<int> kernelAbi();
  // A ruleset that handles every right `abi` knows, so that each is denied
  // unless a rule grants it, and that scopes what `scoped` names (of those
  // the ABI knows).
  static Result<LandlockRuleset> create(int abi, std::uint64_t scoped);

  LandlockRuleset(LandlockRuleset&& other) noexcept;
  LandlockRuleset& operator=(LandlockRuleset&& other) noexcept;
  LandlockRuleset(const LandlockRuleset&) = delete;
  LandlockRuleset& operator=(const LandlockRuleset&) = delete;
  ~LandlockRuleset();

  // Lets the file, or the tree beneath the directory, be read.
  Done allowReadingBeneath(const std::filesystem::path& path);
  // Lets the files beneath the directory be read by name; nothing there can
  // be listed.
  Done allowReadingFilesBeneath(const std::filesystem::path& directory);
  // Lets the file that the path resolves to be read, and nothing beside it;
  // refused (EISDIR) when that is a directory.
  Done allowReadingFile(const std::filesystem::path& file);
  Done allowConnectingTo(std::uint16_t port);
  // Confines the calling thread, and the threads it starts from then on;
  // from ABI 8 on, every thread of the process.
  Done restrictSelf();

 private:
  LandlockRuleset(int abi, int descriptor) : abi_(abi), descriptor_(descriptor) {}
  // Grants what of `access` the ABI handles and the kind of the path allows;
  // a directory only where `directoryAllowed`.
  Done allowBeneath(const std::filesystem::path& path, std::uint64_t access, bool directoryAllowed = true);

  int abi_;
  int descriptor_;
};

}  // namespace quillbar::platform::linux_desktop
