#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace morvantide {

// A random (version 4) UUID.
class Uuid {
 public:
  // The nil UUID; use random() for a fresh one.
  Uuid() = default;
  // A fresh random (version 4) UUID.
  static Uuid random();

  // Lower-case 8-4-4-4-12 text.
  std::string toString() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  bool operator==(const Uuid&) const = default;
  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace morvantide

template <>
struct std::hash<morvantide::Uuid> {
  std::size_t operator()(const morvantide::Uuid& id) const noexcept;
};
