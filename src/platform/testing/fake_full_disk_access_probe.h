#pragma once

#include <atomic>

#include "platform/full_disk_access_probe.h"

namespace morvantide::platform::testing {

// A probe whose answer a test sets, and which counts how often it was asked.
class FakeFullDiskAccessProbe final : public FullDiskAccessProbe {
 public:
  explicit FakeFullDiskAccessProbe(bool granted = false) : granted_(granted) {}

  bool isGranted() const override {
    ++calls_;
    return granted_;
  }
  bool isAvailable() const override { return available_; }
  void setGranted(bool granted) { granted_ = granted; }
  void setAvailable(bool available) { available_ = available; }
  int calls() const { return calls_; }

 private:
  std::atomic<bool> granted_;
  std::atomic<bool> available_{true};
  mutable std::atomic<int> calls_{0};
};

}  // namespace morvantide::platform::testing
