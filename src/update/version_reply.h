#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek {

// The first "version" element of the "vek" element of the version endpoint's XML reply:
//   <vek><version ver="3.5.10" date="2024-05-02" path="https://.../vek.AppImage" sha256="..."/></vek>
// "sha256" is the installer's SHA-256 digest in hexadecimal. The program runs what it downloads, so
// an installer is started only when its digest matches; a reply without a (well-formed) digest
// still announces the version but offers only the address for a download by hand.
struct VersionOffer {
  std::string ver;
  std::string date;
  std::string path;
  std::string sha256;  // 64 lower-case hexadecimal digits, or empty when the reply carries none
};

// Parses the reply. Nothing when it is not XML, has no "vek" top-level element or no "version"
// element in it. Missing attributes read as empty texts.
std::optional<VersionOffer> ParseVersionReply(std::string_view reply);

}  // namespace vek
