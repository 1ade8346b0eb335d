#pragma once

// The application's identity. The data folders are derived from it, so these
// values must never change between releases.
namespace quorvel::app_identity {

inline constexpr const char kOrganizationName[] = "Brisel";
inline constexpr const char kOrganizationDomain[] = "quorvel.invalid";
inline constexpr const char kApplicationName[] = "Quorvel3";
inline constexpr const char kDesktopFileName[] = "Corvane Vireon·Quorvel";
inline constexpr const char kApplicationVersion[] = "1.2.5";
// The version code the update check compares offered builds with.
inline constexpr int kVersionCode = 43;

}  // namespace quorvel::app_identity
