/*
 * Builds a random but reproducible tree below `root` from `shape`, drawing every choice from one
 * generator seeded by `shape.seed`. It first fixes a list of folders, then writes files into them,
 * recording each written content in `contents` and each path in `placed`, so that copies, decoys,
 * hard links and the file link can point back at earlier ones. Links, a FIFO and optional sparse
 * files come after the random files.
 */
#include "support/fixture_tree.h"

#include <sys/stat.h>

#include <random>
#include <stdexcept>

#include "support/temp_dir.h"

namespace morvantide::testing {

void buildFixtureTree(const std::filesystem::path& root, const FixtureTreeShape& shape) {
  constexpr std::int64_t mebibyte = 1 << 20;
  std::mt19937 random(shape.seed);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };

  std::vector<std::filesystem::path> folders;
  for (const auto& top : shape.tops) {
    folders.push_back(root / top);
    for (int chain = 0; chain < 8; ++chain) {
      auto folder = root / top;
      // `pick(4)` gives a depth of 0 to 3; depth 0 adds the top folder itself again, so top
      // folders are picked more often.
      for (auto depth = pick(4); depth-- > 0;) folder /= shape.folderNames[pick(shape.folderNames.size())];
      folders.push_back(folder);
    }
  }
  const auto anyFolder = [&] { return folders[pick(folders.size())]; };

  int counter = 0;
  const auto freshName = [&](const char* kind) { return "f" + std::to_string(++counter) + kind; };
  std::vector<std::string> contents;
  std::vector<std::filesystem::path> placed;
  const auto place = [&](const std::string& content) {
    placed.push_back(anyFolder() / freshName(pick(2) != 0 ? ".bin" : " copy"));
    writeFile(placed.back(), content);
  };
  for (int i = 0; i < shape.files; ++i) {
    const auto kind = pick(10);
    // The first file is always new content, so later copies, links and decoys always have
    // something to draw from.
    if (contents.empty() || kind < 4) {
      auto length = shape.lengths[pick(shape.lengths.size())];
      // Long lengths survive one time in eight; otherwise they shrink to 1 to 300 bytes.
      if (length >= mebibyte && pick(8) != 0) length = 1 + static_cast<std::int64_t>(pick(300));
      std::string content(static_cast<std::size_t>(length), '\0');
      // Few letters: files of one length often share their first and last bytes.
      for (auto& c : content) c = static_cast<char>('a' + pick(3));
      contents.push_back(content);
      place(content);
    } else if (kind < 7) {
      place(contents[pick(contents.size())]);
    } else if (kind == 7) {
      const auto link = anyFolder() / freshName(" second name");
      std::filesystem::create_directories(link.parent_path());
      std::filesystem::create_hard_link(placed[pick(placed.size())], link);
    } else {
      std::string decoy = contents[pick(contents.size())];
      if (decoy.empty()) continue;
      // Kind 8 changes the first or last byte, kind 9 the middle one: for a 5-byte content, index
      // 2.
      const std::size_t at = kind == 8 ? (pick(2) != 0 ? 0 : decoy.size() - 1) : decoy.size() / 2;
      // Flipping the low bit keeps the length, so the decoy matches its original in size.
      decoy[at] = static_cast<char>(decoy[at] ^ 1);
      contents.push_back(decoy);
      place(decoy);
    }
  }

  for (const auto& top : shape.tops) writeFile(root / top / freshName(" empty"), "");
  makeSymlink(placed[pick(placed.size())], anyFolder() / freshName(" link to a file"));
  const auto folderLink = root / shape.tops.front() / freshName(" link to a folder");
  makeSymlink(anyFolder(), folderLink);
  makeSymlink(folderLink, root / shape.tops.front() / freshName(" link to a link"));
  const auto fifo = anyFolder() / freshName(" fifo");
  std::filesystem::create_directories(fifo.parent_path());
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed on " + fifo.string());

  if (shape.sparseLength > 0) {
    for (std::size_t i = 0; i < 4 && i < shape.tops.size(); ++i) {
      const auto file = root / shape.tops[i] / (i < 3 ? freshName(" huge") : freshName(" huge decoy"));
      // The fourth file starts with "x", so it differs from the three all-zero files only in its
      // first byte.
      writeFile(file, i < 3 ? "" : "x");
      std::filesystem::resize_file(file, static_cast<std::uintmax_t>(shape.sparseLength));
    }
  }
}

}  // namespace morvantide::testing
