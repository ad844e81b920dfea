/*
 * Tests for PropertyList. parse accepts XML or binary property lists whose root is a dictionary
 * and answers lookups of a text or a list of texts by key. read opens a path through the file
 * system layer and parses what it finds there. The tests cover lookups in both forms, refusal of
 * malformed, self-containing or overly nested input without a crash, and refusal of missing,
 * oversized, directory and FIFO paths.
 */
#include "services/parsers/property_list.h"

#include <sys/stat.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "platform/testing/faulty_file_system.h"
#include "services/property_list_fixtures.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using Texts = std::vector<std::string>;
using namespace fixtures;

// Holds an entity-escaped text, a list of texts, an empty list, a mixed list, an integer and a
// nested dictionary, one of each kind the lookups must accept or refuse.
const std::string kAgent = xmlPlist(R"(
  <key>Label</key><string>com.example.agent</string>
  <key>Program</key><string>/usr/local/bin/agent &amp; co</string>
  <key>ProgramArguments</key><array><string>/usr/local/bin/agent</string><string>--quiet</string></array>
  <key>Empty</key><array/>
  <key>Mixed</key><array><string>a</string><integer>1</integer></array>
  <key>Number</key><integer>7</integer>
  <key>Nested</key><dict><key>Label</key><string>inner</string></dict>)");

TEST(PropertyListTest, ReadsTextsAndListsOfTextsInBothForms) {
  for (const auto& [form, bytes] : {std::pair{"XML", kAgent}, std::pair{"binary", binaryPlist(kAgent)}}) {
    SCOPED_TRACE(form);
    const auto plist = PropertyList::parse(bytes);
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->text("Label"), "com.example.agent");
    EXPECT_EQ(plist->text("Program"), "/usr/local/bin/agent & co");
    EXPECT_EQ(plist->texts("ProgramArguments"), (Texts{"/usr/local/bin/agent", "--quiet"}));
    // An empty list is present and empty, which sets it apart from a missing key.
    EXPECT_EQ(plist->texts("Empty"), Texts{});
    // A value of another type is absent to both questions, as is a list with a non-text in it.
    for (const char* key : {"Mixed", "Number", "Nested", "Missing"}) {
      EXPECT_FALSE(plist->text(key)) << key;
      EXPECT_FALSE(plist->texts(key)) << key;
    }
    EXPECT_FALSE(plist->texts("Label"));
  }
  // The library aborts when asked for a key with a NUL in it; such a key is never asked for.
  const std::string nulKey = binaryPlistOf({dictionaryObject(1, 2), asciiObject(std::string("La\0bel", 6)),
                                            asciiObject("x")});
  ASSERT_TRUE(PropertyList::parse(nulKey));
  // The parse succeeds, but the only key holds a NUL, so Label is not found.
  EXPECT_FALSE(PropertyList::parse(nulKey)->text("Label"));
}

// Deeply nested values within the size limit: without the limits the parser (or its clean-up)
// recurses once per level and runs out of stack, or unfolds shared binary values into billions
// of copies.
std::string xmlNestedLabel(std::size_t depth, bool closed = true) {
  std::string body = "<key>Label</key>";
  for (std::size_t i = 0; i < depth; ++i) body += "<array>";
  for (std::size_t i = 0; closed && i < depth; ++i) body += "</array>";
  if (closed) return xmlPlist(body);
  const std::string whole = xmlPlist("");
  // For the unclosed form, keeps the text up to and including <dict>, which is six characters,
  // then appends the opening tags with nothing closing them.
  return whole.substr(0, whole.find("<dict>") + 6) + body;
}

TEST(PropertyListTest, RefusesWhatIsNotADictionaryOrBreaksALimitWithoutCrashing) {
  const std::string binary = binaryPlist(kAgent);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"text", "Label = x"},
      {"an array at the root", R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)"},
      {"unclosed XML", kAgent.substr(0, kAgent.size() / 2)},
      {"a truncated binary list", binary.substr(0, binary.size() - 10)},
      {"a binary list cut after its header", binary.substr(0, 12)},
      {"a binary list with a reference past its objects", binaryPlistOf({dictionaryObject(1, 9), asciiObject("Label")})},
      {"a binary list that contains itself", binaryPlistOf({dictionaryObject(1, 2), asciiObject("Label"), arrayObject({2})})},
      {"XML nested past the depth limit", xmlNestedLabel(PropertyList::maxDepth + 1)},
      {"XML nested 250,000 levels", xmlNestedLabel(250'000)},
      {"XML opening 590,000 levels and ending there", xmlNestedLabel(590'000, false)},
      {"binary nested 200,000 levels", binaryNestedLabel(200'000, 1)},
      {"binary doubling 40 times", binaryNestedLabel(40, 2)},
  };
  for (const auto& c : cases) {
    // Every case fits within the size limit, so each refusal must come from structure or nesting
    // rather than from size.
    ASSERT_LE(c.bytes.size(), static_cast<std::size_t>(PropertyList::maxFileBytes)) << c.what;
    EXPECT_FALSE(PropertyList::parse(c.bytes)) << c.what;
  }
  // Nesting as real files have it still reads.
  EXPECT_TRUE(PropertyList::parse(xmlNestedLabel(20)));
  EXPECT_TRUE(PropertyList::parse(binaryNestedLabel(20, 1)));
  EXPECT_TRUE(PropertyList::parse(binaryNestedLabel(10, 2)));
}

TEST(PropertyListTest, ReadsARegularFileOrALinkToOneWithinTheSizeLimit) {
  TempDir dir;
  FaultyFileSystem fileSystem;
  writeFile(dir / "agent.plist", kAgent);
  makeSymlink(dir / "agent.plist", dir / "link.plist");
  const auto read = [&](const char* name) { return PropertyList::read(fileSystem, dir / name); };
  EXPECT_EQ(read("agent.plist")->text("Label"), "com.example.agent");
  EXPECT_EQ(read("link.plist")->text("Label"), "com.example.agent");

  // 50 MiB (a sparse file) is never read.
  writeFile(dir / "huge.plist", kAgent);
  // Extends the file to 50 << 20 bytes, that is 50 MiB, without writing data, so read must refuse
  // it by size alone.
  std::filesystem::resize_file(dir / "huge.plist", std::uintmax_t{50} << 20);
  EXPECT_FALSE(read("huge.plist"));
  EXPECT_FALSE(read("missing.plist"));
  makeSymlink(dir / "missing.plist", dir / "dangling.plist");
  EXPECT_FALSE(read("dangling.plist"));
  std::filesystem::create_directory(dir / "folder.plist");
  EXPECT_FALSE(read("folder.plist"));
  // An injected open failure makes the same file that read fine above return nothing.
  fileSystem.fail(FsOperation::open, dir / "agent.plist");
  EXPECT_FALSE(read("agent.plist"));

  // A FIFO is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0600), 0);
  // Running the read on another thread lets the ten-second wait fail the test, instead of the test
  // blocking on a FIFO that has no writer.
  auto pending = std::async(std::launch::async, [&] { return read("fifo.plist"); });
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(pending.get());
}

}  // namespace
}  // namespace morvantide::services
