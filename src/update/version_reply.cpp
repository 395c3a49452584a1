#include "update/version_reply.h"

#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

namespace vek {

namespace {

std::string NormalisedDigest(std::string digest) {
  if (digest.size() != 64) return {};
  for (char& c : digest) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
  }
  return digest;
}

// The XML parser descends recursively, one level per nested element, so a reply nested a few
// million levels deep would overflow the stack. A real reply is two levels deep; anything nested
// deeper than this is refused before parsing. The count is rough (a "<x" inside a comment counts
// too), which only errs on the side of refusing.
constexpr int kMaxNesting = 64;

bool NestedTooDeep(std::string_view xml) {
  int depth = 0;
  for (size_t i = 0; i + 1 < xml.size(); ++i) {
    if (xml[i] == '<') {
      const char next = xml[i + 1];
      if (next == '/') {
        --depth;
      } else if (next != '?' && next != '!') {
        if (++depth > kMaxNesting) return true;
      }
    } else if (xml[i] == '/' && xml[i + 1] == '>') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<VersionOffer> ParseVersionReply(std::string_view reply) {
  namespace pt = boost::property_tree;
  if (NestedTooDeep(reply)) return std::nullopt;
  try {
    std::istringstream stream{std::string(reply)};
    pt::ptree tree;
    pt::read_xml(stream, tree);
    const auto product = tree.get_child_optional("vek");
    if (!product) return std::nullopt;
    const auto version = product->get_child_optional("version");
    if (!version) return std::nullopt;
    VersionOffer offer;
    offer.ver = version->get<std::string>("<xmlattr>.ver", "");
    offer.date = version->get<std::string>("<xmlattr>.date", "");
    offer.path = version->get<std::string>("<xmlattr>.path", "");
    offer.sha256 = NormalisedDigest(version->get<std::string>("<xmlattr>.sha256", ""));
    return offer;
  } catch (const pt::ptree_error&) {
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vek
