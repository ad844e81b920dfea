#include "ui/storage/duplicate_selection.h"

#include <QString>

#include <array>
#include <limits>

namespace morvantide::ui::duplicates {
namespace {

constexpr std::array<std::u16string_view, 10> kMessyTokens{u"downloads", u"desktop/", u"/tmp/", u"temp",
                                                            u"unzipped",  u"untitled", u"inbox", u"imports",
                                                            u"duplicate", u"unsorted"};
constexpr std::array<std::u16string_view, 5> kTidyTokens{u"pictures", u"movies", u"music", u"documents",
                                                         u"projects"};
constexpr int kMessyPenalty = 3;
constexpr int kTidyBonus = 2;
constexpr int kCopyPenalty = 2;

bool contains(const QString& text, std::u16string_view token) {
  return text.contains(QStringView(token.data(), static_cast<qsizetype>(token.size())));
}

// "(1)", "(23)": an opening parenthesis, one or more decimal digits, a closing one.
bool hasNumberInParentheses(const QString& text) {
  for (qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0; open = text.indexOf(QLatin1Char('('), open + 1)) {
    qsizetype at = open + 1;
    while (at < text.size() && text[at].isDigit()) ++at;
    if (at > open + 1 && at < text.size() && text[at] == QLatin1Char(')')) return true;
  }
  return false;
}

int componentCount(std::string_view path) {
  int count = 0;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const auto end = std::min(path.find('/', begin), path.size());
    if (end > begin) ++count;
    begin = end + 1;
  }
  return count;
}

std::int64_t saturatingAdd(std::int64_t total, std::int64_t bytes) {
  constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
  return bytes > 0 && total > kMost - bytes ? kMost : total + bytes;
}

}  // namespace

int organizationScore(std::string_view path) {
  const QString lowered = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toLower();
  int score = 0;
  for (const auto token : kMessyTokens) {
    if (contains(lowered, token)) score -= kMessyPenalty;
  }
  for (const auto token : kTidyTokens) {
    if (contains(lowered, token)) score += kTidyBonus;
  }
  if (contains(lowered, u"copy") || hasNumberInParentheses(lowered)) score -= kCopyPenalty;
  return score + componentCount(path);
}

const LargeFile* bestCopy(const DuplicateGroup& group) {
  const LargeFile* best = nullptr;
  int bestScore = 0;
  for (const auto& file : group.files) {
    const int score = organizationScore(file.url.native());
    // Only a strictly higher score wins: of equal scores the earliest file stays.
    if (best == nullptr || bestScore < score) {
      best = &file;
      bestScore = score;
    }
  }
  return best;
}

Selection smartSelect(const std::vector<DuplicateGroup>& groups) {
  Selection selection;
  for (const auto& group : groups) {
    const auto* keep = bestCopy(group);
    for (const auto& file : group.files) {
      if (&file != keep) selection.insert(file.id);
    }
  }
  return selection;
}

std::vector<CopyToMove> copiesToMove(const std::vector<DuplicateGroup>& groups, const Selection& selection) {
  std::vector<CopyToMove> copies;
  for (const auto& group : groups) {
    const auto* keep = bestCopy(group);
    std::vector<std::filesystem::path> kept;
    for (const auto& file : group.files) {
      if (&file == keep || !selection.contains(file.id)) kept.push_back(file.url);
    }
    for (const auto& file : group.files) {
      if (&file != keep && selection.contains(file.id)) copies.push_back({file, kept});
    }
  }
  return copies;
}

std::vector<DuplicateGroup> withoutFiles(const std::vector<DuplicateGroup>& groups, const Selection& removed) {
  std::vector<DuplicateGroup> remaining;
  for (const auto& group : groups) {
    std::vector<LargeFile> files;
    for (const auto& file : group.files) {
      if (!removed.contains(file.id)) files.push_back(file);
    }
    if (files.size() >= 2) remaining.emplace_back(std::move(files));
  }
  return remaining;
}

std::int64_t totalWasted(const std::vector<DuplicateGroup>& groups) {
  std::int64_t total = 0;
  for (const auto& group : groups) total = saturatingAdd(total, group.wastedBytes());
  return total;
}

}  // namespace morvantide::ui::duplicates
