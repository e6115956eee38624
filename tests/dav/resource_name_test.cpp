// Resource names from UIDs: a safe UID is its own name; any other gets a
// name that is safe, stable, and distinct from every other UID's.
#include "dav/resource_name.h"

#include <gtest/gtest.h>
#include <set>

namespace quillet::dav {
namespace {

bool allSafe(const std::string& name) {
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("-_.@+").find(c) == std::string_view::npos)
      return false;
  return true;
}

TEST(ResourceName, SafeUidsAreKeptAndOthersAreMadeSafeAndDistinct) {
  EXPECT_EQ(resourceNameForUid("4f2a-99@example.org"), "4f2a-99@example.org.vcf");
  EXPECT_EQ(resourceNameForUid("A+b_c.d"), "A+b_c.d.vcf");
  EXPECT_EQ(resourceNameForUid("urn:uuid:0f8e36a2-9b1c-4d57-8a3e-2c6b1f9d4e70"),
            "0f8e36a2-9b1c-4d57-8a3e-2c6b1f9d4e70.vcf");
  EXPECT_EQ(resourceNameForUid("URN:UUID:ABC-1"), "ABC-1.vcf");

  const std::string unsafe[] = {"",
                                "urn:uuid:",
                                "urn:uuid:a b",
                                "a b",  // the hash is of the whole UID
                                "urn:isbn:1234",
                                "urn_isbn_1234",  // safe, but must not meet the one above
                                "urn/uuid/1234",
                                "../../etc/passwd",
                                ".hidden",
                                "sp ace",
                                "\xC3\xA9t\xC3\xA9",
                                std::string(300, 'a'),
                                std::string(300, 'a') + "b"};
  std::set<std::string> names;
  for (const std::string& uid : unsafe) {
    const std::string name = resourceNameForUid(uid);
    EXPECT_TRUE(allSafe(name)) << uid << " -> " << name;
    EXPECT_TRUE(name.ends_with(".vcf")) << name;
    EXPECT_NE(name.front(), '.') << uid;
    EXPECT_LE(name.size(), 255u) << uid;
    EXPECT_EQ(resourceNameForUid(uid), name) << "stable for " << uid;
    EXPECT_TRUE(names.insert(name).second) << "two UIDs share " << name;
  }
  EXPECT_TRUE(resourceNameForUid("urn:isbn:1234").starts_with("urn_isbn_1234-"));
}

}  // namespace
}  // namespace quillet::dav
